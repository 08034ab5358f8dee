// SAMPLING: the run window and the manual (cuvette) flow of a run.
#include "run/sampling.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "core/autosampler_link.h"
#include "core/busy_pointer.h"
#include "core/dilutor_link.h"
#include "core/filesel.h"
#include "core/forms_grid.h"
#include "core/forms_picture.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/ls50_link.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "method/kob.h"
#include "run/data_files.h"
#include "run/errform.h"
#include "run/printout.h"
#include "run/results_grid.h"
#include "run/run_sequences.h"
#include "run/run_view.h"
#include "run/run_work.h"
#include "run/sample_flow.h"
#include "run/spectrum_plot.h"
#include "run/tray_run.h"
#include "run/tray_window.h"
#include "run/trend.h"
#include "run/validation.h"

using namespace kobrix;

namespace {

const QString kFixed = QStringLiteral("Fixed");
const QString kSynch = QStringLiteral("Synch");
const QString kInit = QStringLiteral("&Init");
const QString kReadSample = QStringLiteral("&Read Sample");
const QString kQuestion = QStringLiteral("KOBRIX QUESTION");
const QString kQuery = QStringLiteral("KOBRIX QUERY");

// The run window whose views the validation and the work guard use.
SAMPLING* current = nullptr;

Qt::Alignment ToQt(CellAlignment a)
{
    switch (a) {
    case CellAlignment::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case CellAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlignment::Centre:
        break;
    }
    return Qt::AlignCenter;
}

// Lines of a panel model into its picture box: each line the height of
// "Sample", from one twip off the left edge, into the redraw memory.
void DrawPanel(PictureBox* box, const PanelLines& lines)
{
    // The panel is wiped and printed afresh on each change. Empty lines are skipped but keep their
    // place, because the height comes from the index: the third line is at 2 * h even when the
    // second is empty.
    box->SetAutoRedraw(true);
    box->Cls();
    const double h = box->TextHeight(QStringLiteral("Sample"));
    const QStringList& all = lines.Lines();
    for (int i = 0; i < all.size(); ++i)
        if (!all[i].isEmpty())
            box->PrintAt(1, i * h, all[i]);
    box->SetAutoRedraw(false);
}

bool IsControlOrBlank(const QString& type)
{
    return type == QLatin1String("Control") || type == QLatin1String("Blank");
}

}  // namespace

// ============================================================ the plot box

class SAMPLING::Canvas : public PlotCanvas {
  public:
    explicit Canvas(PictureBox* box) : box_(box) {}
    void SetScale(Single left, Single top, Single width, Single height) override
    {
        // Scale() is given two opposite corners, so width and height become the right and bottom
        // edge: left 200 and width 300 give 500. The sum is taken in double, so it is not rounded
        // to single precision first.
        box_->Scale(left, top, double(left) + width, double(top) + height);
    }
    void Clear() override
    {
        // The wipe runs with the redraw memory on, whatever mode the caller draws in, and the old
        // mode is put back afterwards. Without that, a Clear() in the middle of drawing would
        // change how the following points are drawn.
        const bool memory = box_->AutoRedraw();
        box_->SetAutoRedraw(true);
        box_->Cls();
        box_->SetAutoRedraw(memory);
    }
    void SetRedrawMemory(bool on) override { box_->SetAutoRedraw(on); }
    void DrawPoint(Single x, Single y, Colour colour) override { box_->PSet(x, y, colour); }

  private:
    PictureBox* box_;
};

// ============================================================ what the sequences show

class SAMPLING::View : public RunScreen {
  public:
    explicit View(SAMPLING& w) : w_(w)
    {
        // The hooks capture this object and reach the widgets through w_, so the controls must be
        // built before a model changes, and this view must stay at its address as long as its
        // models are in use.
        status.changed = [this] { DrawPanel(w_.Status, status); };
        timeInfo.changed = [this] { DrawPanel(w_.TimeInfo, timeInfo); };
        grid.changed = [this](ResultsGrid::Change c, int row, int col) { ShowGrid(c, row, col); };
    }

    void ShowCommentBox(bool visible) override { w_.ShowCommentBox(visible); }
    PlotCanvas& Spectra() override { return *w_.canvas_; }
    void SetScanLabels(const QString& minVal, const QString& maxVal, const QString& yMax) override
    {
        w_.MinVal_Label->setText(minVal);
        w_.MaxVal_Label->setText(maxVal);
        w_.YMax->setText(yMax);
    }
    void SetProgressVisible(bool visible) override { w_.Perc_Panel->setVisible(visible); }
    void SetProgress(Single percent) override
    {
        w_.Perc_Panel->setValue(std::clamp(int(percent), 0, 100));
    }
    void SetAnswerTag(const QString& tag) override { w_.SetARTag(tag); }
    void SetAnswerFrameVisible(bool visible) override { w_.AR_Frame->setVisible(visible); }
    void SetAcceptButtons(bool frame, bool accept, bool reject, bool control, bool blank) override
    {
        w_.SetAcceptButtons(frame, accept, reject, control, blank);
    }
    bool AnswerButtonVisible(int index) override
    {
        return index >= 1 && index <= 4 && Visible(w_.AcceptReject[size_t(index)]);
    }
    void FocusAnswerButton(int index) override
    {
        if (index >= 1 && index <= 4)
            w_.Focus(w_.AcceptReject[size_t(index)]);
    }
    // Every record is written whole and its file closed at once, so no run
    // file is ever left open.
    void CloseRunDataFiles() override {}
    bool StoreFixedRecord(const QString& type, const QString& code, Integer& answer) override
    {
        return w_.StoreFixedRecord(type, code, answer);
    }

