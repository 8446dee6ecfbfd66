// The 1-gigabit manageability (XRQ) test and status: an adapter that does
// not offer the test answers "not implemented", and its status says why
// the manageability is not available.
#include <gtest/gtest.h>

#include <string>

#include "kepeeprom.h"

#include "broxfamilyhooks.h"
#include "broxsupport.h"
#include "broxtestids.h"
#include "debug_capture.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

TEST_F(OlviDiagTest, AnAdapterWithoutTheManageabilityTestAnswersNotImplemented)
{
    ASSERT_NE(nullptr, Start(0x1EF0));
    RunExpecting(BROX_TEST_XRQ, KEP_STATUS_NOT_IMPLEMENTED, "XRQ Test ending");
}

TEST_F(OlviDiagTest, TheManageabilityStatusSaysWhyItIsNotAvailable)
{
    const struct {
        const char *Name;
        uint16_t DeviceId;
        const char *Keys;
        uint32_t Code;
        const char *Message;
    } rows[] = {
        // A part without the test: not an XRQ adapter.
        {"Q61", 0x1EF0, "", 1, nullptr},
        {"Q73", 0x1F10, "", 1, nullptr},
        {"Q19Fiber", 0x1D11, "media = fiber\n", 1, nullptr},
        // The one device whose NVM decides: its serial EEPROM is the wrong kind.
        {"Q38", 0x1DE0, "", 2,
         "_BroxOlviGetXrqStatus: Xrq Not Implemented - Setting Code = BROX_XRQ_WRONG_NVM_TYPE\n"},
        // Its flash-backed NVM without the test enabled in word 0x10.
        {"Q38Flash", 0x1DE0, "eeprom = flash\n", 3,
         "_BroxOlviGetXrqStatus: Xrq Not Implemented - NVM is not flash.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        ASSERT_NE(nullptr, Start(row.DeviceId, row.Keys));
        uint32_t state = 7;
        uint32_t code = 7;
        uint32_t firmware = 7;
        std::string text;
        {
            DebugCapture capture(0x100000u);
            // The library's entry answers 0, 1, 0 for every adapter whose
            // hook says "not implemented"; the hook's own code is read
            // from the hook itself.
            ASSERT_NE(nullptr, node_->Functions.FuncGetXrqStatus);
            EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED,
                      node_->Functions.FuncGetXrqStatus(node_, &state, &code, &firmware, 0, 0));
            text = capture.Text();
        }
        EXPECT_EQ(0u, state);
        EXPECT_EQ(row.Code, code);
        EXPECT_EQ(0u, firmware);
        state = code = firmware = 7;
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxGetXrqStatus(node_, &state, &code, &firmware, 0, 0));
        EXPECT_EQ(0u, state);
        EXPECT_EQ(1u, code);
        EXPECT_EQ(0u, firmware);
        if (row.Message != nullptr) {
            EXPECT_NE(std::string::npos, text.find(row.Message)) << text;
        }
    }
}

// The Q38 that runs the test: a flash-backed NVM whose word 0x10 enables
// it, and a manageability firmware in mode 3.
constexpr uint16_t kXrqDevice = 0x1DE0;
constexpr char kXrqKeys[] = "eeprom = flash\nfw_mode = 3\n";
constexpr uint32_t kEnableWord = 0x10;
constexpr uint16_t kEnableBits = 0x000C;
// What the emulated firmware reports when it runs: its state in FWSM bits
// 24-19, its self test's result word.
constexpr uint32_t kRunningState = 0x15;
constexpr uint32_t kSelfTestPass = 0x0119;

class OlviXrqTest : public OlviDiagTest {
protected:
    // Starts the Q38 with the keys and the fault switch, and enables the
    // test in its NVM.
    bool StartXrq(const char *Keys, const char *Fault)
    {
        if (StartWithFault(kXrqDevice, Keys, Fault) == nullptr) {
            return false;
        }
        uint16_t word = 0;
        if (KepReadEeprom16(node_->AdapterHandle, kEnableWord, &word) != KEP_SUCCESS) {
            return false;
        }
        return KepWriteEeprom16(node_->AdapterHandle, kEnableWord, static_cast<uint16_t>(word | kEnableBits)) ==
               KEP_SUCCESS;
    }
    // The status through the library's entry, with what it printed.
    KEP_STATUS Status(uint32_t *State, uint32_t *Code, uint32_t *Firmware, std::string *Text)
    {
        DebugCapture capture(0x100000u);
        const KEP_STATUS status = BroxGetXrqStatus(node_, State, Code, Firmware, 0, 0);
        *Text = capture.Text();
        return status;
    }
};

TEST_F(OlviXrqTest, AHealthyManageabilityPassesItsSelfTest)
{
    ASSERT_TRUE(StartXrq(kXrqKeys, ""));
    EXPECT_TRUE(BroxIsTestSupported(node_, BROX_TEST_XRQ));
    RunExpecting(BROX_TEST_XRQ, KEP_SUCCESS, "_BroxOlviRunXrqSelfTest: Result from self test 0x0119\n");
    // Run again: each run clears the result word and the firmware posts a new one.
    RunExpecting(BROX_TEST_XRQ, KEP_SUCCESS, "_BroxOlviRunXrqSelfTest: Result from self test 0x0119\n");

    uint32_t state = 7;
    uint32_t code = 7;
    uint32_t firmware = 7;
    std::string text;
    EXPECT_EQ(KEP_SUCCESS, Status(&state, &code, &firmware, &text)) << text;
    EXPECT_EQ(1u, state);
    EXPECT_EQ(kSelfTestPass, code);
    EXPECT_EQ(kRunningState, firmware);
    EXPECT_NE(std::string::npos, text.find("_BroxOlviGetXrqStatus: XRQ Pass - Setting BIST result\n")) << text;
}

