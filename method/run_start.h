#pragma once
// What the run start of the main window ("&Save As" and "OK") reaches
// beyond the main window and tests replace: the run window SAMPLING, and the
// check of the method's autosampler settings.
namespace kobrix {

// The run window as the run start shows it.
class RunWindowStarter {
  public:
    virtual ~RunWindowStarter() = default;
    // Loads SAMPLING when it is not loaded (its load handler runs) and shows
    // it modeless; the main window stays loaded behind it.
    virtual void ShowRunWindow() = 0;
};

// Installs a stand-in for the run window (tests of the run start; nullptr
// removes it); returns the previous one. Without one the run start shows
// SAMPLING itself.
RunWindowStarter* SetRunWindowStarter(RunWindowStarter* starter);
RunWindowStarter* InstalledRunWindowStarter();

// KOB1.ValidateAutosamplerSettings as the run start calls it.
class AutosamplerSettingsCheck {
  public:
    virtual ~AutosamplerSettingsCheck() = default;
    // Checks CurMethod.ASSettings, tells and corrects every failure itself
    // (and shows ASDILUTOR when it has not been opened yet); true when every
    // check passed.
    virtual bool ValidateAutosamplerSettings() = 0;
};

// Installs the check (nullptr removes it); returns the previous one.
// Without one the settings count as passed.
AutosamplerSettingsCheck* SetAutosamplerSettingsCheck(AutosamplerSettingsCheck* check);
AutosamplerSettingsCheck* InstalledAutosamplerSettingsCheck();

}  // namespace kobrix
