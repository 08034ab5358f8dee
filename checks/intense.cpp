/*
 * Builds the intensity window and passes its events to the IntensityCheck it owns. Edits and
 * option clicks go to that object's handlers, and a refusal comes back to Refuse, which tells it.
 * A read is given the port, the voltage text and a small adapter through which its progress is
 * written into Status. While it runs, reading_ keeps the window from unloading, since the read
 * works on members of this window.
 */
#include "checks/intense.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "checks/check_forms.h"
#include "core/forms_picture.h"
#include "core/platform.h"

using namespace kobrix;

namespace {

// In twips, 1440 to the inch: 8520 by 4500 is about 5.9 by 3.1 inches.
constexpr int kWidth = 8520;
constexpr int kHeight = 4500;

QLabel* Caption(QWidget* parent, const char* text, int left, int top, int width)
{
    // The parent widget deletes the label, so callers may drop the returned pointer.
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    PlaceTwips(l, left, top, width, 300);
    return l;
}

// left and top count from the given parent, which is why PMTVoltage can be placed inside its
// frame.
QLineEdit* Box(QWidget* parent, const char* name, int left, int top, int width = 1000)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    PlaceTwips(b, left, top, width, 330);
    return b;
}

// Passes a check's status text on to the window. It holds only a reference, so it must not outlive
// the window; the message and progress calls keep the empty bodies of CheckPanels.
class IntensePanels : public CheckPanels {
  public:
    explicit IntensePanels(INTENSE& w) : w_(w) {}
    void ShowStatus(bool clear, int line, const QString& text) override { w_.ShowStatus(clear, line, text); }
    void ClearStatus() override { w_.ClearStatus(); }

  private:
    INTENSE& w_;
};

}  // namespace

