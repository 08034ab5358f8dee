// KOB: the run start. "&Save As" commits the method and starts a new run on
// a new family of data files; "OK" starts a run on a data file opened for
// appending. Both end by showing the run window, which then owns the run.
#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "core/autosampler_link.h"
#include "core/filesel.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "method/kob.h"
#include "method/run_start.h"
#include "run/data_files.h"
#include "run/printout.h"
#include "run/sampling.h"

using namespace kobrix;

namespace {

const QString kCr = QStringLiteral("\r");
const QString kPressLine = QStringLiteral("Press:  Yes-Continue; No-Stop; Cancel-Continue without pures");

QString Whole(long value) { return FormatPattern(double(value), QStringLiteral("0")); }

// The pure-sample notification of a cuvette run.
QString CuvettePuresText()
{
    return QStringLiteral("The requested analysis requires a solvent blank be read first followed by ") +
           Whole(KOB1::CurMethod.NumPures) + QStringLiteral(" pure samples (one for each color present).") + kCr +
           kPressLine;
}

// The pure-sample notification of an autosampler run: the tubes that must
// hold the pures, and those of the standard and the blank when used.
QString AutosamplerPuresText()
{
    const MethodRecord& m = KOB1::CurMethod;
    const AutosamplerSettings& a = m.ASSettings;
    QString text = QStringLiteral("The requested analysis requires reading a pure sample for each color to be quantified.  ") +
                   QStringLiteral("The method calls for reading ") + Whole(m.NumPures) + QStringLiteral(" wavelengths so ") +
                   QStringLiteral("tubes ") + Whole(a.StartingTube) + QStringLiteral(" - ") +
                   Whole(long(a.StartingTube) + m.NumPures - 1) + QStringLiteral(" must contain pure samples.");
    if (IsSet(a.HasStandard))
        text += kCr + QStringLiteral("Standard is required in tube position ") + Whole(a.StandardTube) + QStringLiteral(".");
    if (IsSet(a.HasBlank))
        text += kCr + QStringLiteral("Blank (pure solvent) is required in tube position ") + Whole(a.BlankTube) +
                QStringLiteral(".");
    return text + kCr + kPressLine;
}

// The file dialog asks before replacing the one name typed; the other
// members of the family (any letter case) are asked about here.
bool FamilyMayBeWritten(const QString& path)
{
    const QStringList existing =
        ExistingFamilyFiles(DataBasePath(path), DataFileExtensions(KOB1::CurMethod), path);
    if (existing.isEmpty())
        return true;
    const QString text = QStringLiteral("Data files of this name already exist:") + kCr + existing.join(kCr) + kCr +
                         QStringLiteral("Start the new run with this name anyway?  Files of the same names are replaced.");
    return Sys().MsgBox(text, vbYesNo | vbExclamation, QStringLiteral("KOBRIX QUESTION")) == vbYes;
}

}  // namespace

void KOB::ConnectRunStart()
{
    connect(Save, &QPushButton::clicked, this, &KOB::Save_Click);
    connect(OKButton, &QPushButton::clicked, this, &KOB::OKButton_Click);
}

bool KOB::AutosamplerSettingsPass()
{
    AutosamplerSettingsCheck* check = InstalledAutosamplerSettingsCheck();
    return !check || check->ValidateAutosamplerSettings();
}

void KOB::ShowRunWindow()
{
    if (RunWindowStarter* starter = InstalledRunWindowStarter()) {
        starter->ShowRunWindow();
        return;
    }
    Forms::Get<SAMPLING>().ShowModeless();
}

bool KOB::CreateDataFiles(const QString& path)
{
    QString caption;
    const bool created = kobrix::CreateDataFiles(path, caption);
    if (!caption.isEmpty())
        DataFile->setText(caption);
    return created;
}

void KOB::PrintRunHeader(Flag NewRun) { kobrix::PrintRunHeader(NewRun); }

