// The implemented bits of the client generations' ring, flow-control and
// VLAN registers, and the reset values of the server family and later
// (sim_fw1_regbits.h).
#include "sim_fw1_regbits.h"

#include "fumo_mac_type.h"
#include "sim_device.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"

namespace {

struct ImplementedBits {
    uint32_t offset;
    uint32_t bits;
};

// clang-format off
constexpr ImplementedBits kClientBits[] = {
    {0x0038, 0x0000FFFF}, {0x0170, 0x0000FFFF}, {0x0178, 0xC000FFFF}, {0x0408, 0xFFFFFFC0},
    {0x0410, 0x3FFFFFFF}, {0x2160, 0x8000FFF8}, {0x2168, 0x0000FFF8}, {0x2800, 0xFFFFFFF0},
    {0x2808, 0x000FFF80}, {0x2810, 0x0000FFFF}, {0x2818, 0x0000FFFF}, {0x2820, 0x0000FFFF},
    {0x2900, 0xFFFFFFF0}, {0x2908, 0x000FFF80}, {0x2910, 0x0000FFFF}, {0x2918, 0x0000FFFF},
    {0x3800, 0xFFFFFFF0}, {0x3808, 0x000FFF80}, {0x3810, 0x0000FFFF}, {0x3818, 0x0000FFFF},
    {0x3820, 0x0000FFFF},
};
// clang-format on

struct ResetValue {
    uint32_t offset;
    uint32_t bits;  // the bits the reset defines
    uint32_t value;
};

// clang-format off
constexpr ResetValue kServerResetValues[] = {
    {0x0000, 0xE403F706, 0x00000200}, {0x0018, 0xE923B03F, 0},          {0x0010, 0xFFFF80F0, 0x00000010},
    {0x0014, 0x00000001, 0},          {0x001C, 0xFFFFFFB0, 0},          {0x0028, 0xFFFFFFFF, 0x00C28001}, {0x002C, 0xFFFFFFFF, 0x00000100},
    {0x0030, 0xFFFFFFFF, 0x00008808}, {0x0038, 0xFFFFFFFF, 0x81008100}, {0x0170, 0xFFFFFFFF, 0},
    {0x0178, 0x7FFF0000, 0},          {0x103C, 0xFFFF0000, 0},          {0x5800, 0xFFFFFFFF, 0},
    {0x5B00, 0xFFFFFFFF, 0x00041804}, {0x4200, 0xFFFFFFFF, 0x00000008}, {0x0100, 0xFFFFFFFF, 0x00400000},
    {0x0400, 0xFFFFFFFF, 0xA40400F8}, {0x5CB0, 0xFFFFFFFF, 0},          {0x5820, 0xFFFFFFFF, 0x62004003},
};
// clang-format on
// The later server parts report their NVM's auto-read in EECD bit 19.
constexpr uint32_t kEecdAutoReadDone = 0x00080000;
// The integrated-NVM parts' EERD after a reset: its start and done bits set,
// the auto-read of the NVM's words having ended.
constexpr uint32_t kIntegratedNvmEerd = 0x3;
// The 2.5-gigabit part's CTRL after a reset.
constexpr uint32_t kQ71Ctrl = 0x08140641;
constexpr uint32_t kQ71CtrlBits = 0xFFF7FF7F;

bool IsClient(const SimFw1 *fw) { return fw->macType >= fumo_Q19 && fw->macType < fumo_Q60; }

uint32_t ResetValueOf(const SimFw1 *fw, const ResetValue &row)
{
    if (row.offset == SIM_FW1_EERD && fw->macType >= fumo_Q70) {
        return kIntegratedNvmEerd;
    }
    if (row.offset == SIM_FW1_EECD && (fw->macType == fumo_Q73 || fw->macType == fumo_Q74)) {
        return row.value | kEecdAutoReadDone;
    }
    if (row.offset == 0 && fw->macType == fumo_Q71) {
        return kQ71Ctrl;
    }
    return row.value;
}

uint32_t BitsOf(const SimFw1 *fw, const ResetValue &row)
{
    if (row.offset == SIM_FW1_EERD && fw->macType >= fumo_Q70) {
        return kIntegratedNvmEerd;
    }
    return row.offset == 0 && fw->macType == fumo_Q71 ? kQ71CtrlBits : row.bits;
}

} // namespace

bool SimFw1RegbitsFilter(const SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    if (!IsClient(fw)) {
        return false;
    }
    for (const ImplementedBits &row : kClientBits) {
        if (row.offset != offset) {
            continue;
        }
        *value &= row.bits;
        return true;
    }
    return false;
}

bool SimFw1ResetsRegisters(const SimFw1 *fw)
{
    return fw->macType >= fumo_Q60 && fw->macType <= fumo_Q71;
}

void SimFw1ApplyResetValues(SimFw1 *fw)
{
    SimDevice *device = fw->device;
    const uint64_t wrong = SimFwFaultNumber(device, "reset_value_wrong", UINT64_MAX);
    for (const ResetValue &row : kServerResetValues) {
        const uint32_t bits = BitsOf(fw, row);
        uint32_t value = ResetValueOf(fw, row);
        if (wrong == row.offset) {
            value = ~value;
        }
        // EECD and EERD go through their model, which keeps the pins outside
        // these bits and ends the read engine's command.
        uint32_t current = 0;
        if (row.offset == SIM_FW1_EECD || row.offset == SIM_FW1_EERD) {
            (void)SimDeviceReadRegister(device, row.offset, &current);
            (void)SimDeviceWriteRegister(device, row.offset, (current & ~bits) | (value & bits));
        } else {
            current = SimDeviceStoredRegister(device, row.offset);
            (void)SimDeviceStoreRegister(device, row.offset, (current & ~bits) | (value & bits));
        }
    }
}
