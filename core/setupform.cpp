/*
 * Lets the user set the instrument, its ports, printer, autosampler, plate file and base folder.
 * The handlers write a choice into KOB1::Prefs as soon as it is made; OK then checks the plate
 * file and the ports, saves the preferences and unloads. Moving the folder list emits Change, from
 * which Dir1_Change sets the base directory, the path caption and the drive box, and the caption's
 * own Change fills Prefs.DataDir. The constructor builds the controls and picks a start folder
 * before it connects the handlers; Form_Load then fills the controls from the preferences with the
 * handlers live.
 */
#include "core/setupform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <algorithm>

#include "core/filesel.h"
#include "core/kob1.h"
#include "core/newfolder.h"
#include "core/plate_file.h"
#include "core/platform.h"
#include "core/prefs_file.h"

using namespace kobrix;

namespace kobrix {

// ---------------------------------------------------------------- PathCaption

PathCaption::PathCaption(QWidget* parent) : QLabel(parent) {}

// QLabel::setText is not virtual, so this version runs only when the call is made through a
// PathCaption. Setting the same text again emits nothing, so handlers of Change run on real
// changes alone.
void PathCaption::setText(const QString& text)
{
    if (text == QLabel::text())
        return;
    QLabel::setText(text);
    setToolTip(text);
    emit Change();
}

// The zero width here and in sizeHint lets the layout make the caption narrower than its text;
// otherwise a long path would claim the width of its column. The height stays that of an ordinary
// label.
QSize PathCaption::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

QSize PathCaption::sizeHint() const { return QSize(0, QLabel::sizeHint().height()); }

// Shortens the path only while drawing: text() still returns it whole, which matters because
// Datadir_Change stores text() in the preferences. Cutting in the middle leaves the start of the
// path and the last folder readable.
void PathCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = contentsRect();
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
}

// ---------------------------------------------------------------- FolderList

namespace {
const QString DotDot = QStringLiteral("..");

// Gives one spelling per path, so that paths can be compared as strings: "/data/runs/.." becomes
// "/data". The ".." is folded in the text without following links. Empty input has to be caught
// first, since QDir takes an empty path as the current folder.
QString CleanFolder(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(QDir(path).absolutePath());
}
}  // namespace

// The entries of the listed folder: its sub-folders and "..", with ".."
// first and the rest by name; "." never, ".." not at "/".
class FolderFilter : public QSortFilterProxyModel {
  public:
    explicit FolderFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

    void SetListed(const QString& path)
    {
        listed_ = path;
        // The proxy cannot know that its rule depends on listed_, so it must be told to test the
        // rows again.
        invalidateFilter();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        auto* model = static_cast<QFileSystemModel*>(sourceModel());
        // Rows outside the listed folder must pass, because a proxy model drops the children of a
        // rejected row. If an ancestor were filtered out, the listed folder could not be mapped
        // and the view would have no root for it.
        if (model->filePath(parent) != listed_)
            return true;  // the folders on the way to the listed one
        const QModelIndex index = model->index(row, 0, parent);
        const QString name = model->fileName(index);
        if (name == QLatin1String("."))
            return false;
        if (name == DotDot)
            return listed_ != QLatin1String("/");
        return model->isDir(index);
    }

    // Ignores case first and uses it only to break a tie, so "Data" and "data" always come in the
    // same order, "Data" first. Comparing ".." with itself gives false, as a strict ordering
    // requires.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        auto* model = static_cast<QFileSystemModel*>(sourceModel());
        const QString a = model->fileName(left);
        const QString b = model->fileName(right);
        if (a == DotDot || b == DotDot)
            return a == DotDot && b != DotDot;
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    }

  private:
    QString listed_;
};

FolderList::FolderList(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(this, &QAbstractItemView::doubleClicked, this, &FolderList::Enter);
    BuildModel();
}

