// The family's shared code against the simulated 10-gigabit adapter: its
// semaphore routines and its host-interface command, run on the virtual
// clock over the simulated registers, meet the firmware's holds, busy and
// silent firmware and bad checksums, and always give back what they took.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "family_adapter_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw10_shared_code_host.h"
#include "sim_fw_common.h"
#include "tesk_api.h"
#include "tesk_devids.h"
#include "tesk_host_if.h"
#include "tesk_semaphore.h"
#include "tesk_type.h"

namespace {
// The adapter's description with the given faults of its port 0.
FamilyAdapterSetup FaultSetup(uint16_t DeviceId, const std::string &Faults)
{
    FamilyAdapterSetup setup;
    setup.DeviceId = DeviceId;
    // Fault-free rows pass an empty text and get no "[faults]" section at all.
    if (!Faults.empty()) {
        setup.MoreSections = "[faults]\n" + Faults;
    }
    return setup;
}

// A 10-gigabit adapter of the given device ID on a fresh host, brought up by the shared code.
class SharedCodeOnSim : public SharedCodeOnFamilyAdapter {
public:
    SharedCodeOnSim(uint16_t DeviceId, const std::string &Faults)
        : SharedCodeOnFamilyAdapter(FaultSetup(DeviceId, Faults))
    {
    }

