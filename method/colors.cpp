/*
 * Edits CurMethod.Colors in place through a page of fifteen rows. Typing in a box reaches the
 * table at once through BoxChange, while names picked by hand wait in the lists until
 * StorePageChoices runs on a page turn or on OK. PageOffset ties a page row to its colour, so it
 * has to be set before ShowPage fills the boxes. OK validates, asks about shared names and copies
 * the table to ColorsBackup; Cancel and the close box bring a stored table back. The KOB1
 * functions at the end check the table, turn the page and size the dialog.
 */
#include "method/colors.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/entry_checks.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "method/color_names.h"
#include "method/kob.h"
#include "method/method_checks.h"

using namespace kobrix;

namespace {

// Columns of the table, twips: left and width.
constexpr int kLabelLeft = 120, kLabelWidth = 435;
constexpr int kExWlLeft = 630, kExWlWidth = 600;
constexpr int kEmWlLeft = 1365, kEmWlWidth = 600;
constexpr int kExSlLeft = 2175, kExSlWidth = 465;
constexpr int kEmSlLeft = 2760, kEmSlWidth = 465;
constexpr int kListLeft = 3345, kListWidth = 1965;
constexpr int kRowHeight = 300;
constexpr int kButtonWidth = 1000, kButtonHeight = 375;
constexpr int kPrevLeft = 2920, kNextLeft = 4020;

QLabel* Heading(QWidget* parent, const char* name, const char* text, int left, int top, int width)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    PlaceTwips(label, left, top, width, 255);
    return label;
}

// Row 1 sits at 1035 and each further row 315 lower, so row 15 starts at 1035 + 14 * 315 = 5445.
int RowTopTwips(int row) { return COLORS::RowTop + COLORS::RowPitch * (row - 1); }

// The page offset as the dialog may use it: 0 or 15.
int Offset()
{
    // A stray value is reset in the global itself, so code that reads KOB1::PageOffset directly
    // afterwards agrees with this result, and row + offset stays within 1 to 30.
    if (KOB1::PageOffset != 0 && KOB1::PageOffset != COLORS::PageRows)
        KOB1::PageOffset = 0;
    return KOB1::PageOffset;
}

// Zero and the -1 of an emptied or failed entry show as an empty box instead of a number.
QString EntryText(Single v) { return v > 0 ? PlainSingle(v) : QString(); }

}  // namespace

// ---------------------------------------------------------------- design state

