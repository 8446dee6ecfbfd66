// Sending through the J63 tools' window, the common send entry with its
// retry of a busy firmware, the module's SendAdminQCmd operation and the
// ACI status texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "kepos_time.h"
#include "tesk_j63_aci_fake.h"
#include "tesk_j63_fw.h"
#include "tesk_tools_aci.h"

namespace {

constexpr uint16_t kOpcode = 0x0701;

struct ToolsFake : J63AciFake {
    ToolsFake() { Hw()->tools_aci_mode = true; }
};

KEP_ADMINQ_DESCRIPTOR Desc(uint16_t Opcode, uint16_t ExtraFlags = 0)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, Opcode);
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | ExtraFlags);
    return desc;
}

// The commands other than the PF context of the first acquisition.
std::vector<J63FakeCommand> CommandsOf(const J63AciFake &fake, uint16_t Opcode)
{
    std::vector<J63FakeCommand> list;
    for (const J63FakeCommand &cmd : fake.Commands) {
        if (KepAdminQGetOpcode(&cmd.Desc) == Opcode) {
            list.push_back(cmd);
        }
    }
    return list;
}

TEST(TeskToolsAciSend, SkipsTheStampWordAndOwnsTheWindowForTheCommand)
{
    ToolsFake fake;
    KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
    KepAdminQSetCookieHigh(&desc, 0x01010101u);
    KepAdminQSetCookieLow(&desc, 0x02020202u);
    KepAdminQSetParameter32(&desc, 12, 0x03030303u);
    ASSERT_EQ(TESK_SUCCESS, tesk_tools_aci_send_cmd(fake.Hw(), &desc, nullptr, 0));
    for (uint32_t i = 0; i < TESK_ACI_DESC_WORDS; ++i) {
        SCOPED_TRACE(testing::Message() << "word " << i);
        const std::vector<uint32_t> writes = fake.WritesTo(TESK_TOOLS_ACI_DESC_WINDOW + 4 * i);
        if (i == TESK_TOOLS_ACI_TIMESTAMP_WORD) {
            // Only the ownership stamp is ever written there.
            for (uint32_t value : writes) {
                EXPECT_NE(0x02020202u, value);
            }
        } else {
            ASSERT_FALSE(writes.empty());
        }
    }
    EXPECT_EQ(0x03030303u, fake.WritesTo(TESK_TOOLS_ACI_DESC_WINDOW + 28).back());
    // The command is bracketed by the ownership: the window is freed again.
    EXPECT_EQ(0, fake.Interface().State.ToolsAciNesting);
    EXPECT_EQ(TESK_TOOLS_ACI_OWNER_FREE, fake.Reg(TESK_TOOLS_ACI_DESC_WINDOW));
    EXPECT_TRUE(fake.WritesTo(TESK_J63_HICR).empty());
    ASSERT_EQ(1u, CommandsOf(fake, kOpcode).size());
    EXPECT_TRUE(CommandsOf(fake, kOpcode)[0].Tools);
}

TEST(TeskToolsAciSend, BuffersAreStagedInWholeWords)
{
    struct Case {
        uint16_t Size;
        uint32_t Words;
        bool Large;
    };
    for (const Case &c : {Case{13, 4, false}, Case{600, 150, true}, Case{512, 128, false}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.Size);
        ToolsFake fake;
        std::vector<uint8_t> data(c.Size, 0x3C);
        KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode, TESK_ACI_FLAG_RD);
        ASSERT_EQ(TESK_SUCCESS, tesk_tools_aci_send_cmd(fake.Hw(), &desc, data.data(), c.Size));
        EXPECT_EQ(c.Words, fake.WritesIn(TESK_TOOLS_ACI_BUFFER_WINDOW, TESK_ACI_MAX_BUFFER_SIZE));
        const std::vector<J63FakeCommand> sent = CommandsOf(fake, kOpcode);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(c.Size, KepAdminQGetDataLength(&sent[0].Desc));
        EXPECT_EQ(c.Large, (KepAdminQGetFlags(&sent[0].Desc) & TESK_ACI_FLAG_LB) != 0);
        for (uint32_t i = c.Size; i < c.Words * 4; ++i) {
            EXPECT_EQ(0xFFu, sent[0].Buffer[i]) << "byte " << i;
        }
    }
}

