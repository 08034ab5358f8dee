#pragma once
// TREND: the modal trend display of the control or the blank history of the
// current data file, one colour at a time. Every stored reading is a point in
// arrival order, the points of one group in one colour, consecutive groups
// alternating yellow and cyan, on a scale of the mean plus and minus 4 SD,
// with the mean, SD and CV. Opened during a control check
// (KOB1::TrendShowCurrent) it also shows the current reading; opened from the
// main window (KOB1::TrendFromMain) it hides KOB while it is open. It changes
// no data.
#include <array>

#include "core/forms.h"
#include "core/types.h"

class QLabel;
class QPushButton;
class QGroupBox;

namespace kobrix {
class PictureBox;
}

class TREND : public kobrix::Form {
    Q_OBJECT
  public:
    TREND();

    kobrix::OptionGroup* ColorOutOfRange = nullptr;  // 1..30: the chosen colour
    QGroupBox* Frame1 = nullptr;
    kobrix::OptionGroup* CtlOrBlank = nullptr;  // 0 "Controls", 1 "Blanks"
    kobrix::PictureBox* Spectra = nullptr;
    std::array<QLabel*, 6> YLabel{};  // (0) bottom .. (5) top
    QLabel* MeanLabel = nullptr;
    QLabel* SDLabel = nullptr;
    QLabel* CVLabel = nullptr;
    QLabel* CurValue = nullptr;
    QPushButton* OK = nullptr;

    // While open: the shown kind (0 controls, 1 blanks), the chosen colour
    // and the colours of the groups (1 yellow, 2 cyan, 0 and 3 black).
    kobrix::Integer ShownKind = 0;
    kobrix::Integer ChosenColor = 1;
    std::array<kobrix::Colour, 4> GroupColor{};

    // Draws the history of the shown kind and the chosen colour.
    void DrawTrend();

  public slots:
    void ColorOutOfRange_Click(int Index);
    void CtlOrBlank_Click(int Index);
    void OK_Click();

  protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
};

namespace kobrix {

// Loads TREND afresh and shows it modally; the caller sets
// KOB1::TrendFromMain and KOB1::TrendShowCurrent first.
void ShowTrend();

}  // namespace kobrix