COLORS::COLORS() : Form(Kind::Dialog)
{
    setObjectName(QStringLiteral("COLORS"));
    setWindowTitle(QString());

    Label1 = Heading(this, "Label1", "Fixed Wavelengths", kExWlLeft, 150, kListLeft + kListWidth - kExWlLeft);
    QFont strong = Label1->font();
    strong.setBold(true);
    Label1->setFont(strong);
    Label2 = Heading(this, "Label2", "Wavelength", kExWlLeft, 495, kEmWlLeft + kEmWlWidth - kExWlLeft);
    Label3 = Heading(this, "Label3", "Slits", kExSlLeft, 495, kEmSlLeft + kEmSlWidth - kExSlLeft);
    Label4 = Heading(this, "Label4", "Ex", kExWlLeft, 765, kExWlWidth);
    Label5 = Heading(this, "Label5", "Em", kEmWlLeft, 765, kEmWlWidth);
    Label6 = Heading(this, "Label6", "Ex", kExSlLeft, 765, kExSlWidth);
    Label7 = Heading(this, "Label7", "Em", kEmSlLeft, 765, kEmSlWidth);
    Label8 = Heading(this, "Label8", "Color", kListLeft, 765, kListWidth);

    auto box = [this](const char* name, int row, int left, int width) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(row));
        PlaceTwips(b, left, RowTopTwips(row), width, kRowHeight);
        b->setHidden(true);
        SelectAllOnFocus(b);
        return b;
    };
    for (int i = 1; i <= PageRows; ++i) {
        CLabel_grp[i] = new QLabel(QString::number(i), this);
        CLabel_grp[i]->setObjectName(QStringLiteral("CLabel_grp(%1)").arg(i));
        CLabel_grp[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        PlaceTwips(CLabel_grp[i], kLabelLeft, RowTopTwips(i), kLabelWidth, kRowHeight);
        ExWl_grp[i] = box("ExWl_grp", i, kExWlLeft, kExWlWidth);
        EmWl_grp[i] = box("EmWl_grp", i, kEmWlLeft, kEmWlWidth);
        ExSl_grp[i] = box("ExSl_grp", i, kExSlLeft, kExSlWidth);
        EmSl_grp[i] = box("EmSl_grp", i, kEmSlLeft, kEmSlWidth);
    }
    for (int i = 1; i <= MaxColors; ++i) {
        auto* list = new QComboBox(this);
        list->setObjectName(QStringLiteral("CList_grp(%1)").arg(i));
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        // No completion: a name typed whole stays that name ("Yellow" would
        // otherwise be completed to "Yellow-Green", which comes first).
        list->setCompleter(nullptr);
        list->setMaxVisibleItems(NumColorNames);
        // Lists 16 to 30 lie over the rows of lists 1 to 15: list 17 takes the place of row 2.
        const int row = i <= PageRows ? i : i - PageRows;
        PlaceTwips(list, kListLeft, RowTopTwips(row), kListWidth, kRowHeight);
        list->setHidden(i > PageRows);
        CList_grp[i] = list;
    }

    auto button = [this](const char* name, const char* caption, int left) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // In a QDialog a focused button with autoDefault takes over Enter; switching it off leaves
        // Enter to the default button.
        b->setAutoDefault(false);
        PlaceTwips(b, left, ButtonTop, kButtonWidth, kButtonHeight);
        return b;
    };
    OK = button("OK", "&OK", OKLeft);
    Cancel = button("Cancel", "&Cancel", CancelLeft);
    Prev15 = button("Prev15", "&Prev 15", kPrevLeft);
    Next15 = button("Next15", "&Next 15", kNextLeft);
    SetDefaultButton(OK);
    SetCancelButton(Cancel);

    // Tab order: row by row, then the buttons.
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (int i = 1; i <= PageRows; ++i) {
        chain(ExWl_grp[i]);
        chain(EmWl_grp[i]);
        chain(ExSl_grp[i]);
        chain(EmSl_grp[i]);
        chain(CList_grp[i]);
    }
    chain(OK);
    chain(Cancel);
    chain(Prev15);
    chain(Next15);

    for (int i = 1; i <= PageRows; ++i) {
        // textChanged fires for text set by code as well as for typed text, so filling a box while
        // opening or turning a page runs the same handlers as a keystroke.
        connect(ExWl_grp[i], &QLineEdit::textChanged, this, [this, i] { ExWl_grp_Change(i); });
        connect(EmWl_grp[i], &QLineEdit::textChanged, this, [this, i] { EmWl_grp_Change(i); });
        connect(ExSl_grp[i], &QLineEdit::textChanged, this, [this, i] { ExSl_grp_Change(i); });
        connect(EmSl_grp[i], &QLineEdit::textChanged, this, [this, i] { EmSl_grp_Change(i); });
    }
    connect(OK, &QPushButton::clicked, this, &COLORS::OK_Click);
    connect(Cancel, &QPushButton::clicked, this, &COLORS::Cancel_Click);
    connect(Next15, &QPushButton::clicked, this, &COLORS::Next15_Click);
    connect(Prev15, &QPushButton::clicked, this, &COLORS::Prev15_Click);

    setFixedSize(TwipsToPixelsX(FormWidth), TwipsToPixelsY(FullHeight));
}

void COLORS::Form_Load()
{
    // Where the dialog appears when it is shown without KOB1::SizeColorsForm.
    MoveTwips(std::max(0, (Sys().ScreenWidthTwips() - WidthTwips()) / 2),
              std::max(0, (Sys().ScreenHeightTwips() - HeightTwips()) / 2));
}

// ---------------------------------------------------------------- helpers