TEST(TeskToolsAciSend, StatusesOfTheToolsWindow)
{
    struct Case {
        const char *Name;
        J63FakeAnswer Mode;
        uint16_t AnswerOpcode;
        uint16_t Retval;
        int32_t Status;
    };
    const Case cases[] = {
        {"success", J63FakeAnswer::Now, kOpcode, 0, TESK_SUCCESS},
        {"later completion", J63FakeAnswer::Later, kOpcode, 0, TESK_SUCCESS},
        {"other opcode", J63FakeAnswer::Now, 0x0702, 0, TESK_ERR_ACI_ERROR},
        {"firmware error", J63FakeAnswer::Now, kOpcode, 6, TESK_ERR_ACI_ERROR},
        {"no answer bits", J63FakeAnswer::NoFlags, kOpcode, 0, TESK_ERR_ACI_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ToolsFake fake;
        // The ownership's PF context is answered normally.
        fake.Handler = [&c, &fake](const J63FakeCommand &cmd, KEP_ADMINQ_DESCRIPTOR &answer,
                                   std::vector<uint8_t> &) {
            if (KepAdminQGetOpcode(&cmd.Desc) == kOpcode) {
                KepAdminQSetOpcode(&answer, c.AnswerOpcode);
                KepAdminQSetReturnValue(&answer, c.Retval);
                fake.Mode = c.Mode;
            }
        };
        ASSERT_EQ(KEP_SUCCESS, _KepTeskAcquireToolsAci(fake.Handle()));
        KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
        EXPECT_EQ(c.Status, tesk_tools_aci_send_cmd(fake.Hw(), &desc, nullptr, 0));
        EXPECT_EQ(c.Retval, fake.Hw()->aci_last_status);
        EXPECT_EQ(1, fake.Interface().State.ToolsAciNesting);
    }
}

TEST(TeskToolsAciSend, OwnershipFailuresBecomeAciErrors)
{
    DebugCapture capture(KEP_DEBUG_FAILURE);
    ToolsFake fake;
    fake.SetReg(TESK_TOOLS_ACI_DESC_WINDOW, 0x55550000u); // a fresh foreign owner
    fake.SetReg(TESK_TOOLS_ACI_TIMESTAMP, static_cast<uint32_t>(KepGetSystemTime()));
    KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
    EXPECT_EQ(TESK_ERR_ACI_ERROR, tesk_tools_aci_send_cmd(fake.Hw(), &desc, nullptr, 0));
    EXPECT_TRUE(fake.Commands.empty());
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Unable to acquire Tools ACI\n"));
    EXPECT_NE(std::string::npos, text.find("Error: CSR mechanism failed with VavStatus c86a2014\n"));
}

TEST(TeskToolsAciSend, BusyFirmwareIsRetriedEvery100ms)
{
    struct Case {
        const char *Name;
        bool Tools;
        int BusyAnswers;
        int32_t Status;
        size_t Sends;
        uint64_t WaitMs;
    };
    const Case cases[] = {
        {"tools window, busy three times", true, 3, TESK_SUCCESS, 4, 300},
        {"driver window, busy three times", false, 3, TESK_SUCCESS, 4, 300},
        {"busy for ever", true, 100, TESK_ERR_ACI_ERROR, 10, 900},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        fake.Hw()->tools_aci_mode = c.Tools;
        int busy = 0;
        fake.Handler = [&c, &busy](const J63FakeCommand &cmd, KEP_ADMINQ_DESCRIPTOR &answer,
                                   std::vector<uint8_t> &) {
            if (KepAdminQGetOpcode(&cmd.Desc) == kOpcode && busy++ < c.BusyAnswers) {
                KepAdminQSetReturnValue(&answer, 12);
            }
        };
        KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode, TESK_ACI_FLAG_RD);
        uint8_t data[4] = {1, 2, 3, 4};
        EXPECT_EQ(c.Status, tesk_aci_send_cmd(fake.Hw(), &desc, data, 4));
        const std::vector<J63FakeCommand> sent = CommandsOf(fake, kOpcode);
        ASSERT_EQ(c.Sends, sent.size());
        for (const J63FakeCommand &cmd : sent) {
            // Each retry starts from the caller's flags with a clear retval.
            EXPECT_EQ(TESK_ACI_FLAG_SI | TESK_ACI_FLAG_RD | TESK_ACI_FLAG_BUF, KepAdminQGetFlags(&cmd.Desc));
            EXPECT_EQ(0u, KepAdminQGetReturnValue(&cmd.Desc));
            EXPECT_EQ(c.Tools, cmd.Tools);
        }
        EXPECT_EQ(c.WaitMs, fake.ElapsedMs());
    }
}

TEST(TeskToolsAciSend, FailuresOtherThanBusyAreNotRetried)
{
    J63AciFake fake;
    fake.Handler = [](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
        KepAdminQSetReturnValue(&answer, 14);
    };
    KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
    EXPECT_EQ(TESK_ERR_ACI_ERROR, tesk_aci_send_cmd(fake.Hw(), &desc, nullptr, 0));
    EXPECT_EQ(1u, fake.Commands.size());
    EXPECT_EQ(0u, fake.ElapsedMs());
    EXPECT_STREQ("Invalid argument", _KepTeskGetLastAciStatusText(fake.Handle()));
}