  private:
    // Carries a change of the grid model over to the widget. Code in this window writes to the
    // model (view_->grid), not to GrdData's cells, since the next Shape change repaints each cell
    // from the model and would wipe out a direct write.
    void ShowGrid(ResultsGrid::Change c, int row, int col)
    {
        FlexGrid* g = w_.GrdData;
        switch (c) {
        case ResultsGrid::Change::Shape:
            g->SetCols(grid.Cols());
            g->SetRows(grid.Rows());
            // A model with fewer rows than FixedRows would ask for more fixed rows than there are,
            // hence the smaller of the two.
            g->SetFixedRows(std::min(grid.Rows(), int(ResultsGrid::FixedRows)));
            g->SetFixedCols(ResultsGrid::FixedCols);
            for (int k = 0; k < grid.Cols(); ++k) {
                g->SetColWidth(k, grid.ColWidth(k));
                g->SetColAlignment(k, ToQt(grid.ColAlignment(k)));
            }
            for (int r = 0; r < grid.Rows(); ++r)
                for (int k = 0; k < grid.Cols(); ++k)
                    ShowCell(r, k);
            g->SetTopRow(grid.TopRow());
            break;
        case ResultsGrid::Change::Cell:
            ShowCell(row, col);
            break;
        case ResultsGrid::Change::TopRow:
            g->SetTopRow(grid.TopRow());
            break;
        case ResultsGrid::Change::Visible:
            g->setVisible(grid.Visible());
            break;
        }
    }
    void ShowCell(int row, int col)
    {
        FlexGrid* g = w_.GrdData;
        g->SetTextMatrix(row, col, grid.Text(row, col));
        Colour back = grid.BackColour(row, col);
        // NoCellColour means the cell has no colour of its own. The widget's default is then
        // written out explicitly, so that a colour set earlier is removed; cells in a heading row
        // or column get the fixed colour.
        if (back == NoCellColour)
            back = (row < ResultsGrid::FixedRows || col < ResultsGrid::FixedCols) ? g->BackColorFixed()
                                                                                  : g->BackColor();
        // SetRow() and SetCol() choose the current cell and SetCellBackColor() acts on it, so the
        // three belong together in this order. FillSingle keeps the colour to that one cell.
        g->SetFillStyle(FlexGrid::FillSingle);
        g->SetRow(row);
        g->SetCol(col);
        g->SetCellBackColor(back);
    }

    SAMPLING& w_;
};

// ============================================================ what the validation needs

class SAMPLING::Validation : public ValidationWindow {
  public:
    explicit Validation(SAMPLING& w) : w_(w) {}
    void MarkGrid(const std::vector<GridMark>& marks) override { ApplyGridMarks(w_.view_->grid, marks); }
    Integer AskOutOfRange() override { return ShowOutOfRangeDialog(); }
    QString CommentText() override { return w_.Comment_Box->text(); }
    void Tell(const QString& text) override { Sys().MsgBox(text, vbOKOnly, QStringLiteral("KOBRIX")); }

  private:
    SAMPLING& w_;
};

// ============================================================ design

SAMPLING::SAMPLING() : Form(Kind::MdiChild)
{
    setWindowTitle(QStringLiteral("KOBRIX Sampling"));
    // Order matters: the controls come first because Canvas takes the Spectra pointer at once, and
    // view_ comes before sequences_, which keeps a reference to *view_ and so must not outlive it.
    BuildControls();
    BuildMenus();
    view_ = std::make_unique<View>(*this);
    canvas_ = std::make_unique<Canvas>(Spectra);
    validation_ = std::make_unique<Validation>(*this);
    sequences_ = std::make_unique<RunSequences>(LS50, *view_);
}

SAMPLING::~SAMPLING()
{
    Release();
    LS50.SetPortOpen(false);
}

void SAMPLING::Release()
{
    // A newer instance may already have taken them over.
    if (current != this)
        return;
    current = nullptr;
    // The observer captures this window, so it must be gone before the window is. QuitRun() still
    // holds a RunWork guard when its Unload() gets here; with the observer empty, the end of that
    // guard no longer calls Busy() on a closed window.
    RunWork::SetObserver({});
    SetValidationWindow(nullptr);
}

