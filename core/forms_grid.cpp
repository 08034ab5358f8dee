// The grid of the forms layer (see forms_grid.h). The cells live in a
// QTableWidget; scrolling hides the rows (columns) between the fixed ones and
// the first one in view, so the fixed rows and columns never move and the
// first row in view is exactly TopRow.
#include "core/forms_grid.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <algorithm>

#include "core/forms.h"
#include "core/forms_colour.h"

namespace kobrix {

namespace {

// The cell's own background colour, when the program gave it one.
constexpr int kOwnColourRole = Qt::UserRole + 1;

// A table that never scrolls itself: what is in view is the grid's TopRow
// and LeftCol, not wherever the current item happens to be.
class StillTable : public QTableWidget {
  public:
    using QTableWidget::QTableWidget;
    void scrollTo(const QModelIndex&, ScrollHint) override {}
};

// If hi lies below lo, lo wins; the scrolling calls still raise hi to at least lo themselves.
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

// The table and both scroll bars must exist before SetRows and SetCols run, because these end in
// UpdateScrollBars, which uses all three.
FlexGrid::FlexGrid(QWidget* parent)
    : QWidget(parent), back_(RGB(255, 255, 255)), backFixed_(RGB(192, 192, 192))
{
    table_ = new StillTable(this);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setAutoScroll(false);
    table_->setWordWrap(false);
    table_->viewport()->installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);

    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_->setFocusPolicy(Qt::NoFocus);
    hbar_->setFocusPolicy(Qt::NoFocus);
    vbar_->hide();
    hbar_->hide();
    // UpdateScrollBars changes range and value itself, and setRange alone can shift the old value.
    // The syncing_ test keeps such changes from coming back as a SetTopRow the user never asked
    // for.
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_)
            SetTopRow(v);
    });
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_)
            SetLeftCol(v);
    });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table_, 0, 0);
    layout->addWidget(vbar_, 0, 1);
    layout->addWidget(hbar_, 1, 0);

    // At this point the table has no columns, so no cells are made yet; SetCols then fills both
    // rows.
    SetRows(2);
    SetCols(2);
}

// ------------------------------------------------------------ rows, cols

int FlexGrid::Rows() const { return table_->rowCount(); }
int FlexGrid::Cols() const { return table_->columnCount(); }

void FlexGrid::SetRows(int rows)
{
    // Rows cut off here lose their cells for good. SetTopRow gets the old value again so that it
    // is clamped to the new row count.
    table_->setRowCount(std::max(0, rows));
    FillCells();
    SetTopRow(topRow_);
}

void FlexGrid::SetCols(int cols)
{
    cols = std::max(0, cols);
    const int before = table_->columnCount();
    table_->setColumnCount(cols);
    // Both lists must match the column count before FillCells runs: it reads alignment_, and
    // UpdateScrollBars indexes widthTwips_ for the columns it measures.
    widthTwips_.resize(cols);
    alignment_.resize(cols);
    // Only added columns get defaults, so the others keep their width and alignment. When the grid
    // shrinks, the loop does not run.
    for (int c = before; c < cols; ++c) {
        widthTwips_[c] = PixelsToTwipsX(table_->horizontalHeader()->defaultSectionSize());
        alignment_[c] = Qt::AlignCenter;
    }
    FillCells();
    SetLeftCol(leftCol_);
}

void FlexGrid::SetFixedRows(int rows)
{
    fixedRows_ = std::max(0, rows);
    // Cells without a colour of their own may have changed between fixed and normal, so their
    // background is worked out again. SetTopRow then lifts topRow_ if needed: with 3 fixed rows, a
    // top row of 1 becomes 3.
    ShowAllColours();
    SetTopRow(topRow_);
}

void FlexGrid::SetFixedCols(int cols)
{
    fixedCols_ = std::max(0, cols);
    ShowAllColours();
    SetLeftCol(leftCol_);
}

// Gives an item to each position that lacks one and leaves existing items alone, so texts and
// colours survive. Cell() therefore finds an item at every position inside the grid, which
// SetColAlignment relies on when it uses the pointer unchecked.
void FlexGrid::FillCells()
{
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (!table_->item(r, c)) {
                auto* item = new QTableWidgetItem();
                item->setFlags(Qt::ItemIsEnabled);
                item->setTextAlignment(alignment_.value(c, Qt::AlignCenter));
                table_->setItem(r, c, item);
                // Must follow setItem, since ShowCellColour looks the item up in the table.
                ShowCellColour(r, c);
            }
    UpdateScrollBars();
}

