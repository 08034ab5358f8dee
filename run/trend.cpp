/*
 * Plots the stored readings of one colour on a scale taken from the mean and SD in ValidationDB,
 * and lets the user switch colour and kind. The constructor builds the widgets without data,
 * Form_Load fits them to the current method, and each click handler stores its choice in ShownKind
 * or ChosenColor before DrawTrend repaints from those two fields. The statistics are read as they
 * stand, not recalculated, so they must be up to date before ShowTrend opens the window.
 */
#include "run/trend.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/forms_picture.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "method/kob.h"

using namespace kobrix;

namespace {

// The plot's background: yellow, cyan and the black of a group numbered 0
// all show on it.
constexpr Colour kPlotBack = RGB(80, 80, 80);

QLabel* Value(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(TwipsToPixelsX(1000));
    return l;
}

}  // namespace

TREND::TREND() : Form(Kind::Dialog)
{
    setObjectName(QStringLiteral("TREND"));
    setWindowTitle(QStringLiteral("Controls Display"));

    // ---- the plot with its value labels on the left
    Spectra = new PictureBox(this);
    Spectra->setObjectName(QStringLiteral("Spectra"));
    // A fixed size: the first drawing is made before the window is shown.
    Spectra->setFixedSize(TwipsToPixelsX(5400), TwipsToPixelsY(3600));
    Spectra->SetBackColor(kPlotBack);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    // Runs from 5 down to 0 because the layout fills from the top and label 5 is the upper end of
    // the scale. No stretch follows label 0, so it stays at the bottom edge.
    for (int k = 5; k >= 0; --k) {
        YLabel[size_t(k)] = new QLabel(this);
        YLabel[size_t(k)]->setObjectName(QStringLiteral("YLabel_%1").arg(k));
        YLabel[size_t(k)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        YLabel[size_t(k)]->setMinimumWidth(TwipsToPixelsX(900));
        labels->addWidget(YLabel[size_t(k)]);
        if (k > 0)
            labels->addStretch(1);
    }

    // ---- the colours, two columns of fifteen
    ColorOutOfRange = new OptionGroup(this);
    ColorOutOfRange->setObjectName(QStringLiteral("ColorOutOfRange"));
    auto* colours = new QGridLayout;
    colours->setVerticalSpacing(0);
    for (int i = 1; i <= MaxColors; ++i) {
        auto* b = new QRadioButton(this);
        b->setObjectName(QStringLiteral("ColorOutOfRange_%1").arg(i));
        ColorOutOfRange->Add(i, b);
        colours->addWidget(b, (i - 1) % 15, (i - 1) / 15);
    }
    colours->setRowStretch(15, 1);

    // ---- the kind, the statistics, the current value and OK
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    CtlOrBlank = new OptionGroup(this);
    CtlOrBlank->setObjectName(QStringLiteral("CtlOrBlank"));
    {
        auto* v = new QVBoxLayout(Frame1);
        // The position in this array becomes the button's index and then ShownKind, so Controls
        // must stay at 0 and Blanks at 1.
        const char* captions[2] = {"Controls", "Blanks"};
        for (int i = 0; i <= 1; ++i) {
            auto* b = new QRadioButton(QString::fromLatin1(captions[i]), Frame1);
            b->setObjectName(QStringLiteral("CtlOrBlank_%1").arg(i));
            CtlOrBlank->Add(i, b);
            v->addWidget(b);
        }
    }
    MeanLabel = Value("MeanLabel", this);
    SDLabel = Value("SDLabel", this);
    CVLabel = Value("CVLabel", this);
    auto* stats = new QGridLayout;
    stats->addWidget(new QLabel(QStringLiteral("Mean:"), this), 0, 0, Qt::AlignRight);
    stats->addWidget(MeanLabel, 0, 1);
    stats->addWidget(new QLabel(QStringLiteral("SD:"), this), 1, 0, Qt::AlignRight);
    stats->addWidget(SDLabel, 1, 1);
    stats->addWidget(new QLabel(QStringLiteral("CV:"), this), 2, 0, Qt::AlignRight);
    stats->addWidget(CVLabel, 2, 1);
    CurValue = new QLabel(this);
    CurValue->setObjectName(QStringLiteral("CurValue"));
    CurValue->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    KeepPlaceWhenHidden(CurValue);
    CurValue->hide();
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setMinimumWidth(TwipsToPixelsX(1200));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Frame1);
    bottom->addSpacing(TwipsToPixelsX(240));
    bottom->addLayout(stats);
    bottom->addSpacing(TwipsToPixelsX(240));
    bottom->addWidget(CurValue, 1, Qt::AlignVCenter);
    bottom->addWidget(OK, 0, Qt::AlignBottom);

    auto* top = new QGridLayout(this);
    top->setContentsMargins(TwipsToPixelsX(240), TwipsToPixelsY(240), TwipsToPixelsX(240), TwipsToPixelsY(240));
    top->addLayout(labels, 0, 0);
    top->addWidget(Spectra, 0, 1);
    top->addLayout(colours, 0, 2);
    top->addLayout(bottom, 1, 0, 1, 3);
    top->setColumnStretch(1, 1);
    top->setRowStretch(0, 1);

    connect(ColorOutOfRange, &OptionGroup::Click, this, &TREND::ColorOutOfRange_Click);
    connect(CtlOrBlank, &OptionGroup::Click, this, &TREND::CtlOrBlank_Click);
    connect(OK, &QPushButton::clicked, this, &TREND::OK_Click);
    SetDefaultButton(OK);
    SetCancelButton(OK);
}