INTENSE::INTENSE() : Form(Kind::Dialog)
{
    setObjectName(QStringLiteral("INTENSE"));
    setWindowTitle(QStringLiteral("Intensity Check"));
    SetSizeTwips(kWidth, kHeight);

    Caption(this, "Exitation", 1560, 120, 1100);
    Caption(this, "Emission", 2760, 120, 1100);
    Caption(this, "Wavelength", 120, 480, 1400);
    Caption(this, "Slits", 120, 900, 1400);
    ExWl_Box = Box(this, "ExWl_Box", 1560, 460);
    EmWl_Box = Box(this, "EmWl_Box", 2760, 460);
    ExSl_Box = Box(this, "ExSl_Box", 1560, 880);
    EmSl_Box = Box(this, "EmSl_Box", 2760, 880);
    Caption(this, "Read Time (0.1-100 sec):", 120, 1380, 2600);
    RdTime_Box = Box(this, "RdTime_Box", 2760, 1360);
    Caption(this, "Scan Speed:", 120, 1800, 2600);
    ScnSpd_Box = Box(this, "ScnSpd_Box", 2760, 1780);
    Caption(this, "nm/min.", 3840, 1800, 900);

    FilterFrame = new QGroupBox(QStringLiteral("Emission Filter"), this);
    FilterFrame->setObjectName(QStringLiteral("FilterFrame"));
    PlaceTwips(FilterFrame, 4920, 60, 3480, 2580);
    Filter_grp = new OptionGroup(this);
    int top = 300;
    // Buttons are registered under the option's own index, not their place in the list: the
    // indexes skip 6, so "None" is the sixth button but has index 7. With 315 twips between them
    // the seventh starts at 300 + 6 * 315 = 2190 and ends at 2490, inside the frame's 2580.
    for (const IntensityOption& o : kFilterOptions) {
        auto* rb = new QRadioButton(QString::fromLatin1(o.caption), FilterFrame);
        rb->setObjectName(QStringLiteral("Filter_grp_%1").arg(o.index));
        PlaceTwips(rb, 120, top, 3300, 300);
        Filter_grp->Add(o.index, rb);
        top += 315;
    }

    PMTFrame = new QGroupBox(QStringLiteral("PMT Voltage"), this);
    PMTFrame->setObjectName(QStringLiteral("PMTFrame"));
    PlaceTwips(PMTFrame, 4920, 2700, 3480, 1020);
    Voltage_grp = new OptionGroup(this);
    top = 300;
    // The second button, "Selected", lands at 630, level with the voltage box placed at 600 to its
    // right.
    for (const IntensityOption& o : kVoltageOptions) {
        auto* rb = new QRadioButton(QString::fromLatin1(o.caption), PMTFrame);
        rb->setObjectName(QStringLiteral("Voltage_grp_%1").arg(o.index));
        PlaceTwips(rb, 120, top, 1300, 300);
        Voltage_grp->Add(o.index, rb);
        top += 330;
    }
    PMTVoltage = Box(PMTFrame, "PMTVoltage", 1500, 600, 900);
    // Filled here and not in Form_Load, and before textChanged is connected, so this text does not
    // reach PMTVoltage_Change.
    PMTVoltage->setText(QString::fromLatin1(IntensityBoxTexts().PMTVoltage));

    Status = new PictureBox(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->SetBackColor(RGB(255, 255, 255));
    PlaceTwips(Status, 120, 2280, 4680, 1440);
    // Must follow PlaceTwips, as it passes on the size set there.
    SizeNow(Status);

    Start = new QPushButton(QStringLiteral("Read Sample"), this);
    Start->setObjectName(QStringLiteral("Start"));
    PlaceTwips(Start, 2220, 3900, 1800, 420);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    PlaceTwips(Cancel, 4500, 3900, 1800, 420);

    for (QLineEdit* b : {ExWl_Box, EmWl_Box, ExSl_Box, EmSl_Box, RdTime_Box, ScnSpd_Box, PMTVoltage})
        SelectAllOnFocus(b);
    connect(ExWl_Box, &QLineEdit::textChanged, this, &INTENSE::ExWl_Box_Change);
    connect(EmWl_Box, &QLineEdit::textChanged, this, &INTENSE::EmWl_Box_Change);
    connect(ExSl_Box, &QLineEdit::textChanged, this, &INTENSE::ExSl_Box_Change);
    connect(EmSl_Box, &QLineEdit::textChanged, this, &INTENSE::EmSl_Box_Change);
    connect(RdTime_Box, &QLineEdit::textChanged, this, &INTENSE::RdTime_Box_Change);
    connect(ScnSpd_Box, &QLineEdit::textChanged, this, &INTENSE::ScnSpd_Box_Change);
    connect(PMTVoltage, &QLineEdit::textChanged, this, &INTENSE::PMTVoltage_Change);
    connect(Filter_grp, &OptionGroup::Click, this, &INTENSE::Filter_grp_Click);
    connect(Voltage_grp, &OptionGroup::Click, this, &INTENSE::Voltage_grp_Click);
    connect(Start, &QPushButton::clicked, this, &INTENSE::Start_Click);
    connect(Cancel, &QPushButton::clicked, this, &INTENSE::Cancel_Click);
}

INTENSE::~INTENSE() = default;

void INTENSE::Form_Load()
{
    CentreOnScreen();
    // The Change handlers are already connected, so filling an empty box also stores its value:
    // "397.5" goes through EmWlChange and becomes 398.
    const IntensityBoxTexts t;
    ExWl_Box->setText(QString::fromLatin1(t.ExWl));
    EmWl_Box->setText(QString::fromLatin1(t.EmWl));
    ExSl_Box->setText(QString::fromLatin1(t.ExSl));
    EmSl_Box->setText(QString::fromLatin1(t.EmSl));
    RdTime_Box->setText(QString::fromLatin1(t.RdTime));
    ScnSpd_Box->setText(QString::fromLatin1(t.ScanSpeed));
    Filter_grp->Select(kDefaultFilter);
    Voltage_grp->Select(kVoltageSelected);
    PMTVoltage->show();
    // Makes the first read after loading send the whole set-up, even if no text above differed
    // from what its box held.
    check_.changed = true;
}

void INTENSE::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    (void)UnloadMode;
    // Cancel is the parameter here, hiding the button of that name; a non-zero value keeps the
    // window open.
    if (reading_)
        Cancel = 1;  // the read owns the port until it ends
}

