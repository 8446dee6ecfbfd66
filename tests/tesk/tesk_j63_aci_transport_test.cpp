// The J63 driver window's register protocol: descriptor and buffer words,
// flags and rounding, where the answer is read from, the opcode and retval
// checks, the interface's states and time-outs on the virtual clock, and
// the repetition of the retried opcodes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpu_time.h"
#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_aci_fake.h"

namespace {

constexpr uint16_t kOpcode = 0x0701;

KEP_ADMINQ_DESCRIPTOR Desc(uint16_t Opcode, uint16_t ExtraFlags = 0)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, Opcode);
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | ExtraFlags);
    return desc;
}

std::vector<uint32_t> DescWindowWrites(const J63AciFake &fake)
{
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < TESK_ACI_DESC_WORDS; ++i) {
        const std::vector<uint32_t> w = fake.WritesTo(TESK_J63_CMD_DESC_WINDOW + 4 * i);
        words.push_back(w.empty() ? 0xDEADBEEFu : w.back());
    }
    return words;
}

// Lines of the array dump in a captured log.
size_t DumpLines(const std::string &Text)
{
    size_t lines = 0;
    for (size_t at = Text.find("tesk_aci_debug_array: "); at != std::string::npos;
         at = Text.find("tesk_aci_debug_array: ", at + 1)) {
        ++lines;
    }
    return lines;
}

TEST(TeskJ63AciTransport, PreparedDescriptorHasOnlyTheFlagAndOpcode)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    std::memset(desc.Bytes, 0xA5, sizeof(desc.Bytes));
    tesk_aci_init_direct_desc(&desc, 0x0A0Bu);
    EXPECT_EQ(0x2000u, KepAdminQGetFlags(&desc));
    EXPECT_EQ(0x0A0Bu, KepAdminQGetOpcode(&desc));
    for (uint32_t i = 4; i < KEP_ADMINQ_DESCRIPTOR_SIZE; ++i) {
        EXPECT_EQ(0u, desc.Bytes[i]) << "byte " << i;
    }
}

TEST(TeskJ63AciTransport, WritesTheDescriptorWordsThenStartsWithCleanAnswerBits)
{
    J63AciFake fake;
    // Answer bits of an earlier command are still set.
    fake.SetReg(TESK_J63_HICR, TESK_J63_HICR_ENABLED | TESK_J63_HICR_SV | TESK_J63_HICR_EV);
    KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
    KepAdminQSetCookieHigh(&desc, 0x11223344u);
    KepAdminQSetCookieLow(&desc, 0x55667788u);
    KepAdminQSetParameter32(&desc, 0, 0x99AABBCCu);
    KepAdminQSetParameter32(&desc, 12, 0x01020304u);
    const KEP_ADMINQ_DESCRIPTOR sent = desc;
    ASSERT_EQ(TESK_SUCCESS, tesk_aci_send_cmd_execute(fake.Hw(), &desc, nullptr, 0));
    EXPECT_EQ(J63DescWords(sent), DescWindowWrites(fake));
    EXPECT_EQ((std::vector<uint32_t>{0x00002000u | (uint32_t{kOpcode} << 16), 0, 0x11223344u, 0x55667788u,
                                     0x99AABBCCu, 0, 0, 0x01020304u}),
              DescWindowWrites(fake));
    // The descriptor words all come before the start.
    const auto &writes = fake.Writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(TESK_J63_HICR, writes.back().first);
    EXPECT_EQ(TESK_J63_HICR_ENABLED | TESK_J63_HICR_C, writes.back().second);
    ASSERT_EQ(1u, fake.Commands.size());
    EXPECT_FALSE(fake.Commands[0].Tools);
}

