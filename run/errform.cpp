/*
 * Asks whether a control with out-of-limit colours counts, and hands the verdict back through a
 * global, so that it outlives the form. ShowOutOfRangeDialog opens a new form and waits for it to
 * close. The constructor lays out the widgets; Form_Load then presets the abort answer, packs the
 * flagged colours into the first options and clicks option 1. That click, like later ones, finds
 * its colour through ErrColorMap and fills the labels and the plot. ValidationDB, CurMethod and
 * Readings must therefore hold the control under check before the dialog opens.
 */
#include "run/errform.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/forms_picture.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "run/trend.h"

using namespace kobrix;

namespace {

// The object name matches the member that holds the label, so the widget can be found by name.
// Both strings are read as Latin-1, so a caption in UTF-8 would come out garbled.
QLabel* Text(const char* name, const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(TwipsToPixelsX(1200));
    return b;
}

}  // namespace

// Creates and connects the widgets only; what depends on the method or the readings waits for
// Form_Load. Each widget gets a parent here, and Qt deletes it with the form.
ERRFORM::ERRFORM() : Form(Kind::Dialog)
{
    setObjectName(QStringLiteral("ERRFORM"));
    setWindowTitle(QStringLiteral("Validation Sample(s) Out of Range"));

    // ---- the question and the legends of the buttons
    auto* question = new QWidget(this);
    {
        auto* v = new QVBoxLayout(question);
        v->setContentsMargins(0, 0, 0, 0);
        Label1 = Text("Label1",
                      "One or more validation values were outside the current limits for that color.  "
                      "Is this a valid control sample?",
                      question);
        Label1->setWordWrap(true);
        v->addWidget(Label1);
        v->addSpacing(TwipsToPixelsY(120));
        Label7 = Text("Label7", "Yes - accept sample", question);
        Label8 = Text("Label8", "No - reread sample", question);
        Label9 = Text("Label9", "Cancel - abort sample", question);
        Label10 = Text("Label10", "More Info - show details", question);
        Label12 = Text("Label12", "Check Trend - show controls over time", question);
        for (QLabel* l : {Label7, Label8, Label9, Label10, Label12}) {
            l->setIndent(TwipsToPixelsX(360));
            v->addWidget(l);
        }
        v->addStretch(1);
    }

    // ---- the details, over the question while shown
    ColorInfo = new QFrame(this);
    ColorInfo->setObjectName(QStringLiteral("ColorInfo"));
    ColorInfo->setFrameShape(QFrame::StyledPanel);
    // The frame shares its grid cell with the question and lies above it because it is created
    // later. Without a filled background the question would show through.
    ColorInfo->setAutoFillBackground(true);
    // Nothing moves when the options are filled or the details are shown.
    KeepPlaceWhenHidden(ColorInfo);
    ColorOutOfRange = new OptionGroup(this);
    ColorOutOfRange->setObjectName(QStringLiteral("ColorOutOfRange"));
    {
        auto* h = new QHBoxLayout(ColorInfo);
        auto* options = new QGridLayout;
        options->setVerticalSpacing(0);
        for (int i = 1; i <= MaxColors; ++i) {
            auto* b = new QRadioButton(QStringLiteral("000.0/000.0"), ColorInfo);
            b->setObjectName(QStringLiteral("ColorOutOfRange_%1").arg(i));
            KeepPlaceWhenHidden(b);
            // The number given here is the Index that ColorOutOfRange_Click receives, so it has to
            // count from 1 as ErrColorMap is used.
            ColorOutOfRange->Add(i, b);
            // Columns of ten, filled downwards: option 10 lands in row 9 of column 0, option 11 in
            // row 0 of column 1.
            options->addWidget(b, (i - 1) % 10, (i - 1) / 10);
        }
        h->addLayout(options);

        Line1 = new QFrame(ColorInfo);
        Line1->setObjectName(QStringLiteral("Line1"));
        Line1->setFrameShape(QFrame::VLine);
        Line1->setFrameShadow(QFrame::Sunken);
        // The line is decoration; mouse events pass through it.
        Line1->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(Line1);

        auto* values = new QGridLayout;
        ValueBox = Text("ValueBox", "", ColorInfo);
        MinBox = Text("MinBox", "", ColorInfo);
        MeanBox = Text("MeanBox", "", ColorInfo);
        MaxBox = Text("MaxBox", "", ColorInfo);
        CVLabel = Text("CVLabel", "", ColorInfo);
        // One row per entry, in this order. MinBox belongs to the upper quartile and MaxBox to the
        // lower, as ColorOutOfRange_Click fills them; change both places together.
        const struct {
            const char* caption;
            QLabel* value;
        } pairs[] = {{"Value:", ValueBox},
                     {"Upper Quartile:", MinBox},
                     {"Median:", MeanBox},
                     {"Lower Quartile:", MaxBox},
                     {"CV:", CVLabel}};
        int row = 0;
        for (const auto& p : pairs) {
            values->addWidget(new QLabel(QString::fromLatin1(p.caption), ColorInfo), row, 0, Qt::AlignRight);
            p.value->setMinimumWidth(TwipsToPixelsX(900));
            values->addWidget(p.value, row, 1);
            ++row;
        }
        // The empty row under the last value takes the spare height and pushes LessInfo to the
        // bottom.
        values->setRowStretch(row, 1);
        LessInfo = Button("LessInfo", "Less Info", ColorInfo);
        values->addWidget(LessInfo, row + 1, 0, 1, 2, Qt::AlignRight | Qt::AlignBottom);
        h->addLayout(values, 1);

        BoxPlot = new PictureBox(ColorInfo);
        BoxPlot->setObjectName(QStringLiteral("BoxPlot"));
        // A fixed size, so that the plot drawn before the frame is first
        // shown has its final shape.
        BoxPlot->setFixedSize(TwipsToPixelsX(540), TwipsToPixelsY(3000));
        BoxPlot->SetBackColor(RGB(255, 255, 255));
        h->addWidget(BoxPlot);
    }
    ColorInfo->hide();

    // ---- the five buttons along the bottom
    Yes = Button("Yes", "Yes", this);
    No = Button("No", "No", this);
    Cancel = Button("Cancel", "Cancel", this);
    MoreInfo = Button("MoreInfo", "More Info", this);
    TrendCheck = Button("TrendCheck", "Check Trend", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Yes, No, Cancel, MoreInfo, TrendCheck})
        buttons->addWidget(b);

    auto* top = new QGridLayout(this);
    top->setContentsMargins(TwipsToPixelsX(240), TwipsToPixelsY(240), TwipsToPixelsX(240), TwipsToPixelsY(240));
    top->setVerticalSpacing(TwipsToPixelsY(180));
    top->addWidget(question, 0, 0);
    top->addWidget(ColorInfo, 0, 0);  // the same place: the frame lies over the question
    top->addLayout(buttons, 1, 0);

    connect(ColorOutOfRange, &OptionGroup::Click, this, &ERRFORM::ColorOutOfRange_Click);
    connect(MoreInfo, &QPushButton::clicked, this, &ERRFORM::MoreInfo_Click);
    connect(LessInfo, &QPushButton::clicked, this, &ERRFORM::LessInfo_Click);
    connect(TrendCheck, &QPushButton::clicked, this, &ERRFORM::TrendCheck_Click);
    connect(Yes, &QPushButton::clicked, this, &ERRFORM::Yes_Click);
    connect(No, &QPushButton::clicked, this, &ERRFORM::No_Click);
    connect(Cancel, &QPushButton::clicked, this, &ERRFORM::Cancel_Click);
    // Escape and the close box are no answer of their own: they abort.
    SetCancelButton(Cancel);
}