TEST_F(OlviXrqTest, TheTestAnswersWhatTheFirmwareGetsWrong)
{
    const OlviDiagCase cases[] = {
        {"self test fails", kXrqDevice, "xrq_bist_result = 0x0110", BROX_STATUS_XRQ_BIST_FAILED,
         "XRQ BIST returned 0x110\n", kXrqKeys},
        {"null command unanswered", kXrqDevice, "hi_no_answer = 1", BROX_STATUS_XRQ_SELF_DIAGNOSTIC_FAILED,
         "Host Interface NULL command failed code c86a201c - ", kXrqKeys},
        {"reset loop", kXrqDevice, "xrq_reset_loop = yes", BROX_STATUS_XRQ_SELF_DIAGNOSTIC_FAILED,
         "Host Interface NULL command failed code", kXrqKeys},
        {"clock stopped", kXrqDevice, "xrq_clock_stopped = yes", BROX_STATUS_XRQ_SELF_DIAGNOSTIC_FAILED,
         "Host Interface NULL command failed code", kXrqKeys},
        // The first self test still passes when the firmware loses its LAN side.
        {"LAN connectivity lost", kXrqDevice, "xrq_manc_lost = lan", KEP_SUCCESS,
         "_BroxOlviRunXrqSelfTest: Result from self test 0x0119\n", kXrqKeys},
        // A Q38 without manageability firmware is not an XRQ part.
        {"not an XRQ part", kXrqDevice, "", BROX_STATUS_XRQ_NOT_RUNNABLE, "XRQ configured on a non-XRQ skew!\n",
         "eeprom = flash\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        ASSERT_TRUE(StartXrq(c.Keys, c.Faults));
        RunExpecting(BROX_TEST_XRQ, c.Expected, c.Message);
    }
}

TEST_F(OlviXrqTest, TheStatusSaysWhyTheManageabilityFails)
{
    const struct {
        const char *Name;
        const char *Keys;
        const char *Fault;
        KEP_STATUS Expected;
        uint32_t State;
        uint32_t Code;
        uint32_t Firmware;
        const char *Message;
    } rows[] = {
        {"self test fails", kXrqKeys, "xrq_bist_result = 0x0110", KEP_SUCCESS, 2, 0x0110, kRunningState,
         "_BroxOlviGetXrqStatus: XRQ Fail - Setting BIST result\n"},
        {"reset loop", kXrqKeys, "xrq_reset_loop = yes", KEP_SUCCESS, 2, 6, kRunningState,
         "_BroxOlviGetXrqStatus: XRQ Fail - Setting BROX_XRQ_FW_RESET_LOOP\n"},
        {"clock stopped", kXrqKeys, "xrq_clock_stopped = yes", KEP_SUCCESS, 2, 5, kRunningState,
         "_BroxOlviGetXrqStatus: XRQ Fail - Setting BROX_XRQ_FW_CLOCK_ERROR\n"},
        // The firmware answers no command after its first self test: the
        // second fails and the status tells which side was lost.
        {"LAN connectivity lost", kXrqKeys, "xrq_manc_lost = lan", KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED, 1, 8,
         kRunningState, "_BroxOlviGetXrqStatus: XRQ Pass - Setting BROX_XRQ_LAN_CONNECTIVITY_ERROR\n"},
        {"packet type filters lost", kXrqKeys, "xrq_manc_lost = filters", KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED,
         1, 9, kRunningState, "_BroxOlviGetXrqStatus: XRQ Pass - Setting BROX_XRQ_PACKET_TYPE_FILTERS_ERROR\n"},
        // The null command never answered: the command stays pending, so
        // the final self test fails too and its status is returned.
        {"null command unanswered", kXrqKeys, "hi_no_answer = 1", KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED, 2, 0,
         kRunningState, nullptr},
        {"not an XRQ part", "eeprom = flash\n", "", KEP_SUCCESS, 2, 1, 0,
         "_BroxOlviGetXrqStatus: XRQ Fail - Setting BROX_XRQ_ADAPTER_NOT_XRQ\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        ASSERT_TRUE(StartXrq(row.Keys, row.Fault));
        uint32_t state = 7;
        uint32_t code = 7;
        uint32_t firmware = 7;
        std::string text;
        EXPECT_EQ(row.Expected, Status(&state, &code, &firmware, &text)) << text;
        EXPECT_EQ(row.State, state);
        EXPECT_EQ(row.Code, code);
        EXPECT_EQ(row.Firmware, firmware);
        if (row.Message != nullptr) {
            EXPECT_NE(std::string::npos, text.find(row.Message)) << text;
        }
    }
}

} // namespace
