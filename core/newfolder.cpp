/*
 * Asks for one folder name and leaves the answer in KOB1::NewFolderName, where an empty string
 * means that there is nothing to create. Both buttons set that string first and call Unload
 * afterwards; the close box is handled in Form_QueryUnload. The folder itself is not created here,
 * so the code that opens the dialog has to read the string once it has closed.
 */
#include "core/newfolder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/kob1.h"
#include "core/prefs_file.h"

using namespace kobrix;

NewFolder::NewFolder() : Form(Kind::Dialog)
{
    setObjectName(QStringLiteral("NewFolder"));
    setWindowTitle(QStringLiteral("New Folder"));

    Label1 = new QLabel(QStringLiteral("New Folder Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    NF = new QLineEdit(this);
    NF->setObjectName(QStringLiteral("NF"));
    Label1->setBuddy(NF);
    Command1 = new QPushButton(QStringLiteral("Create Folder"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(TwipsToPixelsX(240), TwipsToPixelsY(240), TwipsToPixelsX(240), TwipsToPixelsY(240));
    grid->setVerticalSpacing(TwipsToPixelsY(120));
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(NF, 1, 0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(TwipsToPixelsX(120));
    // The stretch takes up the spare width, which keeps both buttons at the right edge.
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 2, 0);
    setMinimumWidth(TwipsToPixelsX(4500));

    setTabOrder(NF, Command1);
    setTabOrder(Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &NewFolder::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &NewFolder::Command2_Click);
    SetDefaultButton(Command1);
    SetCancelButton(Command2);
}

void NewFolder::Form_Load() { CentreOnScreen(); }

void NewFolder::Form_Activate() { MoveFocus(NF); }

void NewFolder::Command1_Click()
{
    // An empty name (blanks only included) creates nothing and says nothing:
    // the dialog closes as with Cancel.
    if (NF->text().trimmed().isEmpty()) {
        KOB1::NewFolderName.clear();
        Unload();
        return;
    }
    QString name;
    // On failure the form stays loaded and KOB1::NewFolderName keeps its old value. Selecting the
    // text lets the next keystroke replace the rejected name.
    if (!FolderNameOrReport(NF->text(), name)) {
        MoveFocus(NF);
        NF->selectAll();
        return;
    }
    KOB1::NewFolderName = name;
    Unload();
}

void NewFolder::Command2_Click()
{
    KOB1::NewFolderName.clear();
    Unload();
}

// The test on UnloadMode matters: clearing for every mode could wipe out the name that
// Command1_Click stores just before it calls Unload.
void NewFolder::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    (void)Cancel;
    // The close box is a Cancel: no name from an earlier use stays behind.
    if (UnloadMode == vbFormControlMenu)
        KOB1::NewFolderName.clear();
}
