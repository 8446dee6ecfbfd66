// The simulated 100-gigabit firmware's port options: the per-port answer of
// the get command, a selection that stays pending (across processes, in the
// adapter's state file) until the reset applies it, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_fw100_i.h"
#include "sim_fw100_portopt.h"
#include "sim_host_fixture.h"

namespace {

// Calls the port option handlers directly on a SimFw100Command, with no ring or mailbox between.
// Get only builds a command, which the test then passes to SimFw100GetPortOptions, while Set
// builds one, runs it and returns the firmware code. The state lives in the simulated adapter, so
// what Set changes is seen through a later Get. Device() looks the adapter up on each call, so no
// test holds a device pointer across Reload().
class SimFw100PortOptionsTest : public ::testing::Test {
protected:
    SimFw100PortOptionsTest()
        : m_host("[host]\nuid = 0\n[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n"
                 "family = 100g\n")
    {
    }

    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }

    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

    SimFw100Command Get(uint8_t Port, uint32_t BufferSize = 128) const
    {
        SimFw100Command command;
        command.device = Device();
        SimFwDescSetOpcode(command.descriptor, 0x06EA);
        SimFwPut8(command.descriptor, 16, Port);
        SimFwPut8(command.descriptor, 17, 1);
        // Filled with 0xEE so that the zero bytes a test expects must have been written by the
        // handler.
        command.buffer.assign(BufferSize, 0xEE);
        command.answerLength = 0;
        return command;
    }

    uint16_t Set(uint8_t Option, uint8_t Valid = 1) const
    {
        SimFw100Command command;
        command.device = Device();
        SimFwDescSetOpcode(command.descriptor, 0x06EB);
        SimFwPut8(command.descriptor, 17, Valid);
        SimFwPut8(command.descriptor, 18, Option);
        return SimFw100SetPortOption(&command);
    }

    TempSimHost m_host;
};

// Byte 0 of an element is the same for all ports, byte 1 depends on the port. In option 4, where
// byte 0 is 1, only port 0 has a value other than 15; in option 3, where byte 0 is 8, each port
// tested has 4.
TEST_F(SimFw100PortOptionsTest, EachLogicalPortReportsItsLaneOfEveryOption)
{
    const struct {
        uint8_t Port;
        uint8_t Speeds[6];  // byte 1 of the six elements
    } cases[] = {
        {0, {7, 6, 5, 4, 7, 6}},
        {2, {15, 6, 5, 4, 15, 6}},
        {4, {7, 15, 15, 4, 15, 6}},
        {7, {15, 15, 15, 4, 15, 15}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Port));
        SimFw100Command command = Get(c.Port);
        ASSERT_EQ(SimFw100GetPortOptions(&command), SIM_FW_RC_OK);
        // Six options of 8 bytes each make the answer length of 48. Byte 20 holds the active
        // option and byte 21 the pending one, both with bit 7 as the valid mark: 0x80 is option 0,
        // and 0x00 means none.
        EXPECT_EQ(SimFwGet8(command.descriptor, 18), 6);
        EXPECT_EQ(SimFwGet8(command.descriptor, 20), 0x80);
        EXPECT_EQ(SimFwGet8(command.descriptor, 21), 0x00);
        EXPECT_EQ(command.answerLength, 48u);
        const uint8_t pmds[6] = {2, 2, 4, 8, 1, 4 | 0x10};
        for (uint32_t i = 0; i < 6; i++) {
            EXPECT_EQ(command.buffer[i * 8], pmds[i]) << i;
            EXPECT_EQ(command.buffer[i * 8 + 1], c.Speeds[i]) << i;
            for (uint32_t byte = 2; byte < 8; byte++) {
                EXPECT_EQ(command.buffer[i * 8 + byte], 0) << i;
            }
        }
    }
}

TEST_F(SimFw100PortOptionsTest, SelectionStaysPendingUntilTheReset)
{
    ASSERT_EQ(Set(2), SIM_FW_RC_OK);
    // After the reload the choice can only come from the state file. Byte 21 then reads 0x80 | 2 =
    // 0x82, while byte 20 still shows option 0 as active.
    m_host.Reload();  // the next process sees the same state
    SimFw100Command command = Get(0);
    ASSERT_EQ(SimFw100GetPortOptions(&command), SIM_FW_RC_OK);
    EXPECT_EQ(SimFwGet8(command.descriptor, 20), 0x80);
    EXPECT_EQ(SimFwGet8(command.descriptor, 21), 0x82);

    // The active option again withdraws the pending one; a new one replaces it.
    ASSERT_EQ(Set(0), SIM_FW_RC_OK);
    // The command is built anew for each query, because the handler writes its answer into the
    // same descriptor.
    command = Get(0);
    ASSERT_EQ(SimFw100GetPortOptions(&command), SIM_FW_RC_OK);
    EXPECT_EQ(SimFwGet8(command.descriptor, 21), 0x00);
    ASSERT_EQ(Set(3), SIM_FW_RC_OK);

    // The firmware's EMP reset applies it.
    SimFw100EmpReset(SimFw100Of(Device()));
    command = Get(0);
    ASSERT_EQ(SimFw100GetPortOptions(&command), SIM_FW_RC_OK);
    // The reset moves option 3 from pending to active: byte 20 becomes 0x80 | 3 = 0x83 and byte 21
    // is cleared.
    EXPECT_EQ(SimFwGet8(command.descriptor, 20), 0x83);
    EXPECT_EQ(SimFwGet8(command.descriptor, 21), 0x00);
}

TEST_F(SimFw100PortOptionsTest, Refusals)
{
    // Options run from 0 to 5, so 6 is the first one out of range.
    EXPECT_EQ(Set(6), SIM_FW_RC_EINVAL);
    EXPECT_EQ(Set(15), SIM_FW_RC_EINVAL);
    // Option 1 exists; it is refused because the valid byte is 0.
    EXPECT_EQ(Set(1, 0), SIM_FW_RC_EINVAL);
    // The limit is the 48 bytes of the answer: 96 is enough although below the default 128, and 40
    // is not.
    SimFw100Command small = Get(0, 96);
    EXPECT_EQ(SimFw100GetPortOptions(&small), SIM_FW_RC_OK);
    SimFw100Command tooSmall = Get(0, 40);
    EXPECT_EQ(SimFw100GetPortOptions(&tooSmall), SIM_FW_RC_ENOSPC);
    // Ports run from 0 to 7.
    SimFw100Command badPort = Get(8);
    EXPECT_EQ(SimFw100GetPortOptions(&badPort), SIM_FW_RC_EINVAL);
    // Nothing of these changed the state.
    SimFw100Command command = Get(0);
    ASSERT_EQ(SimFw100GetPortOptions(&command), SIM_FW_RC_OK);
    EXPECT_EQ(SimFwGet8(command.descriptor, 21), 0x00);
}

}  // namespace