QLineEdit* COLORS::FieldBox(int field, int row) const
{
    if (row < 1 || row > PageRows)
        return nullptr;
    switch (field) {
    case ExWlField: return ExWl_grp[size_t(row)];
    case EmWlField: return EmWl_grp[size_t(row)];
    case ExSlField: return ExSl_grp[size_t(row)];
    case EmSlField: return EmSl_grp[size_t(row)];
    default: return nullptr;
    }
}

// The text decides, because the list is editable and typed text need not belong to the current
// index. The current index wins when its name equals the text; otherwise the whole text is
// searched for without regard to case, so "yellow" typed by hand finds "Yellow".
int COLORS::ListIndex(int i) const
{
    if (i < 1 || i > MaxColors)
        return -1;
    const QComboBox* list = CList_grp[size_t(i)];
    const QString text = list->currentText();
    if (text.isEmpty())
        return -1;
    const int current = list->currentIndex();
    if (current >= 0 && list->itemText(current) == text)
        return current;
    return list->findText(text, Qt::MatchFixedString);
}

void COLORS::SetListIndex(int i, int idx)
{
    if (i < 1 || i > MaxColors)
        return;
    QComboBox* list = CList_grp[size_t(i)];
    if (idx >= 0 && idx < list->count()) {
        list->setCurrentIndex(idx);
        // ListIndex goes by the text, so the text is set along with the index.
        list->setEditText(list->itemText(idx));
    } else {
        // Nothing selected: also for an index no list holds (a damaged file).
        list->setCurrentIndex(-1);
        // An empty text is what ListIndex reports as -1, so clearing it is part of selecting
        // nothing.
        list->setEditText(QString());
    }
}

// Takes a page row, not a colour number, and so reaches lists 1 to 15 only; the lists from 16 on
// stay hidden.
void COLORS::ShowRow(int row, bool visible)
{
    if (row < 1 || row > PageRows)
        return;
    CLabel_grp[size_t(row)]->setVisible(visible);
    ExWl_grp[size_t(row)]->setVisible(visible);
    EmWl_grp[size_t(row)]->setVisible(visible);
    ExSl_grp[size_t(row)]->setVisible(visible);
    EmSl_grp[size_t(row)]->setVisible(visible);
    CList_grp[size_t(row)]->setVisible(visible);
}

// When ColourCount gives 20, page 1 has min(20, 15) = 15 rows and page 2 has 20 - 15 = 5. A count
// below the offset gives 0, so loops over the page do nothing.
int COLORS::RowsOnPage() const { return std::clamp(ColourCount(KOB1::CurMethod) - Offset(), 0, int(PageRows)); }

// Reads lists 1 to n on either page, since those are the ones in view: with offset 15, list 3 is
// stored for colour 18. A list whose text is no known name stores noChoice, which the caller
// picks.
void COLORS::StorePageChoices(int noChoice)
{
    const int offset = Offset();
    const int n = RowsOnPage();
    for (int i = 1; i <= n; ++i) {
        const int idx = ListIndex(i);
        KOB1::CurMethod.Colors.ColorIdx[size_t(offset + i)] = Integer(idx < 0 ? noChoice : idx);
    }
}

// A method from a file goes back to the table held in FileMethod; any other goes back to
// ColorsBackup, the table of the last OK or of the fresh backup made on opening.
void COLORS::RestoreTable()
{
    KOB1::CurMethod.Colors = IsSet(KOB1::CurMethod.MethodFromFile) ? KOB1::FileMethod.Colors : KOB1::ColorsBackup;
}

// ---------------------------------------------------------------- opening