TEST(TeskJ63AciTransport, WriteBuffersAreRoundedPaddedAndFlagged)
{
    struct Case {
        uint16_t Size;
        uint32_t Words;
        bool Large;
    };
    const Case cases[] = {{5, 2, false}, {512, 128, false}, {513, 129, true}, {4096, 1024, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.Size);
        J63AciFake fake;
        std::vector<uint8_t> data(c.Size);
        for (size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<uint8_t>(i + 1);
        }
        KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode, TESK_ACI_FLAG_RD);
        ASSERT_EQ(TESK_SUCCESS, tesk_aci_send_cmd_execute(fake.Hw(), &desc, data.data(), c.Size));
        EXPECT_EQ(c.Words, fake.WritesIn(TESK_J63_BUFFER_WINDOW, TESK_ACI_MAX_BUFFER_SIZE));
        ASSERT_EQ(1u, fake.Commands.size());
        const J63FakeCommand &cmd = fake.Commands[0];
        EXPECT_EQ(c.Size, KepAdminQGetDataLength(&cmd.Desc));
        const uint16_t flags = KepAdminQGetFlags(&cmd.Desc);
        EXPECT_NE(0u, flags & TESK_ACI_FLAG_BUF);
        EXPECT_EQ(c.Large, (flags & TESK_ACI_FLAG_LB) != 0);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), cmd.Buffer.begin()));
        for (uint32_t i = c.Size; i < c.Words * 4; ++i) {
            EXPECT_EQ(0xFFu, cmd.Buffer[i]) << "padding byte " << i;
        }
    }
}

TEST(TeskJ63AciTransport, BadBufferArgumentsAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char *Name;
        bool WithBuffer;
        uint16_t Size;
        uint16_t Flags;
    };
    const Case cases[] = {
        {"4097 bytes", true, 4097, TESK_ACI_FLAG_RD},
        {"a buffer of 0 bytes", true, 0, 0},
        {"no buffer with the buffer flag and a size", false, 3, TESK_ACI_FLAG_BUF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        std::vector<uint8_t> data(4097, 0x5A);
        KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode, c.Flags);
        EXPECT_EQ(TESK_ERR_PARAM,
                  tesk_aci_send_cmd_execute(fake.Hw(), &desc, c.WithBuffer ? data.data() : nullptr, c.Size));
        EXPECT_TRUE(fake.Writes().empty());
        EXPECT_TRUE(fake.Commands.empty());
    }
    // Without a buffer, the buffer flag with a size of 0 is a plain command.
    J63AciFake fake;
    KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode, TESK_ACI_FLAG_BUF);
    EXPECT_EQ(TESK_SUCCESS, tesk_aci_send_cmd_execute(fake.Hw(), &desc, nullptr, 0));
}

TEST(TeskJ63AciTransport, ReadCommandsSendNoBufferAndTakeBackOnlyAnAnsweredOne)
{
    for (bool answerHasBuffer : {true, false}) {
        SCOPED_TRACE(answerHasBuffer ? "answer carries the buffer" : "answer without buffer");
        J63AciFake fake;
        fake.Handler = [answerHasBuffer](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer,
                                         std::vector<uint8_t> &buffer) {
            for (size_t i = 0; i < 8; ++i) {
                buffer[i] = static_cast<uint8_t>(0xC0 + i);
            }
            uint16_t flags = KepAdminQGetFlags(&answer);
            flags = answerHasBuffer ? (flags | TESK_ACI_FLAG_BUF) : (flags & ~TESK_ACI_FLAG_BUF);
            KepAdminQSetFlags(&answer, flags);
        };
        std::vector<uint8_t> data(6, 0x11);
        KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
        ASSERT_EQ(TESK_SUCCESS, tesk_aci_send_cmd_execute(fake.Hw(), &desc, data.data(), 6));
        EXPECT_EQ(0u, fake.WritesIn(TESK_J63_BUFFER_WINDOW, TESK_ACI_MAX_BUFFER_SIZE));
        const std::vector<uint8_t> expected =
            answerHasBuffer ? std::vector<uint8_t>{0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5} : std::vector<uint8_t>(6, 0x11);
        EXPECT_EQ(expected, data);
    }
}

