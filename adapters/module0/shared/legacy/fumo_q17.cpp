// The oldest 1-gigabit MAC (Q17): its parameters, reset, initialization,
// link set-up, LEDs, receive addresses and statistics. Every register is
// named by its offset in the later layout; the shared code's register access
// translates it (and the array registers' bases) to Q17's own layout.
#include "fumo_q17.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_nvm.h"
#include "fumo_osdep.h"
#include "fumo_rar_entry.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

constexpr uint32_t kCtrl = 0x00000;
constexpr uint32_t kCtrlDmaFairness = 0x00000004;
constexpr uint32_t kCtrlSwdpin0 = 0x00040000;
constexpr uint32_t kCtrlSwdpio0 = 0x00400000;
constexpr uint32_t kCtrlReset = 0x04000000;
constexpr uint32_t kFcal = 0x00028;
constexpr uint32_t kFcah = 0x0002C;
constexpr uint32_t kFct = 0x00030;
constexpr uint32_t kVet = 0x00038;
constexpr uint32_t kIcr = 0x000C0;
constexpr uint32_t kImc = 0x000D8;
constexpr uint32_t kRctl = 0x00100;
constexpr uint32_t kRctlReset = 0x00000001;
constexpr uint32_t kFcttv = 0x00170;
constexpr uint32_t kTctl = 0x00400;
constexpr uint32_t kTctlPadShortPackets = 0x00000008;
constexpr uint32_t kMta = 0x05200;
constexpr uint32_t kRal0 = 0x05400;
constexpr uint32_t kAllInterrupts = 0xFFFFFFFF;
constexpr uint32_t kFlowControlAddressLow = 0x00C28001;
constexpr uint32_t kFlowControlAddressHigh = 0x00000100;
constexpr uint32_t kFlowControlType = 0x00008808;
constexpr uint8_t kRevisionWithMwiErratum = 2;
constexpr uint16_t kMulticastTableSize = 128;
constexpr uint16_t kReceiveAddresses = 15;
constexpr uint16_t kNvmWords = 64;
constexpr uint16_t kNvmBitDelayUs = 50;
constexpr uint16_t kNvmAddressBits = 6;
constexpr uint16_t kNvmOpcodeBits = 3;
constexpr uint32_t kPreResetSettleMs = 10;
constexpr uint32_t kPostResetSettleMs = 2;
constexpr uint32_t kReceiverResetMs = 5;
constexpr uint32_t kReceiverReleaseMs = 1;

// Q17's own statistics beyond the base set.
constexpr uint32_t kQ17Counters[] = {
    0x405C, 0x4060, 0x4064, 0x4068, 0x406C, 0x4070, 0x40D8, 0x40DC, 0x40E0, 0x40E4, 0x40E8, 0x40EC,
};

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

bool HasMwiErratum(const fumo_hw *hw) { return hw->revision_id == kRevisionWithMwiErratum; }

// Memory-write-invalidate back on when the saved command word had it.
void RestoreMwi(fumo_hw *hw)
{
    if ((hw->bus.pci_cmd_word & FUMO_PCI_COMMAND_MWI) != 0) {
        fumo_pci_set_mwi(hw);
    }
}

} // namespace

void fumo_init_function_pointers_Q17(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.ops.init_mac_params = fumo_init_mac_params_Q17;
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_Q17;
    hw->phy.ops.init_phy_params = fumo_init_phy_params_Q17;
}