Flag KOB::SelectDataFile()
{
    using namespace KOB1;
    const QString extension = IsSet(CurMethod.Fixed) ? QStringLiteral("FIX") : QStringLiteral("SYN");
    const QString path = FILESEL::SelectFile(Prefs.DataDir, extension, 2, cdlOFNOverwritePrompt);
    if (path.isEmpty())
        return False;
    if (!FamilyMayBeWritten(path))
        return False;  // as if the dialog had been cancelled
    ChosenFileName = path.toLower();
    CurMethod.DataBaseName = DataBaseFileName(path);
    if (!CreateDataFiles(path))
        return False;
    NewMethodFlag = True;
    return True;
}

void KOB::Save_Click()
{
    using namespace KOB1;
    MethodRecord& m = CurMethod;

    // 1. The method checks and the method's Save-As, when needed.
    if ((IsSet(NewMethodFlag) && !IsSet(MethodOpened)) || IsSet(MethodHasChanged()) || IsSet(MethodOpened)) {
        if (!IsSet(ValidateAndSaveMethod()))
            return;
    }

    // 2-4. The data files, the header on the printer, the blank screen.
    if (!IsSet(SelectDataFile()))
        return;
    if (IsSet(m.PrintResults))
        PrintRunHeader(True);
    ControlsVisible(false, false);

    // 5. The autosampler: its settings are checked at every run start (the
    // check sends nothing); the link opens only on a pass.
    if (m.DeliveryMethod == 2 && AutosamplerSettingsPass()) {
        if (!ASPorts().Comm1.PortOpen())
            KOB1::ConnectAutosampler();
        ASInitDone = True;
    }

    // 6-7.
    if (IsSet(m.Synch))
        m.Spillover = True;
    ResetPureNumber = False;
    PuresPending = Flag((MethodOpened | NewMethodFlag) & m.Spillover);

    // 8. Too few controls for the median checks: build the databases?
    if (ValidationDB.NumControls < 3) {
        const int answer = Sys().MsgBox(
            QStringLiteral("There are insufficient control and/or blank samples to perform median checks.  ") +
                QStringLiteral("Build a database before proceeding?"),
            vbYesNo | vbQuestion, QStringLiteral("Database Build?"));
        BuildingDBs = answer == vbYes ? True : False;
    }

    // 9. The solvent blank and the pures.
    if (IsSet(PuresPending)) {
        int answer = 0;
        const QString title = QStringLiteral("Pure Blank Notification");
        if (m.DeliveryMethod == 1) {
            answer = Sys().MsgBox(CuvettePuresText(), vbYesNoCancel | vbQuestion, title);
        } else if (m.DeliveryMethod == 2) {
            ResetPureNumber = True;
            answer = Sys().MsgBox(AutosamplerPuresText(), vbYesNoCancel | vbQuestion, title);
        }
        if (answer == vbNo) {
            // Every file of the run is closed after each line; the files
            // created stay on disk.
            DataFile->setText(QStringLiteral("Not Loaded"));
            MethodFile->setText(QStringLiteral("Not Loaded"));
            for (QAction* a : {mnuNewItem[1], mnuNewItem[2], mnuDataItem})
                a->setEnabled(true);
            for (QAction* a : {Watercell, Intensity, Setup, ShowExistControl})
                a->setEnabled(false);
            ControlsVisible(false, true);
            return;
        }
        if (answer == vbCancel) {
            ResetPureNumber = False;
            PuresPending = False;
            SolventBlankPending = False;
            CurrentSample = 0;
            if (m.DeliveryMethod == 1)
                CurrentSample = 1;
            PuresRead = 0;
        }
    }

    // 10.
    ShowRunWindow();
}

void KOB::OKButton_Click()
{
    using namespace KOB1;
    MethodRecord& m = CurMethod;
    // The settings are checked before anything else of the run happens: a
    // failure leaves the appended method on the screen, still locked.
    if (m.DeliveryMethod == 2) {
        if (!AutosamplerSettingsPass())
            return;
        if (!ASPorts().Comm1.PortOpen())
            KOB1::ConnectAutosampler();
    }
    EnableMethodControls(True);
    if (IsSet(m.PrintResults))
        PrintRunHeader(False);
    ControlsVisible(false, false);
    // An appended run reads no pures and never counts as the run whose file
    // the run window may delete.
    PuresPending = False;
    SolventBlankPending = False;
    ResetPureNumber = False;
    PuresRead = 0;
    BuildingDBs = False;
    ShowRunWindow();
}
