// The port tool's 100-gigabit back end against the simulated firmware's
// port-option commands, reached straight from a test adapter's admin-queue
// slot: both sides agree on every byte of the commands and answers, and a
// selection stays pending in the adapter's state until the reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kepadminq.h"
#include "kord_sivo_test_device.h"
#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_fw100_portopt.h"
#include "sim_host_fixture.h"

namespace {

// Drives the port tool's option calls against a simulated device and checks the returned statuses
// and the printed table. A command sent through the adapter's slot lands in
// SendToSimulatedFirmware, which looks up the handler by opcode, runs it and copies its answer
// back. The slot ignores its adapter handle, so the target device travels through the global
// gSimDevice. SetUp fills that global from the simulated host and TearDown clears it, so commands
// may be sent only between the two.
SimDevice *gSimDevice = nullptr;

// Hands the command to the simulated firmware's handler of its opcode, the
// way the family's admin queue would.
KEP_STATUS SendToSimulatedFirmware(KEP_ADAPTER_HANDLE, void *Descriptor, uint32_t, void *Buffer, uint32_t BufferSize,
                                   uint8_t)
{
    SimFw100Command command;
    command.device = gSimDevice;
    command.firmware = SimFw100Of(gSimDevice);
    std::memcpy(command.descriptor, Descriptor, SIM_FW_DESC_SIZE);
    // The handler starts from BufferSize zero bytes; what the caller's buffer held is not passed
    // on.
    command.buffer.assign(BufferSize, 0);
    SimFw100Handler handler = SimFw100FindHandler(SimFwDescOpcode(command.descriptor));
    // An opcode without a handler is answered like a refusal by the firmware, so the caller sees
    // one kind of failure for both.
    uint16_t rc = handler == nullptr ? SIM_FW_RC_NOT_SUPPORTED : handler(&command);
    SimFwDescSetReturnValue(command.descriptor, rc);
    // The descriptor goes back on failure too, because it carries the return value that the status
    // below reduces to success or failure.
    std::memcpy(Descriptor, command.descriptor, SIM_FW_DESC_SIZE);
    if (Buffer != nullptr) {
        // Reads BufferSize bytes, so a handler must not leave command.buffer shorter than that.
        std::memcpy(Buffer, command.buffer.data(), BufferSize);
    }
    return rc == SIM_FW_RC_OK ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS NothingPending(KEP_ADAPTER_HANDLE, void *) { return KEP_SUCCESS; }
KEP_STATUS ChecksumUpdated(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }

class KordSivoSimulatedFirmware : public ::testing::Test {
protected:
    KordSivoSimulatedFirmware()
        : m_host("[host]\nuid = 0\n[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n"
                 "family = 100g\n")
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        // Needs the host to have loaded, hence the ASSERT before it; at(0) is the adapter port0 of
        // the configuration above.
        gSimDevice = SimDeviceOf(SimHostCurrent().adapters.at(0));
    }

    void TearDown() override { gSimDevice = nullptr; }

    std::string Table()
    {
        // Reads the options anew on each call, so a table taken after a selection or a reset shows
        // the new state. This happens before the capture starts, which keeps the captured text to
        // the printed table.
        EXPECT_EQ(KordGetOptions(&m_device), KORD_SUCCESS);
        testing::internal::CaptureStdout();
        EXPECT_EQ(KordPrintPortOptions(&m_device), KORD_SUCCESS);
        return testing::internal::GetCapturedStdout();
    }

    TempSimHost m_host;
    KordSivoTestDevice m_sivo{SendToSimulatedFirmware, NothingPending, ChecksumUpdated};
    // Must stay declared after m_sivo, since members are initialised in declaration order and this
    // reference is taken from it.
    KORD_DEVICE &m_device = *m_sivo.Device();
};

const char kHeader[] =
    "Available Port Options:\n"
    "==========================================================================\n"
    "        Port                             Quad 0           Quad 1          \n"
    "Option  Option (Gbps)                    L0  L1  L2  L3   L4  L5  L6  L7  \n"
    "======= =============================    ================ ================\n";

TEST_F(KordSivoSimulatedFirmware, OptionTableOfTheDefaultOptions)
{
    // Lanes without a port show a dash: 2x1x100 uses L0 and L4, while 8x10 fills all eight.
    EXPECT_EQ(Table(), std::string(kHeader) +
                           "Active  2x1x100                       -> 100   -   -   -  100   -   -   -\n"
                           "        2x50                          ->  50   -  50   -    -   -   -   -\n"
                           "        4x25                          ->  25  25  25  25    -   -   -   -\n"
                           "        8x10                          ->  10  10  10  10   10  10  10  10\n"
                           "        100                           -> 100   -   -   -    -   -   -   -\n");
    EXPECT_STREQ(m_device.Description, "2x1x100");
    EXPECT_STREQ(KordGetQuadCount(&m_device), "Dual");
    EXPECT_STREQ(KordGetPortSpeed(&m_device, 0), "100");
    EXPECT_STREQ(KordGetLanesPerPfCount(&m_device, 0), "4");
}

TEST_F(KordSivoSimulatedFirmware, SelectionIsPendingUntilTheReset)
{
    EXPECT_EQ(KordSetPortOption(&m_device, "4x25"), KORD_SUCCESS);
    // The order of these calls matters: the first leaves 4x25 pending, and the repeat is
    // recognised by that. 2x1x100 still counts as active although another option is pending.
    EXPECT_EQ(KordSetPortOption(&m_device, "4x25"), KORD_ALREADY_PENDING);
    EXPECT_EQ(KordSetPortOption(&m_device, "2x1x100"), KORD_SAME_SETTING_ACTIVE);
    EXPECT_EQ(KordSetPortOption(&m_device, "2x2x50"), KORD_CONFIGURATION_NOT_SUPPORTED);
    std::string table = Table();
    EXPECT_NE(table.find("Active  2x1x100 "), std::string::npos) << table;
    // The space after the name keeps a longer option name with the same beginning from matching.
    EXPECT_NE(table.find("Pending 4x25 "), std::string::npos) << table;

    // Plays the part of the reset: the pending 4x25 becomes active and 2x1x100 loses its marker,
    // which the eight leading spaces below check.
    SimFw100ApplyPendingPortOption(gSimDevice);
    table = Table();
    EXPECT_NE(table.find("        2x1x100 "), std::string::npos) << table;
    EXPECT_NE(table.find("Active  4x25 "), std::string::npos) << table;
    EXPECT_EQ(table.find("Pending"), std::string::npos) << table;

    // An index beyond the firmware's options is refused by the firmware.
    EXPECT_EQ(KordSetPortOption(&m_device, "o9"), KORD_DEVICE_ACCESS_FAILED);
}

}  // namespace