void FlexGrid::AddItem(const QString& text, int index)
{
    if (index < 0 || index > Rows())
        index = Rows();
    table_->insertRow(index);
    // insertRow leaves the new row without items; they must be there before the texts are set
    // below.
    FillCells();
    const QStringList parts = text.split(QLatin1Char('\t'));
    // Surplus parts are dropped and missing ones leave cells empty: "a", "b" and "c" in a
    // two-column grid store only "a" and "b".
    for (int c = 0; c < parts.size() && c < Cols(); ++c)
        Cell(index, c)->setText(parts[c]);
    // Hiding goes by row number, and an insertion shifts the numbers. With topRow_ at 5, a row
    // inserted at 2 is hidden, and the former row 4, now row 5, comes into view.
    ShowScrolled();
}

// ------------------------------------------------------------------ cells

bool FlexGrid::Holds(int row, int col) const { return row >= 0 && row < Rows() && col >= 0 && col < Cols(); }

bool FlexGrid::IsFixed(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }

QTableWidgetItem* FlexGrid::Cell(int row, int col) const { return Holds(row, col) ? table_->item(row, col) : nullptr; }

QString FlexGrid::TextMatrix(int row, int col) const
{
    const QTableWidgetItem* item = Cell(row, col);
    return item ? item->text() : QString();
}

void FlexGrid::SetTextMatrix(int row, int col, const QString& text)
{
    if (QTableWidgetItem* item = Cell(row, col))
        item->setText(text);
}

Colour FlexGrid::CellBackColorAt(int row, int col) const
{
    const QTableWidgetItem* item = Cell(row, col);
    if (!item)
        return back_;
    // The own colour has its own role because the item's background is always set and could not
    // tell an own colour from an inherited one. The test is for presence, not value, so black (0)
    // counts as a colour.
    const QVariant own = item->data(kOwnColourRole);
    if (own.isValid())
        return Colour(own.toUInt());
    return IsFixed(row, col) ? backFixed_ : back_;
}

void FlexGrid::ShowCellColour(int row, int col) const
{
    if (QTableWidgetItem* item = Cell(row, col))
        item->setBackground(ToQColor(CellBackColorAt(row, col)));
}

void FlexGrid::ShowAllColours()
{
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            ShowCellColour(r, c);
}

void FlexGrid::SetBackColor(Colour colour)
{
    // Cells with their own colour keep it; the redraw only changes those that fall back to the
    // grid's colour.
    back_ = colour;
    ShowAllColours();
}

void FlexGrid::SetBackColorFixed(Colour colour)
{
    backFixed_ = colour;
    ShowAllColours();
}

// Collapses the block's rows onto this one, so SetRowSel must come after it: SetRow(2), then
// SetRowSel(5) selects rows 2 to 5. The number is stored unchecked; Cell() sorts out positions
// outside the grid.
void FlexGrid::SetRow(int row)
{
    row_ = row;
    rowSel_ = row;
}

void FlexGrid::SetCol(int col)
{
    col_ = col;
    colSel_ = col;
}

// Both ends are included and may come in either order: row_ 5 with rowSel_ 2 visits rows 2 to 5.
// Positions outside the grid are passed on too, so f must cope with them.
template <class F> void FlexGrid::ForEachTarget(F f)
{
    if (fill_ == FillSingle) {
        f(row_, col_);
        return;
    }
    for (int r = std::min(row_, rowSel_); r <= std::max(row_, rowSel_); ++r)
        for (int c = std::min(col_, colSel_); c <= std::max(col_, colSel_); ++c)
            f(r, c);
}

void FlexGrid::SetText(const QString& text)
{
    ForEachTarget([&](int r, int c) { SetTextMatrix(r, c, text); });
}

void FlexGrid::SetCellBackColor(Colour colour)
{
    ForEachTarget([&](int r, int c) {
        if (QTableWidgetItem* item = Cell(r, c)) {
            // Store the colour first; ShowCellColour reads it back through CellBackColorAt.
            item->setData(kOwnColourRole, QVariant::fromValue(uint(colour)));
            ShowCellColour(r, c);
        }
    });
}

// -------------------------------------------------------------- scrolling

