// Per-port NVM values of the 100-gigabit shared code (a 4-bit field per
// logical port in two NVM places) and the reset of the capability records
// to minimal values.
#include <cstring>

#include "sivo_caps.h"
#include "sivo_nvm.h"
#include "sivo_port.h"
#include "sivo_port_cfg.h"
#include "sivo_sendpolicy.h"

namespace {

constexpr uint16_t kPortCfgModule = 0x129;
constexpr uint32_t kPortCfgOffset = 2;
constexpr uint16_t kPortCfgPointerWord = 0x48;
constexpr uint16_t kPointerInSectors = 0x8000;
constexpr uint32_t kSectorBytes = 4096;
constexpr uint32_t kLengthAt = 70;
constexpr uint32_t kValueAfter = 72;
constexpr uint32_t kNibbleMask = 0xF;
// Queue and vector counts of a minimal function in switch mode outside BMSM mode.
constexpr uint32_t kSwitchQueues = 66;
constexpr uint32_t kSwitchVectors = 72;
constexpr uint32_t kSwitchVectorsPerPort = 6;

uint32_t NibbleOf(sivo_hw *hw, uint32_t value)
{
    const uint8_t lport = hw->port_info != nullptr ? hw->port_info->lport : static_cast<uint8_t>(0);
    return (value >> (4u * lport)) & kNibbleMask;
}

int32_t ReadFlat(sivo_hw *hw, uint32_t offset, uint8_t *data, uint32_t length)
{
    uint32_t read = length;
    return sivo_read_flat_nvm(hw, offset, &read, data, true);
}

uint32_t Le32(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Keeps the fields of a capability record that a minimal record keeps.
sivo_hw_common_caps KeptCommon(const sivo_hw_common_caps &caps, bool nvm_unified_update)
{
    sivo_hw_common_caps kept = {};
    kept.valid_functions = caps.valid_functions;
    kept.rxq_first_id = caps.rxq_first_id;
    kept.txq_first_id = caps.txq_first_id;
    kept.msix_vector_first_id = caps.msix_vector_first_id;
    kept.update_pending_nvm = caps.update_pending_nvm;
    kept.update_pending_orom = caps.update_pending_orom;
    kept.update_pending_netlist = caps.update_pending_netlist;
    kept.sec_rev_disabled = caps.sec_rev_disabled;
    kept.update_disabled = caps.update_disabled;
    if (nvm_unified_update) {
        kept.nvm_unified_update = caps.nvm_unified_update;
    }
    return kept;
}

} // namespace

int32_t sivo_get_port_cfg_nibble_a(sivo_hw *hw, uint32_t *value)
{
    if (value == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    int32_t status = sivo_acquire_nvm(hw, SIVO_RES_READ);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint8_t bytes[4] = {};
    status = sivo_aq_read_nvm(hw, kPortCfgModule, kPortCfgOffset, sizeof bytes, bytes, false, true, nullptr);
    sivo_release_nvm(hw);
    if (status == SIVO_SUCCESS) {
        *value = NibbleOf(hw, Le32(bytes));
    }
    return status;
}

int32_t sivo_get_port_cfg_nibble_b(sivo_hw *hw, uint32_t *value)
{
    if (value == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    int32_t status = sivo_acquire_nvm(hw, SIVO_RES_READ);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint16_t pointer = 0;
    uint8_t length[2] = {};
    uint8_t bytes[4] = {};
    status = sivo_read_sr_word_aq(hw, kPortCfgPointerWord, &pointer);
    uint32_t at = (pointer & kPointerInSectors) != 0 ? (pointer & ~kPointerInSectors) * kSectorBytes : pointer * 2u;
    if (status == SIVO_SUCCESS) {
        status = ReadFlat(hw, at + kLengthAt, length, sizeof length);
    }
    if (status == SIVO_SUCCESS) {
        at += 2u * (static_cast<uint32_t>(length[0]) | static_cast<uint32_t>(length[1]) << 8) + kValueAfter;
        status = ReadFlat(hw, at, bytes, sizeof bytes);
    }
    sivo_release_nvm(hw);
    if (status == SIVO_SUCCESS) {
        *value = NibbleOf(hw, Le32(bytes));
    }
    return status;
}

void sivo_set_minimal_caps(sivo_hw *hw)
{
    sivo_hw_func_caps &func = hw->func_caps;
    const sivo_hw_common_caps funcKept = KeptCommon(func.common_cap, false);
    func = {};
    func.common_cap = funcKept;
    func.common_cap.num_rxq = 1;
    func.common_cap.num_txq = 1;
    func.common_cap.num_msix_vectors = 2;
    func.guar_num_vsi = 1;
    if (hw->switch_mode != 0) {
        const uint32_t extraQueues = hw->bmsm_mode != 0 ? 0 : kSwitchQueues;
        const uint32_t extraVectors = hw->bmsm_mode != 0 ? 0 : kSwitchVectors;
        func.common_cap.num_rxq = hw->num_ports + extraQueues;
        func.common_cap.num_txq = hw->num_ports + extraQueues;
        func.common_cap.num_msix_vectors = hw->num_ports + kSwitchVectorsPerPort + extraVectors;
        func.guar_num_vsi = hw->num_ports;
    }
    sivo_hw_dev_caps &dev = hw->dev_caps;
    const sivo_hw_common_caps devKept = KeptCommon(dev.common_cap, true);
    const uint32_t funcs = dev.num_funcs;
    dev = {};
    dev.common_cap = devKept;
    dev.num_funcs = funcs;
    dev.common_cap.num_rxq = funcs;
    dev.common_cap.num_txq = funcs;
    dev.common_cap.num_msix_vectors = 2 * funcs;
}
