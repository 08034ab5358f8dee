#pragma once
// KOB: the main window, an MDI child of MAIN. Its load handler is the
// program's start-up sequence (folders, preferences, log, lookup tables),
// its activation shows the disclaimer once and chooses the screen, and its
// menus lead to the method screen, the preferences and the side tools.
//
// Screens (ControlsVisible): idle (only the CURRENT FILES frame), method
// (every method group and the CURRENT FILES frame) and blank (nothing, while
// a run or the preferences dialog is on top).
//
// The method screen edits KOB1::CurMethod in place: every keystroke in a
// method box is checked and stored at once, every option and check box
// stores its value when clicked. The full checks run in
// ValidateAndSaveMethod, before the method is saved.
//
// Other windows read and write these controls (SETUPFORM sets TGFile, COLORS
// the tag of Colors_Button and the default button), so they are public and
// named as the program names them. The tag of Colors_Button is its dynamic
// property "Tag" ("Not Set" / "Set"; ColorsTag/SetColorsTag).
#include <QString>
#include <array>

#include "core/forms.h"
#include "core/types.h"
#include "method/method_checks.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class KOB : public kobrix::Form {
    Q_OBJECT
  public:
    KOB();

    // ---- CURRENT FILES
    QGroupBox* CurFiles = nullptr;
    QLabel* MethodFile_Label = nullptr;  // "Analysis Parameter File:"
    QLabel* MethodFile = nullptr;
    QLabel* DataFile_Label = nullptr;  // "Analysis Data File:"
    QLabel* DataFile = nullptr;
    QLabel* TGF_Label = nullptr;  // "Autosampler Geometry File:"
    QLabel* TGFile = nullptr;

    // ---- method groups
    QFrame* IDFrame = nullptr;
    QLineEdit* Op_Box = nullptr;
    QLineEdit* AmtSolv_Box = nullptr;
    QLineEdit* swell_box = nullptr;
    QLineEdit* sampid_box = nullptr;
    QFrame* QVOnly1 = nullptr;
    QLabel* NumReps_Label = nullptr;
    QLineEdit* NumReps_Box = nullptr;

    QFrame* OptFrame = nullptr;
    QLineEdit* nColors_Box = nullptr;
    QLineEdit* ScnSpd_Box = nullptr;
    QLineEdit* RdTime_Box = nullptr;
    QLineEdit* RdTimePures_Box = nullptr;
    QPushButton* Colors_Button = nullptr;
    QCheckBox* Spillover_Box = nullptr;
    QLabel* NumPures_Label = nullptr;
    QLineEdit* NumPures_Box = nullptr;  // permanently hidden; nothing reads it

    QGroupBox* STFrame = nullptr;
    kobrix::OptionGroup* ScanType = nullptr;  // 1 fixed, 2 synchronous, 3 both

    QGroupBox* Synch_Box = nullptr;
    QLineEdit* ExSlSync_Box = nullptr;
    QLineEdit* EmSlSync_Box = nullptr;
    QLineEdit* ScanLL_Box = nullptr;
    QLineEdit* ScanUL_Box = nullptr;
    QLineEdit* ScanOff_Box = nullptr;
    QLineEdit* ScanDInt_Box = nullptr;

    QGroupBox* EFFrame = nullptr;
    kobrix::OptionGroup* Filter_grp = nullptr;  // 1-5, 7, 8

    QGroupBox* PMTFrame = nullptr;
    kobrix::OptionGroup* Voltage_grp = nullptr;  // 1 default, 2 selected
    QLineEdit* PMTVoltage = nullptr;

    QGroupBox* DMFrame = nullptr;
    kobrix::OptionGroup* Delivery = nullptr;  // 1 cuvette, 2 autosampler
    QPushButton* ASSetup = nullptr;

    QGroupBox* OFFrame = nullptr;
    kobrix::OptionGroup* FileType = nullptr;  // 1 DOS/Windows, 2 Macintosh

    QCheckBox* UsePrn_Box = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* OKButton = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QFrame* Line3 = nullptr;

    // ---- menus
    QMenu* mnuFile = nullptr;  // "&Data"
    QAction* mnuDataItem = nullptr;
    QAction* Bar1 = nullptr;
    std::array<QAction*, 3> mnuNewItem{};  // (1) new, (2) edit
    QAction* ShowExistControl = nullptr;
    QAction* QVMods = nullptr;
    QAction* Bar2 = nullptr;
    QAction* End = nullptr;
    QMenu* Specials = nullptr;  // "&Machine"
    QAction* Watercell = nullptr;
    QAction* Intensity = nullptr;
    QAction* Setup = nullptr;
    QAction* AboutBox = nullptr;

    // ---- procedures
    // Shows or hides the method groups and buttons (Visible) and the CURRENT
    // FILES frame (ShowFiles); nothing else changes.
    void ControlsVisible(bool Visible, bool ShowFiles);
    // The folder check of the start-up: DATA and METHODS in the start-up
    // folder, offered for creation when missing; No ends the program.
    void CheckDataDirectories();
    // CurMethod into the controls (their handlers run), then the method screen.
    void ShowMethodValues();
    // Locks (0) or unlocks (non-zero) the method controls.
    void EnableMethodControls(kobrix::Integer Enabled);
    // True (-1) when CurMethod differs from FileMethod in a compared field;
    // the result is also left in MethodChanged.
    kobrix::Flag MethodHasChanged();
    // The 22 checks, then the Save-As dialog and the write: -1 when the
    // method was saved, 0 otherwise.
    kobrix::Flag ValidateAndSaveMethod();
    // The new-method defaults (default.mth or the built-in method) with
    // their window steps.
    void LoadDefaultMethod();
    // The built-in autosampler settings.
    void SetAutosamplerDefaults();

    // The tag of Colors_Button.
    QString ColorsTag() const;
    void SetColorsTag(const QString& tag);

    // The control a failed method check sends the focus to, or nullptr.
    QWidget* ControlOf(kobrix::MethodField field) const;

    // The six menu items a method locks, in the order the program lists them.
    void SetMethodItemsEnabled(bool enabled);

    // ---- run start (kob_runstart.cpp)
    // The data-file dialog and the creation of the run's files: -1 when the
    // files were created, 0 when the analyst cancelled or a file could not
    // be written (told).
    kobrix::Flag SelectDataFile();
    // The run's files from the chosen data-file path, their name in the
    // DataFile label; false when a file could not be written (told).
    bool CreateDataFiles(const QString& path);
    // The run header on the printer; NewRun 0 marks it "  Appending Data".
    void PrintRunHeader(kobrix::Flag NewRun);

    // ---- continuing a run (kob_append.cpp)
    // Continuing a run on an existing data file (kob_append.cpp): the file
    // choice and what follows a good read; -1 when the run can be started
    // with "OK".
    kobrix::Flag OpenDataFileForAppend();
    // The data file, its method and histories (run/append_reader.h), then the
    // captions and the method controls locked; false (MethodReadError set,
    // the reason shown) leaves the window as it was.
    bool ReadExistingDataFile(const QString& path);

  public slots:
    // menus
    void mnuNewItem_Click(int Index);
    void mnuDataItem_Click(int Index);
    void ShowExistControl_Click();
    void QVMods_Click(int Index);
    void End_Click(int Index);
    void Setup_Click(int Index);
    void AboutBox_Click(int Index);
    void Watercell_Click(int Index);
    void Intensity_Click(int Index);

    // keys
    void Save_KeyDown(int& KeyCode, int Shift);
    void OKButton_KeyPress(int& KeyAscii);

    // method boxes
    void nColors_Box_Change();
    void ScnSpd_Box_Change();
    void RdTime_Box_Change();
    void RdTimePures_Box_Change();
    void ExSlSync_Box_Change();
    void EmSlSync_Box_Change();
    void ScanLL_Box_Change();
    void ScanUL_Box_Change();
    void ScanOff_Box_Change();
    void ScanDInt_Box_Change();
    void PMTVoltage_Change();
    void AmtSolv_Box_Change();
    void NumReps_Box_Change();
    void swell_box_Change();
    void Op_Box_Change();
    void sampid_box_Change();

    // options, check boxes, buttons
    void ScanType_Click(int Index);
    void Filter_grp_Click(int Index);
    void Voltage_grp_Click(int Index);
    void Delivery_Click(int Index);
    void FileType_Click(int Index);
    void Spillover_Box_Click();
    void UsePrn_Box_Click();
    void ASSetup_Click();
    void Colors_Button_Click();
    void Cancel_Click();
    // run start
    void Save_Click();
    void OKButton_Click();

  protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;

  private:
    void BuildFiles();
    void BuildMethodGroups();
    void BuildMenus();
    void ConnectHandlers();
    void ConnectRunStart();
    bool AutosamplerSettingsPass();
    void ShowRunWindow();
    void ConnectAppend();
    void EndProgramSteps();
    void ShowColorsModal();
    // The file chosen in the open dialog (must exist) from `dir` with `filter`;
    // its lower-case path becomes ChosenFileName. "" when the dialog was
    // cancelled, or after "File does not exist." when the file is gone.
    QString ChooseExistingFile(const QString& dir, const QString& filter);
};
