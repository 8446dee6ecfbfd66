// The 1-gigabit manageability (XRQ) test and status: an adapter that does
// not offer the test answers "not implemented", and its status says why
// the manageability is not available.
#include <gtest/gtest.h>

#include <string>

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
        // The one device whose NVM decides: its serial EEPROM is the wrong kind.
        {"Q19Fiber", 0x1D11, "media = fiber\n", 2,
         "_BroxOlviGetXrqStatus: Xrq Not Implemented - Setting Code = BROX_XRQ_WRONG_NVM_TYPE\n"},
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

} // namespace
