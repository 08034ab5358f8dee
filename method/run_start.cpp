/*
 * Holds two process-wide pointers through which the run start reaches replaceable objects. Each
 * setter swaps in the new pointer and hands back the old one, so a caller can restore it; nothing
 * here deletes either object.
 */
#include "method/run_start.h"

namespace kobrix {

namespace {
RunWindowStarter* installedStarter = nullptr;
AutosamplerSettingsCheck* installedCheck = nullptr;
}  // namespace

RunWindowStarter* SetRunWindowStarter(RunWindowStarter* starter)
{
    RunWindowStarter* previous = installedStarter;
    installedStarter = starter;
    return previous;
}

RunWindowStarter* InstalledRunWindowStarter() { return installedStarter; }

AutosamplerSettingsCheck* SetAutosamplerSettingsCheck(AutosamplerSettingsCheck* check)
{
    AutosamplerSettingsCheck* previous = installedCheck;
    installedCheck = check;
    return previous;
}

AutosamplerSettingsCheck* InstalledAutosamplerSettingsCheck() { return installedCheck; }

}  // namespace kobrix