void TREND::Form_Load()
{
    using namespace KOB1;
    GroupColor = {RGB(0, 0, 0), RGB(255, 255, 0), RGB(0, 255, 255), RGB(0, 0, 0)};
    // Form_Unload tests the same flag to bring KOB back, so TrendFromMain must keep its value
    // while the window is open, or KOB would stay hidden.
    if (IsSet(TrendFromMain) && Forms::IsLoaded<KOB>())
        Forms::Get<KOB>().Hide();
    CentreOnScreen();
    const int colours = ColourCount(CurMethod);
    const ColorTable& t = CurMethod.Colors;
    ColorOutOfRange->Clear();
    // Buttons beyond the method's colour count are hidden, so a click can only choose a colour the
    // method has.
    for (int i = 1; i <= MaxColors; ++i) {
        QRadioButton* b = ColorOutOfRange->Button(i);
        if (i <= colours) {
            const size_t c = size_t(i);
            b->setText(PlainSingle(t.ExWl[c]) + QLatin1Char('/') + PlainSingle(t.EmWl[c]) + QLatin1Char('/') +
                       PlainSingle(t.ExSl[c]) + QLatin1Char('/') + PlainSingle(t.EmSl[c]));
            b->show();
        } else {
            b->hide();
        }
    }
    // The fields get the same values that are selected below, so the drawing matches the buttons
    // whether or not Select raises Click.
    ShownKind = 0;
    ChosenColor = 1;
    ColorOutOfRange->Select(1);
    CtlOrBlank->Select(0);
    DrawTrend();
}

void TREND::ColorOutOfRange_Click(int Index)
{
    ChosenColor = Integer(Index);
    DrawTrend();
}

void TREND::CtlOrBlank_Click(int Index)
{
    ShownKind = Integer(Index);
    DrawTrend();
}

