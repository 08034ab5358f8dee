// KOB: the main window's controls, start-up, activation, shutdown, screens
// and menus. The method screen's handlers are in kob_method.cpp.
#include "method/kob.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "checks/intense.h"
#include "checks/waterform.h"
#include "core/aboutform.h"
#include "core/autosampler_link.h"
#include "core/dilutor_link.h"
#include "core/disclaimer.h"
#include "core/filesel.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/platform.h"
#include "core/prefs_file.h"
#include "core/setupform.h"
#include "method/colors.h"
#include "method/method_file.h"
#include "run/band_colors.h"
#include "run/run_work.h"
#include "sampler/asdilutor.h"

using namespace kobrix;

namespace {

// A file caption: shows as much of a long path as fits, its middle elided,
// while its text stays the whole caption.
class FileCaption : public QLabel {
  public:
    using QLabel::QLabel;

    // The zero width lets a layout squeeze the caption below the length of its text. QLabel's own
    // minimum grows with the text, so a long path would otherwise push the whole window wider. The
    // height stays QLabel's, so the line of text is not cut.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override
    {
        // The wish for width follows the text up to a cap of 4800 twips. At 1440 twips to the inch
        // that is 3 1/3 inches, or 320 pixels at 96 dpi. A short caption such as "None open." asks
        // for less than the cap.
        QSize s = QLabel::sizeHint();
        s.setWidth(std::min(s.width(), TwipsToPixelsX(4800)));
        return s;
    }

  protected:
    // Replaces QLabel's painting altogether. The elided string is worked out again at every paint
    // from the width at hand, so a resize needs no extra handling. It is never stored, and text()
    // goes on returning the full path.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width());
        // An enabled caption takes the Active colours even when its window is not the active one;
        // a disabled one is greyed.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(r, int(alignment()), shown);
    }
};

QLabel* Caption(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    return l;
}

// Makes a named text box. A width of zero or less leaves the width to the layout; a positive one,
// in twips, fixes it, so that a stretching layout cannot widen the box.
QLineEdit* Box(const char* name, int widthTwips, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (widthTwips > 0)
        b->setFixedWidth(TwipsToPixelsX(widthTwips));
    return b;
}

