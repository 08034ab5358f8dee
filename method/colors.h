#pragma once
// COLORS: the colour table editor, a modal dialog over CurMethod.Colors.
//
// Fifteen rows a page (colours 1-15 and 16-30): per row the label with the
// colour number, the excitation and emission wavelength boxes, the two slit
// boxes and the colour-name list. Every change of a box's text is checked and
// stored at once into the colour of that row (row + PageOffset): a number is
// stored, an empty box stores -1, any other text is reported and the entry
// keeps its previous value. An excitation wavelength within 3 nm of a nominal
// wavelength selects that colour name. "&OK" stores the list choices, runs
// KOB1::ValidateColorTable, asks about colours named twice and commits the
// table (ColorsBackup, Colors_Button tag "Set"); "&Cancel" (and the close box)
// restores the table as it was.
//
// KOB's "&Edit Colors" calls KOB1::SizeColorsForm and then
// Forms::Get<COLORS>().ShowModal(); check 20 of the method checks shows it
// without sizing it. COLORS unloads itself on "&OK" and "&Cancel", so every
// opening starts from the design state below.
#include <array>

#include "core/forms.h"
#include "core/types.h"
#include "method/method_checks.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class COLORS : public kobrix::Form {
    Q_OBJECT
  public:
    COLORS();

    // Rows of a page; every control array is indexed from 1 (entry 0 unused).
    static constexpr int PageRows = 15;

    // Design geometry, twips.
    static constexpr int FullHeight = 6660;   // all 15 rows
    static constexpr int FormWidth = 5640;
    static constexpr int RowTop = 1035;       // row 1 of the boxes
    static constexpr int RowPitch = 315;
    static constexpr int ButtonTop = 5895;    // "&OK", "&Cancel" and the paging buttons
    static constexpr int OKLeft = 620;
    static constexpr int CancelLeft = 1720;
    static constexpr int NoPagingShift = 1050;  // "&OK" and "&Cancel" without paging

    std::array<QLabel*, PageRows + 1> CLabel_grp{};
    std::array<QLineEdit*, PageRows + 1> ExWl_grp{};
    std::array<QLineEdit*, PageRows + 1> EmWl_grp{};
    std::array<QLineEdit*, PageRows + 1> ExSl_grp{};
    std::array<QLineEdit*, PageRows + 1> EmSl_grp{};
    // Lists 16-30 are filled at each opening like 1-15 but never shown. The
    // lists are read only by the paging buttons and "&OK".
    std::array<QComboBox*, kobrix::MaxColors + 1> CList_grp{};

    QLabel* Label1 = nullptr;  // "Fixed Wavelengths"
    QLabel* Label2 = nullptr;  // "Wavelength"
    QLabel* Label3 = nullptr;  // "Slits"
    QLabel* Label4 = nullptr;  // "Ex" (wavelength)
    QLabel* Label5 = nullptr;  // "Em" (wavelength)
    QLabel* Label6 = nullptr;  // "Ex" (slit)
    QLabel* Label7 = nullptr;  // "Em" (slit)
    QLabel* Label8 = nullptr;  // "Color"

    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Next15 = nullptr;
    QPushButton* Prev15 = nullptr;

    // The box of field 1..4 (excitation wavelength, emission wavelength,
    // excitation slit, emission slit) in page row 1..15; nullptr otherwise.
    QLineEdit* FieldBox(int field, int row) const;

    // The selected entry of list i (1..30): the index of the name its text
    // shows, -1 when it shows none.
    int ListIndex(int i) const;
    // Selects entry idx of list i; an index outside 0..13 selects nothing.
    void SetListIndex(int i, int idx);

    // Colour-name choice for colour c from its excitation wavelength.
    void AutoAssignColor(int c);

    // Shows, hides and fills the rows of the current page (KOB1.ShowColorPage).
    void ShowPage();

  public slots:
    void ExWl_grp_Change(int Index);
    void EmWl_grp_Change(int Index);
    void ExSl_grp_Change(int Index);
    void EmSl_grp_Change(int Index);
    void Next15_Click();
    void Prev15_Click();
    void OK_Click();
    void Cancel_Click();

  protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;

  private:
    void BoxChange(int field, int Index);
    void ShowRow(int row, bool visible);
    // Rows of the current page that hold a colour (0..15).
    int RowsOnPage() const;
    void StorePageChoices(int noChoice);
    void RestoreTable();
};

namespace KOB1 {

// The range check of the colour table (colours 1 to CurMethod.NumColors):
// true when every entry is in range. On the first entry out of range: turns
// the COLORS page to it, sets it to -1, selects the text of its box, and
// returns false with `field` (1 excitation wavelength, 2 emission wavelength,
// 3 excitation slit, 4 emission slit) and the page `row` (1-15); only while
// COLORS is open (ColorsFormActive) a beep and the "KOBRIX ERROR" box follow.
// Sets MinExWl and MaxEmWl.
bool ValidateColorTable(kobrix::Integer& field, kobrix::Integer& row);
bool ValidateColorTable();

// How COLORS shows a failed range check (of its own, or check 20 of the
// method checks): turns the page to the entry, which shows the value that
// failed, sets the entry to -1, selects the text of its box and, only while
// COLORS is open, beeps and shows the "KOBRIX ERROR" box. Returns the page
// row of the entry.
kobrix::Integer ShowColorTableFailure(const kobrix::ColorTableCheck& failure);

// The page row (1-15) of colour c, turning the COLORS page when the table
// has 15 colours or more.
kobrix::Integer PageToColorRow(int c);

// Redraws the rows of the current COLORS page.
void ShowColorPage();

// Sizes COLORS for CurMethod.NumColors and centres it on the screen.
void SizeColorsForm();

}  // namespace KOB1