void COLORS::Form_Activate()
{
    using namespace KOB1;
    // 1. Always colours 1-15 first.
    PageOffset = 0;
    // 2. A fresh backup for a new or opened method, otherwise the last
    //    confirmed table.
    if (IsSet(ColorsBackupPending)) {
        ColorsBackup = CurMethod.Colors;
        ColorsBackupPending = False;
    } else {
        CurMethod.Colors = ColorsBackup;
    }
    // 3. Every list with the names and the colour's choice.
    for (int i = 1; i <= MaxColors; ++i) {
        CList_grp[size_t(i)]->clear();
        for (int k = 0; k < NumColorNames; ++k)
            CList_grp[size_t(i)]->addItem(ColorName[size_t(k)]);
        // SetListIndex checks the index against the list's count, so the names have to be in the
        // list before the choice is made.
        SetListIndex(i, CurMethod.Colors.ColorIdx[size_t(i)]);
    }
    // 4. Rows without a colour hidden.
    const int m = CurMethod.NumColors;
    // For a count of -1, m + 1 is 0, and the max starts the loop at row 1.
    for (int row = std::max(m + 1, 1); row <= PageRows; ++row)
        ShowRow(row, false);
    // 5.
    ColorsFormActive = True;
    // 6, 7. The entries of a confirmed or opened table; each write runs the
    //       box's handler (a nominal excitation wavelength re-selects its name).
    const int n = std::clamp(m, 0, int(PageRows));
    QString tag;
    // Without a loaded KOB the tag stays empty, and only MethodFromFile can then ask for filled
    // boxes.
    if (Forms::IsLoaded<KOB>())
        tag = Forms::Get<KOB>().ColorsTag();
    if (tag == QLatin1String("Set") || IsSet(CurMethod.MethodFromFile)) {
        for (int i = 1; i <= n; ++i) {
            const ColorTable& t = CurMethod.Colors;  // the handlers write into it
            WriteText(ExWl_grp[size_t(i)], PlainSingle(t.ExWl[size_t(i)]));
            WriteText(EmWl_grp[size_t(i)], PlainSingle(t.EmWl[size_t(i)]));
            WriteText(ExSl_grp[size_t(i)], PlainSingle(t.ExSl[size_t(i)]));
            WriteText(EmSl_grp[size_t(i)], PlainSingle(t.EmSl[size_t(i)]));
            // Because t is a reference, this reads ColorIdx after the handlers have run. A name
            // that AutoAssignColor chose while the excitation box was being written is therefore
            // the one shown.
            SetListIndex(i, t.ColorIdx[size_t(i)]);
        }
    } else {
        // The boxes open empty. A range check run while the dialog was
        // hidden may have written a page into them (perhaps the other page);
        // that text goes, but the handlers' -1 for an emptied box must not
        // reach the table, which never was what the boxes showed.
        const ColorTable kept = CurMethod.Colors;
        for (int i = 1; i <= PageRows; ++i)
            for (int field = ExWlField; field <= EmSlField; ++field)
                if (!FieldBox(field, i)->text().isEmpty())
                    FieldBox(field, i)->clear();
        CurMethod.Colors = kept;
    }
    // 8.
    for (int i = 1; i <= n; ++i) {
        CLabel_grp[size_t(i)]->setText(PlainInt(i));
        ShowRow(i, true);
    }
    // 9, 10.
    OK->setVisible(true);
    Cancel->setVisible(true);
    // Up to 15 colours fit on one page, so the paging buttons are hidden and the other two move
    // right by 1050 twips: OK goes from 620 to 1670.
    const int shift = m < PageRows + 1 ? NoPagingShift : 0;
    OK->move(TwipsToPixelsX(OKLeft + shift), OK->y());
    Cancel->move(TwipsToPixelsX(CancelLeft + shift), Cancel->y());
    if (m < PageRows + 1) {
        Next15->setVisible(false);
        Prev15->setVisible(false);
    } else {
        Next15->setVisible(true);
        Next15->setEnabled(true);
        Prev15->setVisible(true);
        Prev15->setEnabled(false);
    }
    // 11.
    ExWl_grp[1]->selectAll();
    MoveFocus(ExWl_grp[1]);
    ColorsBackupPending = False;
}