    // Reads the protected m_adapter of the base; the tests need the device itself to peek at
    // registers and count commands behind the shared code's back.
    SimDevice *Device() { return m_adapter->Device(); }
    // The clock value is divided by 1000000 and truncated, so the difference of two readings can
    // be off from the true span by just under 1 ms.
    static uint64_t NowMs() { return SimClockNow() / 1000000u; }
};

// Puts "port0." before each line, so "swfw_held = 40\nswfw_held_mask = 0x1800\n" gives two port0
// entries. Every line, the last one too, must end in a newline, because the strchr result is used
// unchecked. An empty text gives an empty string.
std::string Faults(const char *Lines)
{
    std::string text;
    for (const char *line = Lines; *line != 0;) {
        const char *end = std::strchr(line, '\n');
        text += "port0." + std::string(line, end) + "\n";
        line = end + 1;
    }
    return text;
}

TEST(SharedCodeOnSim, SemaphoresMeetTheFirmwaresHoldsAndGiveEverythingBack)
{
    struct Row {
        const char *name;
        uint16_t deviceId;
        const char *faults;
        uint32_t mask;
        int32_t result;
        // Both bounds are inclusive and cover the acquire call alone, in virtual milliseconds.
        uint64_t minimumMs, maximumMs;
        uint32_t syncAfter; // SW_FW_SYNC as the host leaves it after the release
    };
    // Where the firmware never lets go, 200 tries in about 1000 ms make 5 ms a try. The I2C row
    // asks for 0x800 while 0x1800 is held; the two overlap in 0x800, so the call has to wait out
    // the 40 ms.
    const Row rows[] = {
        {"J23: free", 0x10FB, "", 0x1, 0, 0, 0, 0},
        {"J23: firmware lets go after 100 ms", 0x10FB, "swfw_held = 100\n", 0x1, 0, 100, 110, 0},
        {"J23: held beyond 200 tries, released by force", 0x10FB, "swfw_held = always\n", 0x1, -16, 1000, 1010, 0},
        {"J23: SMBI never granted", 0x10FB, "smbi_held = always\n", 0x1, -16, 100, 110, 0},
        {"J23: SWESMBI never granted", 0x10FB, "swesmbi_held = always\n", 0x1, -16, 100, 110, 0},
        {"J46: firmware lets go after 100 ms", 0x1528, "swfw_held = 100\n", 0x1, 0, 100, 110, 0},
        {"J46: EEPROM taken anyway past 200 tries", 0x1528, "swfw_held = always\n", 0x1, 0, 1000, 1010, 0},
        {"J46: register semaphore never granted", 0x1528, "regsmp_held = always\n", 0x1, -16, 100, 110, 0},
        {"J47: I2C bits held for 40 ms", 0x1563, "swfw_held = 40\nswfw_held_mask = 0x1800\n", 0x800, 0, 40, 50, 0},
        {"J47EM_a: moved registers", 0x15C2, "swfw_held = 25\n", 0x1, 0, 25, 35, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new adapter for each row keeps register state and faults from leaking into the next
        // one; its destructor also switches the virtual clock off again.
        SharedCodeOnSim sim(row.deviceId, Faults(row.faults));
        ASSERT_TRUE(sim.Ok()) << sim.Error();
        tesk_hw *hw = sim.Hw();
        // The register offsets come from the record and not from constants, so the same checks
        // also fit the device whose registers are moved.
        const uint32_t swsm = hw->reg_values->swsm;
        const uint32_t sync = hw->reg_values->sw_fw_sync;
        // Read after the bring-up, so that time spent in initialization does not count.
        const uint64_t start = SharedCodeOnSim::NowMs();
        EXPECT_EQ(hw->mac.ops.acquire_swfw_sync(hw, row.mask), row.result);
        const uint64_t took = SharedCodeOnSim::NowMs() - start;
        EXPECT_GE(took, row.minimumMs);
        EXPECT_LE(took, row.maximumMs);
        // Release is called only after a successful acquire. A failed acquire has to clean up by
        // itself, which the checks below then prove.
        if (row.result == 0) {
            EXPECT_EQ(SimFw10Peek(sim.Device(), sync) & row.mask, row.mask);
            hw->mac.ops.release_swfw_sync(hw, row.mask);
        }
        // Nothing the host took stays taken.
        EXPECT_EQ(SimFw10Peek(sim.Device(), sync), row.syncAfter);
        EXPECT_EQ(SimFw10Peek(sim.Device(), swsm) & (SIM_FW10_SWSM_SMBI | SIM_FW10_SWSM_SWESMBI), 0u);
    }
}

// A command buffer of dwords from bytes.
std::vector<uint32_t> Dwords(const std::vector<uint8_t> &Bytes)
{
    // Rounds up to whole dwords and zero-fills the tail: 12 bytes give 3 dwords, 5 bytes would
    // give 2.
    std::vector<uint32_t> dwords((Bytes.size() + 3) / 4, 0);
    std::memcpy(dwords.data(), Bytes.data(), Bytes.size());
    return dwords;
}

TEST(SharedCodeOnSim, HostInterfaceCommandRoundTripAndItsFailures)
{
    struct Row {
        const char *name;
        uint16_t deviceId;
        const char *faults;
        std::vector<uint8_t> command;
        bool computeChecksum;
        bool corrupt;
        uint32_t timeoutMs;
        int32_t result;
        // Separate from result: a command the firmware refuses still completes with result 0, and
        // the refusal shows only in this byte.
        uint8_t replyStatus; // byte 2 of the buffer afterwards, when result is 0
        // Stays 0 in both time-out rows, where the firmware counts no command.
        uint64_t commandsSeen;
    };
    // Byte 3 is the checksum slot. It is filled in below for this command, while the token command
    // goes out with its fixed 0xFF.
    const std::vector<uint8_t> driverInfo = {0xDD, 5, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0};
    const std::vector<uint8_t> token = {0x0A, 2, 0, 0xFF, 0, 0, 0, 0};
    const Row rows[] = {
        {"driver information", 0x10FB, "", driverInfo, true, false, 500, 0, SIM_FW10_HI_STATUS_OK, 1},
        {"PHY token on J47EM_a", 0x15C2, "", token, false, false, 500, 0, SIM_FW10_HI_STATUS_OK, 1},
        {"PHY token held elsewhere", 0x15C2, "phy_token_held = always\n", token, false, false, 500, 0,
         SIM_FW10_HI_STATUS_TOKEN_RETRY, 1},
        {"bad checksum", 0x1528, "", driverInfo, true, true, 500, 0, SIM_FW10_HI_STATUS_BAD_CHECKSUM, 1},
        {"command the firmware does not know", 0x1563, "", {0x99, 0, 0, 0xFF}, false, false, 500, 0,
         SIM_FW10_HI_STATUS_FAILED, 1},
        {"busy, then answered within the time-out", 0x1563, "hi_busy = 20\n", driverInfo, true, false, 500, 0,
         SIM_FW10_HI_STATUS_OK, 1},
        {"busy past the time-out", 0x1563, "hi_busy = always\n", driverInfo, true, false, 50, -33, 0, 0},
        {"no answer", 0x1563, "hi_no_answer = always\n", driverInfo, true, false, 50, -33, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SharedCodeOnSim sim(row.deviceId, Faults(row.faults));
        ASSERT_TRUE(sim.Ok()) << sim.Error();
        std::vector<uint8_t> bytes = row.command;
        if (row.computeChecksum) {
            // The slot must be zero while the sum is taken, or its old value would enter the
            // checksum.
            bytes[3] = 0;
            bytes[3] = tesk_calculate_checksum(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        if (row.corrupt) {
            // Done after the checksum is stored, so the two no longer match: byte 5 of the driver
            // information goes from 4 to 5.
            bytes[5] ^= 0x01;
        }
        std::vector<uint32_t> buffer = Dwords(bytes);
        // The length is in bytes, 4 * 3 = 12 for the driver information. The reply comes back in
        // the same buffer, overwriting the command.
        const int32_t status = tesk_host_interface_command(sim.Hw(), buffer.data(), 4 * buffer.size(),
                                                           row.timeoutMs, true);
        EXPECT_EQ(status, row.result);
        EXPECT_EQ(SimFwCommandCount(sim.Device(), row.command[0]), row.commandsSeen);
        // After a time-out the buffer holds no reply to check.
        if (row.result == 0) {
            EXPECT_EQ(tesk_hi_get_byte(buffer.data(), 0), row.command[0]);
            EXPECT_EQ(tesk_hi_get_byte(buffer.data(), 2), row.replyStatus);
            uint8_t status8 = 0;
            // Takes no buffer, so it has to follow the command on the same adapter. Any status
            // other than 1 gives -33, yet status8 is still filled in, as the next check requires.
            EXPECT_EQ(tesk_get_hi_status(sim.Hw(), &status8), row.replyStatus == 1 ? 0 : -33);
            EXPECT_EQ(status8, row.replyStatus);
        }
        // The management firmware's resource is given back on every path.
        EXPECT_EQ(SimFw10Peek(sim.Device(), sim.Hw()->reg_values->sw_fw_sync) & 0x400u, 0u);
    }
}
} // namespace