void FlexGrid::SetTopRow(int row)
{
    // With 10 rows and 1 fixed, 50 becomes 9 and 0 becomes 1. With no rows beyond the fixed ones,
    // the result is fixedRows_, which hides nothing.
    topRow_ = Clamp(row, fixedRows_, std::max(fixedRows_, Rows() - 1));
    ShowScrolled();
}

void FlexGrid::SetLeftCol(int col)
{
    leftCol_ = Clamp(col, fixedCols_, std::max(fixedCols_, Cols() - 1));
    ShowScrolled();
}

void FlexGrid::ShowScrolled()
{
    // With 1 fixed row and topRow_ 4, rows 1 to 3 are hidden, while row 0 and those from 4 on
    // show.
    for (int r = 0; r < Rows(); ++r)
        table_->setRowHidden(r, r >= fixedRows_ && r < topRow_);
    for (int c = 0; c < Cols(); ++c)
        table_->setColumnHidden(c, c >= fixedCols_ && c < leftCol_);
    UpdateScrollBars();
}

namespace {

// The first of `count` sections (rows or columns) from which on the rest
// fits into `room` beside the `fixed` sections that never scroll.
template <class Size> int LastFirstInView(int fixed, int count, int room, Size size)
{
    // There may be fewer sections than fixed ones; stopping at count keeps size() from being asked
    // about a column that does not exist.
    int used = 0;
    for (int s = 0; s < std::min(fixed, count); ++s)
        used += size(s);
    int first = count - 1;
    if (first < fixed)
        return fixed;
    // The last section counts even if it does not fit, so the result never passes count - 1. With
    // 1 fixed of 10 sections, each 20 high, and room for 100, used grows from 40 to 100 as first
    // goes from 9 to 6; a further 20 would be too much, so 6 is returned.
    used += size(first);
    while (first - 1 >= fixed && used + size(first - 1) <= room)
        used += size(--first);
    return first;
}

}  // namespace

void FlexGrid::UpdateScrollBars()
{
    // The analyst may scroll until the last row (column) is in view; a
    // position the program set further on stays reachable.
    const QSize view = table_->viewport()->size();
    // Sizes as set, not as shown: a row scrolled out of view shows no height.
    const int rowHeight = table_->verticalHeader()->defaultSectionSize();
    const int lastTop = LastFirstInView(fixedRows_, Rows(), view.height(), [rowHeight](int) { return rowHeight; });
    const int lastLeft = LastFirstInView(fixedCols_, Cols(), view.width(),
                                         [this](int c) { return TwipsToPixelsX(widthTwips_[c]); });
    syncing_ = true;
    // Including topRow_ in the range keeps setValue from clamping it.
    vbar_->setRange(fixedRows_, std::max(lastTop, topRow_));
    vbar_->setValue(topRow_);
    // Showing or hiding a bar can resize the viewport; eventFilter then calls this method again
    // with the new size.
    vbar_->setVisible(vbar_->maximum() > vbar_->minimum());
    hbar_->setRange(fixedCols_, std::max(lastLeft, leftCol_));
    hbar_->setValue(leftCol_);
    hbar_->setVisible(hbar_->maximum() > hbar_->minimum());
    syncing_ = false;
}

// ------------------------------------------------------- widths, alignment

int FlexGrid::ColWidth(int col) const { return col >= 0 && col < Cols() ? widthTwips_[col] : 0; }

void FlexGrid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    // The width is kept in twips so that ColWidth returns the figure that was set, not one rounded
    // through pixels.
    widthTwips_[col] = std::max(0, twips);
    table_->setColumnWidth(col, TwipsToPixelsX(widthTwips_[col]));
    UpdateScrollBars();
}

void FlexGrid::SetColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= Cols())
        return;
    // Remembered so that FillCells can give rows added later the same alignment.
    alignment_[col] = alignment;
    for (int r = 0; r < Rows(); ++r)
        Cell(r, col)->setTextAlignment(alignment);
}

// ----------------------------------------------------------------- events

void FlexGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateScrollBars();
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_->viewport()) {
        if (event->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // One wheel notch is 120: a delta of 120 moves up 3 rows, -240 moves down 6. Going
            // through the bar limits the move to its range, and its valueChanged signal calls
            // SetTopRow.
            const int steps = wheel->angleDelta().y() / 120;
            if (steps != 0)
                vbar_->setValue(vbar_->value() - 3 * steps);
            // Swallows the event so the table does not scroll by itself.
            return true;
        }
        if (event->type() == QEvent::Resize)
            UpdateScrollBars();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kobrix