TEST(TeskJ63AciTransport, InterfaceStatesBeforeTheStart)
{
    struct Case {
        const char *Name;
        uint32_t Hicr;
        int32_t Status;
        uint32_t LastStatus;
    };
    const Case cases[] = {
        {"not enabled", 0, TESK_ERR_ACI_DISABLED, 0},
        {"busy", TESK_J63_HICR_ENABLED | TESK_J63_HICR_C, TESK_ERR_ACI_BUSY, TESK_ACI_RC_EBUSY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        fake.SetReg(TESK_J63_HICR, c.Hicr);
        fake.Hw()->aci_last_status = 77;
        KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
        EXPECT_EQ(c.Status, tesk_aci_send_cmd_execute(fake.Hw(), &desc, nullptr, 0));
        EXPECT_EQ(c.LastStatus, fake.Hw()->aci_last_status);
        EXPECT_TRUE(fake.Writes().empty());
    }
}

TEST(TeskJ63AciTransport, ALaterCompletionIsReadFromTheEventWindow)
{
    J63AciFake fake;
    fake.Mode = J63FakeAnswer::Later;
    fake.LaterPolls = 5;
    fake.Handler = [](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
        KepAdminQSetParameter32(&answer, 4, 0xCAFEF00Du);
    };
    KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
    ASSERT_EQ(TESK_SUCCESS, tesk_aci_send_cmd_execute(fake.Hw(), &desc, nullptr, 0));
    EXPECT_EQ(0xCAFEF00Du, KepAdminQGetParameter32(&desc, 4));
    EXPECT_EQ(1u, fake.ReadsOf(TESK_J63_EVENT_DESC_WINDOW));
    EXPECT_EQ(0u, fake.ReadsOf(TESK_J63_CMD_DESC_WINDOW));
    EXPECT_GE(fake.ElapsedMs(), 4u);
}

TEST(TeskJ63AciTransport, AnswerChecks)
{
    struct Case {
        const char *Name;
        uint16_t Opcode;
        uint16_t AnswerOpcode;
        uint16_t Retval;
        int32_t Status;
        uint32_t LastStatus;
    };
    const Case cases[] = {
        {"success", kOpcode, kOpcode, 0, TESK_SUCCESS, 0},
        {"another opcode returned", kOpcode, 0x0702, 0, TESK_ERR_ACI_ERROR, 0},
        {"get event accepts any opcode", TESK_ACI_OPC_GET_EVENT, 0x0607, 0, TESK_SUCCESS, 0},
        {"firmware error", kOpcode, kOpcode, 9, TESK_ERR_ACI_ERROR, 9},
        {"firmware busy", kOpcode, kOpcode, 12, TESK_ERR_ACI_ERROR, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        fake.Handler = [&c](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
            KepAdminQSetOpcode(&answer, c.AnswerOpcode);
            KepAdminQSetReturnValue(&answer, c.Retval);
        };
        KEP_ADMINQ_DESCRIPTOR desc = Desc(c.Opcode);
        EXPECT_EQ(c.Status, tesk_aci_send_cmd_execute(fake.Hw(), &desc, nullptr, 0));
        EXPECT_EQ(c.LastStatus, fake.Hw()->aci_last_status);
        EXPECT_EQ(c.AnswerOpcode, KepAdminQGetOpcode(&desc));
    }
}

TEST(TeskJ63AciTransport, FirmwareThatDoesNotFinishTimesOutOnTheVirtualClock)
{
    struct Case {
        const char *Name;
        J63FakeAnswer Mode;
        uint32_t LaterPolls;
        int32_t Status;
        uint64_t MinMs;
        uint64_t MaxMs;
    };
    const Case cases[] = {
        {"never answers", J63FakeAnswer::Never, 0, TESK_ERR_ACI_TIMEOUT, 99000, 100500},
        {"accepts and never completes", J63FakeAnswer::Later, 0xFFFFFFFFu, TESK_ERR_ACI_TIMEOUT, 149000, 150500},
        {"clears the start bit without an answer", J63FakeAnswer::NoFlags, 0, TESK_ERR_ACI_ERROR, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        fake.Mode = c.Mode;
        fake.LaterPolls = c.LaterPolls;
        KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
        EXPECT_EQ(c.Status, tesk_aci_send_cmd_execute(fake.Hw(), &desc, nullptr, 0));
        EXPECT_GE(fake.ElapsedMs(), c.MinMs);
        EXPECT_LE(fake.ElapsedMs(), c.MaxMs);
    }
    // A timed-out command leaves the start bit set: the next one is refused.
    J63AciFake fake;
    fake.Mode = J63FakeAnswer::Never;
    KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode);
    ASSERT_EQ(TESK_ERR_ACI_TIMEOUT, tesk_aci_send_cmd_execute(fake.Hw(), &desc, nullptr, 0));
    desc = Desc(kOpcode);
    EXPECT_EQ(TESK_ERR_ACI_BUSY, tesk_aci_send_cmd_execute(fake.Hw(), &desc, nullptr, 0));
    EXPECT_EQ(1u, fake.Commands.size());
}

TEST(TeskJ63AciTransport, OnlyFourOpcodesAreRetried)
{
    const struct {
        uint16_t Opcode;
        bool Retried;
    } cases[] = {{0x000C, true}, {0x0600, true}, {0x0607, true}, {0x06E0, true},
                 {0x0001, false}, {0x000B, false}, {0x0701, false}, {0x0014, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << c.Opcode);
        EXPECT_EQ(c.Retried, tesk_should_retry_aci_send_cmd_execute(c.Opcode));
    }
}

TEST(TeskJ63AciTransport, RetriedOpcodeIsResentAsTheCallerGaveIt)
{
    struct Case {
        const char *Name;
        uint16_t Opcode;
        uint16_t Retval;
        size_t Sends;
        uint64_t WaitMs;
    };
    const Case cases[] = {
        {"retried opcode failing", TESK_ACI_OPC_GET_LINK_INFO, 5, 3, 20},
        {"retried opcode, firmware busy", TESK_ACI_OPC_GET_PHY_CAPS, 12, 3, 20},
        {"plain opcode failing", 0x0001, 5, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        fake.Handler = [&c](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &buffer) {
            KepAdminQSetReturnValue(&answer, c.Retval);
            KepAdminQSetParameter32(&answer, 8, 0xBADBADu);
            KepAdminQSetFlags(&answer, KepAdminQGetFlags(&answer) | TESK_ACI_FLAG_BUF);
            buffer[0] = 0xEE;
        };
        std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
        KEP_ADMINQ_DESCRIPTOR desc = Desc(c.Opcode, TESK_ACI_FLAG_RD);
        KepAdminQSetParameter32(&desc, 8, 0x1234u);
        EXPECT_EQ(TESK_ERR_ACI_ERROR,
                  tesk_aci_send_cmd_sc(fake.Hw(), &desc, data.data(), static_cast<uint16_t>(data.size())));
        ASSERT_EQ(c.Sends, fake.Commands.size());
        for (const J63FakeCommand &cmd : fake.Commands) {
            EXPECT_EQ(0x1234u, KepAdminQGetParameter32(&cmd.Desc, 8));
            EXPECT_EQ(1u, cmd.Buffer[0]);
        }
        EXPECT_EQ(c.WaitMs, fake.ElapsedMs());
    }
}

TEST(TeskJ63AciTransport, RetriedOpcodeStopsAtSuccessOrAFailureThatIsNotBusy)
{
    J63AciFake fake;
    int calls = 0;
    fake.Handler = [&calls](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
        KepAdminQSetReturnValue(&answer, ++calls == 1 ? 12 : 0);
    };
    KEP_ADMINQ_DESCRIPTOR desc = Desc(TESK_ACI_OPC_DISABLE_RXEN);
    EXPECT_EQ(TESK_SUCCESS, tesk_aci_send_cmd_sc(fake.Hw(), &desc, nullptr, 0));
    EXPECT_EQ(2u, fake.Commands.size());

    // Interface not enabled: neither busy nor an ACI error, one attempt.
    J63AciFake disabled;
    disabled.SetReg(TESK_J63_HICR, 0);
    desc = Desc(TESK_ACI_OPC_DISABLE_RXEN);
    EXPECT_EQ(TESK_ERR_ACI_DISABLED, tesk_aci_send_cmd_sc(disabled.Hw(), &desc, nullptr, 0));
    EXPECT_EQ(1u, disabled.ReadsOf(TESK_J63_HICR));
}

TEST(TeskJ63AciTransport, DebugDumpShowsDescriptorAndWriteBuffer)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    J63AciFake fake;
    std::vector<uint8_t> data(18);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode, TESK_ACI_FLAG_RD);
    KepAdminQSetCookieHigh(&desc, 0xAABBCCDDu);
    ASSERT_EQ(TESK_SUCCESS, tesk_aci_send_cmd_execute(fake.Hw(), &desc, data.data(), 18));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("CQ CMD: opcode 0x0701, flags 0x3400, datalen 0x0012, retval 0x0000\n"));
    EXPECT_NE(std::string::npos, text.find("\tcookie (h,l) 0xAABBCCDD 0x00000000\n"));
    EXPECT_NE(std::string::npos, text.find("Buffer:\n"));
    EXPECT_NE(std::string::npos,
              text.find("0x0000 : 0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 0x0A 0x0B 0x0C 0x0D 0x0E 0x0F \n"));
    EXPECT_NE(std::string::npos, text.find("0x0010 : 0x10 0x11 \n"));
    // Padding bytes are not shown.
    EXPECT_EQ(std::string::npos, text.find("0x11 0xFF"));
}