// Writing a box runs BoxChange, which stores the value in the colour that the row and PageOffset
// give. The offset must therefore already be that of the new page; with the old one, the values
// shown would land in the other page's colours.
void COLORS::ShowPage()
{
    using namespace KOB1;
    const int offset = Offset();
    const int m = ColourCount(KOB1::CurMethod);
    const int n = RowsOnPage();
    // Rows past n are only hidden and may keep the text of the other page. With 20 colours these
    // are rows 6 to 15 of page 2; StorePageChoices stops at n and never stores them.
    for (int row = 1; row <= PageRows; ++row)
        ShowRow(row, row <= n);
    for (int i = 1; i <= n; ++i) {
        const size_t c = size_t(offset + i);
        CLabel_grp[size_t(i)]->setText(PlainInt(offset + i));
        WriteText(ExWl_grp[size_t(i)], EntryText(CurMethod.Colors.ExWl[c]));
        WriteText(EmWl_grp[size_t(i)], EntryText(CurMethod.Colors.EmWl[c]));
        WriteText(ExSl_grp[size_t(i)], EntryText(CurMethod.Colors.ExSl[c]));
        WriteText(EmSl_grp[size_t(i)], EntryText(CurMethod.Colors.EmSl[c]));
        SetListIndex(i, CurMethod.Colors.ColorIdx[c]);
    }
    // The paging buttons follow the page wherever it was turned from.
    Next15->setEnabled(offset + PageRows < m);
    Prev15->setEnabled(offset > 0);
}

// ---------------------------------------------------------------- boxes

void COLORS::BoxChange(int field, int Index)
{
    // Runs on every change of text, so half-typed numbers are stored as well: typing 350 into an
    // empty box stores 3, then 35, then 350. That is why no range is checked here;
    // ValidateColorTable does it on OK.
    QLineEdit* box = FieldBox(field, Index);
    const int r = Index + Offset();
    if (!box || r < 1 || r > MaxColors)
        return;
    Single* entry = ColorEntry(KOB1::CurMethod.Colors, r, Integer(field));
    if (!entry)
        return;
    const QString text = box->text();
    // Emptying a box is no error while typing; EntryText turns the -1 into an empty box again when
    // the page is redrawn.
    if (text.isEmpty()) {
        *entry = -1;
        return;
    }
    double value = 0;
    if (ParseNumber(text, value)) {
        Single s = 0;
        if (ToSingle(value, s))  // a value beyond a Single's range is not stored
            *entry = s;
        // AutoAssignColor reads the wavelength from the table, so the value has to be stored
        // first. While 350 is typed, the steps 3 and 35 are not above 200 nm and leave the name
        // alone.
        if (field == ExWlField)
            AutoAssignColor(r);
        return;
    }
    // A rejected keystroke: the entry keeps its previous value.
    if (field == EmWlField) {
        Sys().MsgBox(QString::fromLatin1(kEntryNonNumeric), vbOKOnly, QStringLiteral("KOBRIX"));
        Sys().Beep();
    } else {
        Sys().MsgBox(QString::fromLatin1(kEntryNonNumeric), vbOKOnly | vbExclamation, QStringLiteral("KOBRIX ERROR"));
    }
    // The box still shows the rejected text while the table holds the earlier value; selecting it
    // lets the next key replace it.
    box->selectAll();
}

void COLORS::ExWl_grp_Change(int Index) { BoxChange(ExWlField, Index); }
void COLORS::EmWl_grp_Change(int Index) { BoxChange(EmWlField, Index); }
void COLORS::ExSl_grp_Change(int Index) { BoxChange(ExSlField, Index); }
void COLORS::EmSl_grp_Change(int Index) { BoxChange(EmSlField, Index); }

// Writes the index to the table as well as to the list, so the choice does not depend on a later
// StorePageChoices. The lists in view are 1 to 15 on both pages, so colour 18 goes to list 3.
void COLORS::AutoAssignColor(int c)
{
    if (c < 1 || c > MaxColors)
        return;
    const int idx = ColorIndexForWavelength(KOB1::CurMethod.Colors.ExWl[size_t(c)]);
    if (idx < 0)
        return;
    SetListIndex(c <= PageRows ? c : c - PageRows, idx);
    KOB1::CurMethod.Colors.ColorIdx[size_t(c)] = Integer(idx);
}