QFrame* Line(const char* name, bool vertical, QWidget* parent)
{
    auto* l = new QFrame(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    // Decoration: a click on it is a click on the window.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Adds one radio button to a group, to its parent and to a layout in one go. The button's name is
// built from the group's, for example "ScanType_2" for index 2, so the group must have its object
// name before the first call. The index is the number the button is registered under, and Select()
// takes the same number; it need not match the button's position on screen.
QRadioButton* Option(OptionGroup* group, int index, const char* caption, QWidget* parent, QLayout* layout)
{
    auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
    b->setObjectName(group->objectName() + QStringLiteral("_%1").arg(index));
    group->Add(index, b);
    layout->addWidget(b);
    return b;
}

QGroupBox* Group(const char* name, const char* caption, QWidget* parent)
{
    auto* g = new QGroupBox(QString::fromLatin1(caption), parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// The fixed widths given to Box(): 900 twips are 60 pixels at 96 dpi, 2400 twips are 160.
constexpr int kNumberBox = 900;   // twips
constexpr int kTextBox = 2400;

}  // namespace

// ============================================================ construction

KOB::KOB() : Form(Kind::MdiChild)
{
    // Builds everything in a fixed order: the widgets first, then the menus, then the measuring of
    // the full window, and the signal connections last. Each stage uses pointers set by the ones
    // before it.
    setObjectName(QStringLiteral("KOB"));
    setWindowTitle(QString());  // the shell carries the program's title
    BuildFiles();
    // Hands over the plate-file caption, so it has to come after BuildFiles(), which creates
    // TGFile.
    SETUPFORM::SetTrayFileCaption(TGFile);
    BuildMethodGroups();
    BuildMenus();

    // Take the size that holds every group at once, then the design state:
    // every group hidden, QVOnly1 itself visible inside its hidden frame.
    const QList<QWidget*> groups = {CurFiles, IDFrame, OptFrame, STFrame, Synch_Box, EFFrame, PMTFrame,
                                    OFFrame, DMFrame, UsePrn_Box, Cancel, Save, OKButton,
                                    Line1, Line2, Line3, TGF_Label, TGFile, ASSetup};
    // A layout leaves hidden widgets out of its sums, so every group is switched on before
    // anything is measured. Whatever is missing from the list above would not count towards the
    // column widths or the window size.
    for (QWidget* w : groups)
        w->setVisible(true);
    // Makes the layout recalculate now; otherwise the size hints read below could predate the
    // groups just switched on.
    layout()->activate();
    // The columns keep their widths whatever a method shows, so that the
    // groups do not move when the scan type or the delivery changes.
    auto* top = static_cast<QGridLayout*>(layout());
    // Row 1 holds the three stacks of groups and the vertical line between them, so its items give
    // the column widths. Column 4 has no item in that row, since only the spanning rows reach it,
    // hence the null test. The cast above relies on BuildMethodGroups() having installed a
    // QGridLayout on the window.
    for (int column = 0; column < top->columnCount(); ++column) {
        if (QLayoutItem* item = top->itemAtPosition(1, column))
            top->setColumnMinimumWidth(column, item->sizeHint().width());
    }
    // The size is taken while all groups are still shown. After the loop below, the hint would
    // leave out most of them.
    resize(layout()->sizeHint());
    // An explicit hide outlasts the showing of the window: these widgets stay hidden until code
    // shows them again, as ControlsVisible() does for most of them.
    for (QWidget* w : groups)
        w->setVisible(false);

    // Connected last so that the starting values set while building, such as the "820" in the
    // voltage box and the preselected options, do not run the change handlers before the program's
    // state exists.
    ConnectHandlers();
}

// Builds the frame with the three file captions. The captions begin empty; Form_Load() writes the
// first texts, and the plate-file caption gets one there only with an autosampler.
void KOB::BuildFiles()
{
    CurFiles = Group("CurFiles", "CURRENT FILES", this);
    // The method groups keep their places while the frame is hidden
    // (the about box and the checks hide it over the method screen).
    KeepPlaceWhenHidden(CurFiles);
    auto* g = new QGridLayout(CurFiles);
    MethodFile_Label = Caption("Analysis Parameter File:", CurFiles);
    MethodFile = new FileCaption(CurFiles);
    MethodFile->setObjectName(QStringLiteral("MethodFile"));
    DataFile_Label = Caption("Analysis Data File:", CurFiles);
    DataFile = new FileCaption(CurFiles);
    DataFile->setObjectName(QStringLiteral("DataFile"));
    TGF_Label = Caption("Autosampler Geometry File:", CurFiles);
    TGF_Label->setObjectName(QStringLiteral("TGF_Label"));
    TGFile = new FileCaption(CurFiles);
    TGFile->setObjectName(QStringLiteral("TGFile"));
    g->addWidget(MethodFile_Label, 0, 0);
    g->addWidget(MethodFile, 0, 1);
    g->addWidget(DataFile_Label, 1, 0);
    g->addWidget(DataFile, 1, 1);
    g->addWidget(TGF_Label, 2, 0);
    g->addWidget(TGFile, 2, 1);
    // The caption column takes the spare width, so a wider window shows more of each path before
    // it is elided.
    g->setColumnStretch(1, 1);
}

// Creates the method screen's groups, arranges them in the window's grid and sets the starting
// options. Each widget is made with its final parent, which owns and deletes it, so the members
// are plain pointers that need no clean-up here.
void KOB::BuildMethodGroups()
{
    // ---- IDFrame: the analyst, the amount of solvent, the sample texts
    IDFrame = new QFrame(this);
    IDFrame->setObjectName(QStringLiteral("IDFrame"));
    {
        auto* g = new QGridLayout(IDFrame);
        g->setContentsMargins(0, 0, 0, 0);
        Op_Box = Box("Op_Box", kTextBox, IDFrame);
        sampid_box = Box("sampid_box", kTextBox, IDFrame);
        AmtSolv_Box = Box("AmtSolv_Box", kNumberBox, IDFrame);
        swell_box = Box("swell_box", kNumberBox, IDFrame);
        g->addWidget(Caption("Analyst:", IDFrame), 0, 0);
        g->addWidget(Op_Box, 0, 1, Qt::AlignLeft);
        g->addWidget(Caption("Sample Id:", IDFrame), 1, 0);
        g->addWidget(sampid_box, 1, 1, Qt::AlignLeft);
        g->addWidget(Caption("Amount of solvent:", IDFrame), 2, 0);
        g->addWidget(AmtSolv_Box, 2, 1, Qt::AlignLeft);
        g->addWidget(Caption("Starting Number:", IDFrame), 3, 0);
        g->addWidget(swell_box, 3, 1, Qt::AlignLeft);

        QVOnly1 = new QFrame(IDFrame);
        QVOnly1->setObjectName(QStringLiteral("QVOnly1"));
        auto* q = new QHBoxLayout(QVOnly1);
        q->setContentsMargins(0, 0, 0, 0);
        NumReps_Label = Caption("Number of Reps:", QVOnly1);
        NumReps_Box = Box("NumReps_Box", kNumberBox, QVOnly1);
        q->addWidget(NumReps_Label);
        q->addWidget(NumReps_Box);
        q->addStretch(1);
        // Box and label stay hidden whatever the frame does.
        NumReps_Label->hide();
        // In Qt a child that was hidden explicitly does not reappear when its parent is shown, so
        // switching QVOnly1 on and off leaves these two as they are.
        NumReps_Box->hide();
        g->addWidget(QVOnly1, 4, 0, 1, 2);
    }
    Line1 = Line("Line1", false, this);

    // ---- OptFrame: colours, scan speed, read times, spillover
    OptFrame = new QFrame(this);
    OptFrame->setObjectName(QStringLiteral("OptFrame"));
    {
        auto* g = new QGridLayout(OptFrame);
        g->setContentsMargins(0, 0, 0, 0);
        nColors_Box = Box("nColors_Box", kNumberBox, OptFrame);
        ScnSpd_Box = Box("ScnSpd_Box", kNumberBox, OptFrame);
        RdTime_Box = Box("RdTime_Box", kNumberBox, OptFrame);
        RdTimePures_Box = Box("RdTimePures_Box", kNumberBox, OptFrame);
        Colors_Button = new QPushButton(QStringLiteral("&Edit Colors"), OptFrame);
        Colors_Button->setObjectName(QStringLiteral("Colors_Button"));
        // The string is kept on the button itself as a dynamic property. ColorsTag() and
        // SetColorsTag() read and write it under the same name, so the three places must agree on
        // "Tag".
        Colors_Button->setProperty("Tag", QString());
        Spillover_Box = new QCheckBox(QStringLiteral("Generate Spillover Matrix"), OptFrame);
        Spillover_Box->setObjectName(QStringLiteral("Spillover_Box"));
        NumPures_Label = Caption("Number of pures:", OptFrame);
        NumPures_Box = Box("NumPures_Box", kNumberBox, OptFrame);

        g->addWidget(Caption("# Colors:", OptFrame), 0, 0);
        g->addWidget(nColors_Box, 0, 1, Qt::AlignLeft);
        g->addWidget(Colors_Button, 0, 2, 1, 2);
        g->addWidget(Caption("Scan Speed:", OptFrame), 1, 0);
        g->addWidget(ScnSpd_Box, 1, 1, Qt::AlignLeft);
        g->addWidget(Caption("nm/min.", OptFrame), 1, 2, 1, 2);
        g->addWidget(Caption("Read Time (.1-100 sec)", OptFrame), 2, 0, 1, 4);
        g->addWidget(Caption("Samples:", OptFrame), 3, 0, Qt::AlignRight);
        g->addWidget(RdTime_Box, 3, 1, Qt::AlignLeft);
        g->addWidget(Caption("Pures:", OptFrame), 3, 2, Qt::AlignRight);
        g->addWidget(RdTimePures_Box, 3, 3, Qt::AlignLeft);
        g->addWidget(Spillover_Box, 4, 0, 1, 4);
        g->addWidget(NumPures_Label, 5, 0);
        g->addWidget(NumPures_Box, 5, 1);
        // Starts hidden. An explicit hide holds when OptFrame is shown later, so ControlsVisible()
        // alone does not bring this pair up.
        NumPures_Label->hide();
        NumPures_Box->hide();
    }

    // ---- STFrame: the scan type
    STFrame = Group("STFrame", "Scan Type", this);
    ScanType = new OptionGroup(this);
    // The name is set before the buttons are added, because Option() derives their names from it.
    // The other option groups below follow the same order.
    ScanType->setObjectName(QStringLiteral("ScanType"));
    {
        auto* v = new QVBoxLayout(STFrame);
        Option(ScanType, 1, "Fixed Wavelength", STFrame, v);
        Option(ScanType, 2, "Synchronous", STFrame, v);
        Option(ScanType, 3, "Both", STFrame, v);
    }

    // ---- Synch_Box: the synchronous scan
    Synch_Box = Group("Synch_Box", "Synchronous Scan", this);
    {
        auto* g = new QGridLayout(Synch_Box);
        ExSlSync_Box = Box("ExSlSync_Box", kNumberBox, Synch_Box);
        EmSlSync_Box = Box("EmSlSync_Box", kNumberBox, Synch_Box);
        ScanLL_Box = Box("ScanLL_Box", kNumberBox, Synch_Box);
        ScanUL_Box = Box("ScanUL_Box", kNumberBox, Synch_Box);
        ScanOff_Box = Box("ScanOff_Box", kNumberBox, Synch_Box);
        ScanDInt_Box = Box("ScanDInt_Box", kNumberBox, Synch_Box);
        QLabel* slits = Caption("Slit Settings", Synch_Box);
        QLabel* limits = Caption("Scan Limits (nm)", Synch_Box);
        // A copy of the label's own font with only the weight changed, so the headings keep the
        // family and size of the rest.
        QFont bold = slits->font();
        bold.setBold(true);
        slits->setFont(bold);
        limits->setFont(bold);
        g->addWidget(slits, 0, 0, 1, 2);
        g->addWidget(Caption("Excitation (2.5-15):", Synch_Box), 1, 0);
        g->addWidget(ExSlSync_Box, 1, 1);
        g->addWidget(Caption("Emission (2.5-20):", Synch_Box), 2, 0);
        g->addWidget(EmSlSync_Box, 2, 1);
        g->addWidget(limits, 3, 0, 1, 2);
        g->addWidget(Caption("Lower Limit (Ex):", Synch_Box), 4, 0);
        g->addWidget(ScanLL_Box, 4, 1);
        g->addWidget(Caption("Upper Limit (Ex):", Synch_Box), 5, 0);
        g->addWidget(ScanUL_Box, 5, 1);
        g->addWidget(Caption("Offset [Em-Ex]:", Synch_Box), 6, 0);
        g->addWidget(ScanOff_Box, 6, 1);
        g->addWidget(Caption("Data Interval:", Synch_Box), 7, 0);
        g->addWidget(ScanDInt_Box, 7, 1);
    }

    // ---- PMTFrame: the photomultiplier voltage
    PMTFrame = Group("PMTFrame", "PMT Voltage", this);
    Voltage_grp = new OptionGroup(this);
    Voltage_grp->setObjectName(QStringLiteral("Voltage_grp"));
    {
        auto* g = new QGridLayout(PMTFrame);
        auto* v = new QVBoxLayout;
        Option(Voltage_grp, 1, "Default", PMTFrame, v);
        Option(Voltage_grp, 2, "Selected", PMTFrame, v);
        PMTVoltage = Box("PMTVoltage", kNumberBox, PMTFrame);
        // The two options span rows 0 and 1 while the voltage box sits in row 1 alone, which puts
        // the box beside "Selected" rather than beside "Default".
        g->addLayout(v, 0, 0, 2, 1);
        g->addWidget(PMTVoltage, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
        g->setColumnStretch(2, 1);
    }

    // ---- EFFrame: the emission filter
    EFFrame = Group("EFFrame", "Emission Filter", this);
    Filter_grp = new OptionGroup(this);
    Filter_grp->setObjectName(QStringLiteral("Filter_grp"));
    {
        auto* v = new QVBoxLayout(EFFrame);
        Option(Filter_grp, 1, "290 nm cutoff", EFFrame, v);
        Option(Filter_grp, 2, "350 nm cutoff", EFFrame, v);
        Option(Filter_grp, 3, "390 nm cutoff", EFFrame, v);
        Option(Filter_grp, 4, "430 nm cutoff", EFFrame, v);
        Option(Filter_grp, 5, "530 nm cutoff", EFFrame, v);
        // The numbers jump from 5 to 7: no button has index 6. The numbers, not the positions,
        // identify the filter, so "None" is the sixth button but is selected with 7, as at the end
        // of this method. Renumbering would change what a given index means.
        Option(Filter_grp, 7, "None", EFFrame, v);
        Option(Filter_grp, 8, "1% transmittance attenuator", EFFrame, v);
    }

    // ---- OFFrame: the data files' line ends
    OFFrame = Group("OFFrame", "File Format", this);
    FileType = new OptionGroup(this);
    FileType->setObjectName(QStringLiteral("FileType"));
    {
        auto* v = new QVBoxLayout(OFFrame);
        Option(FileType, 1, "DOS/Windows", OFFrame, v);
        Option(FileType, 2, "Macintosh", OFFrame, v);
    }

    // ---- DMFrame: the sample delivery
    DMFrame = Group("DMFrame", "Delivery Method", this);
    Delivery = new OptionGroup(this);
    Delivery->setObjectName(QStringLiteral("Delivery"));
    {
        auto* g = new QGridLayout(DMFrame);
        auto* v = new QVBoxLayout;
        Option(Delivery, 1, "Cuvette", DMFrame, v);
        Option(Delivery, 2, "AutoSampler", DMFrame, v);
        ASSetup = new QPushButton(QStringLiteral("AS Setup"), DMFrame);
        ASSetup->setObjectName(QStringLiteral("ASSetup"));
        // The options are nested as a layout of their own, so that the "AS Setup" button is
        // centred against the pair and not tied to one of them.
        g->addLayout(v, 0, 0);
        g->addWidget(ASSetup, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    }

    UsePrn_Box = new QCheckBox(QStringLiteral("Print Results"), this);
    UsePrn_Box->setObjectName(QStringLiteral("UsePrn_Box"));

    Save = new QPushButton(QStringLiteral("&Save As"), this);
    Save->setObjectName(QStringLiteral("Save"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Line2 = Line("Line2", true, this);
    Line3 = Line("Line3", false, this);

    // The window: the CURRENT FILES frame across the top; below it the
    // analyst's texts, the method options and the voltage, then the scan
    // type with the synchronous scan, then the filter, the file format, the
    // delivery and the printing; the buttons at the bottom right.
    auto* top = new QGridLayout(this);
    // The frame spans all five columns, as do the horizontal line and the button row, so a long
    // path does not widen any single group column.
    top->addWidget(CurFiles, 0, 0, 1, 5);

    auto* left = new QVBoxLayout;
    left->addWidget(IDFrame);
    left->addWidget(Line1);
    left->addWidget(OptFrame);
    left->addWidget(PMTFrame);
    // The stretch at the foot of each stack takes the spare height, which keeps the groups packed
    // at the top when one stack is shorter than its neighbours or some of its groups are hidden.
    left->addStretch(1);

    auto* mid = new QVBoxLayout;
    mid->addWidget(STFrame);
    mid->addWidget(Synch_Box);
    mid->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(EFFrame);
    right->addWidget(OFFrame);
    right->addWidget(DMFrame);
    right->addWidget(UsePrn_Box);
    right->addStretch(1);

    top->addLayout(left, 1, 0);
    top->addWidget(Line2, 1, 1);
    top->addLayout(mid, 1, 2);
    top->addLayout(right, 1, 3);

    auto* buttons = new QHBoxLayout;
    // The stretch comes before the buttons and so pushes them to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(Save);
    buttons->addWidget(OKButton);
    buttons->addWidget(Cancel);
    top->addWidget(Line3, 2, 0, 1, 5);
    top->addLayout(buttons, 3, 0, 1, 5);
    top->setRowStretch(4, 1);
    // Row 4 and column 4 hold no group of their own and take all the extra space, so enlarging the
    // window leaves the groups at the top left at their own size.
    top->setColumnStretch(4, 1);

    // Design state of the options: "Fixed Wavelength", "None", "Cuvette" and
    // "DOS/Windows" selected, no voltage option, "820" in the voltage box.
    ScanType->Select(1);
    Filter_grp->Select(7);
    Delivery->Select(1);
    FileType->Select(1);
    PMTVoltage->setText(QStringLiteral("820"));
}

// Creates the menu entries and their keys without connecting them; ConnectHandlers() does that
// afterwards. The subscripts 1 and 2 of mnuNewItem are the same numbers that mnuNewItem_Click()
// receives to tell a new method from an existing one.
void KOB::BuildMenus()
{
    mnuFile = AddMenu(QStringLiteral("&Data"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuDataItem = mnuFile->addAction(QStringLiteral("&Append Data File"));
    mnuDataItem->setShortcut(QKeySequence(Qt::Key_F1));
    Bar1 = mnuFile->addSeparator();
    mnuNewItem[1] = mnuFile->addAction(QStringLiteral("&New Method File"));
    mnuNewItem[1]->setShortcut(QKeySequence(Qt::Key_F2));
    mnuNewItem[2] = mnuFile->addAction(QStringLiteral("&Edit Method File"));
    mnuNewItem[2]->setShortcut(QKeySequence(Qt::Key_F3));
    ShowExistControl = mnuFile->addAction(QStringLiteral("Show Existing Controls"));
    // Starts disabled. In the code here it is switched off again when a method file is opened and
    // when the fluorimeter setup is entered.
    ShowExistControl->setEnabled(false);
    QVMods = mnuFile->addAction(QStringLiteral("QV Mods"));
    QVMods->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    QVMods->setVisible(false);
    Bar2 = mnuFile->addSeparator();
    End = mnuFile->addAction(QStringLiteral("E&xit"));
    End->setShortcut(QKeySequence(Qt::Key_F12));

    Specials = AddMenu(QStringLiteral("&Machine"));
    Specials->setObjectName(QStringLiteral("Specials"));
    Watercell = Specials->addAction(QStringLiteral("Run &Watercell"));
    Watercell->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    Intensity = Specials->addAction(QStringLiteral("&Intensity Check"));
    Intensity->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    Setup = Specials->addAction(QStringLiteral("Setup &Fluorimeter"));
    Setup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

    AboutBox = AddMenuItem(QStringLiteral("&About KOBRIX..."));

    // With the window context a key works whichever control of the window has the focus, so it
    // need not be in the menu or on a particular box.
    for (QAction* a : {mnuDataItem, mnuNewItem[1], mnuNewItem[2], ShowExistControl, QVMods, End, Watercell,
                       Intensity, Setup, AboutBox})
        a->setShortcutContext(Qt::WindowShortcut);
}

// Ties menus, keys, boxes, options and buttons to their handlers. It reads the widget and action
// pointers as they are now, so the Build methods must have run before it, and a second call would
// make the handlers run twice.
void KOB::ConnectHandlers()
{
    // Menus. "&Append Data File" and "Show Existing Controls" lead to the
    // stored histories (kob_append.cpp).
    ConnectAppend();
    // The triggered signal carries no menu index, so the lambda supplies it. Of the menu handlers
    // in this block only mnuNewItem_Click() looks at the number; the others discard theirs.
    connect(mnuNewItem[1], &QAction::triggered, this, [this] { mnuNewItem_Click(1); });
    connect(mnuNewItem[2], &QAction::triggered, this, [this] { mnuNewItem_Click(2); });
    connect(QVMods, &QAction::triggered, this, [this] { QVMods_Click(1); });
    connect(End, &QAction::triggered, this, [this] { End_Click(6); });
    connect(Setup, &QAction::triggered, this, [this] { Setup_Click(1); });
    connect(AboutBox, &QAction::triggered, this, [this] { AboutBox_Click(1); });
    connect(Watercell, &QAction::triggered, this, [this] { Watercell_Click(1); });
    connect(Intensity, &QAction::triggered, this, [this] { Intensity_Click(1); });

    // Keys of the two run buttons.
    OnKeyDown(Save, [this](int& KeyCode, int Shift) { Save_KeyDown(KeyCode, Shift); });
    OnKeyPress(OKButton, [this](int& KeyAscii) { OKButton_KeyPress(KeyAscii); });

    // Method boxes: every edit is checked at once; the focus selects the text.
    const struct {
        // Pairs each box with its handler, so that one loop connects them all. A new method box
        // needs an entry here, or its edits go unchecked and its text is not selected on focus.
        QLineEdit* box;
        void (KOB::*change)();
    } boxes[] = {
        {nColors_Box, &KOB::nColors_Box_Change},   {ScnSpd_Box, &KOB::ScnSpd_Box_Change},
        {RdTime_Box, &KOB::RdTime_Box_Change},     {RdTimePures_Box, &KOB::RdTimePures_Box_Change},
        {ExSlSync_Box, &KOB::ExSlSync_Box_Change}, {EmSlSync_Box, &KOB::EmSlSync_Box_Change},
        {ScanLL_Box, &KOB::ScanLL_Box_Change},     {ScanUL_Box, &KOB::ScanUL_Box_Change},
        {ScanOff_Box, &KOB::ScanOff_Box_Change},   {ScanDInt_Box, &KOB::ScanDInt_Box_Change},
        {PMTVoltage, &KOB::PMTVoltage_Change},     {AmtSolv_Box, &KOB::AmtSolv_Box_Change},
        {NumReps_Box, &KOB::NumReps_Box_Change},   {swell_box, &KOB::swell_box_Change},
        {Op_Box, &KOB::Op_Box_Change},             {sampid_box, &KOB::sampid_box_Change},
    };
    for (const auto& b : boxes) {
        // textChanged also fires when code sets the text, not just when the user types. Filling a
        // box with a different value therefore runs its check as well. The signal's text argument
        // is dropped, so a handler has to read the box itself.
        connect(b.box, &QLineEdit::textChanged, this, b.change);
        SelectAllOnFocus(b.box);
    }

    connect(ScanType, &OptionGroup::Click, this, &KOB::ScanType_Click);
    connect(Filter_grp, &OptionGroup::Click, this, &KOB::Filter_grp_Click);
    connect(Voltage_grp, &OptionGroup::Click, this, &KOB::Voltage_grp_Click);
    connect(Delivery, &OptionGroup::Click, this, &KOB::Delivery_Click);
    connect(FileType, &OptionGroup::Click, this, &KOB::FileType_Click);
    // toggled, unlike clicked, also fires when code changes the check mark, so the handler runs
    // for values set by the program too.
    connect(Spillover_Box, &QCheckBox::toggled, this, &KOB::Spillover_Box_Click);
    connect(UsePrn_Box, &QCheckBox::toggled, this, &KOB::UsePrn_Box_Click);
    connect(Colors_Button, &QPushButton::clicked, this, &KOB::Colors_Button_Click);
    connect(Cancel, &QPushButton::clicked, this, &KOB::Cancel_Click);
    connect(ASSetup, &QPushButton::clicked, this, &KOB::ASSetup_Click);
    ConnectRunStart();
}

QString KOB::ColorsTag() const { return Colors_Button->property("Tag").toString(); }

void KOB::SetColorsTag(const QString& tag) { Colors_Button->setProperty("Tag", tag); }

// ============================================================ start-up

void KOB::Form_Load()
{
    using namespace KOB1;
    // Sets up the program's state once the window exists. The order matters: the folder first,
    // then the data directories, the preferences and the log, and last the captions and tables
    // that depend on them.
    MoveTwips(0, 0);
    // Tells the first Form_Activate() to show the disclaimer; that handler clears the flag.
    FirstActivate = True;
    AppDir = QDir::currentPath();
    // AppDir ends in one slash from here on, because file names are appended to it directly.
    // "/home/lab" becomes "/home/lab/", while a root "/" already ends in one and stays as it is.
    if (!AppDir.endsWith(QLatin1Char('/')))
        AppDir += QLatin1Char('/');
    // Both paths hold just the folder for now and get their file names further down. Neither may
    // be used as a file before that.
    PrefsPath = AppDir;
    LogPath = AppDir;
    FluorimeterName[1] = QStringLiteral("LS-50");
    FluorimeterName[2] = QStringLiteral("LS-50B");

    CheckDataDirectories();  // No ends the program here

    PrefsPath = PrefsPath + QStringLiteral("KOBRIX.PRF");
    if (!IsSet(FILESEL::FileExists(PrefsPath))) {
        Sys().MsgBox(QStringLiteral("An LS50(B) preferences file was not found.  Please complete form."),
                     vbOKOnly | vbExclamation, QStringLiteral("KOBRIX NOTIFICATION"));
        // No preferences are read on this path: the setup form takes the place of
        // ReadPreferences(). Setup_Click() also writes the file captions, which are set again
        // below.
        Setup_Click(1);
    } else {
        ReadPreferences();
    }

    LogPath = AppDir + QStringLiteral("KOBRIX.LOG");
    // The heading is written only when there is no log yet, so it stands once at the top and later
    // starts add to the existing file. It has to precede the "Boot up" line at the end of this
    // method.
    if (!QFileInfo::exists(LogPath))
        FILESEL::AppendLogText(QStringLiteral("KOBRIX Log File"));

    MethodFile->setText(QStringLiteral("None open."));
    DataFile->setText(QStringLiteral("None open"));
    // Depends on the preferences obtained above, so it cannot move ahead of them.
    if (IsSet(Prefs.AutoSampler))
        TGFile->setText(CurMethod.ASSettings.TrayGeometryFile);

    KOB1::InitBandColors();  // the colours of the spectra's wavelength bands

    SolventBlankPending = False;
    ValidationDB.DbHeaderLines = 3;
    ASSetupOpened = False;
    ASInitDone = False;
    // Read by Form_Activate(): while clear, activation shows the file captions alone instead of
    // the method groups.
    ASSetupDone = False;
    ColorsFormActive = False;
    PageOffset = 0;

    // Key preview lets Form_KeyDown() see keys while one of the controls has the focus.
    SetKeyPreview(true);

    // Both forms are loaded at start-up and unloaded together in EndProgramSteps().
    Forms::Load<ASDILUTOR>();
    Forms::Load<COLORS>();

    // Entry 0 is a filler that makes the subscripts match the 1-based ColorWl: ColorWl[1] is 340
    // and ColorWl[14] is 682. The loop skips the filler and leaves ColorWl[0] alone.
    static const Integer wl[15] = {0, 340, 380, 440, 470, 493, 510, 537, 554, 578, 591, 617, 640, 656, 682};
    for (int i = 1; i <= 14; ++i)
        ColorWl[i] = wl[i];
    static const char* const names[14] = {"Tissue", "Blue",    "Blue-Green", "Green",   "Yellow-Green",
                                          "Yellow", "Orange",  "Orange-Red", "Red",     "Carmine",
                                          "Crimson", "DarkRed", "Scarlet",    "Violet"};
    // ColorName counts from 0, unlike ColorWl: its 14 names fill 0 to 13, from "Tissue" to
    // "Violet". An index for one array is not valid for the other, since 14 is the last entry of
    // ColorWl but lies beyond the names set here.
    for (int i = 0; i <= 13; ++i)
        ColorName[i] = QString::fromLatin1(names[i]);
    LimitColor[1] = RGB(0, 255, 0);
    LimitColor[2] = RGB(0, 0, 255);
    LimitColor[3] = RGB(255, 0, 0);
    FILESEL::AppendLogLine(QStringLiteral("Boot up"));
}

// Fills in the base, data and method folders of the preferences and makes sure that both
// subfolders exist. With both present it returns without a word; otherwise one question covers
// whatever is missing.
void KOB::CheckDataDirectories()
{
    using namespace KOB1;
    // The base folder is the start-up folder (without its trailing "/").
    QString base = AppDir;
    // The length test keeps a root folder intact: "/home/lab/" becomes "/home/lab", but "/" would
    // become empty if it were chopped.
    if (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    Prefs.BaseDirectoryPath = base;
    const bool data = !ExistingSubFolder(base, QStringLiteral("DATA")).isEmpty();
    const bool methods = !ExistingSubFolder(base, QStringLiteral("METHODS")).isEmpty();
    // The paths are set whether or not the folders exist, because the creation step below takes
    // its targets from them.
    Prefs.DataDir = SubFolderPath(base, QStringLiteral("DATA"));
    Prefs.MethodsDir = SubFolderPath(base, QStringLiteral("METHODS"));
    if (data && methods)
        return;

    QString question;
    if (!data && !methods)
        question = QStringLiteral("The DATA and METHODS subdirectories are missing.  Create them?");
    else if (!data)
        question = QStringLiteral("The DATA subdirectory is missing.  Create it?");
    else
        question = QStringLiteral("The METHODS subdirectory is missing.  Create it?");
    const QString text = QStringLiteral("Base address: ") + base + QLatin1Char('\r') + question;
    // Nothing below looks at the answer again, so the code counts on EndProgram() not returning:
    // after a No, control must not run on into the creation of the folders.
    if (Sys().MsgBox(text, vbYesNo | vbExclamation, QStringLiteral("Directory Structure Construction")) != vbYes)
        Sys().EndProgram();

    // A folder that cannot be made (a file of that name, no permission) is
    // told, and the program ends: it cannot work without it.
    auto make = [](const QString& path) {
        QString error;
        if (MakeFolder(path, error))
            return;
        Sys().MsgBox(path + QStringLiteral(": ") + error, vbOKOnly | vbExclamation, QStringLiteral("KOBRIX"));
        Sys().EndProgram();
    };
    // Each folder is made only if it was the missing one, so an existing folder is left untouched.
    if (!data)
        make(Prefs.DataDir);
    if (!methods)
        make(Prefs.MethodsDir);
}

void KOB::Form_Activate()
{
    using namespace KOB1;
    // Runs on the first activation only: copies the version numbers and holds the program at the
    // disclaimer before the screen below is chosen.
    if (IsSet(FirstActivate)) {
        AppMajor = App::Major;
        AppMinor = App::Minor;
        AppRevision = App::Revision;
        Forms::Get<DISCLAIMER>().ShowModal();
        FirstActivate = False;
    }
    // The flag works once: it brings the method groups back for a single activation and is then
    // cleared. The next activation without it hides them again.
    if (IsSet(ASSetupDone)) {
        ControlsVisible(true, true);
        // Has to follow ControlsVisible(), which shows OKButton along with the other buttons.
        OKButton->hide();
        ASSetupDone = False;
    } else {
        ControlsVisible(false, true);
    }
}

// ============================================================ shutdown

void KOB::EndProgramSteps()
{
    using namespace KOB1;
    // On "Exit" these steps run twice: once from End_Click() and again from Form_QueryUnload(),
    // which the unloading calls. Whatever is added here must therefore bear a second run. The
    // PortOpen() tests skip a port that is already closed.
    if (IsSet(CurMethod.PrintResults))
        Sys().EndDoc();
    if (ASPorts().Comm1.PortOpen())
        KOB1::CloseAutosamplerPort();
    if (ASPorts().cavrocom.PortOpen())
        CAVRO1::CloseDilutorPort();
    Forms::Unload<ASDILUTOR>();
    Forms::Unload<COLORS>();
}

void KOB::End_Click(int Index)
{
    (void)Index;
    // Written first, since the calls below do not come back once the program ends.
    // Form_QueryUnload() does not write this line itself.
    FILESEL::AppendLogLine(QStringLiteral("Stop Program"));
    EndProgramSteps();
    // Unloading the main window runs Form_QueryUnload, which ends the program.
    Unload();
}

// The parameter Cancel hides the button member of the same name, so inside this method Cancel = 1
// refuses the closing and does not touch the button.
void KOB::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    (void)UnloadMode;
    // Never under a reading, a scan or a question of the run window.
    if (RunWork::Busy()) {
        Cancel = 1;
        return;
    }
    // Printing, ports and forms are wound up before EndProgram(), after which no further step can
    // be relied on to run.
    EndProgramSteps();
    Sys().EndProgram();
}

// ============================================================ screens

void KOB::ControlsVisible(bool Visible, bool ShowFiles)
{
    using namespace KOB1;
    // Switches between the screens: (true, true) shows the method groups and the files, (false,
    // true) the files alone, and (false, false) neither, as before the fluorimeter setup. QVOnly1
    // and the plate-file row are not shown or hidden here; their callers do that.
    STFrame->setVisible(Visible);
    PMTFrame->setVisible(Visible);
    EFFrame->setVisible(Visible);
    OptFrame->setVisible(Visible);
    // Needs both conditions, so showing the method screen for a method without a synchronous scan
    // hides this group even if it was up before.
    Synch_Box->setVisible(Visible && IsSet(CurMethod.Synch));
    OFFrame->setVisible(Visible);
    // Without an autosampler the frame is left alone, not hidden; it stays away because the
    // constructor hid it. The printer box below works the same way. A hide must therefore happen
    // while the preference that allowed the frame is still set.
    if (IsSet(Prefs.AutoSampler))
        DMFrame->setVisible(Visible);
    if (IsSet(Prefs.Printer))
        UsePrn_Box->setVisible(Visible);
    CurFiles->setVisible(ShowFiles);
    // With an autosampler the plate-file row keeps its place while it is
    // hidden, so that the groups do not move when the delivery changes.
    for (QWidget* w : {static_cast<QWidget*>(TGF_Label), static_cast<QWidget*>(TGFile)}) {
        // The policy is set again on every call, so a change of the autosampler preference takes
        // effect the next time the screen is switched. Without an autosampler the hidden row takes
        // up no space.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(IsSet(Prefs.AutoSampler));
        w->setSizePolicy(policy);
    }
    Cancel->setVisible(Visible);
    OKButton->setVisible(Visible);
    Save->setVisible(Visible);
    Line1->setVisible(Visible);
    Line2->setVisible(Visible);
    Line3->setVisible(Visible);
    IDFrame->setVisible(Visible);
}

// Switches the entries that open a method, append data or use the instrument. "Show Existing
// Controls", "Exit" and the about box are not among them and keep their state.
void KOB::SetMethodItemsEnabled(bool enabled)
{
    for (QAction* a : {mnuNewItem[1], mnuNewItem[2], mnuDataItem, Watercell, Intensity, Setup})
        a->setEnabled(enabled);
}

// ============================================================ menus

QString KOB::ChooseExistingFile(const QString& dir, const QString& filter)
{
    // Returns the chosen path, or an empty string when nothing was picked or the file is not
    // there, so callers need a single test for both. Only the second case shows a message.
    const QString path = FILESEL::SelectFile(dir, filter, 1, cdlOFNFileMustExist);
    if (path.isEmpty())
        return QString();
    // Only the stored copy is put in lower case. The existence test and the result keep the
    // original spelling, which matters on a file system that distinguishes case.
    KOB1::ChosenFileName = path.toLower();
    if (!IsSet(FILESEL::FileExists(path))) {
        Sys().MsgBox(QStringLiteral("File does not exist."), vbOKOnly | vbExclamation, QStringLiteral("KOBRIX ERROR"));
        return QString();
    }
    return path;
}

void KOB::mnuNewItem_Click(int Index)
{
    using namespace KOB1;
    // Both kinds of opening begin with QVOnly1 hidden and the two group numbers back at 1, even if
    // the file choice is then abandoned.
    QVOnly1->hide();
    ValidationDB.CtlGroupNo = 1;
    ValidationDB.BlankGroupNo = 1;

    if (Index == 1) {
        MethodOpened = False;
        NewMethodFlag = True;
        ColorsBackupPending = True;
        CurMethod.MethodFromFile = False;
        LoadDefaultMethod();
        OKButton->hide();
        Save->show();
        // OKButton is hidden and Save is the way on, so the Enter key is moved to Save. The branch
        // for an existing file ends in the same state.
        SetDefaultButton(Save);
        ASSetupVisited = False;
        return;
    }
    if (Index != 2)
        return;

    MethodChanged = False;
    ColorsBackupPending = True;
    const QString path = ChooseExistingFile(Prefs.MethodsDir, QStringLiteral("MTH"));
    // This return and the one after a read error come before the menu entries are disabled, so a
    // cancelled or failed opening leaves them as they were.
    if (path.isEmpty())
        return;
    ReadMethodFile(path);
    if (IsSet(MethodReadError))
        return;
    for (QAction* a : {mnuNewItem[1], mnuNewItem[2], mnuDataItem, Watercell, Intensity, ShowExistControl, Setup})
        a->setEnabled(false);
    EnableMethodControls(True);
    MethodOpened = True;
    NewMethodFlag = False;
    CurMethod.MethodFromFile = True;
    // A copy of the method as it came from the file. It is taken after MethodFromFile is set but
    // before the file name and the starting number are, so those two can differ from CurMethod
    // from the start.
    FileMethod = CurMethod;
    MethodFile->setText(path);
    CurMethod.MethodFileName = path;
    CurMethod.StartSampleNumber = 1;
    CurrentSample = 1;
    // Comes after the changes to CurMethod above, so that the screen shows the final values.
    ShowMethodValues();
    Save->show();
    SetDefaultButton(Save);
    OKButton->hide();
    // The table read from the file is checked silently (COLORS is not on
    // screen): its first bad entry becomes -1 and the check at "&Save As"
    // refuses the method until the table is corrected.
    if (IsSet(CurMethod.Fixed)) {
        Integer field = 0;
        Integer row = 0;
        KOB1::ValidateColorTable(field, row);
    }
    ASSetupVisited = False;
}

void KOB::QVMods_Click(int Index)
{
    (void)Index;
    // The same toggle is reached by Ctrl+Alt+F4 on the window, Ctrl+Shift+F12 on Save and "~" on
    // OKButton. Opening a new or existing method hides the frame again.
    QVOnly1->setVisible(!Visible(QVOnly1));
}

// Goes back to the state with no method open, then runs the setup form. Form_Load() also calls it
// when there is no preferences file.
void KOB::Setup_Click(int Index)
{
    (void)Index;
    CurFiles->hide();
    // Hides the groups before the setup form opens. ControlsVisible() skips the delivery and
    // printer controls when their preferences are off, so hiding them after such a change would
    // leave them on screen.
    ControlsVisible(false, false);
    MethodFile->setText(QStringLiteral("None open."));
    DataFile->setText(QStringLiteral("None open."));
    mnuNewItem[1]->setEnabled(true);
    mnuNewItem[2]->setEnabled(true);
    mnuDataItem->setEnabled(true);
    ShowExistControl->setEnabled(false);
    Watercell->setEnabled(true);
    Intensity->setEnabled(true);
    Setup->setEnabled(true);
    EnableMethodControls(True);
    // ControlsVisible() does not hide this row, so it is done here.
    TGFile->hide();
    TGF_Label->hide();
    // The modal call holds this method until the form is closed; only then does the files frame
    // come back.
    Forms::Get<SETUPFORM>().ShowModal();
    CurFiles->show();
}

namespace {

// The about box and the two checks: shown modally with the CURRENT FILES
// frame hidden meanwhile.
template <class Window>
void ShowModalOverFiles(QWidget* curFiles)
{
    // The type argument picks the form, so one helper serves all three menu entries. The frame is
    // shown afterwards without regard to whether it was visible before.
    curFiles->hide();
    Forms::Get<Window>().ShowModal();
    curFiles->show();
}

}  // namespace

void KOB::AboutBox_Click(int Index)
{
    (void)Index;
    ShowModalOverFiles<ABOUTFORM>(CurFiles);
}

void KOB::Watercell_Click(int Index)
{
    (void)Index;
    ShowModalOverFiles<WATERFORM>(CurFiles);
}

void KOB::Intensity_Click(int Index)
{
    (void)Index;
    ShowModalOverFiles<INTENSE>(CurFiles);
}

// ============================================================ keys

void KOB::Form_KeyDown(int& KeyCode, int Shift)
{
    // Ctrl+Alt+F4 (Shift ignored) anywhere on the window.
    if (KeyCode == vbKeyF4 && (Shift & (vbCtrlMask | vbAltMask)) == (vbCtrlMask | vbAltMask))
        QVOnly1->setVisible(!Visible(QVOnly1));
}

// Masking first and then comparing with the full mask demands both keys and ignores the rest:
// Ctrl+Shift+Alt passes, Ctrl alone does not.
void KOB::Save_KeyDown(int& KeyCode, int Shift)
{
    // Ctrl+Shift+F12 (Alt ignored) on "&Save As".
    if (KeyCode == vbKeyF12 && (Shift & (vbCtrlMask | vbShiftMask)) == (vbCtrlMask | vbShiftMask))
        QVOnly1->setVisible(!Visible(QVOnly1));
}

void KOB::OKButton_KeyPress(int& KeyAscii)
{
    // The range test comes before the narrowing to 16 bits. Without it a code such as 65662, which
    // is 65536 + 126, would wrap to 126 and count as "~". Upper-casing leaves "~" unchanged, so no
    // other key in the range matches.
    if (KeyAscii > 0 && KeyAscii < 256 && QChar(char16_t(KeyAscii)).toUpper() == QLatin1Char('~'))
        QVOnly1->setVisible(!Visible(QVOnly1));
}
