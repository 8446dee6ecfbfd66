// The 100-gigabit port's wake-up registers (sim_fw100_wakeup.h).
#include "sim_fw100_wakeup.h"

#include "sim_device.h"
#include "sim_fw100_i.h"
#include "sim_fw_wakeup.h"

namespace {
constexpr uint32_t kFilterSelect = 0x9DC00u;
constexpr uint32_t kStatus = 0x9DB80u;
constexpr uint32_t kSelectMagic = 0x2u;
constexpr uint32_t kStatusValid = 0x4u;
constexpr uint32_t kStatusMagic = 0x2u;
} // namespace

bool SimFw100WakeUpWrite(SimFw100 *firmware, uint32_t offset, uint32_t value)
{
    return SimFwWakeUpStatusWrite(firmware->device, kStatus, offset, value);
}

void SimFw100WakeUpFrame(SimFw100 *firmware, const std::vector<uint8_t> &frame)
{
    SimDevice *device = firmware->device;
    // Bit 1 alone decides: a stored selection of 0x6 passes, while 0x5 returns before the frame is
    // looked at.
    if ((SimDeviceStoredRegister(device, kFilterSelect) & kSelectMagic) == 0) {
        return;
    }
    uint8_t address[6] = {};
    SimFw100CurrentLanAddress(*device->adapter, address);
    // The new bits are ORed into the stored status, so earlier causes stay until the host clears
    // them: 0x1 becomes 0x7. The store goes straight to the register, not through
    // SimFw100WakeUpWrite, where ones would clear.
    if ((SimFwWakeUpMatch(device, frame, address, SIM_FW_WAKE_MAGIC) & SIM_FW_WAKE_MAGIC) != 0) {
        (void)SimDeviceStoreRegister(device, kStatus,
                                     SimDeviceStoredRegister(device, kStatus) | kStatusValid | kStatusMagic);
    }
}
