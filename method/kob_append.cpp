// KOB: continuing a run on an existing data file, and the stored controls.
#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "core/kob1.h"
#include "core/platform.h"
#include "method/kob.h"
#include "run/append_reader.h"
#include "run/trend.h"
#include "run/validation.h"

using namespace kobrix;

void KOB::ConnectAppend()
{
    connect(mnuDataItem, &QAction::triggered, this, [this] { mnuDataItem_Click(1); });
    connect(ShowExistControl, &QAction::triggered, this, &KOB::ShowExistControl_Click);
}

void KOB::mnuDataItem_Click(int Index)
{
    (void)Index;
    // Both flags are cleared before the file dialog opens, so they stay cleared even when the
    // analyst cancels it.
    KOB1::MethodOpened = False;
    KOB1::NewMethodFlag = False;
    if (!IsSet(OpenDataFileForAppend()))
        return;
    // The method is already on disk with its data, so the run starts through OKButton_Click, which
    // skips the checks and file creation of Save_Click.
    Save->hide();
    OKButton->show();
    SetDefaultButton(OKButton);
}

Flag KOB::OpenDataFileForAppend()
{
    using namespace KOB1;
    const QString path = ChooseExistingFile(Prefs.DataDir, QStringLiteral("FIX;*.SYN"));
    if (path.isEmpty())
        return False;
    // A failed read returns before the menu items are locked, so another file can be chosen.
    if (!ReadExistingDataFile(path))
        return False;
    SetMethodItemsEnabled(false);
    NewMethodFlag = False;
    CurMethod.MethodFromFile = True;
    FileMethod = CurMethod;
    ShowMethodValues();
    // Focus moves only after ShowMethodValues, which ends by making the method screen visible.
    MoveFocus(OKButton);
    ComputeAppendStatistics();
    ShowExistControl->setEnabled(true);
    return True;
}

bool KOB::ReadExistingDataFile(const QString& path)
{
    AppendCaptions captions;
    // The qualifier is needed: inside the class the plain name finds this one-argument member, not
    // the free function that fills the captions.
    if (!kobrix::ReadExistingDataFile(path, captions))
        return false;
    MethodFile->setText(captions.MethodFile);
    if (!captions.DataFile.isEmpty())
        DataFile->setText(captions.DataFile);
    // The controls stay locked until OKButton_Click or Cancel_Click unlocks them.
    EnableMethodControls(False);
    return true;
}

void KOB::ShowExistControl_Click()
{
    using namespace KOB1;
    if (ValidationDB.NumControls < 1) {
        Sys().MsgBox(QStringLiteral("There are no controls available for this dataset."), vbOKOnly,
                     QStringLiteral("KOBRIX"));
        return;
    }
    TrendFromMain = True;
    TrendShowCurrent = False;
    // Visibility is noted before ShowTrend, because the window returns idle with these controls
    // hidden.
    const bool methodScreen = Visible(IDFrame);
    const bool save = Visible(Save);
    const bool ok = Visible(OKButton);
    ShowTrend();
    // The window comes back on its idle screen; a method waiting for its run
    // (an appended data file) is shown again, or "OK" could not be reached.
    if (methodScreen) {
        // This call shows the buttons too, so each is then set back to its noted state; for an
        // appended run, Save is hidden and OKButton shown.
        ControlsVisible(true, true);
        Save->setVisible(save);
        OKButton->setVisible(ok);
        if (ok)
            MoveFocus(OKButton);
    }
}