void INTENSE::Form_Unload(int& Cancel)
{
    (void)Cancel;
    // CheckSession closes the port when a read ends, so this acts only on a port left open
    // otherwise.
    if (LS50.PortOpen())
        LS50.SetPortOpen(false);
}

void INTENSE::ShowStatus(bool clear, int line, const QString& text)
{
    if (clear)
        Status->Cls();
    Status->PrintAt(1, (line - 1) * Status->TextHeight(QStringLiteral("Sample")), text);
}

void INTENSE::ClearStatus() { Status->Cls(); }

void INTENSE::Refuse(const EntryRefusal& r, QLineEdit* box)
{
    // The handlers pass on every result, and an accepted entry arrives here with an empty message.
    if (!r.Refused())
        return;
    Sys().MsgBox(r.message, vbOKOnly + vbExclamation, QStringLiteral("KOBRIX ERROR"));
    // Selected so that the next key typed replaces the refused text. The text itself does not
    // change, so no Change handler runs again.
    box->selectAll();
}

// These run on every edit, not on leaving the box: typing 350 stores 3, 35 and then 350. Emptying
// a wavelength or slit box stores -1 without a message, while emptying the read time or scan speed
// box is refused at once.
void INTENSE::ExWl_Box_Change() { Refuse(check_.ExWlChange(ExWl_Box->text()), ExWl_Box); }
void INTENSE::EmWl_Box_Change() { Refuse(check_.EmWlChange(EmWl_Box->text()), EmWl_Box); }
void INTENSE::ExSl_Box_Change() { Refuse(check_.ExSlChange(ExSl_Box->text()), ExSl_Box); }
void INTENSE::EmSl_Box_Change() { Refuse(check_.EmSlChange(EmSl_Box->text()), EmSl_Box); }
void INTENSE::RdTime_Box_Change() { Refuse(check_.RdTimeChange(RdTime_Box->text()), RdTime_Box); }
void INTENSE::ScnSpd_Box_Change() { Refuse(check_.ScanSpeedChange(ScnSpd_Box->text()), ScnSpd_Box); }
// Only marks the change; the text is not parsed until the read, so a half-typed voltage brings no
// message.
void INTENSE::PMTVoltage_Change() { check_.PMTVoltageChange(); }

void INTENSE::Filter_grp_Click(int Index) { check_.FilterClick(Integer(Index)); }

void INTENSE::Voltage_grp_Click(int Index)
{
    // A voltage text that is no number is not told here; ReadSample checks it again and reports
    // it.
    check_.VoltageClick(Integer(Index), PMTVoltage->text());
    // With "Default" the voltage text is not used, so its box is hidden.
    PMTVoltage->setVisible(Index == kVoltageSelected);
}

void INTENSE::ReadSample()
{
    // The buttons come back however the read ends.
    struct Buttons {
        INTENSE& w;
        explicit Buttons(INTENSE& form) : w(form)
        {
            // Set before the read starts, because the read serves events and a request to close
            // could arrive among them.
            w.reading_ = true;
            w.Start->setEnabled(false);
            w.Cancel->setEnabled(false);
        }
        ~Buttons()
        {
            w.reading_ = false;
            w.Start->setEnabled(true);
            w.Cancel->setEnabled(true);
        }
    } buttons(*this);
    IntensePanels panels(*this);
    EntryRefusal refusal;
    // Taken from the option buttons themselves, so the check knows whether the voltage text
    // matters for this read.
    const bool selected = Voltage_grp->Selected() == kVoltageSelected;
    if (check_.ReadSample(LS50, panels, selected, PMTVoltage->text(), &refusal) ==
        IntensityCheck::Outcome::Refused) {
        // Only a refusal is left to handle here: a shown value is already in Status, and a stopped
        // read has been told. The guard is still alive, so the window cannot unload while the
        // message is up.
        Refuse(refusal, PMTVoltage);
        MoveFocus(PMTVoltage);
    }
}

void INTENSE::Start_Click() { ReadSample(); }

void INTENSE::Cancel_Click() { Unload(); }
