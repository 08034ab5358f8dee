/*
 * Shows the water-cell check in a dialog and turns its verdict into the buttons the analyst may
 * use next. The click handlers clear the window and call RunWatercell, which lends the check this
 * window's port and, through WaterPanels, its panels and progress bar. The check runs inside the
 * click, so the bar is repainted directly. The verdict is remembered in exitIsCancel_, which
 * OK_Click reads to decide whether the record goes into the history.
 */
#include "checks/waterform.h"

#include <QProgressBar>
#include <QPushButton>

#include "checks/watercell.h"
#include "checks/check_forms.h"
#include "core/forms_picture.h"

using namespace kobrix;

namespace {

// The design in twips.
constexpr int kWidth = 9600;
constexpr int kHeight = 4200;
constexpr int kMargin = 240;
constexpr int kButtonWidth = 1800;
constexpr int kButtonHeight = 420;
constexpr int kButtonTop = 3540;
// Start and Rerun share the left place, Cancel and OK the right one, so one pair must be hidden
// before the other is shown. The pair is centred: 2700 twips remain on either side of it.
constexpr int kLeftButton = 2700;
constexpr int kRightButton = 5100;

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int left)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    PlaceTwips(b, left, kButtonTop, kButtonWidth, kButtonHeight);
    return b;
}

PictureBox* Panel(QWidget* parent, const char* name, int top, int height)
{
    auto* p = new PictureBox(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->SetBackColor(RGB(255, 255, 255));
    PlaceTwips(p, kMargin, top, kWidth - 2 * kMargin, height);
    SizeNow(p);
    return p;
}

void PrintCentred(PictureBox* box, bool clear, int line, const QString& text)
{
    if (clear)
        box->Cls();
    // Half the free width goes to the left; a text wider than the box gives a negative x and loses
    // both ends.
    const double x = (box->ScaleWidth() - box->TextWidth(text)) / 2;
    // A fixed sample word sets the line height, so lines printed by separate calls keep the same
    // spacing whatever their text.
    box->PrintAt(x, (line - 1) * box->TextHeight(QStringLiteral("Sample")), text);
}

// The window's panels as the check writes into them.
class WaterPanels : public CheckPanels {
  public:
    // Holds a reference only, so the window must outlive this object; RunWatercell keeps it as a
    // local.
    explicit WaterPanels(WATERFORM& w) : w_(w) {}
    void ShowStatus(bool clear, int line, const QString& text) override { w_.ShowStatus(clear, line, text); }
    void ClearStatus() override { w_.ClearStatus(); }
    void ShowMessage(bool clear, int line, const QString& text) override { w_.ShowMessage(clear, line, text); }
    void ShowProgress(bool visible) override
    {
        w_.Perc_Panel->setVisible(visible);
        w_.repaint();  // no window events run while the drive is read
    }
    void SetProgress(int percent) override
    {
        w_.Perc_Panel->setValue(percent);
        // Painted at once, as an update left to the event loop would wait until the drive is over.
        w_.Perc_Panel->repaint();
    }

  private:
    WATERFORM& w_;
};

}  // namespace

WATERFORM::WATERFORM() : Form(Kind::Dialog)
{
    setObjectName(QStringLiteral("WATERFORM"));
    setWindowTitle(QStringLiteral("Watercell"));
    SetSizeTwips(kWidth, kHeight);

    Messages = Panel(this, "Messages", 120, 360);
    Status = Panel(this, "Status", 600, 2280);
    Perc_Panel = new QProgressBar(this);
    Perc_Panel->setObjectName(QStringLiteral("Perc_Panel"));
    Perc_Panel->setRange(0, 100);
    Perc_Panel->setValue(0);
    PlaceTwips(Perc_Panel, kMargin, 3000, kWidth - 2 * kMargin, 300);
    Perc_Panel->hide();

    // All four buttons exist from the start; later code only shows, hides and moves them.
    Start = Button(this, "Start", "Start", kLeftButton);
    Cancel = Button(this, "Cancel", "Cancel", kRightButton);
    Rerun = Button(this, "Rerun", "Rerun Watercell", kLeftButton);
    OK = Button(this, "OK", "Exit", kRightButton);
    Rerun->hide();
    OK->hide();

    ShowTime = new PictureBox(this);
    ShowTime->setObjectName(QStringLiteral("ShowTime"));
    ShowTime->hide();

    // Makes the ENTER key start the check, as the text of ShowReady promises.
    SetDefaultButton(Start);

    connect(Start, &QPushButton::clicked, this, &WATERFORM::Start_Click);
    connect(Cancel, &QPushButton::clicked, this, &WATERFORM::Cancel_Click);
    connect(Rerun, &QPushButton::clicked, this, &WATERFORM::Rerun_Click);
    connect(OK, &QPushButton::clicked, this, &WATERFORM::OK_Click);
}

