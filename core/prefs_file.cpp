/*
 * Writes and reads the preferences file and finds or creates the DATA and METHODS folders below
 * the base folder. ReadPreferences asks for the values one after another without naming a key, so
 * its order and that of PreferencesFileText have to change together. Both ends work on the shared
 * KOB1::Prefs, and the reader goes through the shared File5, which it closes on every way out once
 * it is opened. The two data folders are not stored in the file: they are derived from the base
 * folder again after each read. The folder routines ending in OrReport show a failure themselves,
 * so a caller only acts on the result.
 */
#include "core/prefs_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "core/filesel.h"
#include "core/keyed.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/plate_file.h"
#include "core/platform.h"
#include "core/savefile.h"

namespace kobrix {

namespace {

const QString ProgramTitle = QStringLiteral("KOBRIX");
const QString ErrorTitle = QStringLiteral("KOBRIX ERROR");

void AddLine(QByteArray& text, const QString& line)
{
    text += line.toUtf8();
    text += "\r\n";
}

// Ends the program; false for the caller to stop reading should the end return.
bool PreferencesReadError()
{
    // Closed before the box opens, since nothing after EndProgram can be relied on to do it.
    File5().Close();
    Sys().MsgBox(QStringLiteral("Error reading preferences file."), vbOKOnly, ProgramTitle);
    Sys().EndProgram();
    return false;
}

// One of lines 2 to 6: a number, and for a port one of 1 to 4.
bool ReadNumberLine(Integer& value, bool isPort)
{
    if (!ReadIntegerValue(value))
        return PreferencesReadError();
    // Only ports have a range. The flag lines accept any number, which the caller reduces to True
    // or False.
    if (isPort && (value < MinPort || value > MaxPort))
        return PreferencesReadError();
    return true;
}

void ReportFolderError(const QString& path, const QString& error)
{
    Sys().MsgBox(path + QStringLiteral(": ") + error, vbOKOnly | vbExclamation, ProgramTitle);
}

}  // namespace

// ---- The file --------------------------------------------------------------

QByteArray PreferencesFileText(const Preferences& prefs, const QString& modelName,
                               const QString& trayGeometryFile)
{
    QByteArray text;
    AddLine(text, QStringLiteral("Fluorimeter?=") + modelName);
    AddLine(text, QStringLiteral("FlComPort?=") + PlainInt(prefs.FlComPort));
    AddLine(text, QStringLiteral("DilComPort?=") + PlainInt(prefs.DilComPort));
    AddLine(text, QStringLiteral("AutoSampComPort?=") + PlainInt(prefs.AutoSampComPort));
    AddLine(text, QStringLiteral("Printer?=") + PlainInt(prefs.Printer));
    AddLine(text, QStringLiteral("AutoSampler?=") + PlainInt(prefs.AutoSampler));
    AddLine(text, QStringLiteral("BaseDirectoryPath?=") + prefs.BaseDirectoryPath);
    if (IsSet(prefs.AutoSampler))
        AddLine(text, QStringLiteral("TrayGeometryFile?=") + trayGeometryFile);
    return text;
}

bool WritePreferences()
{
    // A relative PrefsPath is resolved against this folder. The change holds for the whole process
    // and is not undone afterwards.
    if (!KOB1::AppDir.isEmpty())
        QDir::setCurrent(KOB1::AppDir);
    const Integer model = KOB1::Prefs.Fluorimeter;
    // Guards the table lookup: a model outside FluorimeterName gives an empty name instead of a
    // read past the end, and that line comes back as model 2.
    const bool known = model >= 0 && model < Integer(KOB1::FluorimeterName.size());
    const QString modelName = known ? KOB1::FluorimeterName[model] : QString();
    return WriteWholeFileOrReport(
        KOB1::PrefsPath,
        PreferencesFileText(KOB1::Prefs, modelName, KOB1::CurMethod.ASSettings.TrayGeometryFile));
}

void ReadPreferences()
{
    if (!IsSet(FILESEL::FileExists(KOB1::PrefsPath)))
        return;
    SeqInput& file = File5();
    // A file that cannot be opened reads as an empty one: the read error below.
    file.Open(KOB1::PrefsPath);

    Preferences& p = KOB1::Prefs;
    p.Fluorimeter = ReadStringValue() == QLatin1String("LS-50") ? 1 : 2;
    // The chain stops at the first bad line, so one error box appears, not three. The values go
    // straight into KOB1::Prefs, with no copy to fall back on.
    if (!ReadNumberLine(p.FlComPort, true) || !ReadNumberLine(p.DilComPort, true) ||
        !ReadNumberLine(p.AutoSampComPort, true))
        return;
    Integer flag = 0;
    if (!ReadNumberLine(flag, false))
        return;
    // Brings both spellings of "on" to one value: the 1 set by SetFirstRunPreferences is written
    // as 1 and comes back as -1.
    p.Printer = flag != 0 ? True : False;
    if (!ReadNumberLine(flag, false))
        return;
    p.AutoSampler = flag != 0 ? True : False;

    const QString base = ReadStringValue();
    // Tested before the assignment, so that the end mark cannot end up as the base folder.
    if (base == EofMark) {
        PreferencesReadError();
        return;
    }
    p.BaseDirectoryPath = base;
    DeriveDataFolders(p);

    if (!IsSet(p.AutoSampler)) {
        file.Close();
        return;
    }
    QString tray = ReadStringValue();
    file.Close();
    if (tray == EofMark)
        tray.clear();
    KOB1::CurMethod.ASSettings.TrayGeometryFile = tray;
    if (!tray.isEmpty())
        ReadTrayGeometryFile(tray);
}

void SetFirstRunPreferences(Preferences& prefs, const QString& shownFolder)
{
    // The same number that ReadPreferences gives to every model name other than "LS-50".
    prefs.Fluorimeter = 2;
    prefs.FlComPort = 1;
    prefs.DilComPort = 2;
    prefs.AutoSampComPort = 3;
    prefs.Printer = 1;
    prefs.AutoSampler = 0;
    prefs.BaseDirectoryPath = shownFolder;
}

// ---- The base folder and its sub-folders ---------------------------------

QString JoinPath(const QString& base, const QString& name)
{
    // Keeps the root folder right: "/" and "DATA" give "/DATA", not "//DATA".
    if (base.endsWith(QLatin1Char('/')))
        return base + name;
    return base + QLatin1Char('/') + name;
}

QString ExistingSubFolder(const QString& base, const QString& upperName)
{
    // QDir takes an empty path as the current folder, which would then be searched by mistake.
    if (base.isEmpty())
        return {};
    const QDir dir(base);
    if (!dir.exists())
        return {};
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    // The listing comes unsorted, so it is sorted to make the choice repeatable. With "data" and
    // "Data" both present, "Data" is taken, as capitals sort first; an exact "DATA" still wins
    // over either, because the loop goes on looking for it after the first match.
    std::sort(names.begin(), names.end());
    QString found;
    for (const QString& name : names) {
        if (name.toUpper() != upperName)
            continue;
        if (name == upperName)
            return name;
        if (found.isEmpty())
            found = name;
    }
    return found;
}

QString SubFolderPath(const QString& base, const QString& upperName)
{
    const QString existing = ExistingSubFolder(base, upperName);
    return JoinPath(base, existing.isEmpty() ? upperName : existing);
}

void DeriveDataFolders(Preferences& prefs)
{
    prefs.DataDir = SubFolderPath(prefs.BaseDirectoryPath, QStringLiteral("DATA"));
    prefs.MethodsDir = SubFolderPath(prefs.BaseDirectoryPath, QStringLiteral("METHODS"));
}

bool MakeFolder(const QString& path, QString& error)
{
    // Gives the error that mkdir itself reports for an empty path.
    if (path.isEmpty()) {
        error = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    // Makes the last folder of the path only, so its parent must exist. The process's umask
    // narrows the 0777.
    if (::mkdir(native.constData(), 0777) == 0)
        return true;
    // Saved at once, because the calls that follow may overwrite errno.
    const int err = errno;
    // EEXIST is also the answer when a plain file has the name, hence the check that it is a
    // folder.
    if (err == EEXIST && QFileInfo(path).isDir())
        return true;
    error = QString::fromLocal8Bit(std::strerror(err));
    return false;
}

bool SetFolderOrReport(Preferences& prefs)
{
    bool ok = true;
    const QString base = prefs.BaseDirectoryPath;
    // Pairs each name with a pointer into prefs, so the loop fills the fields directly. A field
    // receives its path before the folder is made and keeps it when that fails.
    struct Sub {
        const char* upper;
        QString* dir;
    } subs[] = {{"DATA", &prefs.DataDir}, {"METHODS", &prefs.MethodsDir}};
    for (const Sub& s : subs) {
        const QString upper = QString::fromLatin1(s.upper);
        const QString existing = ExistingSubFolder(base, upper);
        *s.dir = JoinPath(base, existing.isEmpty() ? upper : existing);
        if (!existing.isEmpty())
            continue;
        QString error;
        if (!MakeFolder(*s.dir, error)) {
            ReportFolderError(*s.dir, error);
            ok = false;
        }
    }
    return ok;
}

QString SingleFolderName(const QString& typed)
{
    const QString name = typed.trimmed();
    // Tested after trimming, so that " .. " is refused like "..", which would lead out of the
    // parent folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    }
    return name;
}

bool FolderNameOrReport(const QString& typed, QString& name)
{
    name = SingleFolderName(typed);
    if (!name.isEmpty())
        return true;
    // The refused name comes back empty in `name`, so the message is built from what was typed.
    const QString shown = typed.trimmed();
    const QString text = shown.isEmpty()
                             ? QStringLiteral("Please enter a folder name.")
                             : QLatin1Char('"') + shown +
                                   QStringLiteral("\" is not a valid folder name: use one folder name "
                                                  "without \"/\".");
    Sys().MsgBox(text, vbOKOnly | vbExclamation, ErrorTitle);
    return false;
}

QString CreateFolderOrReport(const QString& parent, const QString& typedName)
{
    QString name;
    if (!FolderNameOrReport(typedName, name))
        return {};
    // Built from the trimmed name: "/lab" and " Run 1 " give "/lab/Run 1".
    const QString path = JoinPath(parent, name);
    QString error;
    if (!MakeFolder(path, error)) {
        ReportFolderError(path, error);
        return {};
    }
    return path;
}

}  // namespace kobrix