void SAMPLING::BuildControls()
{
    SetSizeTwips(9520, 7800);

    GrdData = new FlexGrid(this);
    GrdData->setObjectName(QStringLiteral("GrdData"));
    GrdData->SetRows(2);
    GrdData->SetCols(2);
    GrdData->SetFixedRows(2);
    GrdData->SetFixedCols(1);
    PlaceTwips(GrdData, 120, 135, 9280, 4635);
    {
        // Rows as high as a line of the grid's text, so that the seven rows
        // of a method with a scan fit under the plot.
        QFont f = GrdData->Table()->font();
        f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() * 0.9 : 8);
        GrdData->Table()->setFont(f);
        // Qt does not let a section be smaller than the header's minimum, which could keep the
        // rows taller than the height set next.
        GrdData->Table()->verticalHeader()->setMinimumSectionSize(1);
        GrdData->Table()->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
    }

    SyncFrame = new QFrame(this);
    SyncFrame->setObjectName(QStringLiteral("SyncFrame"));
    SyncFrame->setFrameShape(QFrame::StyledPanel);
    PlaceTwips(SyncFrame, 120, 60, 9280, 4760);
    Spectra = new PictureBox(SyncFrame);
    Spectra->setObjectName(QStringLiteral("Spectra"));
    Spectra->SetBackColor(RGB(255, 255, 255));
    Spectra->SetDrawWidth(2);
    PlaceTwips(Spectra, 480, 195, 8625, 4065);
    YMax = new QLabel(QStringLiteral("1000"), SyncFrame);
    PlaceTwips(YMax, 30, 150, 450, 240);
    YMin = new QLabel(QStringLiteral("0"), SyncFrame);
    PlaceTwips(YMin, 210, 4035, 270, 240);
    MinVal_Label = new QLabel(SyncFrame);
    PlaceTwips(MinVal_Label, 525, 4370, 900, 240);
    MaxVal_Label = new QLabel(SyncFrame);
    PlaceTwips(MaxVal_Label, 8600, 4370, 660, 240);

    // The progress bar, the abort label and the two panels are placed at
    // each load, by the run's mode.
    Perc_Panel = new QProgressBar(this);
    Perc_Panel->setObjectName(QStringLiteral("Perc_Panel"));
    Perc_Panel->setRange(0, 100);
    Perc_Panel->hide();
    AbortMsg = new QLabel(QStringLiteral("F5 - Abort     F11 - Pause"), this);
    AbortMsg->setObjectName(QStringLiteral("AbortMsg"));
    AbortMsg->hide();

    Status = new PictureBox(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->SetBackColor(RGB(255, 255, 255));
    TimeInfo = new PictureBox(this);
    TimeInfo->setObjectName(QStringLiteral("TimeInfo"));
    TimeInfo->SetBackColor(RGB(255, 255, 255));

    Comment_Label = new QLabel(QStringLiteral("Comment"), this);
    PlaceTwips(Comment_Label, 120, 6990, 900, 300);
    Comment_Box = new QLineEdit(this);
    Comment_Box->setObjectName(QStringLiteral("Comment_Box"));
    PlaceTwips(Comment_Box, 1020, 6930, 5100, 360);

    OK_Frame = new QFrame(this);
    OK_Frame->setObjectName(QStringLiteral("OK_Frame"));
    PlaceTwips(OK_Frame, 6300, 6900, 3100, 500);
    OK[1] = new QPushButton(kInit, OK_Frame);
    PlaceTwips(OK[1], 0, 0, 1500, 450);
    OK[2] = new QPushButton(QStringLiteral("&Quit"), OK_Frame);
    PlaceTwips(OK[2], 1600, 0, 1500, 450);

    AR_Frame = new QFrame(this);
    AR_Frame->setObjectName(QStringLiteral("AR_Frame"));
    // AR_Frame lies exactly over OK_Frame, so the two are meant to be shown in turn: the flow
    // hides OK_Frame for a reading and shows it again once the answer is dealt with.
    PlaceTwips(AR_Frame, 6300, 6900, 3100, 500);
    // The empty first entry lets the index equal the button number 1 to 4 that the click handlers
    // use. The buttons start at 0, 780, 1560 and 2340; the last one, 760 wide, ends at 3100, the
    // width of the frame.
    const QString captions[5] = {QString(), QStringLiteral("&Accept"), QStringLiteral("&Reject"),
                                 QStringLiteral("&Control"), QStringLiteral("&Blank")};
    for (int i = 1; i <= 4; ++i) {
        QPushButton* b = new QPushButton(captions[i], AR_Frame);
        PlaceTwips(b, (i - 1) * 780, 0, 760, 450);
        AcceptReject[size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { AcceptReject_Click(i); });
        OnKeyPress(b, [this, i](int& KeyAscii) { AcceptReject_KeyPress(i, KeyAscii); });
    }
    for (int i = 1; i <= 2; ++i) {
        connect(OK[size_t(i)], &QPushButton::clicked, this, [this, i] { OK_Click(i); });
        OnKeyPress(OK[size_t(i)], [this, i](int& KeyAscii) { OK_KeyPress(i, KeyAscii); });
    }
    // The run's buttons and panels take the keys, never the grid.
    GrdData->setFocusPolicy(Qt::NoFocus);
}

void SAMPLING::BuildMenus()
{
    MenuFilename = AddMenuItem(QString());
    Options = AddMenu(QStringLiteral("&Options"));
    AutoHeight = Options->addAction(QStringLiteral("Auto &Height"));
    connect(AutoHeight, &QAction::triggered, this, &SAMPLING::AutoHeight_Click);
    ResetSamp = AddMenuItem(QStringLiteral("&Reset Sample Number"));
    connect(ResetSamp, &QAction::triggered, this, &SAMPLING::ResetSamp_Click);
    TubeRange = AddMenuItem(QStringLiteral("Autosampler &Tube Range"));
    connect(TubeRange, &QAction::triggered, this, &SAMPLING::TubeRange_Click);
}

// The tag, kept as a dynamic property of the frame, says which question is open.
// AcceptReject_Click() sends "Fixed" to AnswerFixed() and "Synch" to AnswerSynch(), and does
// nothing for another value, so it has to be set before an answer is given.
QString SAMPLING::ARTag() const { return AR_Frame->property("Tag").toString(); }
void SAMPLING::SetARTag(const QString& tag) { AR_Frame->setProperty("Tag", tag); }

RunSequences& SAMPLING::Sequences() { return *sequences_; }

bool SAMPLING::IsCuvette() const { return KOB1::CurMethod.DeliveryMethod == 1; }

// ============================================================ loading

void SAMPLING::LayOutResultsArea()
{
    using namespace KOB1;
    const ResultsAreaLayout l = LayoutResultsArea(CurMethod);
    GrdData->hide();
    SyncFrame->hide();
    if (l.gridShown)
        PlaceTwips(GrdData, l.grid.left, l.grid.top, l.grid.width, l.grid.height);
    if (l.syncFrameShown) {
        const int frameHeight = l.kind == RunMethodKind::SynchOnly ? 4760 : 2640;
        PlaceTwips(SyncFrame, 120, 60, 9280, frameHeight);
        PlaceTwips(Spectra, 480, l.spectraTop, l.spectraWidth, l.spectraHeight);
        YMin->move(TwipsToPixelsX(l.yMinLeft), TwipsToPixelsY(l.yMinTop));
        MinVal_Label->move(TwipsToPixelsX(l.minValLeft), TwipsToPixelsY(l.minValTop));
        MaxVal_Label->move(TwipsToPixelsX(l.maxValLeft), TwipsToPixelsY(l.maxValTop));
        SyncFrame->show();
    }
    ApplyGridLayout(view_->grid, l);
    AutoHeight->setEnabled(l.kind != RunMethodKind::FixedOnly);
    Options->setEnabled(l.kind != RunMethodKind::FixedOnly);
}