TEST(TeskJ63AciTransport, DebugArrayPrintsNothingForEmptyInput)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    J63AciFake fake;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    tesk_aci_debug_array(fake.Hw(), 0, bytes, 4);
    tesk_aci_debug_array(fake.Hw(), 16, bytes, 0);
    tesk_aci_debug_array(fake.Hw(), 16, nullptr, 4);
    tesk_aci_debug_array(nullptr, 16, bytes, 4);
    EXPECT_EQ(0u, DumpLines(capture.Text()));
    // A row longer than one line continues on the next.
    std::vector<uint8_t> longRow(40, 0x7F);
    tesk_aci_debug_array(fake.Hw(), 40, longRow.data(), 40);
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("0x0000 : 0x7F"));
    EXPECT_EQ(2u, DumpLines(text));
}

// Every command's descriptor and buffer pass the dump: with its category
// off, nothing is formatted (a 4 KiB buffer dumped a thousand times would
// format four million bytes), and nothing is printed.
TEST(TeskJ63AciTransport, DumpCostsNothingWhileItsCategoryIsOff)
{
    DebugCapture capture(0);
    J63AciFake fake;
    std::vector<uint8_t> buffer(4096, 0x5A);
    KEP_ADMINQ_DESCRIPTOR desc = Desc(kOpcode, TESK_ACI_FLAG_RD);
    KepAdminQSetDataLength(&desc, static_cast<uint16_t>(buffer.size()));
    const uint64_t before = ProcessCpuNanoseconds();
    for (int i = 0; i < 1000; ++i) {
        tesk_aci_debug(fake.Hw(), &desc, buffer.data(), static_cast<uint16_t>(buffer.size()));
    }
    const uint64_t cpu = ProcessCpuNanoseconds() - before;
    EXPECT_LT(cpu, 20000000ull) << "processor time " << cpu << " ns";
    EXPECT_EQ(0u, DumpLines(capture.Text()));
    EXPECT_EQ(std::string::npos, capture.Text().find("CQ CMD"));
}

} // namespace