int32_t fumo_init_mac_params_Q17(fumo_hw *hw)
{
    Trace(__func__);
    hw->phy.media_type = FUMO_MEDIA_TYPE_FIBER;
    hw->mac.mta_reg_count = kMulticastTableSize;
    hw->mac.rar_entry_count = kReceiveAddresses;
    fumo_mac_ops &mac = hw->mac.ops;
    mac.get_bus_info = fumo_get_bus_info_Q17;
    mac.set_lan_id = fumo_set_lan_id_from_header;
    mac.reset_hw = fumo_reset_hw_Q17;
    mac.init_hw = fumo_init_hw_Q17;
    mac.setup_link = fumo_setup_link_Q17;
    mac.read_mac_addr = fumo_read_mac_addr_Q17;
    mac.rar_set = fumo_rar_set_Q17;
    mac.led_on = fumo_led_on_Q17;
    mac.led_off = fumo_led_off_Q17;
    mac.clear_hw_cntrs = fumo_clear_hw_cntrs_Q17;
    mac.get_link_up_info = fumo_get_speed_and_duplex_fiber_serdes_generic;
    mac.write_vfta = fumo_write_vfta_generic;
    mac.clear_vfta = fumo_clear_vfta_generic;
    // The generic fiber set-up and link check and the generic multicast
    // list are not built yet: those slots keep their defaults.
    return FUMO_SUCCESS;
}

int32_t fumo_init_nvm_params_Q17(fumo_hw *hw)
{
    Trace(__func__);
    fumo_nvm_part &nvm = hw->nvm;
    nvm.type = FUMO_NVM_EEPROM_MICROWIRE;
    nvm.word_size = kNvmWords;
    nvm.delay_usec = kNvmBitDelayUs;
    nvm.address_bits = kNvmAddressBits;
    nvm.opcode_bits = kNvmOpcodeBits;
    // No grant to request on Q17: acquire stays the no-op, release stops the part.
    nvm.ops.read = fumo_read_nvm_microwire;
    nvm.ops.write = fumo_write_nvm_microwire;
    nvm.ops.release = fumo_stop_nvm;
    nvm.ops.update = fumo_update_nvm_checksum_generic;
    nvm.ops.validate = fumo_validate_nvm_checksum_generic;
    return FUMO_SUCCESS;
}

int32_t fumo_init_phy_params_Q17(fumo_hw *hw)
{
    Trace(__func__);
    hw->phy.type = FUMO_PHY_TYPE_NONE;
    return FUMO_SUCCESS;
}

int32_t fumo_get_bus_info_Q17(fumo_hw *hw)
{
    Trace(__func__);
    hw->bus.type = FUMO_BUS_TYPE_PCI;
    hw->bus.speed = 0;
    hw->bus.width = 0;
    return FUMO_SUCCESS;
}

