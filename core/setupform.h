#pragma once
// SETUPFORM, "KOBRIX Setup": the installation's preferences. The instrument
// model, the serial ports of the fluorimeter, the dilutor station and the
// autosampler, whether a printer and an autosampler are there, the base
// folder with its DATA and METHODS sub-folders and, with an autosampler, the
// plate description file. Every option, check box and folder change takes
// effect in KOB1::Prefs at once (Cancel undoes nothing); OK checks the
// entries and writes KOBRIX.PRF. Shown modally by KOB's "Setup &Fluorimeter"
// and, when KOBRIX.PRF is missing at start-up, before anything else: then
// the Cancel button reads "Exit" and ends the program without writing.
//
// The base folder is chosen with Drive1 and Dir1:
//   Drive1  the roots of the mounted file systems ("/" at least), the one
//           holding Dir1's folder selected; choosing one moves Dir1 to it.
//   Dir1    a FolderList: the sub-folders of one folder, ".." first (except
//           at "/"); a double-click or Enter on an entry goes into it,
//           Backspace goes up. Its Change makes its folder the base folder.
// The plate description file is chosen through the common file dialog of the
// platform (Sys().FileDialog, by way of FILESEL::SelectFile).
#include <QLabel>
#include <QListView>
#include <QString>
#include <QStringList>

#include "core/forms.h"
#include "core/types.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kobrix {

class FolderFilter;

// A label whose caption written from code raises Change when it really
// changes, and which shows a long path with its middle elided (the whole
// path stays its text and its tool tip). Write it through this class.
class PathCaption : public QLabel {
    Q_OBJECT
  public:
    explicit PathCaption(QWidget* parent = nullptr);
    void setText(const QString& text);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  signals:
    void Change();

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A folder list: the sub-folders of Path() (hidden ones left out), listed by
// a QFileSystemModel, with ".." first to go up. The listing fills in as the
// model reads the folder; Path() and Change are immediate.
class FolderList : public QListView {
    Q_OBJECT
  public:
    explicit FolderList(QWidget* parent = nullptr);

    QString Path() const { return path_; }
    // Moves to the folder at `path` (made absolute and clean); Change runs
    // when the folder really changes. False, and nothing changes, when it is
    // not a folder that can be read.
    bool SetPath(const QString& path);
    // Lists the folder afresh (folders made or removed since).
    void Refresh();
    // The folder an entry of the list leads to (Path()'s parent for "..").
    QString FolderAt(const QModelIndex& index) const;
    // The names shown, in order ("..", then the sub-folders).
    QStringList Entries() const;
    // Goes into the folder of an entry, as a double-click does.
    void Enter(const QModelIndex& index);

  signals:
    void Change();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildModel();
    void ShowPath();

    QString path_;
    QFileSystemModel* model_ = nullptr;
    FolderFilter* filter_ = nullptr;
};

// The roots of the mounted file systems that can hold a base folder: "/"
// first, then the others that are folders, ready and writable, by name.
QStringList DriveRoots();

// The root among `roots` that holds `path` (the longest that does), or ""
// when none does.
QString DriveOf(const QStringList& roots, const QString& path);

}  // namespace kobrix

class SETUPFORM : public kobrix::Form {
    Q_OBJECT
  public:
    SETUPFORM();

    QGroupBox* Frame1 = nullptr;  // "Fluorimeter"
    kobrix::OptionGroup* Machine = nullptr;  // 1 LS-50, 2 LS-50B
    QGroupBox* Frame2 = nullptr;  // "Fluorimeter COM Port"
    kobrix::OptionGroup* COMFOption = nullptr;  // 1-4
    QGroupBox* DilutorFrame = nullptr;  // "Diluter COM Port"
    kobrix::OptionGroup* COMDOption = nullptr;  // 1-4
    QGroupBox* AutoSamplerFrame = nullptr;  // "Autosampler COM Port"
    kobrix::OptionGroup* COMAOption = nullptr;  // 1-4
    QCheckBox* AutoSampBox = nullptr;
    QCheckBox* Printavail = nullptr;

    QGroupBox* ASPDF = nullptr;  // "Autosampler": the plate description file
    QPushButton* OpenFile = nullptr;
    QLabel* Label6 = nullptr;
    kobrix::PathCaption* Filename = nullptr;  // the path, or "None Selected"

    QLabel* Label3 = nullptr;  // "Base Directory"
    kobrix::PathCaption* Datadir = nullptr;  // the folder shown by Dir1
    QComboBox* Drive1 = nullptr;
    kobrix::FolderList* Dir1 = nullptr;
    QLineEdit* MethDir = nullptr;  // never filled, kept hidden
    QPushButton* Command4 = nullptr;  // "Set Folder"
    QLabel* Label4 = nullptr;  // "New Folder Name"
    QPushButton* Command3 = nullptr;  // "Create Folder"
    QPushButton* Command1 = nullptr;  // "OK"
    QPushButton* Command2 = nullptr;  // "Cancel", "Exit" on the first run

    // The plate description file reader of this window (core/plate_file.h).
    bool ReadTrayGeometryFile(const QString& path);
    // "Choose File": the Open dialog in Prefs.MethodsDir; a file read whole
    // is shown in Filename and in the caption set below (KOB.TGFile) and kept
    // in CurMethod.ASSettings.TrayGeometryFile.
    void ChooseTrayGeometryFile();

    // The main window's caption of the plate description file, which "Choose
    // File" writes too. The main window lives above this dialog and hands it
    // over when it is built; the caption going away clears it.
    static void SetTrayFileCaption(QLabel* caption);

  public slots:
    void Machine_Click(int Index);
    void COMFOption_Click(int Index);
    void COMDOption_Click(int Index);
    void COMAOption_Click(int Index);
    void AutoSampBox_Click();
    void Printavail_Click();
    void Drive1_Change();
    void Dir1_Change();
    void Datadir_Change();
    void MethDir_Change();
    void OpenFile_Click();
    void Command1_Click();  // OK
    void Command2_Click();  // Cancel / Exit
    void Command3_Click();  // Create Folder
    void Command4_Click();  // Set Folder

  protected:
    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

  private:
    // Shows or hides the three autosampler frames and sets the height.
    void ShowAutosamplerFrames(bool shown);
    void SetHeight(int twips);
    // Selects the root of Dir1's folder in Drive1 (its handler finds Dir1
    // already there and does nothing).
    void SelectDriveOfFolder();
};