void SAMPLING::Form_Load()
{
    using namespace KOB1;
    MoveTwips(0, 0);
    const bool autosampler = !IsCuvette();
    // The tray run's time panel holds lines like "Elapsed Time: 00:12:05
    // Completed (7 / 40)": in autosampler mode it takes half the width from
    // the status panel and the progress bar, and the abort label above it
    // follows.
    const int split = autosampler ? 4620 : 6120;
    // In autosampler mode the status panel runs from 120 to 4620 and the time panel from 4800,
    // 4600 wide, to 9400. In cuvette mode the split is at 6120, which leaves 6300 to 9400 on the
    // right.
    PlaceTwips(Perc_Panel, 120, 4900, split - 120, 270);
    PlaceTwips(Status, 120, 5250, split - 120, 1560);
    PlaceTwips(AbortMsg, split + 180, 4900, 9400 - split - 180, 270);
    PlaceTwips(TimeInfo, split + 180, 5250, 9400 - split - 180, 1560);
    TimeInfo->setVisible(autosampler);
    TubeRange->setVisible(autosampler);

    ResetSamp->setEnabled(!IsSet(PuresPending));
    LayOutResultsArea();

    OK_Frame->show();
    Status->show();
    Status->SetAutoRedraw(true);
    SetAcceptButtons(false, true, true, true, true);
    OK[1]->setText(kInit);

    SetKeyPreview(false);
    if (autosampler) {
        CAVRO1::OpenDilutorPort();
        SetKeyPreview(true);  // F5 and F11 reach the window before its controls
    }

    GridRow = 1;
    // -1 is no real wavelength, so the first reading sends both monochromator settings. The slit
    // cache is dropped later, by the first ReadSample(), which sees ScanSetupPending.
    CurExWl = -1;
    CurEmWl = -1;
    ScanSetupPending = True;
    ControlScanPending = False;
    BlankScanPending = False;
    ShowCommentBox(false);
    HoldSampleNumber = False;

    ShowStatus(true, 1, QStringLiteral("[I]nitialize Fluorimeter, [Q]uit Analysis."));
    MenuFilename->setText(DataFileMenuCaption(CurMethod));

    // current names this window before the hooks are handed over, since Release() takes them back
    // only for the window that current names. Once the observer is in place, the first RunWork
    // guard disables this window's buttons.
    current = this;
    SetValidationWindow(validation_.get());
    ShowLoadedMedians();
    RunWork::SetObserver([this](bool busy) { Busy(busy); });
}

void SAMPLING::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    // Nothing closes the window under a reading, a scan or a question.
    if (RunWork::Busy() && !quitting_) {
        Cancel = 1;
        return;
    }
    if (UnloadMode == vbFormControlMenu) {
        // The close box quits the run as "&Quit" does, with its question,
        // once the close event is over (the unload of the window is then
        // "&Quit"'s own).
        Cancel = 1;
        QMetaObject::invokeMethod(this, [this] { OK_Click(2); }, Qt::QueuedConnection);
    }
}

void SAMPLING::Form_Unload(int& Cancel)
{
    (void)Cancel;
    Release();
    LS50.SetPortOpen(false);
}

void SAMPLING::Form_KeyDown(int& KeyCode, int Shift)
{
    if (!IsCuvette())
        TrayKeyDown(*this, KeyCode, Shift);
}

// ============================================================ busy state

void SAMPLING::Busy(bool busy)
{
    OK_Frame->setEnabled(!busy);
    AR_Frame->setEnabled(!busy);
    // The frames are enabled first because a disabled widget cannot take the focus. pendingFocus_
    // is emptied before MoveFocus() so that the request is served once.
    if (!busy && pendingFocus_) {
        QWidget* w = pendingFocus_;
        pendingFocus_ = nullptr;
        MoveFocus(w);
    }
}

void SAMPLING::Focus(QWidget* control)
{
    // While a guard lives the button may be disabled, so the wish is kept for Busy(false); a later
    // request replaces an earlier one.
    if (RunWork::Busy())
        pendingFocus_ = control;
    else
        MoveFocus(control);
}

// ============================================================ panels

void SAMPLING::ShowStatus(bool Clear, Integer Line, const QString& Text) { view_->ShowStatus(Clear, Line, Text); }
void SAMPLING::ClearStatus() { view_->ClearStatus(); }
void SAMPLING::ShowTimeInfo(bool Clear, Integer Line, const QString& Text) { view_->ShowTimeInfo(Clear, Line, Text); }
void SAMPLING::ClearTimeInfo() { view_->ClearTimeInfo(); }
QStringList SAMPLING::StatusLines() const { return view_->status.Lines(); }
QStringList SAMPLING::TimeInfoLines() const { return view_->timeInfo.Lines(); }

void SAMPLING::ShowCommentBox(bool Visible)
{
    Comment_Box->setVisible(Visible);
    Comment_Label->setVisible(Visible);
}

void SAMPLING::SetAcceptButtons(bool Frame, bool Accept, bool Reject, bool Control, bool Blank)
{
    AR_Frame->setVisible(Frame);
    const bool on[5] = {false, Accept, Reject, Control, Blank};
    for (int i = 1; i <= 4; ++i) {
        // AnswerFixed() runs under a guard, where the disabled frame makes isEnabled() false for
        // the buttons inside it. answerEnabled_ therefore keeps the wanted state apart from the
        // widgets.
        answerEnabled_[size_t(i)] = on[i];
        AcceptReject[size_t(i)]->setVisible(on[i]);
        AcceptReject[size_t(i)]->setEnabled(on[i]);
    }
    if (Frame)
        for (int i = 1; i <= 4; ++i)
            if (on[i]) {
                Focus(AcceptReject[size_t(i)]);
                break;
            }
}

// A record that could not be written (told by the writer): the reading does
// not count, and the same cuvette (or the next one) is read under the same
// number.
void SAMPLING::NotStored()
{
    Comment_Box->clear();
    ShowCommentBox(false);
    AR_Frame->hide();
    MarkRowNS();
    // ReadSample() skips its increment once when this is set, so a reading that failed as number
    // 12 is taken again as number 12.
    KOB1::HoldSampleNumber = True;
    PromptNextCuvette();
}