int32_t fumo_read_mac_addr_Q17(fumo_hw *hw)
{
    Trace(__func__);
    // Words 0..2, two address bytes each, low byte first; nothing changes
    // unless all three were read.
    uint8_t address[FUMO_ETH_ADDR_LEN];
    for (uint16_t i = 0; i < FUMO_ETH_ADDR_LEN / 2; i++) {
        uint16_t word = 0;
        const int32_t status = fumo_read_nvm(hw, i, 1, &word);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
            return status;
        }
        address[2 * i] = static_cast<uint8_t>(word);
        address[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    for (uint32_t i = 0; i < FUMO_ETH_ADDR_LEN; i++) {
        hw->mac.perm_addr[i] = address[i];
        hw->mac.addr[i] = address[i];
    }
    return FUMO_SUCCESS;
}

int32_t fumo_reset_hw_Q17(fumo_hw *hw)
{
    Trace(__func__);
    if (HasMwiErratum(hw)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Disabling MWI on Q17 rev 2\n", __func__);
        fumo_pci_clear_mwi(hw);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Masking off all interrupts\n", __func__);
    fumo_write_reg(hw, kImc, kAllInterrupts);
    fumo_write_reg(hw, kRctl, 0);
    fumo_write_reg(hw, kTctl, kTctlPadShortPackets);
    fumo_write_flush(hw);
    // Let pending transactions finish before the reset.
    KepDelayMilliseconds(kPreResetSettleMs);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a global reset to Q17/Q19 MAC\n", __func__);
    fumo_write_reg(hw, kCtrl, fumo_read_reg(hw, kCtrl) | kCtrlReset);
    fumo_reload_nvm(hw);
    KepDelayMilliseconds(kPostResetSettleMs);
    fumo_write_reg(hw, kImc, kAllInterrupts);
    static_cast<void>(fumo_read_reg(hw, kIcr));
    if (HasMwiErratum(hw)) {
        RestoreMwi(hw);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_init_hw_Q17(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kVet, 0);
    fumo_clear_vfta(hw);
    if (HasMwiErratum(hw)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Disabling MWI on Q17 rev 2.0\n", __func__);
        fumo_pci_clear_mwi(hw);
        fumo_write_reg(hw, kRctl, kRctlReset);
        fumo_write_flush(hw);
        KepDelayMilliseconds(kReceiverResetMs);
    }
    fumo_init_rx_addrs_generic(hw, hw->mac.rar_entry_count);
    if (HasMwiErratum(hw)) {
        fumo_write_reg(hw, kRctl, 0);
        fumo_write_flush(hw);
        KepDelayMilliseconds(kReceiverReleaseMs);
        RestoreMwi(hw);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Zeroing the MTA\n", __func__);
    const uint32_t mta = fumo_array_register_base(hw, kMta);
    for (uint32_t i = 0; i < hw->mac.mta_reg_count; i++) {
        fumo_write_reg(hw, mta + 4 * i, 0);
    }
    if (hw->dev_spec._Q17.dma_fairness != 0) {
        fumo_write_reg(hw, kCtrl, fumo_read_reg(hw, kCtrl) | kCtrlDmaFairness);
    }
    const int32_t status = fumo_setup_link_Q17(hw);
    fumo_clear_hw_cntrs_Q17(hw);
    return status;
}

int32_t fumo_setup_link_Q17(fumo_hw *hw)
{
    Trace(__func__);
    int32_t status = fumo_set_default_fc_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // Q17 does not send pause frames.
    hw->fc.requested_mode &= ~FUMO_FC_TX_PAUSE;
    hw->fc.current_mode = hw->fc.requested_mode;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: After fix-ups FlowControl is now = %x\n", __func__,
                  static_cast<unsigned>(hw->fc.current_mode));
    if (hw->mac.ops.setup_physical_interface != nullptr) {
        status = hw->mac.ops.setup_physical_interface(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Initializing Flow Control address, type and timer regs\n", __func__);
    fumo_write_reg(hw, kFcal, kFlowControlAddressLow);
    fumo_write_reg(hw, kFcah, kFlowControlAddressHigh);
    fumo_write_reg(hw, kFct, kFlowControlType);
    fumo_write_reg(hw, kFcttv, hw->fc.pause_time);
    return fumo_set_fc_watermarks_generic(hw);
}

int32_t fumo_led_on_Q17(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kCtrl, fumo_read_reg(hw, kCtrl) | kCtrlSwdpin0 | kCtrlSwdpio0);
    return FUMO_SUCCESS;
}

int32_t fumo_led_off_Q17(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kCtrl, (fumo_read_reg(hw, kCtrl) & ~kCtrlSwdpin0) | kCtrlSwdpio0);
    return FUMO_SUCCESS;
}

int32_t fumo_rar_set_Q17(fumo_hw *hw, uint8_t *addr, uint32_t index)
{
    Trace(__func__);
    if (addr == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    uint32_t low = 0;
    uint32_t high = 0;
    fumo_rar_entry_words(addr, &low, &high);
    const uint32_t entry = fumo_array_register_base(hw, kRal0) + 8 * index;
    fumo_write_reg(hw, entry, low);
    fumo_write_reg(hw, entry + 4, high);
    return FUMO_SUCCESS;
}

void fumo_clear_hw_cntrs_Q17(fumo_hw *hw)
{
    Trace(__func__);
    fumo_clear_hw_cntrs_base_generic(hw);
    for (uint32_t reg : kQ17Counters) {
        static_cast<void>(fumo_read_reg(hw, reg));
    }
}
