#pragma once
// NewFolder: asks for the name of a folder to create (SETUPFORM's "Create
// Folder"). The result is KOB1::NewFolderName: the typed name, trimmed, or ""
// when cancelled (Cancel, Escape or the close box) or when "Create Folder"
// finds the name empty (or blanks only), which closes the window silently.
// Any other name must be a single folder name (not "." or "..", no "/"):
// one that is not is shown in a "KOBRIX ERROR" box and the window stays
// open with the name selected.
#include "core/forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

class NewFolder : public kobrix::Form {
    Q_OBJECT
  public:
    NewFolder();

    QLabel* Label1 = nullptr;  // "New Folder Name"
    QLineEdit* NF = nullptr;
    QPushButton* Command1 = nullptr;  // "Create Folder"
    QPushButton* Command2 = nullptr;  // "Cancel"

  public slots:
    void Command1_Click();
    void Command2_Click();

  protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
};