void TREND::DrawTrend()
{
    using namespace KOB1;
    const ValidationDatabase& d = ValidationDB;
    const bool controls = ShownKind == 0;
    setWindowTitle(controls ? QStringLiteral("Controls Screen") : QStringLiteral("Blanks Screen"));
    Spectra->Cls();

    if (!controls && d.NumBlanks <= 0) {
        Sys().MsgBox(QStringLiteral("There are no blanks available for this dataset."), vbOKOnly,
                     QStringLiteral("KOBRIX"));
        // ShownKind goes back to 0 before the nested call: with controls shown this branch is not
        // entered again, so the recursion ends after one level.
        ShownKind = 0;
        DrawTrend();
        CtlOrBlank->Select(0);
        return;
    }
    // Scanned controls and blanks are counted but hold no values.
    if (!IsSet(CurMethod.Fixed)) {
        for (QLabel* l : YLabel)
            l->clear();
        MeanLabel->clear();
        SDLabel->clear();
        CVLabel->clear();
        CurValue->hide();
        // The message is placed in twips; in the reading units that Scale sets further down, 120,
        // 120 would mean reading 120 at value 120.
        Spectra->ScaleTwips();
        Spectra->SetForeColor(RGB(255, 255, 255));
        Spectra->PrintAt(120, 120,
                         QStringLiteral("This method has no fixed-wavelength readings: there is no trend to show."));
        return;
    }

    const size_t c = size_t(std::clamp<int>(ChosenColor, 1, MaxColors));
    const double mean = controls ? d.CtlMean[c] : d.BlankMean[c];
    const double sd = controls ? d.CtlSD[c] : d.BlankSD[c];
    const double cv = controls ? d.CtlCV[c] : d.BlankCV[c];
    const int n = std::clamp<int>(controls ? d.NumControls : d.NumBlanks, 0, MaxReadings);

    // For controls with a mean of 100 and an SD of 2 the scale runs from 92 to 108, the step below
    // is 3.2 and the labels read 92.0, 95.2, 98.4, 101.6, 104.8 and 108.0.
    Single top = Single(mean + 4 * sd);
    Single bottom = Single(mean - 4 * sd);
    // The ends are compared as Single, so an SD too small to separate them at that precision
    // counts as no spread. A mean of -50 with SD 0 gives -50.5 to -49.5.
    if (top == bottom) {
        // No spread: 1 % of the mean either side (of its size, so that a
        // negative mean keeps values growing upwards), or 1 for a mean of 0.
        bottom = Single(mean - 0.01 * std::fabs(mean));
        top = Single(mean + 0.01 * std::fabs(mean));
        if (top == bottom) {
            bottom = Single(mean - 1);
            top = Single(mean + 1);
        }
    }
    const QString three = QStringLiteral("0.000");
    SDLabel->setText(FormatPattern(sd, three));
    CVLabel->setText(FormatPattern(cv, three) + QLatin1Char('%'));
    MeanLabel->setText(FormatPattern(mean, three));
    // The current reading is a control, so it has no place beside the blanks. Without
    // TrendShowCurrent the label stays hidden, as the constructor left it.
    if (!controls) {
        CurValue->hide();
    } else if (IsSet(TrendShowCurrent)) {
        CurValue->setText(QStringLiteral("Current Value: ") + FormatPattern(Readings[c].toFloat(), three));
        CurValue->show();
    }

    const double step = (double(top) - double(bottom)) / 5;
    const QString labelPattern = controls ? QStringLiteral("0.0") : QStringLiteral("0.00");
    for (int k = 0; k <= 5; ++k)
        YLabel[size_t(k)]->setText(FormatPattern(double(bottom) + k * step, labelPattern));

    // The larger value is given as the top edge, so values grow upwards. The x range of 0 to n + 1
    // leaves one unit free beside the first and last points and is still 1 wide when n is 0.
    Spectra->Scale(0, top, n + 1, bottom);
    Spectra->Refresh();
    // The arrival table is used here, not the sorted one: its positions agree with the group
    // numbers and put the points in the order they were taken.
    const auto& history = controls ? d.CtlHistory : d.BlankHistory;
    const auto& groups = controls ? d.CtlGroup : d.BlankGroup;
    Spectra->SetDrawWidth(5);
    Integer previous = 0;  // the group before the first reading
    int g = 0;
    for (int j = 1; j <= n; ++j) {
        // The colour follows the change of group, not its number: groups 3, 3, 4, 5 give g = 1, 1,
        // 2, 1. Leading readings of group 0 equal the start value, so g stays 0 and they are drawn
        // black.
        if (groups[size_t(j)] != previous) {
            if (++g > 2)
                g = 1;
            previous = groups[size_t(j)];
        }
        Spectra->PSet(j, history[c][size_t(j)], GroupColor[size_t(g)]);
    }
}

void TREND::OK_Click()
{
    CurValue->hide();
    Unload();
}

// Cancel is left as passed in, so this handler does not stop the unload.
void TREND::Form_Unload(int& Cancel)
{
    (void)Cancel;
    // However the window closes, a main window it hid comes back.
    if (IsSet(KOB1::TrendFromMain) && Forms::IsLoaded<KOB>())
        Forms::Get<KOB>().ShowModeless();
}

namespace kobrix {

void ShowTrend()
{
    Forms::Unload<TREND>();  // each opening starts from controls and colour 1
    Forms::Get<TREND>().ShowModal();
    Forms::Unload<TREND>();
}

}  // namespace kobrix
