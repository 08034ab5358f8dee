#pragma once
// ASDILUTOR: the autosampler and dilutor setup, an MDI child of MAIN. The
// main window loads it hidden at start-up and unloads it at shutdown; it
// carries the serial controls of the arm (Comm1) and of the dilutor station
// (cavrocom), installed for the links while it is loaded.
//
// Areas: "DILUTER SETTINGS" (volumes, speeds, air-dry time, syringe,
// resolution, pump direction), "AUTOSAMPLER SETTINGS" (standard, blank, tube
// range, sample disposition, "Done") and the positioning and "PROBE HEIGHT
// SETTINGS" area (height options and boxes, the target options, the jog
// arrows, the coordinates, "Move", "Locate", "Lower Probe"). Menus "&File"
// (the plate description file) and "&System Checks" (Check Rinse, Check
// Volumes).
//
// The settings boxes' entry rules are window-free (sampler/as_settings.h):
// each box's change handler runs them on the box's text; the window is their
// ASBoxes. It is also the AutosamplerControls of the method file's reader
// and the built-in settings (method/method_file.h).
//
// Arm moves: when the arm does not answer, the link has told so in one box;
// the activation, "Move" and "Locate" then send nothing further.
#include <array>

#include "core/forms.h"
#include "core/link_ports.h"
#include "core/types.h"
#include "method/method_file.h"
#include "method/run_start.h"
#include "sampler/as_settings.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kobrix {
class PictureBox;
}

class ASDILUTOR : public kobrix::Form, public kobrix::ASBoxes, public kobrix::AutosamplerControls {
    Q_OBJECT
  public:
    ASDILUTOR();
    ~ASDILUTOR() override;

    // ---- DILUTER SETTINGS
    QGroupBox* DilFrame = nullptr;
    QLineEdit* SampleVolume = nullptr;
    QLineEdit* AirVolume = nullptr;
    QLineEdit* BackFlow = nullptr;
    QLineEdit* FlushTime = nullptr;
    QLineEdit* AirDryTime = nullptr;
    QLineEdit* FillSpeed = nullptr;
    QLineEdit* DispenseSpeed = nullptr;
    QLineEdit* FillSpeedFlush = nullptr;
    QLineEdit* DispenseSpeedFlush = nullptr;
    kobrix::OptionGroup* Syringe_volume_grp = nullptr;  // 5, 10
    kobrix::OptionGroup* Resolution_Grp = nullptr;      // 1 standard, 2 fine
    kobrix::OptionGroup* PumpDir = nullptr;             // 1 clockwise, 2 counter-clockwise

    // ---- AUTOSAMPLER SETTINGS
    QGroupBox* ASFrame = nullptr;
    QCheckBox* StandardBox = nullptr;
    QCheckBox* BlankBox = nullptr;
    QLabel* PosLabel = nullptr;   // "Pos."
    QLabel* FreqLabel = nullptr;  // "Freq."
    QLineEdit* StandardTube = nullptr;
    QLineEdit* BlankTube = nullptr;
    QLineEdit* StandardFreq = nullptr;
    QLineEdit* BlankFreq = nullptr;
    QLineEdit* StartingTube = nullptr;
    QLineEdit* EndingTube = nullptr;
    kobrix::OptionGroup* SampleDisposition = nullptr;  // 1 throw away, 2 save
    QPushButton* OKButton = nullptr;                    // "Done"

    // ---- positioning and probe heights
    QGroupBox* PosFrame = nullptr;
    QLabel* HeightLabel1 = nullptr;   // "PROBE HEIGHT SETTINGS"
    QLabel* PositionLabel = nullptr;  // "POSITIONING"
    QLabel* TrayLabel = nullptr;      // "XY Position"
    kobrix::OptionGroup* Height_grp = nullptr;  // 1..10
    std::array<QLineEdit*, 11> THeight{};        // 1, 2, 3, 9, 10
    kobrix::PictureBox* UpArrow = nullptr;
    kobrix::PictureBox* DownArrow = nullptr;
    kobrix::PictureBox* LeftArrow = nullptr;
    kobrix::PictureBox* RightArrow = nullptr;
    kobrix::PictureBox* IncrementInfo = nullptr;
    kobrix::OptionGroup* Incr_grp = nullptr;  // 1, 10 (mm)
    QLineEdit* XPos = nullptr;
    QLineEdit* YPos = nullptr;
    QLineEdit* TubeToGoTo = nullptr;
    QPushButton* One = nullptr;  // "Move"
    QPushButton* Locate = nullptr;
    QPushButton* LowerProbe = nullptr;
    QFrame* TrayPix = nullptr;
    QFrame* Armature = nullptr;
    QFrame* TrayLine = nullptr;