void SAMPLING::MarkRowNS() { view_->grid.SetText(KOB1::GridRow, 0, QStringLiteral("NS")); }

void SAMPLING::EndOfPuresCheck()
{
    using namespace KOB1;
    // With NumPures 3, the accepted solvent blank brings PuresRead to 1 and the three accepted
    // pures bring it to 2, 3 and 4, which is the value tested here. CurrentSample goes back to 0
    // so that the next ReadSample() numbers the first real sample 1. The check has to follow
    // AcceptSample(), which does the counting.
    if (PuresRead == CurMethod.NumPures + 1) {
        PuresPending = False;
        SolventBlankPending = False;
        CurrentSample = 0;
        PuresRead = 0;
        ResetSamp->setEnabled(true);
    }
}

// ============================================================ records

bool SAMPLING::StoreFixedRecord(const QString& Type, const QString& Code, Integer& Answer)
{
    using namespace KOB1;
    const QString comment = Comment_Box->text();
    const bool print = IsSet(CurMethod.PrintResults);
    if (Type == QLatin1String("Control")) {
        const bool stored = CheckControl();
        if (print)
            PrintResultLine(QStringLiteral("Control"), CurrentSample, comment);
        // The analyst's decision on the control is handed back: vbNo makes the caller read a
        // sample at once. A blank leaves the answer as the caller set it, so callers preset it to
        // vbYes.
        Answer = ValidationDB.ErrFormAnswer;
        return stored;
    }
    if (Type == QLatin1String("Blank")) {
        const bool stored = CheckBlank();
        if (print)
            PrintResultLine(QStringLiteral("Blank"), CurrentSample, comment);
        return stored;
    }
    if (print)
        PrintResultLine(Type, CurrentSample, comment);
    Answer = 0;
    return AppendFixedRecord(Code, CurrentSample, CurrentTube, comment);
}

bool SAMPLING::StoreSynchRecord(const QString& Type, const QString& Code)
{
    return AppendSynchRecord(Type, Code, KOB1::CurrentSample);
}

// ============================================================ reading

QString SAMPLING::NextSampleType() { return kobrix::NextSampleType(); }

// Settles the sample number, then runs the replicates under one guard. In the manual flow the
// result then waits for the answer buttons, whose handlers store or drop it.
void SAMPLING::ReadSample(const QString& SampleType)
{
    using namespace KOB1;
    RunWork work;
    const QString& t = SampleType;
    // The first reading after loading makes the slits unknown, so they are sent, and starts the
    // count one below StartSampleNumber: with 5 it becomes 4 here and the increment below makes it
    // 5.
    if (IsSet(ScanSetupPending)) {
        CurExSl = -1;
        CurEmSl = -1;
        if (t == QLatin1String("Sample") || t == QLatin1String("Pure") || IsControlOrBlank(t))
            CurrentSample = Integer(CurMethod.StartSampleNumber - 1);
    }
    BusyPointer busy;
    // The number never wraps past the largest 16-bit number.
    if (!IsSet(HoldSampleNumber) && CurrentSample < 32767)
        CurrentSample = Integer(CurrentSample + 1);
    // A hold lasts for one reading. Callers that want to keep the number for the next one
    // therefore set the flag after ReadSample() returns.
    HoldSampleNumber = False;

    // A method without a replicate count still takes its one reading.
    const int reps = std::max<int>(1, CurMethod.Repetitions);
    for (int r = 1; r <= reps; ++r) {
        // A method with both parts takes its fixed reading here; in the manual flow the scan
        // starts in AnswerFixed(), when that reading is accepted or named a control or blank. For
        // a scan-only method, a port that cannot be opened ends the replicates.
        if (IsSet(CurMethod.Fixed))
            sequences_->ReadFixedWavelengths(t, r == reps);
        else if (IsSet(CurMethod.Synch) && !Scan(t))
            break;
    }
    ScanSetupPending = False;
}

// The caption of OK[1] is also its state: OK_Click() and OK_KeyPress() compare it with kInit to
// tell set-up from reading, so changing the text changes what the button does.
void SAMPLING::AskForInit() { OK[1]->setText(kInit); }

// On false the window has already been put back to "&Init", with the sample number held so that
// the next reading gets the same one. The caller must then stop and not show the answer buttons.
bool SAMPLING::Scan(const QString& type)
{
    using namespace KOB1;
    if (sequences_->RunSynchScan(type))
        return true;
    HoldSampleNumber = True;
    AR_Frame->hide();
    ShowCommentBox(false);
    AskForInit();
    OK_Frame->show();
    Focus(OK[1]);
    return false;
}

// ============================================================ OK buttons

void SAMPLING::OK_Click(int Index)
{
    using namespace KOB1;
    if (RunWork::Busy())
        return;
    if (LS50.PortOpen())
        DrainLS50Input(LS50);
    if (Index == 2) {
        QuitRun();
        return;
    }
    if (Index != 1)
        return;
    RunWork work;
    const bool init = OK[1]->text() == kInit;
    if (IsCuvette()) {
        if (init) {
            ResetSamp->setEnabled(true);
            OK_Frame->hide();
            if (sequences_->SetupInstrument()) {
                FILESEL::AppendLogLine(QStringLiteral("Lamp On"));
                if (IsSet(BuildingDBs) || IsSet(PuresPending)) {
                    SolventBlankPending = True;
                    PuresRead = 0;
                }
                OK[1]->setText(kReadSample);
            }
            OK_Frame->show();
            Focus(OK[1]);
            return;
        }
        ResetSamp->setEnabled(false);
        OK_Frame->hide();
        canvas_->Clear();
        // The order decides what the cuvette is taken for: the databases come first, then the
        // solvent blank and the pures, and a plain sample is read only when none of these is
        // pending.
        if (IsSet(BuildingDBs)) {
            ReadSample(QStringLiteral("Blank"));
            SolventBlankPending = False;
            HoldSampleNumber = True;
            if (DatabasesComplete())
                BuildingDBs = False;
        } else if (IsSet(PuresPending) && !IsSet(SolventBlankPending)) {
            ReadSample(QStringLiteral("Pure"));
        } else if (IsSet(PuresPending)) {
            ReadSample(QStringLiteral("Blank"));
            // The blank does not use up a number: read as 1, it leaves 1 for the first pure. The
            // flag is set after the call because ReadSample() clears it.
            HoldSampleNumber = True;
        } else {
            ReadSample(QStringLiteral("Sample"));
        }
        return;
    }

    // Autosampler mode.
    OK_Frame->hide();
    if (init) {
        if (sequences_->SetupInstrument()) {
            FILESEL::AppendLogLine(QStringLiteral("AS Lamp On"));
            if (IsSet(PuresPending))
                ShowStatus(true, 1, QStringLiteral("[R]ead Sample or [Q]uit"));
            OK[1]->setText(kReadSample);
        }
    } else {
        TrayRun(*this);
    }
    OK_Frame->show();
    Focus(OK[1]);
}

