#pragma once
// ERRFORM: the modal dialog of a control alarm, "Validation Sample(s) Out of
// Range". It lists the colours of the control under check that lie outside
// the limits (ValidationDB.ColorOutOfLimits), shows for the chosen one the
// reading, the quartiles, the median and the CV with a small box plot, opens
// the control trend, and takes the verdict into KOB1::ErrFormResult: 6 Yes
// (accept), 7 No (reread), 2 Cancel (abort). Closed any other way (its close
// box, Escape) it answers 2.
#include <array>

#include "core/forms.h"
#include "core/types.h"

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kobrix {
class PictureBox;
}

class ERRFORM : public kobrix::Form {
    Q_OBJECT
  public:
    ERRFORM();

    QLabel* Label1 = nullptr;
    QPushButton* Yes = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* No = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* Cancel = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* MoreInfo = nullptr;
    QLabel* Label10 = nullptr;
    QPushButton* TrendCheck = nullptr;
    QLabel* Label12 = nullptr;

    QFrame* ColorInfo = nullptr;
    kobrix::OptionGroup* ColorOutOfRange = nullptr;  // options 1..30
    kobrix::PictureBox* BoxPlot = nullptr;
    QPushButton* LessInfo = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* ValueBox = nullptr;
    QLabel* MinBox = nullptr;   // upper quartile
    QLabel* MeanBox = nullptr;  // median
    QLabel* MaxBox = nullptr;   // lower quartile
    QLabel* CVLabel = nullptr;

    // The options filled and the one chosen last.
    kobrix::Integer FilledOptions = 0;
    kobrix::Integer ChosenOption = 0;

  public slots:
    void ColorOutOfRange_Click(int Index);
    void MoreInfo_Click();
    void LessInfo_Click();
    void TrendCheck_Click();
    void Yes_Click();
    void No_Click();
    void Cancel_Click();

  protected:
    void Form_Load() override;
};

namespace kobrix {

// Loads ERRFORM afresh, shows it modally and returns its answer (6, 7 or 2);
// the dialog is unloaded afterwards. This is the run window's answer to
// ValidationWindow::AskOutOfRange.
Integer ShowOutOfRangeDialog();

}  // namespace kobrix
