#pragma once
// The methods the run-file tests write families for, and the program-wide
// state those files are written from: a current folder holding DATA, the
// colour names, a fixed clock.
#include <QDir>
#include <gtest/gtest.h>

#include "core/kob1.h"
#include "support/files.h"
#include "support/scripted_platform.h"
#include "support/startup.h"

namespace kobrix::test {

// Colours 1, 2, ... of the table: excitation and emission wavelength,
// excitation and emission slit, and the index of the colour's name.
struct ColourRow {
    Single exWl, emWl, exSl, emSl;
    Integer name;
};
inline void SetColours(MethodRecord& m, std::initializer_list<ColourRow> rows)
{
    size_t c = 1;
    for (const ColourRow& r : rows) {
        m.Colors.ExWl[c] = r.exWl;
        m.Colors.EmWl[c] = r.emWl;
        m.Colors.ExSl[c] = r.exSl;
        m.Colors.EmSl[c] = r.emSl;
        m.Colors.ColorIdx[c] = r.name;
        ++c;
    }
}

// Fixed wavelengths only, by cuvette, three colours; the analyst and the
// sample texts hold a TAB and a CR LF, the third colour has no name.
inline MethodRecord CuvetteMethod()
{
    MethodRecord m;
    m.MethodFileName = QStringLiteral("/lab/METHODS/PLASMA.MTH");
    m.Fixed = True;
    m.Synch = False;
    m.NumColors = 3;
    m.NumPures = 3;
    m.Operator = QStringLiteral("J\tS");
    m.StudyId = QStringLiteral("Plasma\r\nbatch 7");
    m.FilterSetting = 3;
    m.PMTVoltage = -1;
    m.AmtSolvent = 2.5f;
    m.ScanSpeed = 480;
    m.ReadTime = 0.5f;
    m.ReadTimePures = 10;
    m.DeliveryMethod = 1;
    m.FileType = 2;
    SetColours(m, {{488, 520, 5, 5, 3}, {397.5f, 450, 2.5f, 7.5f, 0}, {340, 380.5f, 10, 20, -1}});
    return m;
}

// Fixed wavelengths and a synchronous scan, by autosampler, two colours.
inline MethodRecord BothAutosamplerMethod()
{
    MethodRecord m;
    m.MethodFileName = QStringLiteral("/lab/METHODS/mix.mth");
    m.Fixed = True;
    m.Synch = True;
    m.Spillover = True;
    m.NumColors = 2;
    m.NumPures = 2;
    m.Operator = QStringLiteral("MM");
    m.StudyId = QStringLiteral("Urine");
    m.FilterSetting = 7;
    m.PMTVoltage = 650;
    m.AmtSolvent = 1.5f;
    m.ScanSpeed = -240;
    m.ReadTime = 1;
    m.ReadTimePures = 2.5f;
    m.LowerLimit = 300;
    m.UpperLimit = 700.5f;
    m.MonochromatorOffset = 20;
    m.ScanDataInterval = 0.5f;
    m.SynchExSl = 5;
    m.SynchEmSl = 7.5f;
    m.DeliveryMethod = 2;
    m.FileType = 1;
    SetColours(m, {{350, 450, 5, 5, 1}, {470, 520, 10, 10, 13}});
    return m;
}

// The clock of RunFilesTest, as one reading.
inline ClockStamp TestClock()
{
    ClockStamp when;
    when.Date = QStringLiteral("02-03-2004");
    when.Time = QStringLiteral("05:06:07");
    return when;
}

inline QString LineEndOf(const MethodRecord& m)
{
    return m.FileType == 1 ? QStringLiteral("\r\n") : QStringLiteral("\r");
}

// A fresh program state in a fresh current folder that holds DATA, the
// colour names of the start-up, and the clock at 02-03-2004 05:06:07.
class RunFilesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        KOB1::ResetState();
        ASSERT_TRUE(QDir::setCurrent(folder.Path()));
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("DATA")));
        sys.SetClock(2, 3, 2004, 5, 6, 7);
        FillColorNames();
    }
    void TearDown() override { KOB1::ResetState(); }

    // The method as CurMethod, its line end as LineEnd.
    void Use(const MethodRecord& m)
    {
        KOB1::CurMethod = m;
        KOB1::LineEnd = LineEndOf(m);
    }
    // Readings() of colours 1, 2, ...
    static void SetReadings(std::initializer_list<Single> values)
    {
        size_t c = 1;
        for (Single v : values)
            KOB1::Readings[c++] = QVariant::fromValue(v);
    }

    TempFolder folder;
    ScriptedPlatform sys;

  private:
    CurrentFolderKeeper keeper_;  // before the folder goes
};

}  // namespace kobrix::test