void SAMPLING::OK_KeyPress(int Index, int& KeyAscii)
{
    (void)Index;
    const QChar key = QChar(KeyAscii).toLower();
    const QString caption = OK[1]->text();
    // A letter counts only while its caption is shown, so "r" does nothing before the set-up and
    // "i" nothing after it. Keys not handled here keep their KeyAscii.
    if ((key == QLatin1Char('r') && caption == kReadSample) || (key == QLatin1Char('i') && caption == kInit)) {
        KeyAscii = 0;
        OK_Click(1);
    } else if (key == QLatin1Char('q')) {
        KeyAscii = 0;
        OK_Click(2);
    }
}

// ============================================================ answers

void SAMPLING::AcceptReject_KeyPress(int Index, int& KeyAscii)
{
    (void)Index;
    const QChar key = QChar(KeyAscii).toLower();
    const QString keys = QStringLiteral("arcb");
    // indexOf() gives -1 for a letter not in the string, so i is 0 and the window beeps; "r" is at
    // 1 and gives 2, Reject. KeyAscii is cleared in both cases.
    const int i = int(keys.indexOf(key)) + 1;
    KeyAscii = 0;
    if (i >= 1)
        AcceptReject_Click(i);
    else
        Sys().Beep();
}

void SAMPLING::AcceptReject_Click(int Index)
{
    if (RunWork::Busy() || Index < 1 || Index > 4)
        return;
    RunWork work;
    const QString tag = ARTag();
    if (tag == kFixed)
        AnswerFixed(Index);
    else if (tag == kSynch)
        AnswerSynch(Index);
}

// Answers the question on a fixed-wavelength reading. If the method also has a scan, Accept,
// Control and Blank store nothing yet: they start the scan, and AnswerSynch() writes both records
// once the scan is answered, so a rejected scan leaves no half-stored sample.
void SAMPLING::AnswerFixed(int Index)
{
    using namespace KOB1;
    const bool synch = IsSet(CurMethod.Synch);
    auto clearAndHide = [this] {
        Status->SetAutoRedraw(true);
        ClearStatus();
        SetAcceptButtons(false, true, true, true, true);
        ShowCommentBox(false);
    };
    switch (Index) {
    case 1:  // Accept
        clearAndHide();
        if (synch) {
            SetARTag(kSynch);
            if (Scan(NextSampleType()))
                SetAcceptButtons(true, true, true, false, false);
        } else {
            AcceptSample(true);
            EndOfPuresCheck();
        }
        return;
    case 2: {  // Reject
        const int answer = Sys().MsgBox(
            QStringLiteral("Do you wish to abort or reread the sample?  RETRY rereads, CANCEL aborts."),
            vbRetryCancel | vbQuestion, kQuestion);
        AR_Frame->hide();
        MarkRowNS();
        ShowCommentBox(false);
        if (answer == vbRetry) {
            const QString type = NextSampleType();
            Comment_Box->clear();
            // ReadSample() is bypassed, so the sample number stays as it is; the reread is one
            // replicate, passed as the last one.
            sequences_->ReadFixedWavelengths(type, true);
            AR_Frame->show();
            ShowCommentBox(!IsSet(PuresPending));
        } else {
            HoldSampleNumber = True;
            PromptNextCuvette();
        }
        return;
    }
    case 3:
    case 4: {  // Control, Blank
        // Covers the key path: AcceptReject_KeyPress() calls the click handler for "c" and "b"
        // even when those buttons are hidden.
        if (!answerEnabled_[size_t(Index)])
            return;
        const bool control = Index == 3;
        const QString type = control ? QStringLiteral("Control") : QStringLiteral("Blank");
        view_->LabelCurrentRow(type);
        ShowCommentBox(false);
        if (synch) {
            SetARTag(kSynch);
            if (!Scan(type))
                return;
            // Set only after a scan was taken. The flags tell AnswerSynch() that its Accept
            // concerns a control or blank and not the type NextSampleType() would give.
            ControlScanPending = control ? True : False;
            BlankScanPending = control ? False : True;
            SetAcceptButtons(true, true, true, false, false);
            // The reading had taken a number before it was named a control or blank; holding it
            // passes that number on to the next sample.
            HoldSampleNumber = True;
            return;
        }
        if (!StoreFixedControlOrBlank(type))
            return;
        SetAcceptButtons(false, true, true, true, true);
        HoldSampleNumber = True;
        PromptNextCuvette();
        OK_Frame->show();
        Focus(OK[1]);
        return;
    }
    default:
        return;
    }
}