// ---------------------------------------------------------------- buttons

void COLORS::Next15_Click()
{
    const int m = ColourCount(KOB1::CurMethod);
    // Paging on is possible only from page 1 and with a 16th colour, so a call out of turn cannot
    // push the offset past 15.
    if (Offset() != 0 || m <= PageRows)
        return;
    // Page 1 is always full here: a list without a choice stores -1.
    StorePageChoices(-1);
    // The offset moves only after the choices are stored, because StorePageChoices uses it to find
    // their colours. The other way round, the names of page 1 would go to colours 16 and up.
    KOB1::PageOffset = Integer(KOB1::PageOffset + PageRows);
    ShowPage();
    Prev15->setEnabled(true);
    // The offset is 15 by now, so a count of up to 30 makes this the last page.
    if (m <= KOB1::PageOffset + PageRows)
        Next15->setEnabled(false);
}

void COLORS::Prev15_Click()
{
    if (Offset() != PageRows)
        return;
    // Leaving page 2, a list without a choice stores 0 ("Tissue").
    StorePageChoices(0);
    KOB1::PageOffset = Integer(KOB1::PageOffset - PageRows);
    ShowPage();
    if (KOB1::PageOffset == 0)
        Prev15->setEnabled(false);
    Next15->setEnabled(true);
}

// A failed range check or a No returns with the dialog still open and the focus on the place to
// correct. ColorsBackup is written only after both steps have passed, so it never takes over a
// table that was turned down here.
void COLORS::OK_Click()
{
    using namespace KOB1;
    // 1. The choices of the page shown; the other page stored its own when left.
    StorePageChoices(-1);
    // 2. The ranges.
    Integer field = 0, row = 0;
    // The check may have turned the page; row is already a page row, so FieldBox takes it without
    // the offset.
    if (!ValidateColorTable(field, row)) {
        MoveFocus(FieldBox(field, row));
        return;
    }
    // 3. Colours named twice.
    const int m = ColourCount(KOB1::CurMethod);
    // The pairs are compared by stored index, which is why the choices of the page were stored
    // first. Three colours of one name give the pairs (1,2), (1,3) and (2,3), and each is asked
    // about until one is answered No.
    if (m > 1) {
        for (const auto& [i, j] : SameColorPairs(CurMethod.Colors, m)) {
            (void)j;
            const int answer = Sys().MsgBox(
                QStringLiteral("Two wavelengths are set to be the same color.  Is this correct"), vbYesNo,
                QStringLiteral("Color Declaration Problem"));
            if (answer == vbNo) {
                // The list of the first colour of the pair, on its own page.
                MoveFocus(CList_grp[size_t(PageToColorRow(i))]);
                return;
            }
        }
    }
    // 4. Commit.
    ColorsBackup = CurMethod.Colors;
    // The tag "Set" makes the next Form_Activate fill the boxes from the table instead of opening
    // them empty.
    if (Forms::IsLoaded<KOB>())
        Forms::Get<KOB>().SetColorsTag(QStringLiteral("Set"));
    Unload();
    ColorsFormActive = False;
    if (Forms::IsLoaded<KOB>()) {
        KOB& kob = Forms::Get<KOB>();
        // The dialog is unloaded before the focus moves to Save in KOB, which also becomes the
        // default button there.
        MoveFocus(kob.Save);
        kob.SetDefaultButton(kob.Save);
    }
}

// The flag is cleared before Unload, so Form_QueryUnload, which tests it, does not restore the
// table a second time.
void COLORS::Cancel_Click()
{
    RestoreTable();
    KOB1::ColorsFormActive = False;
    Unload();
}

void COLORS::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    (void)Cancel;
    // The close box discards the edits like "&Cancel".
    if (UnloadMode == vbFormControlMenu && IsSet(KOB1::ColorsFormActive))
        RestoreTable();
}

// Clears the flag for the close box too, which runs neither OK_Click nor Cancel_Click.
void COLORS::Form_Unload(int& Cancel)
{
    (void)Cancel;
    KOB1::ColorsFormActive = False;
}

