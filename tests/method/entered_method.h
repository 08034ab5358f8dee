#pragma once
// A method set into CurMethod by a test, shown on the method screen as if the
// analyst had entered it and confirmed its colour table.
#include "core/kob1.h"
#include "method/kob.h"

namespace kobrix::test {

inline void ShowEnteredMethod(KOB& kob)
{
    KOB1::CurrentSample = 1;
    KOB1::ColorsBackup = KOB1::CurMethod.Colors;
    kob.ShowMethodValues();
    kob.SetColorsTag(QStringLiteral("Set"));
    KOB1::FileMethod.NumColors = KOB1::CurMethod.NumColors;
}

}  // namespace kobrix::test
