// The packet and queue memory windows of the simulated 10-gigabit MAC.
// The memory holds a fixed pattern, so that a reader shows which dword it
// reached: dword d of the receive part reads SIM_FW10_PACKET_MEMORY_RX | d,
// of the transmit part SIM_FW10_PACKET_MEMORY_TX | d, dword i of region r
// of the indexed window SIM_FW10_INDEXED_WINDOW_BASE | r << 20 | i.
// J21: a line select with the busy bit (0x2F08 receive, line in bits
// 22..11; 0x7F08 transmit, bits 21..11) completes at once and fills the
// four data registers after it (0x2F10, 0x7F10). Later generations: the
// indexed window (selector 0x2F30: region in bits 16..13, dword within the
// line in bits 12..9, line in bits 8..0; data 0x2F34) and the transmit
// line select 0x82CC (reads back with its done bit 31) with its data at
// 0x82B0.
#include "sim_device.h"
#include "sim_fw10_diag.h"
#include "sim_fw10_i.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kLineDwords = 4;
constexpr uint32_t kJ21RxSelect = 0x2F08, kJ21RxData = 0x2F10, kJ21RxLine = 0x007FF800u;
constexpr uint32_t kJ21TxSelect = 0x7F08, kJ21TxData = 0x7F10, kJ21TxLine = 0x003FF800u;
constexpr uint32_t kJ21LineShift = 11, kJ21Busy = 0x00800000u;
constexpr uint32_t kWindowSelect = 0x2F30, kWindowData = 0x2F34;
constexpr uint32_t kTxSelect = 0x82CC, kTxData = 0x82B0, kTxDone = 0x80000000u;

struct Region {
    uint32_t dwords;
    uint32_t perLine;
};
// Regions 1 to 11 of the indexed window.
constexpr Region kRegions[] = {{540, 4}, {336, 7}, {128, 4}, {2304, 9}, {32, 4}, {256, 4},
                               {2560, 5}, {128, 4}, {0, 1},  {1024, 8}, {256, 8}};

void FillLine(SimFw10 *fw, uint32_t data, uint32_t pattern, uint32_t line)
{
    for (uint32_t i = 0; i < kLineDwords; i++) {
        SimDeviceStoreRegister(fw->device, data + 4 * i, pattern | (line * kLineDwords + i));
    }
}

bool J21(const SimFw10 *fw) { return fw->facts->macType == tesk_mac_J21; }
} // namespace

bool SimFw10PacketMemoryWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (J21(fw)) {
        const bool rx = offset == kJ21RxSelect, tx = offset == kJ21TxSelect;
        if (!rx && !tx) {
            return false;
        }
        SimDeviceStoreRegister(fw->device, offset, value & ~kJ21Busy);
        if ((value & kJ21Busy) != 0) {
            const uint32_t mask = rx ? kJ21RxLine : kJ21TxLine;
            FillLine(fw, rx ? kJ21RxData : kJ21TxData, rx ? SIM_FW10_PACKET_MEMORY_RX : SIM_FW10_PACKET_MEMORY_TX,
                     (value & mask) >> kJ21LineShift);
        }
        return true;
    }
    if (offset == kTxSelect) {
        SimDeviceStoreRegister(fw->device, offset, value | kTxDone);
        FillLine(fw, kTxData, SIM_FW10_PACKET_MEMORY_TX, value & ~kTxDone);
        return true;
    }
    if (offset == kWindowSelect) {
        SimDeviceStoreRegister(fw->device, offset, value);
        const uint32_t region = (value >> 13) & 0xFu, within = (value >> 9) & 0xFu, line = value & 0x1FFu;
        uint32_t data = 0;
        if (region >= 1 && region <= sizeof(kRegions) / sizeof(kRegions[0]) && within < kRegions[region - 1].perLine) {
            const uint32_t index = line * kRegions[region - 1].perLine + within;
            if (index < kRegions[region - 1].dwords) {
                data = SIM_FW10_INDEXED_WINDOW_BASE | region << 20 | index;
            }
        }
        SimDeviceStoreRegister(fw->device, kWindowData, data);
        return true;
    }
    return false;
}
