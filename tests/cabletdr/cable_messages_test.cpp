// What the 1-gigabit cable tests log as they run, byte for byte: each
// PHY's entry, its tester's steps and verdicts for a described cable, and
// its time-outs and invalid answers.
#include <string>
#include <vector>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "debug_capture.h"

namespace {

// The cable tests' category, the J63 entry's and the raw prints' (the ZAV's).
constexpr uint32_t kCategories = 0x100000u | 0x10000u | 0x1u;

enum Slot { kQuality, kTdrTest, kCancelledTest };

struct MessageRow {
    const char *Why;
    uint8_t Port;
    const char *Cable;
    const char *Faults;
    Slot Run;
    std::vector<std::string> Lines;
};

const MessageRow kRows[] = {
    {"older m88, a short", kPortM88Older, "good@50, short@25, good@50, good@50", "", kQuality,
     {"... In _BroxM88GetCableQuality\n", "TDR time was: 3000 + (0 * 100) milliseconds.\n",
      "TDR delta timestamps: 0x", "TDR results indicate bad CAT-5 cable\n"}},
    {"older m88, a good cable", kPortM88Older, "good@50", "", kQuality, {"Final Result: Channel Good\n"}},
    {"older m88, never done", kPortM88Older, "good@50", "q38.tdr_stuck = yes\n", kQuality,
     {"TDR time was: 3000 + (70 * 100) milliseconds.\n", "TDR function did not complete in 10 sec.\n"}},
    {"later m88, an open", kPortM88Later, "open@20", "", kQuality,
     {"... In _BroxM88GetCableQuality\n", "TDR time was: 3000 + (0 * 100) milliseconds.\n",
      "TDR results indicate bad CAT-5 cable\n"}},
    {"later m88, never done", kPortM88Later, "good@50", "q74.tdr_stuck = yes\n", kQuality,
     {"TDR function did not complete in 10 sec.\n"}},
    {"TDR test", kPortM88Later, "good@50", "", kTdrTest, {"Entering _BroxOlviTdrTest to start TDR\n"}},
    {"connection test, no usable cable", kPortM88Older, "good@50, good@50, good@50, open@20", "", kTdrTest,
     {"TDR test - Some bad pairs found.\n", "Connection test failed to locate valid CAT-5 cable.\n"}},
    {"connection test, cancelled", kPortM88Older, "good@50", "", kCancelledTest, {"TDR test cancelled by user.\n"}},
    {"ZAV, an open", kPortZav, "open@35", "", kQuality, {"Cable open detected.\n", "Distance to cable problem: 35m\n"}},
    {"ZAV, a short", kPortZav, "short@12", "", kQuality,
     {"Cable short detected.\n", "Distance to cable problem: 12m\n"}},
    {"88EC022, an open", kPortEc022, "open@20, good@50, good@50, good@50", "", kQuality,
     {"... In _BroxOlvi88EC022GetCableQuality\n", "Reset the adapter..\n", "PHY says TDR data is valid.\n",
      "TDR test results - 00008024\n", "TDR test results - 00000000\n", "TDR results indicate bad CAT-5 cable\n"}},
    {"88EC022, a good cable", kPortEc022, "good@50", "", kQuality,
     {"PHY says TDR data is valid.\n", "Final Result: Channel Good\n"}},
    {"88EC022, never done", kPortEc022, "good@50", "q39.tdr_stuck = yes\n", kQuality,
     {"PHY says TDR data is not valid.\n", "TDR function did not complete in 20 sec.\n"}},
    {"Q67", kPortQ67, "good@50", "", kQuality,
     {"... In _BroxOlvi88EC022GetCableQuality\n", "Reset the adapter..\n", "Final Result: Channel Good\n"}},
    {"LSI", kPortLsi, "open@20, good@30, mismatch@40, good@30", "", kQuality,
     {"... In _BroxZbtLsiGetCableQuality\n", "Standby entered on attempt 1\n",
      "Analysis pass 1 of 4, looking at pair 0\n", "Analysis pair is open/short at 20 meters\n",
      "Analysis pass 2 of 4, looking at pair 1\n", "Analysis pair is good\n",
      "Analysis pair is mismatched at 40 meters\n", "Analysis pass 4 of 4, looking at pair 3\n"}},
    {"LSI, invalid", kPortLsi, "good@50", "vog.tdr_invalid = yes\n", kQuality,
     {"The TDR test results were invalid, delaying 1 seconds for link to stabilize at the link partner\n",
      "_BroxZbtLsiPerformTdrCheck did not get a valid cable status\n"}},
    {"LSI, analysis invalid", kPortLsi, "good@50", "vog.tdr_invalid = analysis\n", kQuality,
     {"Analysis says test was invalid\n"}},
    {"LSI, never done", kPortLsi, "good@50", "vog.tdr_stuck = yes\n", kQuality, {"The TDR test did not complete\n"}},
    {"LSI indirect form", kPortLsiEx, "good@30, open@25, short@12, good@30", "", kQuality,
     {"Standby entered on attempt 1\n", "Analysis pair (0) is well terminated\n",
      "Analysis pair (1) is open at 25 meters\n", "Analysis pair (2) is short at 12 meters\n"}},
    {"LSI indirect form, busy", kPortLsiEx, "good@30", "vog26.tdr_invalid = busy\n", kQuality,
     {"Analysis pair (0) is busy\n"}},
    {"LSI indirect form, invalid", kPortLsiEx, "good@30", "vog26.tdr_invalid = yes\n", kQuality,
     {"Analysis pair (3) is invalid\n"}},
    {"LSI indirect form, no standby", kPortLsiEx, "good@30", "vog26.tdr_invalid = standby\n", kQuality,
     {"PHY can not enter standby mode.\n"}},
    {"LSI indirect form, never done", kPortLsiEx, "good@30", "vog26.tdr_stuck = yes\n", kQuality,
     {"The TDR test did not complete\n"}},
    {"Ath", kPortAth, "open@20, short@30, good@40, good@40", "", kQuality,
     {"... In _BroxZbtAthGetCableQuality\n", "Control register 1\n", "Status register 532\n",
      "Analysis pass 1 of 3, looking at pair 0\n", "Analysis pair is open at 20 meters\n",
      "Test completed for pair 0\n", "Control register 257\n", "Analysis pair is short at 30 meters\n",
      "Control register 513\n", "Analysis pair is good\n", "Test completed for pair 3\n"}},
    {"Ath, invalid", kPortAth, "good@40", "vog2.tdr_invalid = yes\n", kQuality,
     {"The TDR test results were invalid, delaying 10 seconds for link to stabilize at the link partner\n",
      "The TDR test didnot succeed for pair 0\n", "_BroxZbtLsiPerformTdrCheck did not get a valid cable status\n"}},
    {"Ath, never done", kPortAth, "good@40", "vog2.tdr_stuck = yes\n", kQuality,
     {"The TDR test did not complete, will try again\n", "The TDR test didnot succeed for pair 0\n"}},
    {"Nistrum, an open", kPortNistrum, "good@50, good@50, open@33, good@50", "", kQuality,
     {"No problem found in channel\n", "PulseNear0 substract DC Value ", "Open at 3"}},
};

} // namespace

TEST_F(CableTdrTest, EachCableTestLogsItsStepsAndVerdicts)
{
    for (const MessageRow &row : kRows) {
        SCOPED_TRACE(row.Why);
        ASSERT_TRUE(StartPort(row.Port, row.Cable, row.Faults));
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        std::string text;
        {
            DebugCapture debug(kCategories);
            uint32_t quality = 0;
            BROX_CABLE_QUALITY details = {};
            char words[BROX_TDR_TEXT_BYTES] = {};
            int32_t cancel = 1;
            switch (row.Run) {
            case kQuality: (void)BroxGetCableQuality(node, &quality, &details); break;
            case kTdrTest: (void)node->Functions.FuncTestTdr(node, words, nullptr); break;
            case kCancelledTest: (void)node->Functions.FuncTestTdr(node, words, &cancel); break;
            }
            text = debug.Text();
        }
        for (const std::string &line : row.Lines) {
            EXPECT_NE(std::string::npos, text.find(line)) << "missing: " << line << "\nin:\n" << text;
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}
