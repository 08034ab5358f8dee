#pragma once
// The start-up state tests of the preferences begin from: the program's
// folder and KOBRIX.PRF in a temporary folder, the fluorimeter names the
// program's start sets, the preferences it holds, and the current folder put
// back afterwards (the code under test may change it).
#include <QString>

#include "core/kob1.h"

namespace kobrix::test {

// A fresh program state whose folder is `appDir` (ending with "/"), its
// KOBRIX.PRF there, and the fluorimeter names table filled.
void SetStartupState(const QString& appDir);

// The preferences the program holds, and the plate file of the method.
void SetPreferences(Integer model, Integer flPort, Integer dilPort, Integer asPort, Flag printer,
                    Flag sampler, const QString& base, const QString& tray);

// The 14 colour names as the start-up fills them.
inline void FillColorNames()
{
    const char* const names[14] = {"Tissue", "Blue",   "Blue-Green", "Green",   "Yellow-Green",
                                   "Yellow", "Orange", "Orange-Red", "Red",     "Carmine",
                                   "Crimson", "DarkRed", "Scarlet",  "Violet"};
    for (int k = 0; k < 14; ++k)
        KOB1::ColorName[size_t(k)] = QString::fromLatin1(names[k]);
}

// Notes the current folder and makes it current again when it goes.
class CurrentFolderKeeper {
  public:
    CurrentFolderKeeper();
    ~CurrentFolderKeeper();
    CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
    CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;
    // The folder that was current when this was made.
    QString Path() const { return path_; }

  private:
    QString path_;
};

}  // namespace kobrix::test