    // ---- menus
    QMenu* FileMenu = nullptr;  // "&File"
    QAction* OpenTrayFile = nullptr;
    QMenu* SysCheck = nullptr;  // "&System Checks"
    QAction* PrimePump = nullptr;  // never shown
    QAction* CheckRinse = nullptr;
    QAction* CheckVol = nullptr;
    QAction* Testing = nullptr;  // never shown

    // The serial controls of the arm and of the dilutor station.
    kobrix::ASDilutorPorts Ports;

    // ---- procedures
    void SetControlsFromSettings();
    void ShowHeightBoxes();
    void HideHeightBoxes();
    void ShowPositioning();
    void HidePositioning();
    bool ReadTrayGeometryFile(const QString& path);
    void ChooseTrayGeometryFile();
    void EmptyProcedure() {}

    // ---- ASBoxes (the settings boxes for the entry rules and the check)
    QString Text(kobrix::ASBox box) const override;
    void SetText(kobrix::ASBox box, const QString& text) override;
    void SelectAll(kobrix::ASBox box) override;
    void Mark(kobrix::ASBox box) override;
    void ShowDialog() override;

    // ---- AutosamplerControls (written by the method file and the defaults)
    void SelectResolution(kobrix::Integer index) override;
    void SetStandardBox(bool ticked) override;
    void SetBlankBox(bool ticked) override;
    void HideFreqLabel() override;
    void HideIncrementInfoAndSelectSampleVolume() override;

    // The text box of a settings box.
    QLineEdit* BoxOf(kobrix::ASBox box) const;

  public slots:
    void OKButton_Click();
    void StandardBox_Click();
    void BlankBox_Click();
    void Syringe_volume_grp_Click(int Index);
    void Resolution_Grp_Click(int Index);
    void PumpDir_Click(int Index);
    void SampleDisposition_Click(int Index);
    void Height_grp_Click(int Index);
    void Incr_grp_Click(int Index);
    void LeftArrow_Click();
    void RightArrow_Click();
    void UpArrow_Click();
    void DownArrow_Click();
    void XPos_Change();
    void YPos_Change();
    void TubeToGoTo_Change();
    void One_Click();
    void Locate_Click();
    void LowerProbe_Click();
    void OpenTrayFile_Click();
    void CheckRinse_Click();
    void CheckVol_Click();

  protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;

  private:
    void BuildDiluter();
    void BuildSampler();
    void BuildPositioning();
    void BuildMenus();
    void ConnectHandlers();
    void SetFreqLabel();
    // The panel procedures' one body each: shown or hidden.
    void SetHeightBoxesShown(bool shown);
    void SetPositioningShown(bool shown);
    // A jog along one axis: the new coordinate within 0..limit is taken,
    // shown and sent; otherwise a beep.
    void Jog(bool xAxis, float delta);
    // A typed coordinate: within 0..limit it is taken and both coordinates
    // sent; otherwise a beep, nothing sent.
    void TypedCoordinate(QLineEdit* box, bool xAxis);
    // Shows CurY and then CurX in the coordinate boxes.
    void ShowCoordinates();
    // An arm move of the dialog: false once the arm has failed in the
    // activation, "Move" or "Locate" going on (nothing more is sent).
    bool ArmMove(kobrix::Integer position);
    bool SendMove();

    // The settings check as the run start calls it.
    struct RunStartCheck : kobrix::AutosamplerSettingsCheck {
        bool ValidateAutosamplerSettings() override;
    };
    RunStartCheck runStartCheck_;

    kobrix::ASDilutorPorts* previousPorts_ = nullptr;
    kobrix::ASBoxes* previousBoxes_ = nullptr;
    kobrix::AutosamplerControls* previousControls_ = nullptr;
    bool armFailed_ = false;  // within one activation, "Move" or "Locate"
};
