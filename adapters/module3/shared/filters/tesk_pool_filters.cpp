// Per-pool anti-spoofing bits (MAC, VLAN and Ethertype checks, eight pools
// per register) and the 64-bit source-address pruning pair; and the
// installation of the receive-filter operations.
#include "tesk_common.h"
#include "tesk_rx_filters.h"

namespace {
void SetSpoofBit(tesk_hw *hw, bool enable, uint32_t pool, uint32_t shift)
{
    const uint32_t reg = TESK_SPOOF(pool / TESK_SPOOF_POOLS_PER_REG);
    const uint32_t bit = 1u << (pool % TESK_SPOOF_POOLS_PER_REG + shift);
    uint32_t value = tesk_read_reg(hw, reg);
    value = enable ? value | bit : value & ~bit;
    tesk_write_reg(hw, reg, value);
}
} // namespace

void tesk_set_pool_mac_spoof_check_generic(tesk_hw *hw, bool enable, uint32_t pool)
{
    SetSpoofBit(hw, enable, pool, 0);
}

void tesk_set_pool_vlan_spoof_check_generic(tesk_hw *hw, bool enable, uint32_t pool)
{
    SetSpoofBit(hw, enable, pool, TESK_SPOOF_VLAN_SHIFT);
}

void tesk_set_ethertype_anti_spoofing_J47(tesk_hw *hw, bool enable, uint32_t pool)
{
    SetSpoofBit(hw, enable, pool, TESK_SPOOF_ETHERTYPE_SHIFT);
}

void tesk_set_pool_source_filter_J47(tesk_hw *hw, bool enable, uint32_t pool)
{
    if (pool > TESK_MAX_POOL) {
        return;
    }
    uint64_t pfflp = static_cast<uint64_t>(tesk_read_reg(hw, TESK_PFFLP)) |
                     static_cast<uint64_t>(tesk_read_reg(hw, TESK_PFFLPH)) << 32;
    const uint64_t bit = 1ull << pool;
    pfflp = enable ? pfflp | bit : pfflp & ~bit;
    tesk_write_reg(hw, TESK_PFFLP, static_cast<uint32_t>(pfflp));
    tesk_write_reg(hw, TESK_PFFLPH, static_cast<uint32_t>(pfflp >> 32));
}

void tesk_init_rx_filter_ops_generic(tesk_hw *hw)
{
    tesk_mac_operations &mac = hw->mac.ops;
    mac.set_rar = tesk_set_rar_generic;
    mac.clear_rar = tesk_clear_rar_generic;
    mac.init_rx_addrs = tesk_init_rx_addrs_generic;
    mac.update_uc_addr_list = tesk_update_uc_addr_list_generic;
    mac.update_mc_addr_list = tesk_update_mc_addr_list_generic;
    mac.enable_mc = tesk_enable_mc_generic;
    mac.disable_mc = tesk_disable_mc_generic;
}

void tesk_init_pool_filter_ops(tesk_hw *hw)
{
    tesk_mac_operations &mac = hw->mac.ops;
    mac.insert_mac_addr = tesk_insert_mac_addr_generic;
    mac.set_qorvix = tesk_set_qorvix_generic;
    mac.set_qorvix_san_mac = tesk_set_qorvix_san_mac_generic;
    mac.clear_qorvix = tesk_clear_qorvix_generic;
    mac.clear_vfta = tesk_clear_vfta_generic;
    mac.set_vfta = tesk_set_vfta_generic;
    mac.set_vlvf = tesk_set_vlvf_generic;
    mac.init_uta_tables = tesk_init_uta_tables_generic;
    mac.set_pool_mac_spoof_check = tesk_set_pool_mac_spoof_check_generic;
    mac.set_pool_vlan_spoof_check = tesk_set_pool_vlan_spoof_check_generic;
}