void SAMPLING::AnswerSynch(int Index)
{
    using namespace KOB1;
    const bool pending = IsSet(ControlScanPending) || IsSet(BlankScanPending);
    const bool fixed = IsSet(CurMethod.Fixed);
    switch (Index) {
    case 1:  // Accept
        canvas_->Clear();
        canvas_->SetRedrawMemory(false);
        if (pending) {
            const bool control = IsSet(ControlScanPending);
            const QString type = control ? QStringLiteral("Control") : QStringLiteral("Blank");
            const QString code = RecordCode(type);
            // A pending flag comes from AnswerFixed(), so there is a fixed reading to store here
            // without testing for one. It goes first: if it fails, the scan is not stored either.
            Integer answer = vbYes;
            if (!StoreFixedRecord(type, code, answer)) {
                // Both flags are cleared before leaving, or the next scan's Accept would be taken
                // for a control or blank.
                ControlScanPending = False;
                BlankScanPending = False;
                NotStored();
                return;
            }
            StoreSynchRecord(type, code);
            AcceptSample(false);
            if (control && answer == vbNo) {
                HoldSampleNumber = True;
                ReadSample(QStringLiteral("Sample"));
            }
            ControlScanPending = False;
            BlankScanPending = False;
            EndOfPuresCheck();
        } else {
            AcceptSample(true);
            EndOfPuresCheck();
        }
        return;
    case 2: {  // Reject
        canvas_->Clear();
        const QString question = RereadScanQuestion(IsSet(ControlScanPending), IsSet(BlankScanPending), fixed);
        const int answer = Sys().MsgBox(question, vbRetryCancel | vbQuestion, kQuery);
        if (answer == vbRetry) {
            AR_Frame->hide();
            ShowCommentBox(false);
            canvas_->Clear();
            // Only the scan is repeated; the fixed reading stays. The pending flags are kept too,
            // so a later Accept still stores a control or blank.
            if (Scan(NextSampleType()) && pending)
                AR_Frame->show();
            return;
        }
        ShowCommentBox(false);
        canvas_->Clear();
        AR_Frame->hide();
        MarkRowNS();
        HoldSampleNumber = True;
        PromptNextCuvette();
        ControlScanPending = False;
        BlankScanPending = False;
        return;
    }
    case 3:
    case 4: {  // Control, Blank: no enabled test in this phase
        const bool control = Index == 3;
        const QString type = control ? QStringLiteral("Control") : QStringLiteral("Blank");
        const QString code = RecordCode(type);
        canvas_->Clear();
        if (fixed && !StoreFixedControlOrBlank(type))
            return;
        StoreSynchRecord(type, code);
        AcceptSample(false);
        if (PuresRead == CurMethod.NumPures) {
            PuresPending = False;
            ResetSamp->setEnabled(true);
        }
        HoldSampleNumber = True;
        return;
    }
    default:
        return;
    }
}

// True lets the caller carry on. False means the flow has already moved on, either to the prompt
// for the next cuvette or into a new sample reading, so the caller must return without touching
// the buttons or the prompt.
bool SAMPLING::StoreFixedControlOrBlank(const QString& type)
{
    using namespace KOB1;
    Integer answer = vbYes;
    if (!StoreFixedRecord(type, RecordCode(type), answer)) {
        NotStored();
        return false;
    }
    // A control the analyst does not keep is followed at once by a sample.
    if (type == QLatin1String("Control") && answer == vbNo) {
        HoldSampleNumber = True;
        ReadSample(QStringLiteral("Sample"));
        return false;
    }
    return true;
}

// Moves the manual flow to the next cuvette. Store is false where the caller has dealt with the
// records itself. The result is false only when storing failed, and then NotStored() has already
// set the prompt and PuresRead is not raised.
bool SAMPLING::AcceptSample(bool Store)
{
    using namespace KOB1;
    if (Store) {
        const QString type = NextSampleType();
        const QString code = RecordCode(type);
        bool stored = true;
        if (IsSet(CurMethod.Fixed)) {
            Integer answer = vbYes;
            stored = StoreFixedRecord(type, code, answer);
        }
        if (stored && IsSet(CurMethod.Synch))
            stored = StoreSynchRecord(type, code);
        if (!stored) {
            NotStored();
            return false;
        }
    }

    Comment_Box->clear();
    ShowCommentBox(false);
    AR_Frame->hide();
    OK[1]->setText(kReadSample);
    OK_Frame->show();
    ResetSamp->setEnabled(true);
    ClearStatus();

    QString prompt;
    bool purePrompt = false;
    // Once both databases hold 3 readings, the pures begin with colour 1. purePrompt keeps the
    // block below from raising PuresRead to 2, which would skip the first pure.
    if (IsSet(BuildingDBs) && DatabasesComplete()) {
        BuildingDBs = False;
        PuresRead = 1;
        purePrompt = true;
    }
    if (!IsSet(BuildingDBs) && IsSet(PuresPending)) {
        if (!purePrompt)
            PuresRead = Integer(PuresRead + 1);
        SolventBlankPending = False;
        // With NumPures 3 this is true at 4. PuresRead is left at 4, because EndOfPuresCheck()
        // looks for exactly that value after this call.
        if (PuresRead > CurMethod.NumPures) {
            PuresPending = False;
            prompt = WaitingPrompt();
        } else {
            prompt = PurePrompt(PuresRead);
        }
    } else if (IsSet(BuildingDBs)) {
        prompt = BuildingPrompt();
    } else {
        prompt = WaitingPrompt();
    }
    ShowStatus(true, 1, prompt);
    Focus(OK[1]);
    return true;
}

// Asks for a cuvette without counting one as done: unlike AcceptSample(), it does not raise
// PuresRead, so after a rejected pure of colour 2 it asks for colour 2 again.
void SAMPLING::PromptNextCuvette()
{
    using namespace KOB1;
    OK[1]->setText(kReadSample);
    OK_Frame->show();
    Status->SetAutoRedraw(true);
    ClearStatus();
    if (IsSet(BuildingDBs) && DatabasesComplete()) {
        BuildingDBs = False;
        PuresRead = 1;
    }
    QString prompt;
    if (!IsSet(BuildingDBs) && IsSet(PuresPending))
        prompt = IsSet(SolventBlankPending) ? SolventBlankPrompt() : PurePrompt(PuresRead);
    else if (IsSet(BuildingDBs))
        prompt = BuildingPrompt();
    else
        prompt = WaitingPrompt();
    ShowStatus(true, 1, prompt);
    Comment_Box->clear();
    ResetSamp->setEnabled(true);
    Focus(OK[1]);
}