TEST(TeskToolsAciSend, SendAdminQCmdMapsTheResults)
{
    struct Case {
        const char *Name;
        bool Tools;
        uint32_t Hicr;
        J63FakeAnswer Mode;
        uint16_t Retval;
        KEP_STATUS Status;
    };
    const Case cases[] = {
        {"driver window success", false, TESK_J63_HICR_ENABLED, J63FakeAnswer::Now, 0, KEP_SUCCESS},
        {"tools window success", true, TESK_J63_HICR_ENABLED, J63FakeAnswer::Now, 0, KEP_SUCCESS},
        {"firmware error", false, TESK_J63_HICR_ENABLED, J63FakeAnswer::Now, 2, KEP_STATUS_ADMINQ_COMMAND_FAILED},
        {"no answer", false, TESK_J63_HICR_ENABLED, J63FakeAnswer::Never, 0, KEP_STATUS_ADMINQ_COMMAND_TIMEOUT},
        {"interface not enabled", false, 0, J63FakeAnswer::Now, 0, KEP_STATUS_ADMINQ_SEND_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        fake.Hw()->tools_aci_mode = c.Tools;
        fake.SetReg(TESK_J63_HICR, c.Hicr);
        fake.Handler = [&c, &fake](const J63FakeCommand &cmd, KEP_ADMINQ_DESCRIPTOR &answer,
                                   std::vector<uint8_t> &) {
            if (KepAdminQGetOpcode(&cmd.Desc) == kOpcode) {
                KepAdminQSetReturnValue(&answer, c.Retval);
                KepAdminQSetParameter32(&answer, 0, 0xABCDu);
                fake.Mode = c.Mode;
            }
        };
        KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
        EXPECT_EQ(c.Status, _KepTeskSendAdminQCmd(fake.Handle(), desc.Bytes, sizeof(desc.Bytes), nullptr, 0, 0));
        if (c.Status == KEP_SUCCESS) {
            EXPECT_EQ(0xABCDu, KepAdminQGetParameter32(&desc, 0));
        }
        EXPECT_EQ(0, fake.Interface().State.ToolsAciNesting);
    }
}

TEST(TeskToolsAciSend, SendAdminQCmdRefusesBadDescriptorsAndADisabledToolsWindow)
{
    J63AciFake fake;
    KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskSendAdminQCmd(fake.Handle(), desc.Bytes, 16, nullptr, 0, 0));
    EXPECT_TRUE(fake.Writes().empty());
    for (bool tools : {false, true}) {
        SCOPED_TRACE(tools ? "tools window" : "driver window");
        J63AciFake disabled;
        disabled.Hw()->tools_aci_mode = tools;
        disabled.SetReg(TESK_TOOLS_ACI_ENABLE, 0);
        EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE,
                  _KepTeskSendAdminQCmd(disabled.Handle(), desc.Bytes, sizeof(desc.Bytes), nullptr, 0, 0));
        EXPECT_TRUE(disabled.Commands.empty());
    }
    // A buffer size beyond 16 bits is too big, not a small one.
    J63AciFake big;
    std::vector<uint8_t> data(16, 0);
    EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED,
              _KepTeskSendAdminQCmd(big.Handle(), desc.Bytes, sizeof(desc.Bytes), data.data(), 0x10004u, 0));
    EXPECT_TRUE(big.Commands.empty());
}

TEST(TeskToolsAciSend, StatusTexts)
{
    const struct {
        uint32_t Code;
        const char *Text;
    } rows[] = {
        {0, "Success"},
        {1, "Operation not permitted"},
        {12, "Device or resource busy"},
        {13, "object already exists"},
        {15, "Not a typewriter"},
        {23, "SB-KWBX completion unsuccessful"},
        {29, "BMC Update in progress"},
        {30, "Unknown TESK ACI error"},
        {0xFFFFFFFFu, "Unknown TESK ACI error"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "code " << row.Code);
        EXPECT_STREQ(row.Text, _KepTeskAciStatusText(row.Code));
    }
    // Every code of the table has a text of its own.
    for (uint32_t code = 0; code < TESK_ACI_STATUS_TEXT_COUNT; ++code) {
        EXPECT_STRNE("Unknown TESK ACI error", _KepTeskAciStatusText(code)) << code;
        for (uint32_t other = 0; other < code; ++other) {
            EXPECT_STRNE(_KepTeskAciStatusText(other), _KepTeskAciStatusText(code)) << code;
        }
    }
}

} // namespace