// Fills the options from the limit flags of the current method's colours. The order matters: the
// options are hidden and FilledOptions is zeroed first, the map is filled next, and only then may
// an option be clicked.
void ERRFORM::Form_Load()
{
    using namespace KOB1;
    // Until a button answers, the answer is "abort", never the previous one.
    ErrFormResult = Integer(vbCancel);
    // The click at the end of this routine draws the plot while ColorInfo is still hidden, so the
    // drawing has to be kept until the frame appears.
    BoxPlot->SetAutoRedraw(true);
    CentreOnScreen();
    for (int i = 1; i <= MaxColors; ++i)
        ColorOutOfRange->Button(i)->hide();
    FilledOptions = 0;
    const int colours = ColourCount(CurMethod);
    for (int c = 1; c <= colours; ++c) {
        if (!IsSet(ValidationDB.ColorOutOfLimits[size_t(c)]))
            continue;
        // Flagged colours move up without gaps. With colours 2 and 5 flagged, option 1 shows
        // colour 2 and option 2 colour 5, ErrColorMap holds 2 and 5, and FilledOptions ends at 2.
        ++FilledOptions;
        QRadioButton* b = ColorOutOfRange->Button(FilledOptions);
        b->setText(PlainSingle(CurMethod.Colors.ExWl[size_t(c)]) + QLatin1Char('/') +
                   PlainSingle(CurMethod.Colors.EmWl[size_t(c)]));
        b->show();
        ErrColorMap[size_t(FilledOptions)] = Integer(c);
    }
    Yes->show();
    No->show();
    MoreInfo->show();
    Label1->show();
    // With no colour flagged nothing is clicked, and the value labels and the plot stay empty.
    if (FilledOptions > 0)
        ColorOutOfRange->SelectAndClick(1);
}

