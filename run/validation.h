#pragma once
// Control and blank validation: the histories of the current data file
// (KOB1::ValidationDB), their loaders from the run's .CTL and .BLK files,
// the statistics, the limit checks of a new reading and the appenders.
//
// Window-free. What the checks need of the run window (the results grid,
// the out-of-range dialog, the comment box, a notice during a run) goes
// through ValidationWindow, which the run window installs while it is open.
//
// Histories hold at most 50 readings (reading positions 1..50). A 51st and
// later reading is still appended to its file; the history in memory then
// drops its oldest reading, so it always holds the latest 50 in arrival order
// with their groups, and the statistics and the sort use those. The analyst
// is told once, when a history first passes 50 (and when a loaded file holds
// more than 50).
#include <QString>
#include <vector>

#include "core/types.h"

namespace kobrix {

// One change to a cell of the results grid SAMPLING.GrdData: its back colour
// or its text. Column 0 is the row label; row 0 the "Median" row.
struct GridMark {
    enum class What { BackColor, Text };
    What Kind = What::BackColor;
    Integer Row = 0;
    Integer Column = 0;
    Colour BackColor = 0;
    QString Text;

    static GridMark Back(Integer row, Integer column, Colour colour)
    {
        return {What::BackColor, row, column, colour, {}};
    }
    static GridMark Label(Integer row, Integer column, const QString& text)
    {
        return {What::Text, row, column, 0, text};
    }
    bool operator==(const GridMark& o) const
    {
        return Kind == o.Kind && Row == o.Row && Column == o.Column && BackColor == o.BackColor && Text == o.Text;
    }
};

// Back colours the checks give to cells besides the limit colours.
constexpr Colour RefusedCellColor = RGB(255, 255, 0);  // yellow: a refused control
constexpr Colour BlankCellColor = RGB(255, 255, 255);  // white: a blank's colour not flagged
// The label of a refused control's row.
extern const QString RefusedRowLabel;  // "NS"

class ResultsGrid;

// Applies the marks, in order, to the results grid model of the run window
// (run/results_grid.h): the run window's MarkGrid below can be just this.
void ApplyGridMarks(ResultsGrid& grid, const std::vector<GridMark>& marks);

// What the validation asks of the run window.
class ValidationWindow {
  public:
    virtual ~ValidationWindow() = default;
    // Applies the marks, in order, to the results grid.
    virtual void MarkGrid(const std::vector<GridMark>& marks) = 0;
    // Shows ERRFORM modally for the control under check and returns its
    // answer: 6 accept, 7 reread, 2 abort.
    virtual Integer AskOutOfRange() = 0;
    // The text of SAMPLING.Comment_Box as it stands.
    virtual QString CommentText() = 0;
    // A notice for the analyst during the run.
    virtual void Tell(const QString& text) = 0;
};

// Installs the run window's side (nullptr removes it); returns the previous
// one. Without one, marks go nowhere, the comment is empty, a notice is shown
// in an OK box (title "KOBRIX") and an alarm is answered 2, so that no
// control is ever accepted without the analyst's word.
ValidationWindow* SetValidationWindow(ValidationWindow* window);

// Kinds of the statistics: 1 control, any other value blank.
constexpr Integer ControlKind = 1;
constexpr Integer BlankKind = 2;

// SAMPLING.CVCheck: mean, standard deviation (n - 1 in the denominator, 0
// for one reading) and CV in percent (0 for a mean of 0) of the first n
// sorted readings of the colour. The variance is summed about the mean, so
// equal readings give an SD of exactly 0. n is taken as at most 50; n below
// 1 and a colour outside 1..30 give 0, 0, 0.
void CVCheck(Integer colour, Integer kind, Integer n, Double& mean, Double& sd, Double& cv);

// SAMPLING.Quartiles: lower quartile, median and upper quartile of the first
// n sorted readings of the colour, by position (positions rounded halves to
// even; positions beyond the readings, and position 0, read as 0).
void Quartiles(Integer colour, Integer kind, Integer n, Double& lower, Double& median, Double& upper);

// SAMPLING.CheckControl: checks Readings() against the control history as
// it stands, marks row GridRow, asks the analyst on an alarm and stores the
// control unless the alarm was refused; the outcome (6, 7 or 2) is left in
// ValidationDB.ErrFormAnswer. A refused control gets the "NS" label and
// yellow cells. False only when the control's line could not be written:
// it is then not stored either, and ErrFormAnswer is 2.
bool CheckControl();

// SAMPLING.CheckBlank: the same for a blank, without the 5 % test, the alarm
// or the dialog; the blank is stored unless its line could not be written
// (then false).
bool CheckBlank();

// SAMPLING.AddControlReading / AddBlankReading: appends the database line of
// Readings() (run/data_files.h) with the comment (trimmed there) to
// CurMethod.FixControlFile (.FixBlankFile) and the reading to the history in
// memory, then sorts; for controls also the quartiles and the median row of
// the grid. A file that cannot be written is told ("path: error text",
// title "KOBRIX ERROR") and returns false: the reading then does not join
// the history in memory either, so the counts, quartiles and medians stay
// those of the readings the file holds.
bool AddControlReading();
bool AddBlankReading();

// SAMPLING.FlagOutOfLimitColors: colours the flagged cells of row GridRow;
// with the show-dialog flag set and at least one colour flagged, asks the
// analyst (ERRFORM) and leaves the answer in ValidationDB.ErrFormAnswer, a
// refusal labelling the row "NS".
void FlagOutOfLimitColors(Integer showDialog);

// Writes the control medians into the grid's median row when a history of 3
// or more controls was loaded while no run window was there (the run window
// calls it when it loads); once only.
void ShowLoadedMedians();

// The statistics of the append road (after the histories were loaded):
// quartiles, IQR, mean, SD and CV of every colour for each history that holds
// a reading, then both group numbers 0, so that the readings of the
// continued run form a group of their own.
void ComputeAppendStatistics();

}  // namespace kobrix

namespace KOB1 {

using namespace kobrix;

// KOB1.LoadControlDatabase / LoadBlankDatabase: replace the history by the
// readings of CurMethod.FixControlFile (.FixBlankFile) after its
// ValidationDB.DbHeaderLines header lines (lines end with CR, LF or CR LF;
// empty lines, and lines cut off before the TAB that ends their last reading,
// are passed over). Each line's readings are its TAB fields after
// the first one; the field after the readings is its date, and the first line
// and every change of date start a new group (CtlGroupNo + 1). Then sorted;
// with 3 or more readings the quartiles (and, for controls, the grid's median
// row, or, with no run window yet, ShowLoadedMedians when it loads); finally the group number + 1. Only a file read whole changes
// anything: a file that cannot be read, or a reading beyond the range of a
// Single, returns false with the text to show in `error`.
bool LoadControlDatabase(QString& error);
bool LoadBlankDatabase(QString& error);

// KOB1.SortControlDatabase / SortBlankDatabase: each colour's sorted values
// ascending (the arrival order and the groups are not touched).
void SortControlDatabase();
void SortBlankDatabase();

}  // namespace KOB1
