// Firmware events of the J63 driver window: this function's pending bit
// and the fetch of one event.
#include <gtest/gtest.h>

#include <vector>

#include "tesk_j63_aci.h"
#include "tesk_j63_aci_fake.h"

namespace {

// The interrupt is shared out by the PCI function in bus.func: function 0 looks at bit 24 of the
// status register, function 1 at bit 25. Function 2 also expects bit 25, so the bit is not 24 plus
// the function number.
TEST(TeskJ63AciEvent, PendingBitOfThisFunction)
{
    struct Case {
        uint16_t Func;
        uint32_t Status;
        bool Pending;
    };
    const Case cases[] = {
        {0, 1u << 24, true}, {0, 1u << 25, false}, {1, 1u << 25, true}, {1, 1u << 24, false}, {2, 1u << 25, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << c.Func << " status 0x" << std::hex << c.Status);
        J63AciFake fake;
        fake.Hw()->bus.func = c.Func;
        fake.SetReg(TESK_J63_FW_STATUS, c.Status);
        EXPECT_EQ(c.Pending, tesk_aci_check_event_pending(fake.Hw()));
    }
}

// The pending bit of function 0 is set first, so a refusal here cannot come from an empty event
// queue. A length and a buffer have to come together: either one without the other is refused
// before a command goes out, while a record with neither is accepted, as
// EventsWithoutDataNeedNoBuffer shows.
TEST(TeskJ63AciEvent, BadRecordsAreRefused)
{
    J63AciFake fake;
    fake.SetReg(TESK_J63_FW_STATUS, 1u << 24);
    uint8_t buf[16];
    tesk_aci_event withoutLength = {};
    withoutLength.msg_buf = buf;
    tesk_aci_event withoutBuffer = {};
    withoutBuffer.buf_len = 16;
    EXPECT_EQ(TESK_ERR_PARAM, tesk_aci_get_event(fake.Hw(), nullptr, nullptr));
    EXPECT_EQ(TESK_ERR_PARAM, tesk_aci_get_event(fake.Hw(), &withoutLength, nullptr));
    EXPECT_EQ(TESK_ERR_PARAM, tesk_aci_get_event(fake.Hw(), &withoutBuffer, nullptr));
    EXPECT_TRUE(fake.Commands.empty());
}

TEST(TeskJ63AciEvent, NothingPendingSendsNothing)
{
    J63AciFake fake;
    tesk_aci_event e = {};
    // Starts as true so that the check below proves the call wrote false on the path without
    // events.
    bool more = true;
    EXPECT_EQ(TESK_ERR_ACI_NO_EVENTS, tesk_aci_get_event(fake.Hw(), &e, &more));
    EXPECT_FALSE(more);
    EXPECT_TRUE(fake.Commands.empty());
}

TEST(TeskJ63AciEvent, DeliversTheEventAndWhetherAnotherWaits)
{
    struct Case {
        const char *Name;
        uint16_t AnswerOpcode;
        uint16_t DataLength;
        bool Another;
        int32_t Status;
        uint16_t MsgLen;
    };
    // An event of 100 bytes for a 64-byte buffer still counts as delivered, and msg_len reports
    // the 64 bytes stored, not the 100 announced. An answer that carries the request's own opcode
    // means that there was no event after all, although the pending bit was set.
    const Case cases[] = {
        {"link event with data", 0x0607, 12, false, TESK_SUCCESS, 12},
        {"data longer than the buffer", 0x0C94, 100, true, TESK_SUCCESS, 64},
        {"the firmware answers the request itself", TESK_ACI_OPC_GET_EVENT, 0, false, TESK_ERR_ACI_NO_EVENTS, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J63AciFake fake;
        fake.SetReg(TESK_J63_FW_STATUS, 1u << 24);
        fake.Handler = [&c, &fake](const J63FakeCommand &cmd, KEP_ADMINQ_DESCRIPTOR &answer,
                                   std::vector<uint8_t> &buffer) {
            EXPECT_EQ(TESK_ACI_OPC_GET_EVENT, KepAdminQGetOpcode(&cmd.Desc));
            KepAdminQSetOpcode(&answer, c.AnswerOpcode);
            KepAdminQSetDataLength(&answer, c.DataLength);
            KepAdminQSetFlags(&answer, KepAdminQGetFlags(&answer) | TESK_ACI_FLAG_BUF);
            buffer[0] = 0x42;
            // The status register changes while the command runs, so the expected value of more
            // can only come from a read after the answer. In the link case the bit is set before
            // the call and clear after it, and more has to be false.
            fake.SetReg(TESK_J63_FW_STATUS, c.Another ? 1u << 24 : 0);
        };
        std::vector<uint8_t> data(64);
        tesk_aci_event e = {};
        e.msg_buf = data.data();
        e.buf_len = 64;
        // Starts as the opposite of the expected value, so a call that leaves it alone fails the
        // test.
        bool more = !c.Another;
        EXPECT_EQ(c.Status, tesk_aci_get_event(fake.Hw(), &e, &more));
        EXPECT_EQ(c.MsgLen, e.msg_len);
        // Without an event only the status and a msg_len of 0 are checked; the descriptor, more
        // and the buffer are left open.
        if (c.Status == TESK_SUCCESS) {
            EXPECT_EQ(c.AnswerOpcode, KepAdminQGetOpcode(&e.desc));
            EXPECT_EQ(c.Another, more);
            EXPECT_EQ(0x42u, data[0]);
        }
    }
}

TEST(TeskJ63AciEvent, EventsWithoutDataNeedNoBuffer)
{
    J63AciFake fake;
    fake.Hw()->bus.func = 1;
    fake.SetReg(TESK_J63_FW_STATUS, 1u << 25);
    fake.Handler = [](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
        KepAdminQSetOpcode(&answer, 0x0607);
    };
    tesk_aci_event e = {};
    EXPECT_EQ(TESK_SUCCESS, tesk_aci_get_event(fake.Hw(), &e, nullptr));
    EXPECT_EQ(0x0607u, KepAdminQGetOpcode(&e.desc));
    ASSERT_EQ(1u, fake.Commands.size());
    // The answer starts as a copy of the request, so the request itself is inspected: with no
    // buffer offered it must not carry the buffer flag.
    EXPECT_EQ(0u, KepAdminQGetFlags(&fake.Commands[0].Desc) & TESK_ACI_FLAG_BUF);
}

} // namespace