// Replaces the file system model, filter and selection together. The new filter is given to the
// view before the old objects are deleted, so the view never points at a deleted model, and the
// old filter goes before the source it reads. path_ is untouched, so ShowPath at the end lists the
// same folder again.
void FolderList::BuildModel()
{
    QFileSystemModel* old = model_;
    FolderFilter* oldFilter = filter_;
    QItemSelectionModel* oldSelection = selectionModel();
    model_ = new QFileSystemModel(this);
    model_->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
    // NoDotDot is left out on purpose of the list: the ".." row has to come through for the filter
    // to place it first and for FolderAt to turn it into the parent folder.
    model_->setFilter(QDir::AllDirs | QDir::NoDot);
    filter_ = new FolderFilter(this);
    filter_->setSourceModel(model_);
    // QFileSystemModel reads folders in the background and adds rows later. Dynamic sorting
    // together with sort(0) puts those late rows in their place too.
    filter_->setDynamicSortFilter(true);
    filter_->sort(0);
    setModel(filter_);
    delete oldSelection;  // a view leaves the selection of its old model to its owner
    delete oldFilter;
    delete old;
    ShowPath();
}

void FolderList::ShowPath()
{
    // This is the case when the constructor builds the model, before SetPath has been given a
    // folder.
    if (path_.isEmpty()) {
        setRootIndex(QModelIndex());
        return;
    }
    // The filter must know the new folder before mapFromSource is called, since it lets through
    // the ancestors of the listed folder by comparing with listed_. The view shows the filter, not
    // the source, so the index from setRootPath has to be mapped before it can serve as root.
    filter_->SetListed(path_);
    const QModelIndex source = model_->setRootPath(path_);
    setRootIndex(filter_->mapFromSource(source));
}

// Returns false and leaves the list as it was when the folder is missing or cannot be read. The
// folder already listed gives true without Change, which stops handlers from calling each other in
// circles. Change comes last, when the new path is stored and shown, so a handler can read it
// back.
bool FolderList::SetPath(const QString& path)
{
    const QString clean = CleanFolder(path);
    const QFileInfo info(clean);
    if (clean.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    if (clean == path_)
        return true;
    path_ = clean;
    ShowPath();
    emit Change();
    return true;
}

// Reads the folder afresh through a new model. The path stays the same and Change is not emitted,
// so the preferences are not written from here.
void FolderList::Refresh() { BuildModel(); }

// Takes an index of the filter, as the view hands out, and maps it to the source. The ".." row is
// worked out from path_ instead: in "/data/runs" it gives "/data".
QString FolderList::FolderAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const QModelIndex source = filter_->mapToSource(index);
    if (model_->fileName(source) == DotDot)
        return CleanFolder(path_ + QStringLiteral("/.."));
    return CleanFolder(model_->filePath(source));
}

// Names in the order shown. As the model fills in the background, a call straight after SetPath or
// Refresh may return fewer names than the folder holds.
QStringList FolderList::Entries() const
{
    QStringList names;
    const QModelIndex root = rootIndex();
    if (!root.isValid())
        return names;
    for (int row = 0; row < filter_->rowCount(root); ++row)
        names << filter_->index(row, 0, root).data().toString();
    return names;
}

void FolderList::Enter(const QModelIndex& index)
{
    const QString folder = FolderAt(index);
    if (!folder.isEmpty())
        SetPath(folder);
}

// Return on a current row opens that folder and goes no further; passed on, the key could reach
// the dialog, whose default button is OK. Backspace goes to the parent folder, and at "/" it is
// left to QListView.
void FolderList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && currentIndex().isValid()) {
        Enter(currentIndex());
        event->accept();
        return;
    }
    if (key == Qt::Key_Backspace && path_ != QLatin1String("/") && !path_.isEmpty()) {
        SetPath(path_ + QStringLiteral("/.."));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// ---------------------------------------------------------------- drives

QStringList DriveRoots()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // A read-only volume, such as a mounted disc, is not offered as a drive.
        if (!volume.isValid() || !volume.isReady() || volume.isReadOnly())
            continue;
        const QString root = volume.rootPath();
        // "/" is skipped here and put in front after the sort, so it stands first exactly once,
        // whatever the system reports about it.
        if (root == QLatin1String("/") || !QFileInfo(root).isDir())
            continue;
        if (!roots.contains(root))
            roots << root;
    }
    std::sort(roots.begin(), roots.end());
    roots.prepend(QStringLiteral("/"));
    return roots;
}

