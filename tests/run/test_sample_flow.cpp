// The window-free half of the run window's flow: entries, prompts and the
// questions of the answer buttons.
#include <gtest/gtest.h>

#include "core/kob1.h"
#include "run/sample_flow.h"
#include "support/qstring_print.h"

namespace kobrix::test {
namespace {

// Each text goes through both parsers, trimmed first, so " 24.5 " counts as 24.5. Halves go to the
// even neighbour: 24.5 gives 24, 5.5 gives 6 and 4.5 gives 4, which the tube range then refuses
// because 4 is below 5.
TEST(SampleFlowTest, EntriesTakeAWholeNumberInTheirRange)
{
    const struct {
        const char* text;
        Entry sample;  // SampleNumberEntry
        Integer value;
        Entry tube;  // TubeEntry(5, 96)
    } rows[] = {
        {"", Entry::Empty, 0, Entry::Empty},
        {"25", Entry::Accepted, 25, Entry::Accepted},
        {" 24.5 ", Entry::Accepted, 24, Entry::Accepted},
        {"5.5", Entry::Accepted, 6, Entry::Accepted},
        {"4.5", Entry::Accepted, 4, Entry::Refused},
        {"96", Entry::Accepted, 96, Entry::Accepted},
        {"97", Entry::Accepted, 97, Entry::Refused},
        {"0", Entry::Refused, 0, Entry::Refused},
        {"-3", Entry::Refused, 0, Entry::Refused},
        {"32767", Entry::Accepted, 32767, Entry::Refused},
        {"32768", Entry::Refused, 0, Entry::Refused},
        {"1e9", Entry::Refused, 0, Entry::Refused},
        {"12abc", Entry::Refused, 0, Entry::Refused},
        {"abc", Entry::Refused, 0, Entry::Refused},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // No row expects -7, so finding it afterwards shows that an empty or refused entry left
        // the caller's number untouched.
        Integer v = -7;
        EXPECT_EQ(SampleNumberEntry(QString::fromLatin1(r.text).trimmed(), v), r.sample);
        EXPECT_EQ(v, r.sample == Entry::Accepted ? r.value : Integer(-7));
        Integer t = -7;
        EXPECT_EQ(TubeEntry(QString::fromLatin1(r.text).trimmed(), 5, 96, t), r.tube);
        EXPECT_EQ(t, r.tube == Entry::Accepted ? r.value : Integer(-7));
    }
}

TEST(SampleFlowTest, PromptsAndTypesFollowTheRunState)
{
    // The prompts read the run's globals, so the state is reset here and again at the end to keep
    // these values out of other tests.
    KOB1::ResetState();
    MethodRecord& m = KOB1::CurMethod;
    m.Fixed = True;
    m.Colors.ExWl[2] = 350;
    // An exact half even in float; the prompt rounds it to 398.
    m.Colors.EmWl[2] = 397.5f;
    EXPECT_EQ(PurePrompt(2), QStringLiteral("Insert a cuvette with pure sample for color 2.\rFixed wavelength (350/398)"));
    m.Fixed = False;
    // The separator stays even though no wavelength line follows it.
    EXPECT_EQ(PurePrompt(2), QStringLiteral("Insert a cuvette with pure sample for color 2.\r"));
    KOB1::ValidationDB.NumControls = 2;
    KOB1::ValidationDB.NumBlanks = 3;
    // With 2 controls and 3 blanks the databases still count as unfinished.
    EXPECT_FALSE(DatabasesComplete());
    EXPECT_EQ(BuildingPrompt(),
              QStringLiteral("Building Control [2] and Blank [3] Databases\rWaiting For New Cuvette.\r[R]ead Sample or [Q]uit."));

    EXPECT_EQ(NextSampleType(), QStringLiteral("Sample"));
    // The flags are set without clearing earlier ones, which shows their precedence: a pending
    // solvent blank comes before pending pures, and pures before ordinary samples.
    KOB1::PuresPending = True;
    EXPECT_EQ(NextSampleType(), QStringLiteral("Pure"));
    KOB1::SolventBlankPending = True;
    EXPECT_EQ(NextSampleType(), QStringLiteral("Blank"));

    m.DataBaseName = QStringLiteral("Run7");
    m.Fixed = True;
    m.Synch = True;
    // The name is put in capitals and the two files are joined by a slash; without the fixed part
    // only the scan file is left.
    EXPECT_EQ(DataFileMenuCaption(m), QStringLiteral("RUN7.FIX/RUN7.SYN"));
    m.Fixed = False;
    EXPECT_EQ(DataFileMenuCaption(m), QStringLiteral("RUN7.SYN"));
    KOB1::ResetState();
}

TEST(SampleFlowTest, TheScanRejectQuestionNamesWhatIsDropped)
{
    const QString tail = QStringLiteral("?  RETRY rereads, CANCEL aborts.");
    const struct {
        bool control, blank, fixed;
        QString text;
    } rows[] = {
        {false, false, true,
         QStringLiteral("Reread synchronous sample or abort the entire sample including the fixed wavelength read") + tail},
        {false, false, false, QStringLiteral("Reread synchronous sample or abort the sample") + tail},
        {true, false, true,
         QStringLiteral("[R]eread synchronous sample or abort the entire control including the fixed wavelength read") +
             tail},
        {true, false, false, QStringLiteral("[R]eread synchronous sample or abort the control") + tail},
        {false, true, false, QStringLiteral("[R]eread synchronous sample or abort the blank") + tail},
    };
    // Controls and blanks get the bracketed [R], plain samples do not, and a fixed wavelength read
    // adds that the entire reading is dropped with it.
    for (const auto& r : rows)
        EXPECT_EQ(RereadScanQuestion(r.control, r.blank, r.fixed), r.text);
}

}  // namespace
}  // namespace kobrix::test
