// ASDILUTOR: the controls, the settings handlers, activation and "Done", the
// positioning panel and the menus.
#include "sampler/asdilutor.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/autosampler_link.h"
#include "core/entry_boxes.h"
#include "core/entry_checks.h"
#include "core/forms_picture.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/plate_file.h"
#include "core/platform.h"
#include "method/kob.h"
#include "sampler/as_check.h"
#include "sampler/maintenance.h"

using namespace kobrix;

namespace {

// The parent owns the box, as Qt does for child widgets, so the members that keep these pointers
// never delete them. The width is given in twips and converted to pixels, as for the rest of the
// form.
QLineEdit* NumberBox(const char* name, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedWidth(TwipsToPixelsX(800));
    return b;
}

QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

QGroupBox* Group(const char* name, const char* caption, QWidget* parent)
{
    auto* g = new QGroupBox(QString::fromLatin1(caption), parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// Makes one button and registers it under `index`, the number that the group's Click handlers
// receive and that Select takes. The object name joins the group's name and the index, for example
// "Syringe_volume_grp_5", so the group must have its own name before this is called.
QRadioButton* Option(OptionGroup* group, int index, const char* caption, QWidget* parent)
{
    auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
    b->setObjectName(group->objectName() + QStringLiteral("_%1").arg(index));
    group->Add(index, b);
    return b;
}

// Names the group at once because Option reads that name to build the names of its buttons.
OptionGroup* Options(const char* name, QObject* parent)
{
    auto* g = new OptionGroup(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// A group of option buttons in a row under a caption.
QGroupBox* OptionRow(const char* name, const char* caption, OptionGroup* group,
                     std::initializer_list<std::pair<int, const char*>> options, QWidget* parent)
{
    // The frame has its own name and widget, apart from the option group: the frame only lays the
    // buttons out, while `group` holds the choice. The caller creates the group first and keeps
    // the pointer.
    QGroupBox* g = Group(name, caption, parent);
    auto* row = new QHBoxLayout(g);
    for (const auto& o : options)
        row->addWidget(Option(group, o.first, o.second, g));
    return g;
}

QFrame* Shape(const char* name, QWidget* parent, QFrame::Shape shape)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(shape);
    // Mouse events pass through to whatever lies underneath, so a frame drawn on top of another
    // widget does not take its clicks.
    f->setAttribute(Qt::WA_TransparentForMouseEvents);  // decoration
    return f;
}

// Upper ends of the arm's travel; the lower end is 0 on both axes. Jog and TypedCoordinate accept
// both ends and refuse anything beyond them before CurX or CurY is touched.
constexpr float kMaxX = KOB1::MaxArmX;
constexpr float kMaxY = KOB1::MaxArmY;
constexpr int kArrowTwips = 450;

// An arrow drawn in a picture box used as a button: dx, dy point the way.
PictureBox* Arrow(const char* name, int dx, int dy, QWidget* parent)
{
    // Geometry is worked out in twips around the centre of the square. For the right arrow (dx 1,
    // dy 0), c is 225 and r is 144, so the shaft runs from (81, 225) to (369, 225). With h at 90
    // the head's strokes go back to (279, 135) and (279, 315). The other directions follow from
    // the same formulas, as long as one of dx and dy is 0 and the other 1 or -1.
    auto* p = new PictureBox(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFixedSize(TwipsToPixelsX(kArrowTwips), TwipsToPixelsY(kArrowTwips));
    p->setCursor(Qt::PointingHandCursor);
    p->SetBackColor(RGB(192, 192, 192));
    p->SetDrawWidth(3);
    const double c = kArrowTwips / 2.0;
    const double r = kArrowTwips * 0.32;
    const double tipX = c + dx * r, tipY = c + dy * r;
    p->Line(c - dx * r, c - dy * r, tipX, tipY, RGB(0, 0, 128));
    // The two strokes of the head, at right angles to each other.
    const double h = kArrowTwips * 0.2;
    p->Line(tipX, tipY, tipX - dx * h - dy * h, tipY - dy * h - dx * h, RGB(0, 0, 128));
    p->Line(tipX, tipY, tipX - dx * h + dy * h, tipY - dy * h + dx * h, RGB(0, 0, 128));
    return p;
}

// Groups the arm moves of one action of the analyst (an activation, "Move",
// "Locate", an option, a jog): once one has failed, the moves that would
// follow inside the same action are not sent.
struct ArmAction {
    // Put one at the top of each handler that may move the arm. Handlers nest, because writing a
    // coordinate box runs its change handler, and only the outermost one clears the failure flag.
    // An inner handler therefore still sees a failure from earlier in the same action, and the
    // next action of the analyst starts afresh.
    explicit ArmAction(int& depth, bool& failed) : depth_(depth)
    {
        if (depth_++ == 0)
            failed = false;
    }
    // Runs on every way out of a handler, early returns included, so the depth comes back to 0
    // when the outermost action ends. The failure flag is left as it is until the next action
    // begins.
    ~ArmAction() { --depth_; }
    // A copy would lower the depth a second time without having raised it, and the nesting count
    // would go wrong.
    ArmAction(const ArmAction&) = delete;
    ArmAction& operator=(const ArmAction&) = delete;

  private:
    int& depth_;
};

// Nesting depth of the ArmAction objects now alive; 0 means that no action is running and the next
// one is outermost.
int armDepth = 0;

}  // namespace

// ============================================================ construction

ASDILUTOR::ASDILUTOR() : Form(Kind::MdiChild)
{
    // The three Build calls must come before ConnectHandlers, which uses the boxes, groups and
    // buttons they create. Connecting last also means that nothing done during the building runs a
    // settings rule or moves the arm.
    setObjectName(QStringLiteral("ASDILUTOR"));
    setWindowTitle(QStringLiteral("Autosampler and Dilutor Setup"));
    auto* top = new QGridLayout(this);
    BuildDiluter();
    BuildSampler();
    BuildPositioning();
    top->addWidget(DilFrame, 0, 0, Qt::AlignTop);
    top->addWidget(ASFrame, 0, 1, Qt::AlignTop);
    top->addWidget(PosFrame, 0, 2, Qt::AlignTop);
    BuildMenus();
    ConnectHandlers();
    resize(layout()->sizeHint());
}

ASDILUTOR::~ASDILUTOR()
{
    // The links go back to their own controls, the method file to none.
    if (&ASPorts() == &Ports)
        SetASPorts(previousPorts_);
    // Put back only while this window's boxes are the installed ones, so that boxes installed
    // later by someone else are not replaced.
    if (InstalledASBoxes() == this)
        SetASBoxes(previousBoxes_);
    SetAutosamplerControls(previousControls_);
    // The check object is a member of this window, so leaving it installed would leave a pointer
    // to a destroyed object. A check that was there before Form_Load is not ours and stays.
    if (InstalledAutosamplerSettingsCheck() == &runStartCheck_)
        SetAutosamplerSettingsCheck(nullptr);
}

// Adapter for the run start: it runs the same check as "Done" and turns its result into a plain
// bool.
bool ASDILUTOR::RunStartCheck::ValidateAutosamplerSettings() { return IsSet(KOB1::ValidateAutosamplerSettings()); }

void ASDILUTOR::BuildDiluter()
{
    DilFrame = Group("DilFrame", "DILUTER SETTINGS", this);
    auto* g = new QGridLayout(DilFrame);
    int row = 0;
    // Adds one caption and box row. `box` is a reference to the member pointer, so the call itself
    // fills SampleVolume, AirVolume and so on, and `row` is shared with the code below, so rows
    // follow the order of the calls.
    auto line = [&](const char* caption, QLineEdit*& box, const char* name) {
        box = NumberBox(name, DilFrame);
        g->addWidget(Caption(caption, DilFrame), row, 0);
        g->addWidget(box, row, 1);
        ++row;
    };
    line("Sample Volume (ul):", SampleVolume, "SampleVolume");
    line("Air Volume (ul):", AirVolume, "AirVolume");
    line("Backfill Volume (ul):", BackFlow, "BackFlow");
    line("Flush Vol (ul):", FlushTime, "FlushTime");
    line("Air Dry Time (secs):", AirDryTime, "AirDryTime");

    // Builds a framed pair of speed boxes and fills both member pointers through the references.
    // The frame spans the caption and box columns and takes one row of the outer grid; the boxes
    // sit in a grid of their own.
    auto speeds = [&](const char* name, const char* heading, const char* fillCaption, QLineEdit*& fill,
                      const char* fillName, QLineEdit*& dispense, const char* dispenseName) {
        QGroupBox* s = Group(name, heading, DilFrame);
        auto* sg = new QGridLayout(s);
        fill = NumberBox(fillName, s);
        dispense = NumberBox(dispenseName, s);
        sg->addWidget(Caption(fillCaption, s), 0, 0);
        sg->addWidget(fill, 0, 1);
        sg->addWidget(Caption("Dispense Speed:", s), 1, 0);
        sg->addWidget(dispense, 1, 1);
        g->addWidget(s, row++, 0, 1, 2);
    };
    speeds("SampleSpeeds", "Sample", "Fill Speed :", FillSpeed, "FillSpeed", DispenseSpeed, "DispenseSpeed");
    speeds("FlushSpeeds", "Flush", "Fill Speed:", FillSpeedFlush, "FillSpeedFlush", DispenseSpeedFlush,
           "DispenseSpeedFlush");

    // The option indexes are the syringe volumes themselves, 5 and 10, not running numbers:
    // ChooseSyringe takes the index as the volume in ml, and SetControlsFromSettings selects by
    // the stored volume. Renumbering them would change the method's data.
    Syringe_volume_grp = Options("Syringe_volume_grp", this);
    g->addWidget(OptionRow("SyringeFrame", "Syringe Volume", Syringe_volume_grp, {{5, "  5 ml"}, {10, "10 ml"}},
                           DilFrame),
                 row++, 0, 1, 2);
    // Here and for the pump direction, the index of the chosen button is stored unchanged in the
    // method, so 1 and 2 must keep their meaning.
    Resolution_Grp = Options("Resolution_Grp", this);
    g->addWidget(OptionRow("ResolutionFrame", "Resolution", Resolution_Grp, {{1, "Standard"}, {2, "Fine"}},
                           DilFrame),
                 row++, 0, 1, 2);
    PumpDir = Options("PumpDir", this);
    g->addWidget(OptionRow("PumpDirFrame", "Pump Direction", PumpDir, {{1, "Clockwise"}, {2, "CounterClockwise"}},
                           DilFrame),
                 row++, 0, 1, 2);
}

void ASDILUTOR::BuildSampler()
{
    // Column 1 holds tube positions for all four tube rows, while column 2 holds frequencies for
    // the standard and the blank alone. That is why FreqLabel can disappear when both are off, and
    // the "Pos." heading stays.
    ASFrame = Group("ASFrame", "AUTOSAMPLER SETTINGS", this);
    auto* g = new QGridLayout(ASFrame);
    PosLabel = Caption("Pos.", ASFrame);
    FreqLabel = Caption("Freq.", ASFrame);
    FreqLabel->setObjectName(QStringLiteral("FreqLabel"));
    g->addWidget(PosLabel, 0, 1);
    g->addWidget(FreqLabel, 0, 2);
    StandardBox = new QCheckBox(QStringLiteral("Standard"), ASFrame);
    StandardBox->setObjectName(QStringLiteral("StandardBox"));
    BlankBox = new QCheckBox(QStringLiteral("Blank"), ASFrame);
    BlankBox->setObjectName(QStringLiteral("BlankBox"));
    StandardTube = NumberBox("StandardTube", ASFrame);
    StandardFreq = NumberBox("StandardFreq", ASFrame);
    BlankTube = NumberBox("BlankTube", ASFrame);
    BlankFreq = NumberBox("BlankFreq", ASFrame);
    // A hidden box keeps its place, so the columns do not move.
    for (QWidget* w : std::initializer_list<QWidget*>{StandardTube, StandardFreq, BlankTube, BlankFreq, FreqLabel})
        KeepPlaceWhenHidden(w);
    g->addWidget(StandardBox, 1, 0);
    g->addWidget(StandardTube, 1, 1);
    g->addWidget(StandardFreq, 1, 2);
    g->addWidget(BlankBox, 2, 0);
    g->addWidget(BlankTube, 2, 1);
    g->addWidget(BlankFreq, 2, 2);
    StartingTube = NumberBox("StartingTube", ASFrame);
    EndingTube = NumberBox("EndingTube", ASFrame);
    g->addWidget(Caption("Starting Tube:", ASFrame), 3, 0);
    g->addWidget(StartingTube, 3, 1);
    g->addWidget(Caption("Ending Tube:", ASFrame), 4, 0);
    g->addWidget(EndingTube, 4, 1);
    // Index 1 or 2 goes straight into the method's SampleDisposition. The buttons are stacked, so
    // they are added one by one rather than through OptionRow.
    SampleDisposition = Options("SampleDisposition", this);
    QGroupBox* d = Group("DispositionFrame", "Sample Disposition", ASFrame);
    auto* dl = new QVBoxLayout(d);
    dl->addWidget(Option(SampleDisposition, 1, "Throw Away", d));
    dl->addWidget(Option(SampleDisposition, 2, "Save", d));
    g->addWidget(d, 5, 0, 1, 3);
    OKButton = new QPushButton(QStringLiteral("Done"), ASFrame);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    g->addWidget(OKButton, 6, 0, 1, 3);
}

void ASDILUTOR::BuildPositioning()
{
    // The heights and the positioning targets share the one group Height_grp, and Height_grp_Click
    // tells them apart by index: 4 to 8 are targets, 1, 2, 3, 9 and 10 are heights.
    // HidePositioning at the end touches widgets from the whole function, so it has to stay last.
    PosFrame = Group("PosFrame", "", this);
    auto* g = new QGridLayout(PosFrame);
    Height_grp = Options("Height_grp", this);

    // The probe heights: options 1, 2, 3, 9, 10 with their boxes.
    HeightLabel1 = Caption("PROBE HEIGHT SETTINGS", PosFrame);
    g->addWidget(HeightLabel1, 0, 0, 1, 2);
    int row = 1;
    for (const auto& h : {std::pair<int, const char*>{1, "Rinse"}, {2, "Standard"}, {3, "Samples"},
                          {9, "Sample Air Fill"}, {10, "Stand. Air Fill"}}) {
        g->addWidget(Option(Height_grp, h.first, h.second, PosFrame), row, 0);
        // THeight is indexed by the option number, the same number that indexes ProbeHeight in the
        // settings. Slots 0 and 4 to 8 get no box here, so loops over the boxes must list 1, 2, 3,
        // 9 and 10.
        THeight[size_t(h.first)] = NumberBox("THeight", PosFrame);
        THeight[size_t(h.first)]->setObjectName(QStringLiteral("THeight_%1").arg(h.first));
        KeepPlaceWhenHidden(THeight[size_t(h.first)]);
        g->addWidget(THeight[size_t(h.first)], row, 1);
        ++row;
    }

    // The targets of the positioning panel: options 4 to 8.
    PositionLabel = Caption("POSITIONING", PosFrame);
    TrayLabel = Caption("XY Position", PosFrame);
    // Both captions take the same grid cell; SetPositioningShown shows one and hides the other, so
    // they do not overlap.
    g->addWidget(PositionLabel, row, 0, 1, 2);
    g->addWidget(TrayLabel, row, 0, 1, 2);
    ++row;
    for (const auto& t : {std::pair<int, const char*>{4, "Rinse"}, {5, "Standard"}, {6, "Start Tube"},
                          {7, "End Tube"}, {8, "Other"}}) {
        g->addWidget(Option(Height_grp, t.first, t.second, PosFrame), row, 0);
        // "Other" alone needs a number from the analyst; the other targets take theirs from the
        // settings or, for the rinse, use position 0.
        if (t.first == 8) {
            TubeToGoTo = NumberBox("TubeToGoTo", PosFrame);
            g->addWidget(TubeToGoTo, row, 1);
        }
        ++row;
    }

    // The drawing of the tray and the arm, the arrows and the increment.
    auto* pad = new QWidget(PosFrame);
    auto* pg = new QGridLayout(pad);
    pg->setContentsMargins(0, 0, 0, 0);
    TrayPix = Shape("TrayPix", pad, QFrame::Box);
    TrayPix->setFixedSize(TwipsToPixelsX(1400), TwipsToPixelsY(900));
    // The arm and the line are children of the tray drawing, so their places are relative to it
    // and they vanish with it.
    Armature = Shape("Armature", TrayPix, QFrame::Box);
    PlaceTwips(Armature, 150, 100, 120, 700);
    TrayLine = Shape("TrayLine", TrayPix, QFrame::HLine);
    PlaceTwips(TrayLine, 60, 440, 1280, 40);
    UpArrow = Arrow("UpArrow", 0, -1, pad);
    DownArrow = Arrow("DownArrow", 0, 1, pad);
    LeftArrow = Arrow("LeftArrow", -1, 0, pad);
    RightArrow = Arrow("RightArrow", 1, 0, pad);
    pg->addWidget(TrayPix, 0, 0, 3, 1);
    pg->addWidget(UpArrow, 0, 2, Qt::AlignCenter);
    pg->addWidget(LeftArrow, 1, 1, Qt::AlignCenter);
    pg->addWidget(RightArrow, 1, 3, Qt::AlignCenter);
    pg->addWidget(DownArrow, 2, 2, Qt::AlignCenter);
    IncrementInfo = new PictureBox(pad);
    IncrementInfo->setObjectName(QStringLiteral("IncrementInfo"));
    IncrementInfo->SetBackColor(RGB(224, 224, 224));
    {
        auto* il = new QHBoxLayout(IncrementInfo);
        il->addWidget(Caption("Increment:", IncrementInfo));
        // The index is the jog step in mm, which Incr_grp_Click stores directly as Increment.
        Incr_grp = Options("Incr_grp", this);
        il->addWidget(Option(Incr_grp, 1, "  1 mm", IncrementInfo));
        il->addWidget(Option(Incr_grp, 10, "10 mm", IncrementInfo));
    }
    pg->addWidget(IncrementInfo, 3, 0, 1, 4);
    // The panel is hidden and shown as the analyst switches between heights and targets; keeping
    // the room free stops the coordinates and buttons below from jumping.
    for (QWidget* w : std::initializer_list<QWidget*>{TrayPix, UpArrow, DownArrow, LeftArrow, RightArrow,
                                                      IncrementInfo})
        KeepPlaceWhenHidden(w);
    g->addWidget(pad, row++, 0, 1, 2);

    // Coordinates and the buttons.
    auto* xy = new QHBoxLayout();
    XPos = NumberBox("XPos", PosFrame);
    YPos = NumberBox("YPos", PosFrame);
    xy->addWidget(Caption("X:", PosFrame));
    xy->addWidget(XPos);
    xy->addWidget(Caption("Y:", PosFrame));
    xy->addWidget(YPos);
    g->addLayout(xy, row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout();
    One = new QPushButton(QStringLiteral("Move"), PosFrame);
    One->setObjectName(QStringLiteral("One"));
    KeepPlaceWhenHidden(One);
    Locate = new QPushButton(QStringLiteral("Locate"), PosFrame);
    Locate->setObjectName(QStringLiteral("Locate"));
    LowerProbe = new QPushButton(QStringLiteral("Lower Probe"), PosFrame);
    LowerProbe->setObjectName(QStringLiteral("LowerProbe"));
    buttons->addWidget(One);
    buttons->addWidget(Locate);
    buttons->addWidget(LowerProbe);
    g->addLayout(buttons, row++, 0, 1, 2);

    HidePositioning();
}

void ASDILUTOR::BuildMenus()
{
    FileMenu = AddMenu(QStringLiteral("&File"));
    OpenTrayFile = FileMenu->addAction(QStringLiteral("&Open Tray Geometry FIle"));
    SysCheck = AddMenu(QStringLiteral("&System Checks"));
    PrimePump = SysCheck->addAction(QStringLiteral("&Prime Pump"));
    PrimePump->setVisible(false);
    CheckRinse = SysCheck->addAction(QStringLiteral("Check &Rinse"));
    CheckVol = SysCheck->addAction(QStringLiteral("Check &Volumes"));
    Testing = SysCheck->addAction(QStringLiteral("Testing"));
    Testing->setVisible(false);
}

void ASDILUTOR::ConnectHandlers()
{
    // `box` is captured by value, since the loop variable is gone by the time the handler runs.
    // textChanged fires for text written by code as well as for typing, but not when the new text
    // equals the old one; this is what makes a correction by a rule run the rule again, nested.
    for (ASBox box : ASTextBoxes()) {
        QLineEdit* edit = BoxOf(box);
        connect(edit, &QLineEdit::textChanged, this, [this, box] { ASBoxChanged(box, *this); });
    }
    // Thirteen boxes select their text when they get the focus; the flush
    // speeds and the heights do not.
    for (QLineEdit* b : {SampleVolume, AirVolume, BackFlow, FlushTime, AirDryTime, FillSpeed, DispenseSpeed,
                         StartingTube, EndingTube, StandardTube, StandardFreq, BlankTube, BlankFreq})
        SelectAllOnFocus(b);
    connect(OKButton, &QPushButton::clicked, this, &ASDILUTOR::OKButton_Click);
    // toggled fires on a change of state from a click or from code, so SetStandardBox and
    // SetBlankBox also reach the handlers and update the method.
    connect(StandardBox, &QCheckBox::toggled, this, &ASDILUTOR::StandardBox_Click);
    connect(BlankBox, &QCheckBox::toggled, this, &ASDILUTOR::BlankBox_Click);
    connect(Syringe_volume_grp, &OptionGroup::Click, this, &ASDILUTOR::Syringe_volume_grp_Click);
    connect(Resolution_Grp, &OptionGroup::Click, this, &ASDILUTOR::Resolution_Grp_Click);
    connect(PumpDir, &OptionGroup::Click, this, &ASDILUTOR::PumpDir_Click);
    connect(SampleDisposition, &OptionGroup::Click, this, &ASDILUTOR::SampleDisposition_Click);
    connect(Height_grp, &OptionGroup::Click, this, &ASDILUTOR::Height_grp_Click);
    connect(Incr_grp, &OptionGroup::Click, this, &ASDILUTOR::Incr_grp_Click);
    connect(LeftArrow, &PictureBox::Click, this, &ASDILUTOR::LeftArrow_Click);
    connect(RightArrow, &PictureBox::Click, this, &ASDILUTOR::RightArrow_Click);
    connect(UpArrow, &PictureBox::Click, this, &ASDILUTOR::UpArrow_Click);
    connect(DownArrow, &PictureBox::Click, this, &ASDILUTOR::DownArrow_Click);
    // Writing these boxes from code also runs the handlers when the text changes, so showing
    // coordinates can send an arm move. ShowCoordinates and Jog rely on ArmAction to hold such
    // moves back after a failure.
    connect(XPos, &QLineEdit::textChanged, this, &ASDILUTOR::XPos_Change);
    connect(YPos, &QLineEdit::textChanged, this, &ASDILUTOR::YPos_Change);
    connect(TubeToGoTo, &QLineEdit::textChanged, this, &ASDILUTOR::TubeToGoTo_Change);
    connect(One, &QPushButton::clicked, this, &ASDILUTOR::One_Click);
    connect(Locate, &QPushButton::clicked, this, &ASDILUTOR::Locate_Click);
    connect(LowerProbe, &QPushButton::clicked, this, &ASDILUTOR::LowerProbe_Click);
    connect(OpenTrayFile, &QAction::triggered, this, &ASDILUTOR::OpenTrayFile_Click);
    connect(CheckRinse, &QAction::triggered, this, &ASDILUTOR::CheckRinse_Click);
    connect(CheckVol, &QAction::triggered, this, &ASDILUTOR::CheckVol_Click);
}

// ============================================================ load, activation, "Done"

void ASDILUTOR::Form_Load()
{
    MoveTwips(0, 0);
    // The window carries the links' serial controls and the settings boxes.
    previousPorts_ = SetASPorts(&Ports);
    previousBoxes_ = SetASBoxes(this);
    previousControls_ = SetAutosamplerControls(this);
    // The run start's check, unless one is installed already.
    if (!InstalledAutosamplerSettingsCheck())
        SetAutosamplerSettingsCheck(&runStartCheck_);
}

void ASDILUTOR::Form_Activate()
{
    using namespace KOB1;
    // Covers everything below, including the moves that the coordinate boxes and the option
    // handler may send. If the arm does not answer the first move, the rest of the activation goes
    // on without trying it again.
    ArmAction action(armDepth, armFailed_);
    ShowHeightBoxes();
    HidePositioning();
    SelKind = 3;
    // The move comes before ShowCoordinates so that the boxes show the position after it. Option
    // 3, selected below, stands for the samples and has the same starting tube as its target, in
    // line with SelKind.
    ArmMove(CurMethod.ASSettings.StartingTube);
    ShowCoordinates();
    ASSetupVisited = True;
    Height_grp->Select(3);
    CurProbeHeight = 0;
    SetControlsFromSettings();
}

void ASDILUTOR::Form_Deactivate()
{
    using namespace KOB1;
    ArmAction action(armDepth, armFailed_);
    // A jog or a typed move keeps CurPosition but may have taken the arm off
    // it (off the rinse station too): the rinse move then goes out.
    if (CurPosition >= 0) {
        Single x = 0;
        Single y = 0;
        // TrayPlace gives the place that belongs to the position number. If a jog changed X from
        // 50 to 60, say, x is 50 and CurX is 60, so the number no longer describes the arm and
        // becomes -1, the same mark SendMove leaves after a failure. A CurPosition already
        // negative skips the test, having no place to look up.
        TrayPlace(CurPosition, x, y);
        if (x != CurX || y != CurY)
            CurPosition = -1;
    }
    // Position 0 is the rinse station, the target of options 1 and 4 as well, so the arm is sent
    // there whenever the window loses activation.
    ArmMove(0);
}

void ASDILUTOR::OKButton_Click()
{
    using namespace KOB1;
    // When the check refuses, the window stays open and ASSetupDone is not touched; the check
    // itself marks the boxes concerned.
    if (!IsSet(ValidateAutosamplerSettings()))
        return;
    ASSetupDone = True;
    Hide();
    Forms::Get<KOB>().ShowModeless();
}

void ASDILUTOR::SetControlsFromSettings()
{
    using namespace KOB1;
    // A reference, not a copy: a rule that corrects a field while one box is being filled is seen
    // by the reads that follow. The sample volume goes first because the back-flow volume is
    // bounded by it.
    const AutosamplerSettings& a = CurMethod.ASSettings;
    // Each write runs the box's rules when its text changes; the later
    // fields are read only when their turn comes.
    SampleVolume->setText(PlainInt(a.SampleVolume));
    // A syringe other than 5 or 10 ml has no option: none is shown chosen
    // and nothing is worked out from it (the settings check refuses it).
    if (!Syringe_volume_grp->Select(a.SyringeVolume))
        Syringe_volume_grp->Clear();
    AirVolume->setText(PlainInt(a.AirVolume));
    BackFlow->setText(PlainInt(a.BackFlowVolume));
    DispenseSpeed->setText(PlainInt(a.DispenseSpeed));
    FillSpeed->setText(PlainInt(a.FillSpeed));
    DispenseSpeedFlush->setText(PlainInt(a.DispenseSpeedFlush));
    FillSpeedFlush->setText(PlainInt(a.FillSpeedFlush));
    FlushTime->setText(PlainInt(a.FlushTime));
    AirDryTime->setText(PlainInt(a.AirDryTime));
    // Select gives false when no button has the stored number. Clearing then keeps the button
    // chosen for an earlier method from looking like this method's value.
    if (!Resolution_Grp->Select(a.Resolution))
        Resolution_Grp->Clear();
    if (!PumpDir->Select(a.PumpDirection))
        PumpDir->Clear();
    StartingTube->setText(PlainInt(a.StartingTube));
    EndingTube->setText(PlainInt(a.EndingTube));
    StandardTube->setText(PlainInt(a.StandardTube));
    StandardFreq->setText(PlainInt(a.StandardFreq));
    const bool standard = IsSet(a.HasStandard);
    // setChecked fires toggled only when the tick changes, so the visibility of the two boxes is
    // set here as well; otherwise a tick that already matched would leave them as they were.
    StandardBox->setChecked(standard);
    StandardTube->setVisible(standard);
    StandardFreq->setVisible(standard);
    BlankTube->setText(PlainInt(a.BlankTube));
    BlankFreq->setText(PlainInt(a.BlankFreq));
    const bool blank = IsSet(a.HasBlank);
    BlankBox->setChecked(blank);
    BlankTube->setVisible(blank);
    BlankFreq->setVisible(blank);
    // The label follows both ticks: set once, when both are.
    SetFreqLabel();
    if (!SampleDisposition->Select(a.SampleDisposition))
        SampleDisposition->Clear();
    // The step and its option button are set together, so an activation goes back to 10 mm
    // whatever step was used before.
    Increment = 10;
    Incr_grp->Select(10);
    for (int i : {3, 2, 1, 9, 10})
        THeight[size_t(i)]->setText(PlainInt(a.ProbeHeight[size_t(i)]));
    IncrementInfo->hide();
    // Reset at each activation, since the controls have just been filled from the settings again.
    PositionsVerified = False;
    // When Form_Activate has already shown these coordinates the texts are equal and nothing
    // happens. A text that differs runs TypedCoordinate, which sends a move unless one has failed
    // in this activation.
    XPos->setText(PlainSingle(CurX));
    YPos->setText(PlainSingle(CurY));
    SelectAllText(SampleVolume);
}

void ASDILUTOR::SetFreqLabel()
{
    // The heading serves both rows, so it shows when either is in use: standard off and blank on
    // still shows it. It reads the settings, not the ticks, so callers must store HasStandard and
    // HasBlank first.
    const AutosamplerSettings& a = KOB1::CurMethod.ASSettings;
    FreqLabel->setVisible(IsSet(a.HasStandard) || IsSet(a.HasBlank));
}

// ============================================================ settings handlers

void ASDILUTOR::StandardBox_Click()
{
    // Unticking hides the tube and frequency boxes but leaves their values in the method, so
    // ticking again brings them back. The field is written before SetFreqLabel, which reads it.
    AutosamplerSettings& a = KOB1::CurMethod.ASSettings;
    const bool on = StandardBox->isChecked();
    a.HasStandard = on ? True : False;
    StandardTube->setVisible(on);
    StandardFreq->setVisible(on);
    SetFreqLabel();
}

void ASDILUTOR::BlankBox_Click()
{
    // Same order as for the standard: field first, then the boxes, then the shared heading.
    AutosamplerSettings& a = KOB1::CurMethod.ASSettings;
    const bool on = BlankBox->isChecked();
    a.HasBlank = on ? True : False;
    BlankTube->setVisible(on);
    BlankFreq->setVisible(on);
    SetFreqLabel();
}

// The index is the volume in ml and also decides StepsPerUl: the 10 ml button gives 3000 / 10 /
// 1000 = 0.3.
void ASDILUTOR::Syringe_volume_grp_Click(int Index) { ChooseSyringe(Integer(Index)); }
void ASDILUTOR::Resolution_Grp_Click(int Index) { KOB1::CurMethod.ASSettings.Resolution = Integer(Index); }
void ASDILUTOR::PumpDir_Click(int Index) { KOB1::CurMethod.ASSettings.PumpDirection = Integer(Index); }
void ASDILUTOR::SampleDisposition_Click(int Index)
{
    KOB1::CurMethod.ASSettings.SampleDisposition = Integer(Index);
}

// ============================================================ the boxes for the rules and the check

QLineEdit* ASDILUTOR::BoxOf(ASBox box) const
{
    // Maps a rule's box name to its widget. Null means the box has no text, which holds for the
    // syringe group, so Text, SetText, SelectAll and Mark test for it. ConnectHandlers does not
    // need to, because ASTextBoxes lists text boxes only.
    switch (box) {
    case ASBox::SampleVolume:
        return SampleVolume;
    case ASBox::AirVolume:
        return AirVolume;
    case ASBox::BackFlow:
        return BackFlow;
    case ASBox::FlushTime:
        return FlushTime;
    case ASBox::AirDryTime:
        return AirDryTime;
    case ASBox::FillSpeed:
        return FillSpeed;
    case ASBox::DispenseSpeed:
        return DispenseSpeed;
    case ASBox::FillSpeedFlush:
        return FillSpeedFlush;
    case ASBox::DispenseSpeedFlush:
        return DispenseSpeedFlush;
    case ASBox::StartingTube:
        return StartingTube;
    case ASBox::EndingTube:
        return EndingTube;
    case ASBox::StandardTube:
        return StandardTube;
    case ASBox::BlankTube:
        return BlankTube;
    case ASBox::StandardFreq:
        return StandardFreq;
    case ASBox::BlankFreq:
        return BlankFreq;
    case ASBox::THeight1:
    case ASBox::THeight2:
    case ASBox::THeight3:
    case ASBox::THeight9:
    case ASBox::THeight10:
        return THeight[size_t(HeightIndexOf(box))];
    case ASBox::SyringeVolume:
        return nullptr;
    }
    // Every enumerator is handled above; this is reached only for a value outside them. A new box
    // needs its own case, or its text would read as empty and writes to it would do nothing.
    return nullptr;
}

QString ASDILUTOR::Text(ASBox box) const
{
    const QLineEdit* edit = BoxOf(box);
    return edit ? edit->text() : QString();
}

void ASDILUTOR::SetText(ASBox box, const QString& text)
{
    if (QLineEdit* edit = BoxOf(box))
        edit->setText(text);  // a change runs the box's rules, nested
}

void ASDILUTOR::SelectAll(ASBox box)
{
    if (QLineEdit* edit = BoxOf(box))
        SelectAllText(edit);
}

void ASDILUTOR::Mark(ASBox box)
{
    // For the syringe, BoxOf gives null and the target becomes an option button: the chosen one,
    // or the 10 ml button when none is chosen, as happens with a stored volume other than 5 or 10.
    // Option buttons have no text to select, so that step is for the text boxes alone.
    QWidget* target = BoxOf(box);
    if (box == ASBox::SyringeVolume) {
        const int selected = Syringe_volume_grp->Selected();
        target = Syringe_volume_grp->Button(selected > 0 ? selected : 10);
    } else {
        SelectAll(box);
    }
    // The focus only once the window shows (the check shows it at its end
    // when it was hidden, and marks the last box again).
    if (IsShown())
        MoveFocus(target);
}

void ASDILUTOR::ShowDialog() { ShowModeless(); }

// ============================================================ written by the method file and the defaults

void ASDILUTOR::SelectResolution(Integer index) { Resolution_Grp->Select(index); }
// A changed tick runs StandardBox_Click, so this also writes HasStandard and shows or hides the
// boxes; the blank's setter works alike.
void ASDILUTOR::SetStandardBox(bool ticked) { StandardBox->setChecked(ticked); }
void ASDILUTOR::SetBlankBox(bool ticked) { BlankBox->setChecked(ticked); }
void ASDILUTOR::HideFreqLabel() { FreqLabel->hide(); }
void ASDILUTOR::HideIncrementInfoAndSelectSampleVolume()
{
    IncrementInfo->hide();
    SelectAllText(SampleVolume);
}

// ============================================================ positioning

void ASDILUTOR::ShowHeightBoxes() { SetHeightBoxesShown(true); }
void ASDILUTOR::HideHeightBoxes() { SetHeightBoxesShown(false); }
void ASDILUTOR::ShowPositioning() { SetPositioningShown(true); }
void ASDILUTOR::HidePositioning() { SetPositioningShown(false); }

void ASDILUTOR::SetHeightBoxesShown(bool shown)
{
    // The height option buttons stay in view either way; only the boxes beside them come and go.
    for (int i : {1, 2, 3, 9, 10})
        THeight[size_t(i)]->setVisible(shown);
}

// The "POSITIONING" caption stands in for the panel while it is hidden.
void ASDILUTOR::SetPositioningShown(bool shown)
{
    // "Move" belongs to the panel and goes with it, while "Locate", "Lower Probe" and the X and Y
    // boxes remain usable in both states.
    for (QWidget* w : std::initializer_list<QWidget*>{TrayPix, UpArrow, DownArrow, LeftArrow, RightArrow,
                                                      TrayLine, TrayLabel, Armature, IncrementInfo, One})
        w->setVisible(shown);
    PositionLabel->setVisible(!shown);
}

// Moves to a numbered position. True means that this move succeeded and none before it in the same
// action failed. Callers hold an ArmAction; without one the flag from an earlier failure would
// still block the move.
bool ASDILUTOR::ArmMove(Integer position)
{
    if (armFailed_)
        return false;
    if (!KOB1::MoveToPosition(position))
        armFailed_ = true;
    return !armFailed_;
}

// Moves to the coordinates in CurX and CurY, which the caller sets first. A successful move leaves
// CurPosition alone, although the arm may now be away from that position; Form_Deactivate makes up
// for this by comparing the places.
bool ASDILUTOR::SendMove()
{
    using namespace KOB1;
    if (armFailed_)
        return false;
    const bool done = MoveArmTo(CurX, CurY);
    if (!done) {
        CurPosition = -1;  // where the arm went is not known
        armFailed_ = true;
    }
    return done;
}

// Each text that changes runs its handler, which parses it and sends a move of its own. A call can
// therefore set armFailed_ although ArmMove succeeded just before, so callers that go on to lower
// the probe test the flag again.
void ASDILUTOR::ShowCoordinates()
{
    YPos->setText(PlainSingle(KOB1::CurY));
    XPos->setText(PlainSingle(KOB1::CurX));
}

void ASDILUTOR::Height_grp_Click(int Index)
{
    using namespace KOB1;
    ArmAction action(armDepth, armFailed_);
    // Options 9 and 10 are heights although their numbers come after the targets, so both ends of
    // the range are tested.
    if (Index >= 4 && Index <= 8) {
        HideHeightBoxes();
        ShowPositioning();
    } else {
        ShowHeightBoxes();
        HidePositioning();
    }
    const AutosamplerSettings& a = CurMethod.ASSettings;
    Integer target = 0;
    // Most targets pair a height option with a positioning option: 1 with 4, 2 with 5, 3 with 6
    // lead to the same tube and probe height and differ only in the panel shown. The air fill
    // options go to the same tubes as 3 and 2 but take heights 9 and 10. The end tube and "Other"
    // use the samples' height. SelHeight is only remembered here; "Lower Probe" applies it.
    switch (Index) {
    case 1:
    case 4:
        target = 0;
        SelHeight = a.ProbeHeight[1];
        break;
    case 2:
    case 5:
        target = a.StandardTube;
        SelHeight = a.ProbeHeight[2];
        break;
    case 3:
    case 6:
        target = a.StartingTube;
        SelHeight = a.ProbeHeight[3];
        break;
    case 9:
        target = a.StartingTube;
        SelHeight = a.ProbeHeight[9];
        break;
    case 10:
        target = a.StandardTube;
        SelHeight = a.ProbeHeight[10];
        break;
    case 7:
        target = a.EndingTube;
        SelHeight = a.ProbeHeight[3];
        break;
    case 8:
        // The last number accepted from the "Other" box, which TubeToGoTo_Change keeps.
        target = GoToTube;
        SelHeight = a.ProbeHeight[3];
        break;
    default:
        return;
    }
    ArmMove(target);
    ShowCoordinates();
    // SelKind keeps the last of rinse, standard or samples; choosing a target or an air fill
    // height leaves it unchanged.
    if (Index >= 1 && Index <= 3)
        SelKind = Index;
}

void ASDILUTOR::Incr_grp_Click(int Index) { KOB1::Increment = Single(Index); }

void ASDILUTOR::Jog(bool xAxis, float delta)
{
    using namespace KOB1;
    // The coordinate box written below opens a nested action, so a failure of the move it sends
    // also stops the SendMove at the end of this function.
    ArmAction action(armDepth, armFailed_);
    const float now = xAxis ? CurX : CurY;
    const float next = now + delta;
    // Tested before anything is stored: at X = 5 with a step of 10, the left arrow gives -5, so it
    // beeps and CurX stays 5. The step is not shortened to reach the edge.
    if (next < 0 || next > (xAxis ? kMaxX : kMaxY)) {
        Sys().Beep();
        return;
    }
    (xAxis ? CurX : CurY) = next;
    (xAxis ? XPos : YPos)->setText(PlainSingle(next));  // its handler sends the position too
    SendMove();
}

void ASDILUTOR::LeftArrow_Click() { Jog(true, -KOB1::Increment); }
void ASDILUTOR::RightArrow_Click() { Jog(true, KOB1::Increment); }
// Y grows downwards, as in the drawing, so up subtracts the step and down adds it.
void ASDILUTOR::UpArrow_Click() { Jog(false, -KOB1::Increment); }
void ASDILUTOR::DownArrow_Click() { Jog(false, KOB1::Increment); }

// Runs on every change of the text, so typing 120 handles "1", "12" and "120" in turn and sends a
// move for each one inside the travel. The other axis keeps its current value.
void ASDILUTOR::TypedCoordinate(QLineEdit* box, bool xAxis)
{
    using namespace KOB1;
    ArmAction action(armDepth, armFailed_);
    const QString text = box->text();
    // An empty box is a normal step while retyping a number; it brings neither a message nor a
    // move.
    if (text.isEmpty())
        return;
    double v = 0;
    // CurX or CurY keeps its last accepted value, and the text stays in the box for the analyst to
    // correct.
    if (!ParseNumber(text, v)) {
        Sys().Beep();
        Sys().MsgBox(QString::fromLatin1(kEntryNonNumeric), vbOKOnly + vbExclamation, QStringLiteral("KOBRIX ERROR"));
        return;
    }
    // Outside the arm's travel: refused as a jog is, nothing sent.
    if (!(v >= 0 && v <= (xAxis ? kMaxX : kMaxY))) {
        Sys().Beep();
        return;
    }
    (xAxis ? CurX : CurY) = Single(v);
    SendMove();
}

void ASDILUTOR::XPos_Change() { TypedCoordinate(XPos, true); }
void ASDILUTOR::YPos_Change() { TypedCoordinate(YPos, false); }

void ASDILUTOR::TubeToGoTo_Change()
{
    using namespace KOB1;
    const QString text = TubeToGoTo->text();
    double v = 0;
    if (ParseNumber(text, v)) {
        Integer tube = 0;
        const Integer max = CurMethod.ASSettings.TrayMaxPos;
        // False when the number cannot be held in an Integer; GoToTube is then not assigned from
        // it, and the value is handled as out of range.
        const bool fits = ToInteger(v, tube);
        if (fits)
            GoToTube = tube;
        if (!fits || tube < 0 || tube > max) {
            // With a maximum of 60, typing 75 first stores 75; writing "1" then runs this handler
            // again, nested, which stores 1. The correction comes before the message, so GoToTube
            // is back in range while the message is showing.
            TubeToGoTo->setText(QStringLiteral("1"));
            Sys().Beep();
            Sys().MsgBox(QStringLiteral("Answer must be between 0 and %1.").arg(max), vbOKOnly + vbExclamation,
                         QStringLiteral("KOBRIX ERROR"));
        }
    } else if (!text.isEmpty()) {
        Sys().Beep();
        Sys().MsgBox(QString::fromLatin1(kEntryNonNumeric), vbOKOnly + vbExclamation, QStringLiteral("KOBRIX ERROR"));
    }
}

void ASDILUTOR::One_Click()
{
    using namespace KOB1;
    ArmAction action(armDepth, armFailed_);
    // "Move" and "Locate" both clear the offsets before the first move, so a leftover offset does
    // not carry over into it.
    XOffset = 0;
    YOffset = 0;
    // Uses the sample air fill height, not the samples' height that option 8 sets. SelHeight keeps
    // it afterwards, so "Lower Probe" goes to the same height.
    SelHeight = CurMethod.ASSettings.ProbeHeight[9];
    if (!ArmMove(GoToTube))
        return;
    ShowCoordinates();
    // Showing the coordinates may itself have sent a move that failed; the probe must not go down
    // when the place of the arm is not known.
    if (!armFailed_)
        SetProbeHeight(SelHeight);
}

void ASDILUTOR::Locate_Click()
{
    using namespace KOB1;
    ArmAction action(armDepth, armFailed_);
    XOffset = 0;
    YOffset = 0;
    const AutosamplerSettings& a = CurMethod.ASSettings;
    // Visits the tubes from first to last, both included: 3 to 5 gives 3, 4 and 5. A starting tube
    // above the ending tube moves nothing. The first failed move or probe lowering ends the round,
    // and the arm stays where it stopped.
    for (int t = a.StartingTube; t <= a.EndingTube; ++t) {
        SelHeight = a.ProbeHeight[9];
        if (!ArmMove(Integer(t)))
            return;
        ShowCoordinates();
        if (armFailed_ || !SetProbeHeight(a.ProbeHeight[9]))
            return;
    }
}

// Applies the height left by the last option chosen, or by "Move" or "Locate"; the arm's X and Y
// are not changed.
void ASDILUTOR::LowerProbe_Click() { KOB1::SetProbeHeight(KOB1::SelHeight); }

// ============================================================ menus

bool ASDILUTOR::ReadTrayGeometryFile(const QString& path) { return kobrix::ReadTrayGeometryFile(path); }

void ASDILUTOR::ChooseTrayGeometryFile()
{
    // The path is shown on the main window but not kept in the method: a
    // method saved afterwards names the file it had before.
    const QString chosen = ChooseAndReadTrayGeometryFile(QString());
    // An empty result means there is no file to show, so the main window keeps the name it has.
    if (!chosen.isEmpty())
        Forms::Get<KOB>().TGFile->setText(chosen);
}

void ASDILUTOR::OpenTrayFile_Click() { ChooseTrayGeometryFile(); }

void ASDILUTOR::CheckRinse_Click() { CheckRinseSequence(); }

void ASDILUTOR::CheckVol_Click() { CheckVolumesSequence(); }
