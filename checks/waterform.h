#pragma once
// WATERFORM, "Watercell": the water-cell check's window. "Start" runs the
// check (checks/watercell.h) with the status panels, the progress bar and
// the port of this window; the verdict decides the buttons: "Exit" alone
// (default) when within, "Rerun Watercell" and "Exit" (default and cancel
// button) when outside. "Exit" keeps a check within in the history;
// "Cancel", shown before a check, logs the abort record.
#include "core/forms.h"
#include "core/serial_port.h"

class QProgressBar;
class QPushButton;

namespace kobrix {
class PictureBox;
}

class WATERFORM : public kobrix::Form {
    Q_OBJECT
  public:
    WATERFORM();
    ~WATERFORM() override;

    kobrix::PictureBox* Status = nullptr;
    kobrix::PictureBox* Messages = nullptr;
    QProgressBar* Perc_Panel = nullptr;
    QPushButton* Start = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Rerun = nullptr;
    QPushButton* OK = nullptr;  // "Exit"
    kobrix::PictureBox* ShowTime = nullptr;  // never used
    kobrix::SerialControl LS50;

    // The check, and the buttons its verdict leaves.
    void RunWatercell();
    // Clears Status when asked, then prints the text centred, line k at
    // (k - 1) heights of "Sample" from the top; ShowMessage the same in
    // Messages.
    void ShowStatus(bool clear, int line, const QString& text);
    void ClearStatus();
    void ShowMessage(bool clear, int line, const QString& text);

    // The button state after the last check: true while "Exit" is the
    // Escape button (the verdict was outside).
    bool ExitIsCancelButton() const { return exitIsCancel_; }

  public slots:
    void Start_Click();
    void Rerun_Click();
    void OK_Click();
    void Cancel_Click();

  protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

  private:
    void ShowReady();
    bool exitIsCancel_ = false;
};
