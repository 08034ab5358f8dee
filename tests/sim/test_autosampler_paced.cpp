// The arm link on a line paced at 9600 baud, where a reply comes one
// character at a time: it is read to its end before it is judged, so no
// needless "Status" goes out and no answer is taken for a later command's.
#include "core/autosampler_link.h"
#include "link_fixture.h"
#include "sim/autosampler_sim.h"

namespace kobrix::test {
namespace {

class PacedArmTest : public LinkTest {};

TEST_F(PacedArmTest, EachCommandWaitsForTheWholeAnswerToTheOneBefore)
{
    sim::SimOptions paced = TestOptions();
    paced.pace = true;
    sim::AutosamplerSimulator arm(paced);
    Bring(arm, 2);
    KOB1::Prefs.AutoSampComPort = 2;
    for (const char* c : {"SETM ABSPOS=100,50", "SET DOWN=60", "SET UP=20", "SETM ABSPOS=10,10", "RESET"})
        ASSERT_TRUE(KOB1::SendAutosamplerCommand(QString::fromLatin1(c))) << c;
    // In the order the device lived it: no line of the program may arrive
    // while an answer to an earlier one is still owed or under way.
    int owed = 0;
    for (const sim::TranscriptEntry& e : arm.Transcript()) {
        for (char ch : e.bytes) {
            if (ch != '\r')
                continue;
            if (e.direction == sim::TranscriptEntry::Received) {
                EXPECT_EQ(owed, 0) << arm.TranscriptText().toStdString();
                ++owed;
            } else {
                --owed;
            }
        }
    }
    EXPECT_EQ(owed, 0);
    EXPECT_TRUE(arm.Violations().isEmpty());
}

}  // namespace
}  // namespace kobrix::test
