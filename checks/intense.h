#pragma once
// INTENSE, "Intensity Check": one intensity read at the settings typed in
// (checks/intensity.h holds the rules and the read). Every box and option
// handler marks the settings changed; "Read Sample" sends the set-up only
// after a change, and the result stands alone in Status as "0.000". While a
// read runs, "Read Sample" and "Cancel" are disabled and the window does not
// close.
#include "checks/intensity.h"
#include "core/forms.h"
#include "core/serial_port.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kobrix {
class PictureBox;
}

class INTENSE : public kobrix::Form {
    Q_OBJECT
  public:
    INTENSE();
    ~INTENSE() override;

    QLineEdit* ExWl_Box = nullptr;
    QLineEdit* EmWl_Box = nullptr;
    QLineEdit* ExSl_Box = nullptr;
    QLineEdit* EmSl_Box = nullptr;
    QLineEdit* RdTime_Box = nullptr;
    QLineEdit* ScnSpd_Box = nullptr;
    QLineEdit* PMTVoltage = nullptr;
    QGroupBox* FilterFrame = nullptr;
    QGroupBox* PMTFrame = nullptr;
    kobrix::OptionGroup* Filter_grp = nullptr;
    kobrix::OptionGroup* Voltage_grp = nullptr;
    kobrix::PictureBox* Status = nullptr;
    QPushButton* Start = nullptr;  // "Read Sample"
    QPushButton* Cancel = nullptr;
    kobrix::SerialControl LS50;

    // The settings and the instrument cache of this window.
    kobrix::IntensityCheck& Check() { return check_; }
    bool Reading() const { return reading_; }

    void ReadSample();
    // Clears Status when asked, then prints the text with its left edge at
    // 1 and its top at (line - 1) heights of "Sample".
    void ShowStatus(bool clear, int line, const QString& text);
    void ClearStatus();

  public slots:
    void ExWl_Box_Change();
    void EmWl_Box_Change();
    void ExSl_Box_Change();
    void EmSl_Box_Change();
    void RdTime_Box_Change();
    void ScnSpd_Box_Change();
    void PMTVoltage_Change();
    void Filter_grp_Click(int Index);
    void Voltage_grp_Click(int Index);
    void Start_Click();
    void Cancel_Click();

  protected:
    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;

  private:
    void Refuse(const kobrix::EntryRefusal& r, QLineEdit* box);
    kobrix::IntensityCheck check_;
    bool reading_ = false;
};
