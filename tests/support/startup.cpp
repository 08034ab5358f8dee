/*
 * Puts the program's global state into a known condition for tests, and restores the process-wide
 * current folder through an object's lifetime. SetStartupState comes before SetPreferences, since
 * its reset would otherwise come after the values set there.
 */
#include "support/startup.h"

#include <QDir>

namespace kobrix::test {

void SetStartupState(const QString& appDir)
{
    KOB1::ResetState();
    KOB1::AppDir = appDir;
    KOB1::PrefsPath = appDir + QStringLiteral("KOBRIX.PRF");
    KOB1::FluorimeterName = {QString(), QStringLiteral("LS-50"), QStringLiteral("LS-50B")};
}

void SetPreferences(Integer model, Integer flPort, Integer dilPort, Integer asPort, Flag printer,
                    Flag sampler, const QString& base, const QString& tray)
{
    Preferences& p = KOB1::Prefs;
    p.Fluorimeter = model;
    p.FlComPort = flPort;
    p.DilComPort = dilPort;
    p.AutoSampComPort = asPort;
    p.Printer = printer;
    p.AutoSampler = sampler;
    p.BaseDirectoryPath = base;
    // Unlike the other values, this one belongs to the current method, not to Prefs.
    KOB1::CurMethod.ASSettings.TrayGeometryFile = tray;
}

CurrentFolderKeeper::CurrentFolderKeeper() : path_(QDir::currentPath()) {}

CurrentFolderKeeper::~CurrentFolderKeeper() { QDir::setCurrent(path_); }

}  // namespace kobrix::test