// ---------------------------------------------------------------- KOB1

namespace KOB1 {

// Both references are written only on failure; on success they keep the caller's values.
bool ValidateColorTable(Integer& field, Integer& row)
{
    const ColorTableCheck r = CheckColorTable();
    if (r.ok)
        return true;
    row = ShowColorTableFailure(r);
    field = r.field;
    return false;
}

Integer ShowColorTableFailure(const ColorTableCheck& r)
{
    // The page shows the entry as it was checked (the method checks have
    // marked it already); the entry is -1 once the page is turned.
    if (Single* entry = ColorEntry(CurMethod.Colors, r.color, r.field))
        *entry = r.value;
    // PageToColorRow may refill the boxes from the table, so it has to stand between the two
    // writes. The failed value must be back in the table first, or its box would come up empty;
    // MarkColorEntry must wait until the page is drawn, or its -1 would be drawn instead of the
    // value.
    const Integer row = PageToColorRow(r.color);
    MarkColorEntry(r);
    if (QLineEdit* box = Forms::Get<COLORS>().FieldBox(r.field, row))
        box->selectAll();
    if (IsSet(ColorsFormActive)) {
        Sys().Beep();
        Sys().MsgBox(r.message, vbOKOnly | vbExclamation, QStringLiteral("KOBRIX ERROR"));
    }
    return row;
}

// For callers that need only the verdict. A failure still has its side effects: the entry is set
// to -1 and the page may turn.
bool ValidateColorTable()
{
    Integer field = 0, row = 0;
    return ValidateColorTable(field, row);
}

// Colour 18 gives PageOffset 15 * (17 / 15) = 15 and row 3; colour 15 gives 15 * (14 / 15) = 0 and
// row 15. The integer division relies on subtracting 1 first, which keeps colour 15 on page 1. A
// number outside 1 to 30 is moved to the nearest end.
Integer PageToColorRow(int c)
{
    c = std::clamp(c, 1, MaxColors);
    // Below 15 colours there is one page, so the colour number is the row, and neither PageOffset
    // nor the boxes are touched.
    if (CurMethod.NumColors < COLORS::PageRows)
        return Integer(std::min(c, int(COLORS::PageRows)));
    PageOffset = Integer(COLORS::PageRows * ((c - 1) / COLORS::PageRows));
    ShowColorPage();
    return Integer(c - PageOffset);
}

void ShowColorPage() { Forms::Get<COLORS>().ShowPage(); }

void SizeColorsForm()
{
    COLORS& f = Forms::Get<COLORS>();
    // A count of 0 or -1 (a rejected entry) sizes the dialog as for 1 colour.
    const int missing = std::clamp(COLORS::PageRows - int(CurMethod.NumColors), 0, COLORS::PageRows - 1);
    // Each row short of 15 takes one row pitch off the height. Five colours leave 10 rows out: the
    // height is 6660 - 3150 = 3510 and the buttons move up to 5895 - 3150 = 2745. From 15 colours
    // on, missing is 0 and the design size holds.
    const int height = COLORS::FullHeight - COLORS::RowPitch * missing;
    f.setFixedSize(TwipsToPixelsX(COLORS::FormWidth), TwipsToPixelsY(height));
    const int top = TwipsToPixelsY(COLORS::ButtonTop - COLORS::RowPitch * missing);
    // Only the height of the buttons changes here; their left edge is set in Form_Activate. The
    // paging buttons need no move, since they show only from 16 colours on, where missing is 0.
    f.OK->move(f.OK->x(), top);
    f.Cancel->move(f.Cancel->x(), top);
    // Centring comes after the resize because it uses the dialog's own width and height. The max
    // keeps the top left corner on the screen when the dialog is larger than the screen.
    f.MoveTwips(std::max(0, (Sys().ScreenWidthTwips() - f.WidthTwips()) / 2),
                std::max(0, (Sys().ScreenHeightTwips() - f.HeightTwips()) / 2));
}

}  // namespace KOB1