WATERFORM::~WATERFORM() = default;

void WATERFORM::ShowStatus(bool clear, int line, const QString& text) { PrintCentred(Status, clear, line, text); }

void WATERFORM::ClearStatus() { Status->Cls(); }

void WATERFORM::ShowMessage(bool clear, int line, const QString& text) { PrintCentred(Messages, clear, line, text); }

void WATERFORM::ShowReady()
{
    // Only the first line clears the panel; the others must not, or they would wipe the lines
    // above.
    ShowStatus(true, 1, QStringLiteral("Place watercell in the cuvette holder"));
    ShowStatus(false, 2, QStringLiteral("and then press the ENTER key or click"));
    ShowStatus(false, 3, QStringLiteral("the Start button to start sampling."));
}

void WATERFORM::Form_Load()
{
    CentreOnScreen();
    ShowReady();
}

// The parameter hides the Cancel button of the same name within this method and is left unchanged.
void WATERFORM::Form_Unload(int& Cancel)
{
    (void)Cancel;
    // Closes the port if it is still open when the window goes.
    if (LS50.PortOpen())
        LS50.SetPortOpen(false);
}

void WATERFORM::RunWatercell()
{
    WaterPanels panels(*this);
    // The namespace is needed: inside the class the plain name finds this method, not the check.
    const WaterCellResult r = kobrix::RunWatercell(LS50, panels);
    switch (r.verdict) {
    case WaterVerdict::Within:
        // Exit stands alone here, so it moves to the middle: (9600 - 1800) / 2 = 3900.
        PlaceTwips(OK, (kWidth - kButtonWidth) / 2, kButtonTop, kButtonWidth, kButtonHeight);
        OK->show();
        SetDefaultButton(OK);
        SetCancelButton(nullptr);
        // Makes OK_Click append the record to the history.
        exitIsCancel_ = false;
        MoveFocus(OK);
        break;
    case WaterVerdict::Outside:
        PlaceTwips(OK, kRightButton, kButtonTop, kButtonWidth, kButtonHeight);
        Rerun->show();
        OK->show();
        SetDefaultButton(OK);
        SetCancelButton(OK);
        // Makes OK_Click leave the history alone, so a run outside the range does not shift the
        // average for later checks.
        exitIsCancel_ = true;
        MoveFocus(OK);
        break;
    case WaterVerdict::Stopped:
        // Told already; the analyst may start again or leave.
        Messages->Cls();
        ShowReady();
        Start->show();
        Cancel->show();
        SetDefaultButton(Start);
        SetCancelButton(nullptr);
        // Start was hidden for the run, so the focus is given to it again.
        MoveFocus(Start);
        break;
    }
}

void WATERFORM::Start_Click()
{
    // Hidden before the run, so that neither button is on show while the check holds the window.
    Start->hide();
    Cancel->hide();
    ClearStatus();
    RunWatercell();
}

void WATERFORM::Rerun_Click()
{
    // Both panels are cleared, because the old verdict would otherwise stand beside the new run.
    ClearStatus();
    Messages->Cls();
    Rerun->hide();
    OK->hide();
    RunWatercell();
}

void WATERFORM::OK_Click()
{
    // The result is not used: the window closes even if the record could not be written, a failure
    // the append has already shown.
    WaterCellExit(!exitIsCancel_);
    Unload();
}

void WATERFORM::Cancel_Click()
{
    // Also reached after a stopped check, since that verdict brings Cancel back; the log then gets
    // the record as it stands in KOB1::WaterCell.
    WaterCellCancel();
    Unload();
}