// Shows one flagged colour. Index is the option number, not the colour number; arrays indexed by
// colour must go through ErrColorMap first.
void ERRFORM::ColorOutOfRange_Click(int Index)
{
    using namespace KOB1;
    // Entries of ErrColorMap past FilledOptions are not written by Form_Load and may belong to an
    // earlier alarm.
    if (Index < 1 || Index > FilledOptions)
        return;
    BoxPlot->show();
    BoxPlot->Cls();
    ChosenOption = Integer(Index);
    const size_t c = size_t(ErrColorMap[size_t(Index)]);
    const ValidationDatabase& d = ValidationDB;
    const Single reading = Readings[c].toFloat();
    const QString pattern = QStringLiteral("0.000");
    CVLabel->setText(FormatPattern(d.CtlCV[c], pattern));
    MinBox->setText(FormatPattern(d.CtlUpperQuartile[c], pattern));
    ValueBox->setText(FormatPattern(reading, pattern));
    MeanBox->setText(FormatPattern(d.CtlMedian[c], pattern));
    MaxBox->setText(FormatPattern(d.CtlLowerQuartile[c], pattern));

    // The median in the middle, the reading at 1/1.1 of the half-height from
    // it; a reading on the median gets a range of 1 % of it (or 1).
    const double median = d.CtlMedian[c];
    // For a median of 2 and a reading of 3 half is 1.1, the scale runs from 3.1 down to 0.9, and
    // the reading stays just inside the upper edge.
    Single half = Single(1.1 * std::fabs(double(reading) - median));
    // A zero half would give the scale no height. Reading and median both at 2 give 0.02, a scale
    // from 2.02 to 1.98; both at 0 still give 0 and need the next step.
    if (half == 0)
        half = Single(0.01 * std::fabs(median));
    if (half == 0)
        half = 1;
    // The larger value is passed as the top, so higher readings lie higher in the plot. The width
    // runs from 0 to 10, which centres the lines from 2 to 8 and the point at 5.
    BoxPlot->Scale(0, median + half, 10, median - half);
    BoxPlot->SetDrawWidth(2);
    BoxPlot->Line(2, d.CtlUpperQuartile[c], 8, d.CtlUpperQuartile[c], RGB(0, 0, 255));
    BoxPlot->Line(2, median, 8, median, RGB(0, 0, 0));
    BoxPlot->Line(2, d.CtlLowerQuartile[c], 8, d.CtlLowerQuartile[c], RGB(0, 0, 255));
    // The reading is drawn last and thicker, so that a line at the same height does not cover it.
    BoxPlot->SetDrawWidth(3);
    BoxPlot->PSet(5, reading, RGB(255, 0, 0));
}

void ERRFORM::MoreInfo_Click() { ColorInfo->show(); }

void ERRFORM::LessInfo_Click() { ColorInfo->hide(); }

// Gives no answer: ErrFormResult keeps its value and the form is not unloaded, so the question
// still has to be answered after the trend. Both flags are set before the trend opens.
void ERRFORM::TrendCheck_Click()
{
    KOB1::TrendFromMain = False;
    KOB1::TrendShowCurrent = True;
    ShowTrend();
}

// Like No_Click and Cancel_Click, stores the answer before unloading, so that it is in place when
// ShowOutOfRangeDialog goes on.
void ERRFORM::Yes_Click()
{
    KOB1::ErrFormResult = Integer(vbYes);
    Unload();
}

void ERRFORM::No_Click()
{
    KOB1::ErrFormResult = Integer(vbNo);
    Unload();
}

void ERRFORM::Cancel_Click()
{
    KOB1::ErrFormResult = Integer(vbCancel);
    Unload();
}

namespace kobrix {

// The first Unload drops a form left from an earlier call, whose options could belong to another
// control. The answer is read after the second one, from KOB1 and not from the form.
Integer ShowOutOfRangeDialog()
{
    Forms::Unload<ERRFORM>();  // each alarm opens the dialog afresh
    Forms::Get<ERRFORM>().ShowModal();
    Forms::Unload<ERRFORM>();
    return KOB1::ErrFormResult;
}

}  // namespace kobrix
