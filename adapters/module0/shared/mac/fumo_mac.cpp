// Generic MAC routines of the 1-gigabit shared code that the generations'
// initializers install or call.
#include "fumo_mac.h"

#include "fumo_api.h"
#include "fumo_osdep.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kStatusFuncMask = 0x0000000C;
constexpr uint32_t kStatusFuncShift = 2;
constexpr uint32_t kPciHeaderTypeRegister = 0x0E;
constexpr uint16_t kPciHeaderMultiFunction = 0x0080;
constexpr uint32_t kVfta = 0x05600;
constexpr uint32_t kVftaEntries = 128;
constexpr uint32_t kFcrtl = 0x02160;
constexpr uint32_t kFcrth = 0x02168;
constexpr uint32_t kFcrtlXon = 0x80000000;
constexpr uint16_t kNvmInitControl2 = 0x000F;
constexpr uint16_t kNvmQ73PortWordStride = 0x0040;
constexpr uint16_t kNvmFlowControlMask = 0x3000;
constexpr uint16_t kNvmFlowControlNone = 0x0000;
constexpr uint16_t kNvmFlowControlTxPause = 0x2000;

// The clear-on-read statistics every MAC has.
constexpr uint32_t kBaseCounters[] = {
    0x4000, 0x4008, 0x4010, 0x4014, 0x4018, 0x401C, 0x4020, 0x4028, 0x4030, 0x4038,
    0x4040, 0x4048, 0x404C, 0x4050, 0x4054, 0x4058, 0x4074, 0x4078, 0x407C, 0x4080,
    0x4088, 0x408C, 0x4090, 0x4094, 0x40A0, 0x40A4, 0x40A8, 0x40AC, 0x40B0, 0x40C0,
    0x40C4, 0x40C8, 0x40CC, 0x40D0, 0x40D4, 0x40F0, 0x40F4, 0x4148, 0x414C,
};

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

} // namespace

uint32_t fumo_array_register_base(const fumo_hw *hw, uint32_t base)
{
    return hw->mac.type < fumo_Q19 ? fumo_translate_legacy_register(base) : base;
}

void fumo_set_lan_id_from_header(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t header = 0;
    fumo_read_pci_cfg(hw, kPciHeaderTypeRegister, &header);
    if ((header & kPciHeaderMultiFunction) != 0) {
        hw->bus.func = static_cast<uint16_t>((fumo_read_reg(hw, FUMO_STATUS) & kStatusFuncMask) >> kStatusFuncShift);
    } else {
        hw->bus.func = 0;
    }
}

void fumo_clear_vfta_generic(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t base = fumo_array_register_base(hw, kVfta);
    for (uint32_t i = 0; i < kVftaEntries; i++) {
        fumo_write_reg(hw, base + 4 * i, 0);
        fumo_write_flush(hw);
    }
}

void fumo_write_vfta_generic(fumo_hw *hw, uint32_t offset, uint32_t value)
{
    Trace(__func__);
    fumo_write_reg(hw, fumo_array_register_base(hw, kVfta) + 4 * offset, value);
    fumo_write_flush(hw);
}

void fumo_init_rx_addrs_generic(fumo_hw *hw, uint16_t rar_count)
{
    Trace(__func__);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Programming MAC Address into RAR[0]\n", __func__);
    static_cast<void>(fumo_rar_set(hw, hw->mac.addr, 0));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Clearing RAR[1-%u]\n", __func__,
                  static_cast<unsigned>(rar_count > 0 ? rar_count - 1 : 0));
    uint8_t zero[FUMO_ETH_ADDR_LEN] = {};
    for (uint32_t i = 1; i < rar_count; i++) {
        static_cast<void>(fumo_rar_set(hw, zero, i));
    }
}

void fumo_clear_hw_cntrs_base_generic(fumo_hw *hw)
{
    Trace(__func__);
    for (uint32_t reg : kBaseCounters) {
        static_cast<void>(fumo_read_reg(hw, reg));
    }
}

int32_t fumo_set_default_fc_generic(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t offset = kNvmInitControl2;
    if (hw->mac.type == fumo_Q73 && hw->bus.func != 0) {
        offset = static_cast<uint16_t>(kNvmInitControl2 + kNvmQ73PortWordStride * (hw->bus.func + 1));
    }
    uint16_t control = 0;
    const int32_t status = fumo_read_nvm(hw, offset, 1, &control);
    if (status != FUMO_SUCCESS) {
        hw->fc.requested_mode = FUMO_FC_FULL;
        return status;
    }
    const uint16_t mode = control & kNvmFlowControlMask;
    if (mode == kNvmFlowControlNone) {
        hw->fc.requested_mode = FUMO_FC_NONE;
    } else if (mode == kNvmFlowControlTxPause) {
        hw->fc.requested_mode = FUMO_FC_TX_PAUSE;
    } else {
        hw->fc.requested_mode = FUMO_FC_FULL;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_set_fc_watermarks_generic(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t low = 0;
    uint32_t high = 0;
    if ((hw->fc.current_mode & FUMO_FC_TX_PAUSE) != 0) {
        low = hw->fc.low_water;
        if (hw->fc.send_xon != 0) {
            low |= kFcrtlXon;
        }
        high = hw->fc.high_water;
    }
    fumo_write_reg(hw, kFcrtl, low);
    fumo_write_reg(hw, kFcrth, high);
    return FUMO_SUCCESS;
}

int32_t fumo_get_speed_and_duplex_fiber_serdes_generic(fumo_hw *, uint16_t *speed, uint16_t *duplex)
{
    Trace(__func__);
    if (speed != nullptr) {
        *speed = FUMO_SPEED_1000;
    }
    if (duplex != nullptr) {
        *duplex = FUMO_FULL_DUPLEX;
    }
    return FUMO_SUCCESS;
}
