#pragma once
// SAMPLING: the run window, an MDI child of MAIN at the top left of its
// area. The run start of the main window shows it; it stays until "&Quit".
//
//   OK(1)  "&Init", then "&Read Sample"; OK(2) "&Quit" (keys i, r, q)
//   AcceptReject(1..4)  "&Accept", "&Reject", "&Control", "&Blank" (keys a r
//   c b); the Tag of AR_Frame ("Fixed" or "Synch") names the phase of the
//   awaited answer
//   the results area: the grid GrdData, the plot Spectra in SyncFrame, the
//   panels Status and TimeInfo, the progress bar Perc_Panel and AbortMsg
//   menus: the data-file names, "&Options" with "Auto &Height", "&Reset
//   Sample Number" and "Autosampler &Tube Range"
//
// The fluorimeter sequences (run/run_sequences.h) draw into the window
// through its RunView; the validation (run/validation.h) through its
// ValidationWindow, with ERRFORM on a control alarm; the records go to the
// files of run/data_files.h; a kept run with controls ends with TREND.
//
// While a reading, a scan or a question of the run is under way (RunWork),
// the window and the main window cannot be closed, its handlers start
// nothing else and the buttons that start device work are disabled.
#include <QString>
#include <array>
#include <memory>

#include "core/forms.h"
#include "core/serial_port.h"
#include "core/types.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace kobrix {
class FlexGrid;
class PictureBox;
class RunSequences;
}  // namespace kobrix

class SAMPLING : public kobrix::Form {
    Q_OBJECT
  public:
    SAMPLING();
    ~SAMPLING() override;

    // ---- controls
    QFrame* OK_Frame = nullptr;
    std::array<QPushButton*, 3> OK{};  // (1) "&Init" / "&Read Sample", (2) "&Quit"
    QFrame* AR_Frame = nullptr;
    std::array<QPushButton*, 5> AcceptReject{};  // (1) Accept .. (4) Blank
    QLineEdit* Comment_Box = nullptr;
    QLabel* Comment_Label = nullptr;
    kobrix::PictureBox* Status = nullptr;
    kobrix::PictureBox* TimeInfo = nullptr;
    kobrix::FlexGrid* GrdData = nullptr;
    QFrame* SyncFrame = nullptr;
    kobrix::PictureBox* Spectra = nullptr;
    QLabel* YMin = nullptr;
    QLabel* YMax = nullptr;
    QLabel* MinVal_Label = nullptr;
    QLabel* MaxVal_Label = nullptr;
    QProgressBar* Perc_Panel = nullptr;
    QLabel* AbortMsg = nullptr;

    // ---- menus
    QAction* MenuFilename = nullptr;
    QMenu* Options = nullptr;  // "&Options"
    QAction* AutoHeight = nullptr;
    QAction* ResetSamp = nullptr;
    QAction* TubeRange = nullptr;

    // The fluorimeter link while the window is open.
    kobrix::SerialControl LS50;

    // The Tag of AR_Frame.
    QString ARTag() const;
    void SetARTag(const QString& tag);

    // ---- procedures
    void SetAcceptButtons(bool Frame, bool Accept, bool Reject, bool Control, bool Blank);
    // False when the reading could not be stored (told); nothing counts then.
    bool AcceptSample(bool Store);
    void PromptNextCuvette();
    QString NextSampleType();
    void ReadSample(const QString& SampleType);
    // Records of the reading on screen: the fixed-wavelength record (a control
    // or a blank through the validation; Answer is the control's outcome,
    // the caller sets it to 6 first) and the scan record. False when a
    // sample's or pure's record could not be written (told).
    bool StoreFixedRecord(const QString& Type, const QString& Code, kobrix::Integer& Answer);
    bool StoreSynchRecord(const QString& Type, const QString& Code);

    void ShowStatus(bool Clear, kobrix::Integer Line, const QString& Text);
    // The instrument is to be set up again before the next reading: the run
    // button becomes "&Init".
    void AskForInit();
    void ClearStatus();
    void ShowTimeInfo(bool Clear, kobrix::Integer Line, const QString& Text);
    void ClearTimeInfo();
    void ShowCommentBox(bool Visible);

    // The status and time panels' lines as printed (line 1 first).
    QStringList StatusLines() const;
    QStringList TimeInfoLines() const;

    // The sequences of the run on this window's link and view.
    kobrix::RunSequences& Sequences();

  public slots:
    void OK_Click(int Index);
    void OK_KeyPress(int Index, int& KeyAscii);
    void AcceptReject_Click(int Index);
    void AcceptReject_KeyPress(int Index, int& KeyAscii);
    void ResetSamp_Click();
    void TubeRange_Click();
    void AutoHeight_Click();

  protected:
    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;

  private:
    class View;
    class Validation;
    class Canvas;

    void BuildControls();
    void BuildMenus();
    void LayOutResultsArea();
    void Busy(bool busy);
    // Hands back the validation's window and the work guard's observer.
    void Release();
    // Focus for a control: now, or when the run's work has ended (the
    // buttons are disabled until then).
    void Focus(QWidget* control);
    void MarkRowNS();
    void NotStored();
    void EndOfPuresCheck();
    void AnswerFixed(int Index);
    void AnswerSynch(int Index);
    // The fixed record of a control or blank answered outright; false when
    // the flow ends there (not stored, or a control not kept, which reads
    // the next sample).
    bool StoreFixedControlOrBlank(const QString& type);
    // One scan; false when the port could not be opened for it: no answer
    // is asked for, the number is held and the run waits for "&Init".
    bool Scan(const QString& type);
    void QuitRun();
    bool IsCuvette() const;

    std::unique_ptr<View> view_;
    std::unique_ptr<Canvas> canvas_;
    std::unique_ptr<Validation> validation_;
    std::unique_ptr<kobrix::RunSequences> sequences_;
    std::array<bool, 5> answerEnabled_{};
    QWidget* pendingFocus_ = nullptr;
    bool quitting_ = false;
};
