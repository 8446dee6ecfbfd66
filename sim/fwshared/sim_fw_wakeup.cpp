// The wake-up filter matching of the emulated ports (sim_fw_wakeup.h).
#include "sim_fw_wakeup.h"

#include <algorithm>
#include <cstring>

#include "sim_device.h"
#include "sim_fw_common.h"

namespace {
constexpr size_t kAddressBytes = 6;
constexpr size_t kMagicRepeats = 16;
// Broadcast addresses carry this bit too, so the broadcast test has to come first.
constexpr uint8_t kMulticastBit = 0x01;

bool Broadcast(const uint8_t *destination)
{
    return std::all_of(destination, destination + kAddressBytes, [](uint8_t b) { return b == 0xFF; });
}

// Six 0xFF bytes followed by sixteen copies of the address, anywhere in the frame.
bool HoldsMagicPacket(const std::vector<uint8_t> &frame, const uint8_t *Address)
{
    // 6 * 17 = 102 bytes; a shorter frame never enters the loop.
    const size_t needed = kAddressBytes * (1 + kMagicRepeats);
    for (size_t start = 0; start + needed <= frame.size(); start++) {
        // The start moves one byte at a time, so a run of seven 0xFF bytes still matches: the
        // copies fail to line up from the first byte but do from the second.
        if (!Broadcast(frame.data() + start)) {
            continue;
        }
        bool all = true;
        for (size_t r = 1; r <= kMagicRepeats && all; r++) {
            all = std::memcmp(frame.data() + start + r * kAddressBytes, Address, kAddressBytes) == 0;
        }
        if (all) {
            return true;
        }
    }
    return false;
}
} // namespace

uint32_t SimFwWakeUpMatch(const SimDevice *device, const std::vector<uint8_t> &frame, const uint8_t *Address,
                          uint32_t Filters)
{
    const uint32_t enabled = Filters & SIM_FW_WAKE_FILTERS;
    // Comes before the length check, so the fault reports even for an empty frame.
    if (SimFwFaultSet(device, "wol_false_match")) {
        return enabled;
    }
    if (frame.size() < 2 * kAddressBytes) {
        return 0;
    }
    const uint8_t *destination = frame.data();
    uint32_t found = 0;
    // The three address tests exclude each other, so a frame sets at most one of their bits; the
    // magic packet bit is found separately and can join it.
    if (Broadcast(destination)) {
        found |= SIM_FW_WAKE_BROADCAST;
    } else if ((destination[0] & kMulticastBit) != 0) {
        found |= SIM_FW_WAKE_MULTICAST;
    } else if (std::memcmp(destination, Address, kAddressBytes) == 0) {
        found |= SIM_FW_WAKE_DIRECTED;
    }
    if ((enabled & SIM_FW_WAKE_MAGIC) != 0 && HoldsMagicPacket(frame, Address)) {
        found |= SIM_FW_WAKE_MAGIC;
    }
    // The address bits were set without asking whether their filters are on; this mask drops the
    // disabled ones.
    return found & enabled;
}

// With 0x12 stored, writing 0x02 leaves 0x10. True means the write was for this register, even
// when it cleared nothing.
bool SimFwWakeUpStatusWrite(SimDevice *device, uint32_t StatusOffset, uint32_t offset, uint32_t value)
{
    if (offset != StatusOffset) {
        return false;
    }
    (void)SimDeviceStoreRegister(device, offset, SimDeviceStoredRegister(device, offset) & ~value);
    return true;
}

// Found bits are ORed into the status, so they pile up over frames until SimFwWakeUpStatusWrite
// clears them.
void SimFwWakeUpReceive(SimDevice *device, const std::vector<uint8_t> &frame, uint32_t AddressLow)
{
    const uint32_t filters = SimDeviceStoredRegister(device, SIM_FW_WAKE_FILTER_CONTROL);
    if ((filters & SIM_FW_WAKE_FILTERS) == 0) {
        return;
    }
    const uint32_t low = SimDeviceStoredRegister(device, AddressLow);
    const uint32_t high = SimDeviceStoredRegister(device, AddressLow + 4);
    // A low dword of 0x33221100 and a high one of 0x5544 give 00 11 22 33 44 55; the upper half of
    // the high dword is ignored.
    const uint8_t address[kAddressBytes] = {static_cast<uint8_t>(low),       static_cast<uint8_t>(low >> 8),
                                            static_cast<uint8_t>(low >> 16), static_cast<uint8_t>(low >> 24),
                                            static_cast<uint8_t>(high),      static_cast<uint8_t>(high >> 8)};
    const uint32_t found = SimFwWakeUpMatch(device, frame, address, filters);
    if (found != 0) {
        (void)SimDeviceStoreRegister(device, SIM_FW_WAKE_STATUS,
                                     SimDeviceStoredRegister(device, SIM_FW_WAKE_STATUS) | found);
    }
}