// ============================================================ ending the run

void SAMPLING::QuitRun()
{
    using namespace KOB1;
    RunWork work;
    // Every record's file was closed when it was written: nothing is open.
    bool kept = true;
    if (IsCuvette() && IsSet(PuresPending)) {
        if (Sys().MsgBox(QuitBeforePuresQuestion(), vbYesNo, kQuery) != vbYes)
            return;
        if (IsSet(CurMethod.Fixed))
            QFile::remove(CurMethod.FixDataFile);
        if (IsSet(CurMethod.Synch))
            QFile::remove(CurMethod.SynDataFile);
        FILESEL::AppendLogLine(QStringLiteral("Run aborted"));
        kept = false;
    }

    KOB& kob = Forms::Get<KOB>();
    kob.DataFile->setText(QStringLiteral("Not Loaded"));
    kob.MethodFile->setText(QStringLiteral("Not Loaded"));
    kob.SetMethodItemsEnabled(true);

    if (IsCuvette() && IsSet(CurMethod.PrintResults))
        Sys().EndDoc();
    if (ASPorts().Comm1.PortOpen())
        KOB1::CloseAutosamplerPort();
    if (ASPorts().cavrocom.PortOpen())
        CAVRO1::CloseDilutorPort();

    // Read before the unload, so that the test after it calls no method of the closed window.
    const bool cuvette = IsCuvette();
    // Lets Form_QueryUnload() pass although this method's guard is alive. It is taken back if the
    // unload is refused, so that the window again refuses to close while work runs.
    quitting_ = true;
    if (!Unload()) {
        quitting_ = false;
        return;
    }
    kob.ShowExistControl->setEnabled(false);
    if (!cuvette)
        return;
    TrendFromMain = True;
    TrendShowCurrent = False;
    if (kept && ValidationDB.NumControls >= 1)
        ShowTrend();
}

// ============================================================ menus

void SAMPLING::ResetSamp_Click()
{
    using namespace KOB1;
    // Busy() disables the two button frames but not the menus, hence the test here.
    if (RunWork::Busy() || !ResetSamp->isEnabled())
        return;
    RunWork work;
    const QString n = FormatPattern(CurrentSample, QStringLiteral("0"));
    const QString answer = Sys().InputBox(
        QStringLiteral("Current sample number is ") + n + QStringLiteral(".  Please enter new sample number."),
        QStringLiteral("Sample Number Reset"), n);
    Integer number = 0;
    switch (SampleNumberEntry(answer.trimmed(), number)) {
    case Entry::Empty:
        return;
    case Entry::Refused:
        Sys().MsgBox(SampleNumberRefusal, vbOKOnly | vbExclamation, QStringLiteral("KOBRIX ERROR"));
        return;
    case Entry::Accepted:
        break;
    }
    // The number typed is the one the next reading gets. ReadSample() adds 1, so 20 is kept as 19;
    // with a hold it does not add, so 20 stays. StartSampleNumber is set too, because the first
    // reading after loading starts again from it.
    CurrentSample = number;
    CurMethod.StartSampleNumber = number;
    if (!IsSet(HoldSampleNumber))
        CurrentSample = Integer(CurrentSample - 1);
}

void SAMPLING::TubeRange_Click()
{
    using namespace KOB1;
    // Also at the event points of a tray run, whose loop keeps the range it
    // started with.
    if ((RunWork::Busy() && !RunWork::AtEventPoint()) || IsCuvette())
        return;
    // Inside a tray run this is a nested guard, so the observer is not called and the buttons stay
    // disabled when the box closes.
    RunWork work;
    AutosamplerSettings& a = CurMethod.ASSettings;
    const QString title = QStringLiteral("Tube Range Reset");
    // Preset so that an empty answer, which leaves start untouched, goes on to the second question
    // with the present starting tube.
    Integer start = a.StartingTube;
    for (;;) {
        const QString answer =
            Sys().InputBox(QStringLiteral("Enter starting tube number "), title, FormatPattern(a.StartingTube, QStringLiteral("0")));
        const Entry e = TubeEntry(answer.trimmed(), 1, a.TrayMaxPos, start);
        if (e != Entry::Refused)
            break;
        Sys().MsgBox(StartingTubeRefusal(a.TrayMaxPos), vbOKOnly, QStringLiteral("KOBRIX"));
    }
    for (;;) {
        const QString answer =
            Sys().InputBox(QStringLiteral("Enter ending tube number "), title, FormatPattern(a.EndingTube, QStringLiteral("0")));
        Integer end = 0;
        // The new start is the lowest ending tube accepted: after a start of 10, an end of 7 is
        // refused and asked again.
        const Entry e = TubeEntry(answer.trimmed(), start, a.TrayMaxPos, end);
        if (e == Entry::Empty)
            return;  // cancelled: the range stays as it was
        if (e == Entry::Accepted) {
            // A range that passes the number check can still be refused here; the method then ends
            // without asking again.
            const QString refusal = TubeRangeRefusal(a, start, end);
            if (!refusal.isEmpty()) {
                Sys().MsgBox(refusal, vbOKOnly, QStringLiteral("KOBRIX"));
                return;
            }
            // Both ends are written together at the very end, so a cancelled second question also
            // drops the new start.
            a.StartingTube = start;
            a.EndingTube = end;
            return;
        }
        Sys().MsgBox(EndingTubeRefusal, vbOKOnly, QStringLiteral("KOBRIX"));
    }
}

void SAMPLING::AutoHeight_Click()
{
    // Not while a reading draws; at a tray run's own event points it is.
    if ((RunWork::Busy() && !RunWork::AtEventPoint()) || !AutoHeight->isEnabled())
        return;
    const Single top = kobrix::AutoHeight(*canvas_);
    YMax->setText(PlainSingle(top));
}
