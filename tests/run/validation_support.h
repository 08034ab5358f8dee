#pragma once
// Shared set-up of the validation tests: a fresh program state with a
// two-colour method whose history files lie in a temporary folder, the
// scripted platform with a fixed clock, and a run-window side that records
// every grid mark and notice and answers the out-of-range dialog from a queue.
// SetUp and TearDown may be called again inside a test to run a table of
// cases, each from the same start.
#include <deque>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "core/kob1.h"
#include "run/validation.h"
#include "support/files.h"
#include "support/scripted_platform.h"

namespace kobrix::test {

constexpr Colour kGreen = RGB(0, 255, 0);
constexpr Colour kBlue = RGB(0, 0, 255);
constexpr Colour kRed = RGB(255, 0, 0);
constexpr Colour kYellow = RGB(255, 255, 0);
constexpr Colour kWhite = RGB(255, 255, 255);

class RecordingRunWindow : public ValidationWindow {
  public:
    void MarkGrid(const std::vector<GridMark>& m) override { marks.insert(marks.end(), m.begin(), m.end()); }
    Integer AskOutOfRange() override
    {
        ++asked;
        if (answers.empty()) {
            ADD_FAILURE() << "the out-of-range dialog was not expected";
            return vbCancel;
        }
        const Integer a = answers.front();
        answers.pop_front();
        return a;
    }
    QString CommentText() override { return comment; }
    void Tell(const QString& text) override { told << text; }

    // The marks of one row, in order.
    std::vector<GridMark> RowMarks(Integer row) const
    {
        std::vector<GridMark> out;
        for (const GridMark& m : marks)
            if (m.Row == row)
                out.push_back(m);
        return out;
    }

    std::vector<GridMark> marks;
    std::deque<Integer> answers;
    int asked = 0;
    QString comment;
    QStringList told;
};

class ValidationTest : public ::testing::Test {
  protected:
    static constexpr Integer kRow = 5;

    void SetUp() override
    {
        KOB1::ResetState();
        sys.SetClock(2, 3, 2004, 5, 6, 7);
        KOB1::CurMethod.NumColors = 2;
        KOB1::CurMethod.Fixed = True;
        KOB1::CurMethod.FixControlFile = folder.File(QStringLiteral("RUN7.CTL"));
        KOB1::CurMethod.FixBlankFile = folder.File(QStringLiteral("RUN7.BLK"));
        KOB1::LineEnd = QStringLiteral("\r");
        KOB1::LimitColor[1] = kGreen;
        KOB1::LimitColor[2] = kBlue;
        KOB1::LimitColor[3] = kRed;
        KOB1::ValidationDB.DbHeaderLines = 3;
        KOB1::GridRow = kRow;
        KOB1::CurrentSample = 12;
        WriteBytes(KOB1::CurMethod.FixControlFile, kHeader);
        WriteBytes(KOB1::CurMethod.FixBlankFile, kHeader);
        window = RecordingRunWindow();
        SetValidationWindow(&window);
    }

    void TearDown() override
    {
        SetValidationWindow(nullptr);
        KOB1::ResetState();
    }

    // A history in memory as the loaders leave it: the values of colour 1
    // (colour 2 holds 1, 2, 3, ... so that its reading of 2 stays inside).
    static void SetHistory(Integer kind, std::initializer_list<float> values, Integer group = 1)
    {
        ValidationDatabase& d = KOB1::ValidationDB;
        auto& sorted = kind == ControlKind ? d.CtlSorted : d.BlankSorted;
        auto& arrival = kind == ControlKind ? d.CtlHistory : d.BlankHistory;
        auto& groups = kind == ControlKind ? d.CtlGroup : d.BlankGroup;
        int n = 0;
        for (float v : values) {
            ++n;
            arrival[1][size_t(n)] = sorted[1][size_t(n)] = v;
            arrival[2][size_t(n)] = sorted[2][size_t(n)] = float(n);
            groups[size_t(n)] = group;
        }
        (kind == ControlKind ? d.NumControls : d.NumBlanks) = Integer(n);
        if (kind == ControlKind)
            KOB1::SortControlDatabase();
        else
            KOB1::SortBlankDatabase();
    }

    static void SetReading(float colour1, float colour2 = 2)
    {
        KOB1::Readings[1] = colour1;
        KOB1::Readings[2] = colour2;
    }

    static QByteArray ControlFile() { return ReadBytes(KOB1::CurMethod.FixControlFile); }
    static QByteArray BlankFile() { return ReadBytes(KOB1::CurMethod.FixBlankFile); }

    static inline const QByteArray kHeader = "CONTROL FILE: x\rexwl/exsl\t350/5\t400/5\r"
                                             "emwl/emsl\t450/5\t600/5\tDate\tTime\tComment\r";

    TempFolder folder;
    ScriptedPlatform sys;
    RecordingRunWindow window;
};

}  // namespace kobrix::test