// The longest root that holds the path wins: with "/" and "/media/usb", the path "/media/usb/runs"
// gives "/media/usb". The added slash keeps "/media/usb2" from counting as part of "/media/usb";
// it falls to "/". An empty path matches no root and gives an empty string.
QString DriveOf(const QStringList& roots, const QString& path)
{
    QString best;
    for (const QString& root : roots) {
        const bool holds = root == QLatin1String("/") ? path.startsWith(QLatin1Char('/'))
                                                       : path == root || path.startsWith(root + QLatin1Char('/'));
        if (holds && root.size() > best.size())
            best = root;
    }
    return best;
}

}  // namespace kobrix

// ---------------------------------------------------------------- SETUPFORM

namespace {

// More than a caption: Command1_Click compares the label with this text to tell that no plate file
// has been chosen.
const QString NoneSelected = QStringLiteral("None Selected");

// Sizes in twips. The height depends on whether the autosampler frames are shown, the width does
// not.
constexpr int FormWidth = 8300;
constexpr int HeightWithAutosampler = 5100;
constexpr int HeightWithout = 3800;

QGroupBox* GroupFrame(QWidget* parent, const char* name, const char* caption)
{
    auto* frame = new QGroupBox(QString::fromLatin1(caption), parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// Four port options "COM1" to "COM4" in a row, indices 1 to 4.
OptionGroup* PortOptions(QGroupBox* frame, const char* name)
{
    auto* group = new OptionGroup(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(TwipsToPixelsX(120), TwipsToPixelsY(30), TwipsToPixelsX(120), TwipsToPixelsY(60));
    row->setSpacing(TwipsToPixelsX(45));
    for (int i = 1; i <= 4; ++i) {
        auto* option = new QRadioButton(QStringLiteral("COM%1").arg(i), frame);
        option->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        // The option's index is the port number itself, so the preferences and the options
        // exchange values without conversion.
        group->Add(i, option);
        row->addWidget(option);
    }
    return group;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog, a push button with autoDefault on takes over the Return key when it has the
    // focus. Turning it off leaves Return to the button named by SetDefaultButton.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

SETUPFORM::SETUPFORM() : Form(Kind::Dialog)
{
    setObjectName(QStringLiteral("SETUPFORM"));
    setWindowTitle(QStringLiteral("KOBRIX Setup"));

    // ---- left: the instrument, its ports, printer and autosampler
    Frame1 = GroupFrame(this, "Frame1", "Fluorimeter");
    Machine = new OptionGroup(Frame1);
    {
        auto* column = new QVBoxLayout(Frame1);
        column->setContentsMargins(TwipsToPixelsX(120), TwipsToPixelsY(30), TwipsToPixelsX(120), TwipsToPixelsY(60));
        column->setSpacing(0);
        const char* captions[] = {"Taskor Vinde LS50", "Taskor Vinde LS50B"};
        for (int i = 1; i <= 2; ++i) {
            auto* option = new QRadioButton(QString::fromLatin1(captions[i - 1]), Frame1);
            option->setObjectName(QStringLiteral("Machine_%1").arg(i));
            Machine->Add(i, option);
            column->addWidget(option);
        }
    }
    Frame2 = GroupFrame(this, "Frame2", "Fluorimeter COM Port");
    COMFOption = PortOptions(Frame2, "COMFOption");
    DilutorFrame = GroupFrame(this, "DilutorFrame", "Diluter COM Port");
    COMDOption = PortOptions(DilutorFrame, "COMDOption");
    AutoSamplerFrame = GroupFrame(this, "AutoSamplerFrame", "Autosampler COM Port");
    COMAOption = PortOptions(AutoSamplerFrame, "COMAOption");

    AutoSampBox = new QCheckBox(QStringLiteral("Autosampler Available"), this);
    AutoSampBox->setObjectName(QStringLiteral("AutoSampBox"));
    Printavail = new QCheckBox(QStringLiteral("Printer Available"), this);
    Printavail->setObjectName(QStringLiteral("Printavail"));

    Command1 = Button(this, "Command1", "OK");
    Command2 = Button(this, "Command2", "Cancel");

    // ---- right: the base folder and the plate description file
    Label3 = new QLabel(QStringLiteral("Base Directory"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont strong = Label3->font();
    strong.setBold(true);
    Label3->setFont(strong);
    Datadir = new PathCaption(this);
    Datadir->setObjectName(QStringLiteral("Datadir"));
    Datadir->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Dir1 = new FolderList(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    // Never shown by this form, but its textChanged signal still carries any text set in it to
    // Prefs.MethodsDir.
    MethDir = new QLineEdit(this);
    MethDir->setObjectName(QStringLiteral("MethDir"));
    MethDir->hide();
    Command4 = Button(this, "Command4", "Set Folder");
    Label4 = new QLabel(QStringLiteral("New Folder Name"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Command3 = Button(this, "Command3", "Create Folder");

    ASPDF = GroupFrame(this, "ASPDF", "Autosampler");
    Label6 = new QLabel(QStringLiteral("Plate Description File:"), ASPDF);
    Label6->setObjectName(QStringLiteral("Label6"));
    Filename = new PathCaption(ASPDF);
    Filename->setObjectName(QStringLiteral("Filename"));
    Filename->setText(NoneSelected);
    OpenFile = Button(ASPDF, "OpenFile", "Choose File");
    {
        auto* g = new QGridLayout(ASPDF);
        g->setContentsMargins(TwipsToPixelsX(120), TwipsToPixelsY(30), TwipsToPixelsX(120), TwipsToPixelsY(90));
        g->setVerticalSpacing(TwipsToPixelsY(30));
        g->addWidget(Label6, 0, 0);
        g->addWidget(OpenFile, 0, 1);
        g->addWidget(Filename, 1, 0, 1, 2);
        g->setColumnStretch(0, 1);
    }

    // ---- the window: two columns
    const int gap = TwipsToPixelsY(90);
    auto* left = new QVBoxLayout;
    left->setSpacing(gap);
    left->addWidget(Frame1);
    left->addWidget(Frame2);
    left->addWidget(DilutorFrame);
    left->addWidget(AutoSamplerFrame);
    left->addWidget(AutoSampBox);
    left->addWidget(Printavail);
    left->addStretch(1);
    auto* okCancel = new QHBoxLayout;
    okCancel->addWidget(Command1);
    okCancel->addWidget(Command2);
    left->addLayout(okCancel);

    auto* right = new QVBoxLayout;
    right->setSpacing(gap);
    auto* base = new QVBoxLayout;
    base->setSpacing(0);
    base->addWidget(Label3);
    base->addWidget(Datadir);
    right->addLayout(base);
    right->addWidget(Drive1);
    right->addWidget(Dir1, 1);
    auto* folderButtons = new QGridLayout;
    folderButtons->setVerticalSpacing(0);
    folderButtons->addWidget(Label4, 0, 1, Qt::AlignHCenter | Qt::AlignBottom);
    folderButtons->addWidget(Command4, 1, 0);
    folderButtons->addWidget(Command3, 1, 1);
    right->addLayout(folderButtons);
    right->addWidget(MethDir);
    right->addWidget(ASPDF);

    auto* columns = new QHBoxLayout(this);
    // The window's size is the program's own (two heights); the layout only
    // places the controls in it.
    columns->setSizeConstraint(QLayout::SetNoConstraint);
    columns->setContentsMargins(TwipsToPixelsX(180), TwipsToPixelsY(120), TwipsToPixelsX(180), TwipsToPixelsY(150));
    columns->setSpacing(TwipsToPixelsX(210));
    columns->addLayout(left, 0);
    columns->addLayout(right, 1);
    // The left column keeps its width whether the autosampler frames show.
    int leftWidth = TwipsToPixelsX(4050);
    // The widest frame sets the width for all four, with 4050 twips as the least. The diluter and
    // autosampler frames are measured too, so showing them later does not shift the right column.
    for (QGroupBox* frame : {Frame1, Frame2, DilutorFrame, AutoSamplerFrame})
        leftWidth = std::max(leftWidth, frame->sizeHint().width());
    for (QGroupBox* frame : {Frame1, Frame2, DilutorFrame, AutoSamplerFrame})
        frame->setFixedWidth(leftWidth);

    QWidget* order[] = {Machine->Button(1), Machine->Button(2), COMFOption->Button(1), COMDOption->Button(1),
                        COMAOption->Button(1), AutoSampBox, Printavail, Drive1, Dir1, Command4, Command3,
                        OpenFile, Command1, Command2};
    // setTabOrder places its second control right after its first, so the pairs must be joined
    // from front to back. The loop starts at 1 because each step needs a predecessor.
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
        setTabOrder(order[i - 1], order[i]);

    // The design state: the drives, and the folder list in the current
    // folder; the handlers are connected once it stands.
    Drive1->addItems(DriveRoots());
    // SetPath refuses a folder it cannot read, so the start folder is the current one, else the
    // home folder, else "/".
    if (!Dir1->SetPath(QDir::currentPath()) && !Dir1->SetPath(QDir::homePath()))
        Dir1->SetPath(QStringLiteral("/"));
    // Runs before the connections below, so neither the filled drive box nor the start folder
    // changes the preferences.
    SelectDriveOfFolder();

    connect(Machine, &OptionGroup::Click, this, &SETUPFORM::Machine_Click);
    connect(COMFOption, &OptionGroup::Click, this, &SETUPFORM::COMFOption_Click);
    connect(COMDOption, &OptionGroup::Click, this, &SETUPFORM::COMDOption_Click);
    connect(COMAOption, &OptionGroup::Click, this, &SETUPFORM::COMAOption_Click);
    connect(AutoSampBox, &QCheckBox::toggled, this, &SETUPFORM::AutoSampBox_Click);
    connect(Printavail, &QCheckBox::toggled, this, &SETUPFORM::Printavail_Click);
    connect(Drive1, &QComboBox::currentIndexChanged, this, &SETUPFORM::Drive1_Change);
    connect(Dir1, &FolderList::Change, this, &SETUPFORM::Dir1_Change);
    connect(Datadir, &PathCaption::Change, this, &SETUPFORM::Datadir_Change);
    connect(MethDir, &QLineEdit::textChanged, this, &SETUPFORM::MethDir_Change);
    connect(OpenFile, &QPushButton::clicked, this, &SETUPFORM::OpenFile_Click);
    connect(Command1, &QPushButton::clicked, this, &SETUPFORM::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &SETUPFORM::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &SETUPFORM::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &SETUPFORM::Command4_Click);
}

void SETUPFORM::Form_Load()
{
    using namespace KOB1;
    SetWidthTwips(FormWidth);
    // No preferences file means a first run. The caption "Exit" set below also serves as the flag
    // for it: Form_QueryUnload and Command2_Click compare the button's text, so the three places
    // must agree.
    if (!IsSet(FILESEL::FileExists(PrefsPath))) {
        // The first run: Exit ends the program.
        Command2->setText(QStringLiteral("Exit"));
        SetFirstRunPreferences(Prefs, Dir1->Path());
        Machine->Select(Prefs.Fluorimeter);
        COMFOption->Select(Prefs.FlComPort);
        COMDOption->Select(Prefs.DilComPort);
        COMAOption->Select(Prefs.AutoSampComPort);
        AutoSampBox->setChecked(false);
        // Called directly because setChecked(false) on a box that is already clear emits no
        // toggled, and AutoSampBox_Click would then not hide the frames or set the height.
        ShowAutosamplerFrames(false);
        SetCheckValue(Printavail, IsSet(Prefs.Printer) ? 1 : 0);
        Datadir->setText(Dir1->Path());
        // Set by hand since the folder was chosen in the constructor, before Dir1_Change was
        // connected. The caption above needs no such line for DataDir: its Change signal stores
        // it.
        Prefs.BaseDirectoryPath = Dir1->Path();
        SetHeight(HeightWithout);
    } else {
        SetCancelButton(Command2);
        Machine->Select(Prefs.Fluorimeter);
        COMFOption->Select(Prefs.FlComPort);
        COMDOption->Select(Prefs.DilComPort);
        COMAOption->Select(Prefs.AutoSampComPort);
        if (IsSet(Prefs.AutoSampler)) {
            AutoSampBox->setChecked(true);
            ShowAutosamplerFrames(true);
            SetHeight(HeightWithAutosampler);
        } else {
            AutoSampBox->setChecked(false);
            ShowAutosamplerFrames(false);
            SetHeight(HeightWithout);
        }
        SetCheckValue(Printavail, IsSet(Prefs.Printer) ? 1 : 0);
        if (IsSet(Prefs.AutoSampler)) {
            // A plate file that the preferences do not name leaves the label
            // at "None Selected", so that OK asks for one.
            const QString& tray = CurMethod.ASSettings.TrayGeometryFile;
            Filename->setText(tray.isEmpty() ? NoneSelected : tray);
        }
        Datadir->setText(Dir1->Path());
    }
    SetDefaultButton(Command1);
    CentreOnScreen();
}

void SETUPFORM::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    (void)Cancel;
    // The close box leaves as Cancel does, and as Exit on the first run.
    if (UnloadMode == vbFormControlMenu && Command2->text() == QLatin1String("Exit"))
        Sys().EndProgram();
}

void SETUPFORM::ShowAutosamplerFrames(bool shown)
{
    ASPDF->setVisible(shown);
    DilutorFrame->setVisible(shown);
    AutoSamplerFrame->setVisible(shown);
}

// Call it after ShowAutosamplerFrames: activate() makes the layout take in the frames just shown
// or hidden at once, not at a later event. The fixed size from the previous call must be lifted
// first, or it would hold the window at the old height; the new size is then fixed again.
void SETUPFORM::SetHeight(int twips)
{
    if (layout())
        layout()->activate();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    SetSizeTwips(FormWidth, twips);
    setFixedSize(size());
}

// Changing the index sets off Drive1_Change, which finds the folder already on that drive and
// returns, so the two controls settle after one round.
void SETUPFORM::SelectDriveOfFolder()
{
    QStringList roots;
    for (int i = 0; i < Drive1->count(); ++i)
        roots << Drive1->itemText(i);
    const int index = Drive1->findText(DriveOf(roots, Dir1->Path()));
    if (index >= 0)
        Drive1->setCurrentIndex(index);
}

// ---- handlers

void SETUPFORM::Machine_Click(int Index) { KOB1::Prefs.Fluorimeter = Integer(Index); }

// Stores the port without comparing it with the others, so the user may pass through a clash while
// swapping two ports. Command1_Click makes the comparison.
void SETUPFORM::COMFOption_Click(int Index) { KOB1::Prefs.FlComPort = Integer(Index); }

void SETUPFORM::COMDOption_Click(int Index) { KOB1::Prefs.DilComPort = Integer(Index); }

void SETUPFORM::COMAOption_Click(int Index) { KOB1::Prefs.AutoSampComPort = Integer(Index); }

// Connected to toggled, so it runs when code changes the box as well as on a click. Clearing the
// box hides the port frames but keeps the port numbers in the preferences.
void SETUPFORM::AutoSampBox_Click()
{
    if (AutoSampBox->isChecked()) {
        KOB1::Prefs.AutoSampler = True;
        ShowAutosamplerFrames(true);
        SetHeight(HeightWithAutosampler);
    } else {
        KOB1::Prefs.AutoSampler = False;
        ShowAutosamplerFrames(false);
        SetHeight(HeightWithout);
    }
}

void SETUPFORM::Printavail_Click() { KOB1::Prefs.Printer = CheckValue(Printavail); }

void SETUPFORM::Drive1_Change()
{
    // With the folder at "/media/usb/runs" and the box just set to "/media/usb", the test below
    // returns. Without it, SetPath would throw the user back from the chosen sub-folder to the top
    // of the drive.
    const QString drive = Drive1->currentText();
    QStringList roots;
    for (int i = 0; i < Drive1->count(); ++i)
        roots << Drive1->itemText(i);
    // Already on that drive (the list was set to the folder's own drive).
    if (drive.isEmpty() || DriveOf(roots, Dir1->Path()) == drive)
        return;
    // On success the list's Change signal runs Dir1_Change, which updates the preferences and the
    // caption.
    if (Dir1->SetPath(drive))
        return;
    // A drive that cannot be read: back to the folder list's drive.
    SelectDriveOfFolder();
    KOB1::Prefs.BaseDirectoryPath = Dir1->Path();
}

// Keeps four things in step with the list: the base directory, the caption, through it
// Prefs.DataDir, and the drive box.
void SETUPFORM::Dir1_Change()
{
    KOB1::Prefs.BaseDirectoryPath = Dir1->Path();
    Datadir->setText(Dir1->Path());
    SelectDriveOfFolder();
}

void SETUPFORM::Datadir_Change() { KOB1::Prefs.DataDir = Datadir->text(); }

void SETUPFORM::MethDir_Change() { KOB1::Prefs.MethodsDir = MethDir->text(); }

void SETUPFORM::OpenFile_Click() { ChooseTrayGeometryFile(); }

// The namespace must be written out: the plain name would find this member first and call it
// without end.
bool SETUPFORM::ReadTrayGeometryFile(const QString& path) { return kobrix::ReadTrayGeometryFile(path); }

namespace {
// QPointer turns null when the label is destroyed, so ChooseTrayGeometryFile can test it even
// after the window that registered its label has gone.
QPointer<QLabel>& TrayFileCaption()
{
    static QPointer<QLabel> caption;
    return caption;
}
}  // namespace

void SETUPFORM::SetTrayFileCaption(QLabel* caption) { TrayFileCaption() = caption; }

// An empty result leaves the method's plate file and both captions as they were. Otherwise the
// file name replaces "None Selected" in Filename, which lets OK pass its first check.
void SETUPFORM::ChooseTrayGeometryFile()
{
    const QString chosen = ChooseAndReadTrayGeometryFile(KOB1::Prefs.MethodsDir);
    if (chosen.isEmpty())
        return;
    if (TrayFileCaption())
        TrayFileCaption()->setText(chosen);
    KOB1::CurMethod.ASSettings.TrayGeometryFile = chosen;
    Filename->setText(chosen);
}

// Any failed check returns before the preferences are written and leaves the dialog open. Ports
// are compared only with the autosampler on, since the diluter and autosampler port frames are
// hidden otherwise. With the fluorimeter on 1 and both others on 2, the first two comparisons pass
// and the third stops.
void SETUPFORM::Command1_Click()
{
    const Preferences& p = KOB1::Prefs;
    if (Filename->text() == NoneSelected && IsSet(p.AutoSampler)) {
        Sys().MsgBox(QStringLiteral("You must select a Plate Description File."), vbOKOnly | vbExclamation,
                     QStringLiteral("KOBRIX HELP"));
        return;
    }
    if (IsSet(p.AutoSampler)) {
        const QString title = QStringLiteral("KOBRIX");
        if (p.FlComPort == p.DilComPort) {
            Sys().MsgBox(QStringLiteral("The flourimeter and dilutor station have been assigned to the same COM "
                                        "port!  Please change."),
                         vbOKOnly, title);
            return;
        }
        if (p.FlComPort == p.AutoSampComPort) {
            Sys().MsgBox(QStringLiteral("The flourimeter and autosampler have been assigned to the same COM "
                                        "port!  Please change."),
                         vbOKOnly, title);
            return;
        }
        if (p.DilComPort == p.AutoSampComPort) {
            Sys().MsgBox(QStringLiteral("The dilutor station and autosampler have been assigned to the same COM "
                                        "port!  Please change."),
                         vbOKOnly, title);
            return;
        }
    }
    if (!WritePreferences())
        return;  // told; the dialog stays open
    Unload();
}

void SETUPFORM::Command2_Click()
{
    // Read before Unload, so that the decision does not rest on a control of a form already
    // unloaded.
    const bool exit = Command2->text() == QLatin1String("Exit");
    Unload();
    if (exit)
        Sys().EndProgram();
}

void SETUPFORM::Command3_Click()
{
    // The modal form hands its answer back through KOB1::NewFolderName; an empty name means there
    // is nothing to create.
    Forms::Get<NewFolder>().ShowModal();
    if (KOB1::NewFolderName.isEmpty())
        return;
    const QString folder = CreateFolderOrReport(Dir1->Path(), KOB1::NewFolderName);
    if (folder.isEmpty())
        return;
    KOB1::NewFolderName = folder;
    // Moving the list into the new folder also makes it the base directory, through Dir1_Change.
    Dir1->SetPath(folder);
}

void SETUPFORM::Command4_Click()
{
    SetFolderOrReport(KOB1::Prefs);
    // Rebuilds the list so that folders added on disk meanwhile appear; the listed folder stays
    // the same.
    Dir1->Refresh();
}
