#pragma once
// A method that passes every method check: fixed and synchronous,
// autosampler delivery, two colours (four rows of the table filled).
#include "core/kob1.h"

namespace kobrix::test {

inline void FillPassingMethod(MethodRecord& m)
{
    m.Fixed = True;
    m.Synch = True;
    m.NumColors = 2;
    m.ScanSpeed = 480;
    m.ReadTime = 1;
    m.ReadTimePures = 10;
    m.SynchExSl = 5;
    m.SynchEmSl = 5;
    m.LowerLimit = 300;
    m.UpperLimit = 750;
    m.MonochromatorOffset = 20;
    m.ScanDataInterval = 1;
    m.Operator = QStringLiteral("JS");
    m.AmtSolvent = 2;
    m.StudyId = QStringLiteral("S");
    m.Repetitions = 1;
    m.DeliveryMethod = 2;
    m.ASSettings.StartingTube = 5;
    m.ASSettings.EndingTube = 96;
    const Single table[4][4] = {{350, 450, 5, 5}, {400, 600, 5, 5}, {450, 500, 5, 5}, {500, 550, 5, 5}};
    for (int i = 1; i <= 4; ++i) {
        m.Colors.ExWl[i] = table[i - 1][0];
        m.Colors.EmWl[i] = table[i - 1][1];
        m.Colors.ExSl[i] = table[i - 1][2];
        m.Colors.EmSl[i] = table[i - 1][3];
        m.Colors.ColorIdx[i] = Integer(i);
    }
}

}  // namespace kobrix::test
