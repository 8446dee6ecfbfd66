// The receive-address table: one entry per accepted unicast address, each
// bound to the Qorvix pools whose frames it steers; entry 0 is the port's
// own address. Addresses are kept little-endian: bytes 0-3 in the low
// register, bytes 4-5 in the low half of the high register.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_rx_filters.h"

namespace {
uint32_t AddressLow(const uint8_t *addr)
{
    return static_cast<uint32_t>(addr[0]) | static_cast<uint32_t>(addr[1]) << 8 |
           static_cast<uint32_t>(addr[2]) << 16 | static_cast<uint32_t>(addr[3]) << 24;
}

uint32_t AddressHigh(const uint8_t *addr) { return static_cast<uint32_t>(addr[4]) | static_cast<uint32_t>(addr[5]) << 8; }

bool IndexInRange(tesk_hw *hw, uint32_t index, const char *func)
{
    if (index < hw->mac.num_rar_entries) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: RAR index %d is out of range.\n\n", func, static_cast<int>(index));
    return false;
}

void LogAddressHalves(const char *func, const char *first, const uint8_t *addr)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, first, func, addr[0], addr[1], addr[2]);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: %.2X %.2X %.2X\n", func, addr[3], addr[4], addr[5]);
}

void ClearEntries(tesk_hw *hw, uint32_t first, uint32_t end)
{
    for (uint32_t i = first; i < end; i++) {
        tesk_write_reg(hw, TESK_RAL(i), 0);
        tesk_write_reg(hw, TESK_RAH(i), 0);
    }
}
} // namespace

int32_t tesk_validate_mac_addr(const uint8_t *mac_addr)
{
    TESK_DEBUG_ENTER();
    if ((mac_addr[0] & 0x1u) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MAC address is multicast\n", __func__);
        return TESK_ERR_INVALID_MAC_ADDR;
    }
    bool zero = true;
    for (uint32_t i = 0; i < TESK_ETH_LENGTH_OF_ADDRESS; i++) {
        zero = zero && mac_addr[i] == 0;
    }
    if (zero) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MAC address is all zeros\n", __func__);
        return TESK_ERR_INVALID_MAC_ADDR;
    }
    return TESK_SUCCESS;
}

int32_t tesk_set_rar_generic(tesk_hw *hw, uint32_t index, uint8_t *addr, uint32_t vmdq, uint32_t enable_addr)
{
    TESK_DEBUG_ENTER();
    if (!IndexInRange(hw, index, __func__)) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    (void)tesk_set_qorvix(hw, index, vmdq);
    tesk_write_reg(hw, TESK_RAL(index), AddressLow(addr));
    uint32_t high = (tesk_read_reg(hw, TESK_RAH(index)) & TESK_RAH_KEPT) | AddressHigh(addr);
    if (enable_addr != 0) {
        high |= TESK_RAH_AV;
    }
    tesk_write_reg(hw, TESK_RAH(index), high);
    return TESK_SUCCESS;
}

int32_t tesk_clear_rar_generic(tesk_hw *hw, uint32_t index)
{
    TESK_DEBUG_ENTER();
    if (!IndexInRange(hw, index, __func__)) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    tesk_write_reg(hw, TESK_RAL(index), 0);
    tesk_write_reg(hw, TESK_RAH(index), tesk_read_reg(hw, TESK_RAH(index)) & TESK_RAH_KEPT);
    (void)tesk_clear_qorvix(hw, index, TESK_CLEAR_ALL_POOLS);
    return TESK_SUCCESS;
}

int32_t tesk_init_rx_addrs_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t count = hw->mac.num_rar_entries;
    if (tesk_validate_mac_addr(hw->mac.addr) != TESK_SUCCESS) {
        if (hw->mac.ops.get_mac_addr != nullptr) {
            (void)hw->mac.ops.get_mac_addr(hw, hw->mac.addr);
        }
        LogAddressHalves(__func__, "%s:  Keeping Current RAR0 Addr =%.2X %.2X %.2X ", hw->mac.addr);
    } else {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Overriding MAC Address in RAR[0]\n", __func__);
        LogAddressHalves(__func__, "%s:  New MAC Addr =%.2X %.2X %.2X ", hw->mac.addr);
        (void)tesk_set_rar(hw, 0, hw->mac.addr, 0, 1);
    }
    (void)tesk_clear_qorvix(hw, 0, TESK_CLEAR_ALL_POOLS);
    hw->mac.overflow_promisc = 0;
    hw->mac.rar_used_count = 1;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Clearing RAR[1-%d]\n", __func__, static_cast<int>(count) - 1);
    ClearEntries(hw, 1, count);
    hw->mac.mta_in_use = 0;
    tesk_write_reg(hw, TESK_MCSTCTRL, hw->mac.mc_filter_type);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  Clearing MTA\n", __func__);
    for (uint32_t i = 0; i < hw->mac.mcft_size; i++) {
        tesk_write_reg(hw, TESK_MTA(i), 0);
    }
    (void)tesk_init_uta_tables(hw);
    return TESK_SUCCESS;
}

void tesk_add_uc_addr(tesk_hw *hw, uint8_t *addr, uint32_t vmdq)
{
    TESK_DEBUG_ENTER();
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  UC Addr = %.2X %.2X %.2X %.2X %.2X %.2X\n", __func__, addr[0], addr[1],
                  addr[2], addr[3], addr[4], addr[5]);
    if (hw->mac.rar_used_count < hw->mac.num_rar_entries) {
        const uint32_t index = hw->mac.rar_used_count;
        (void)tesk_set_rar(hw, index, addr, vmdq, 1);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Added a secondary address to RAR[%d]\n", __func__,
                      static_cast<int>(index));
        hw->mac.rar_used_count++;
    } else {
        hw->mac.overflow_promisc++;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: tesk_add_uc_addr Complete\n", __func__);
}

int32_t tesk_update_uc_addr_list_generic(tesk_hw *hw, uint8_t *addr_list, uint32_t addr_count, tesk_mc_addr_itr next)
{
    TESK_DEBUG_ENTER();
    const uint32_t old_promisc = hw->mac.overflow_promisc;
    const uint32_t used = hw->mac.rar_used_count;
    hw->mac.rar_used_count = 1;
    hw->mac.overflow_promisc = 0;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Clearing RAR[1-%d]\n", __func__, static_cast<int>(used));
    ClearEntries(hw, 1, used);
    uint8_t *cursor = addr_list;
    for (uint32_t i = 0; i < addr_count; i++) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  Adding the secondary addresses:\n", __func__);
        uint32_t vmdq = 0;
        uint8_t *addr = next(hw, &cursor, &vmdq);
        tesk_add_uc_addr(hw, addr, vmdq);
    }
    if (!hw->mac.user_set_promisc) {
        const uint32_t fctrl = tesk_read_reg(hw, TESK_FCTRL);
        if (hw->mac.overflow_promisc != 0 && old_promisc == 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  Entering address overflow promisc mode\n", __func__);
            tesk_write_reg(hw, TESK_FCTRL, fctrl | TESK_FCTRL_UPE);
        } else if (hw->mac.overflow_promisc == 0 && old_promisc != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  Leaving address overflow promisc mode\n", __func__);
            tesk_write_reg(hw, TESK_FCTRL, fctrl & ~TESK_FCTRL_UPE);
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: tesk_update_uc_addr_list_generic Complete\n", __func__);
    return TESK_SUCCESS;
}

int32_t tesk_insert_mac_addr_generic(tesk_hw *hw, uint8_t *addr, uint32_t vmdq)
{
    TESK_DEBUG_ENTER();
    uint32_t index = 0;
    if (hw->mac.rar_highwater == 0) {
        (void)tesk_set_rar(hw, 0, addr, vmdq, 1);
        hw->mac.rar_highwater = 1;
    } else {
        const uint32_t low = AddressLow(addr);
        const uint32_t high = AddressHigh(addr);
        uint32_t first_free = TESK_CLEAR_ALL_POOLS;
        bool matched = false;
        for (uint32_t i = 0; i < hw->mac.rar_highwater; i++) {
            const uint32_t rah = tesk_read_reg(hw, TESK_RAH(i));
            if ((rah & TESK_RAH_AV) == 0) {
                if (first_free == TESK_CLEAR_ALL_POOLS) {
                    first_free = i;
                }
            } else if ((rah & TESK_RAH_ADDR) == high && tesk_read_reg(hw, TESK_RAL(i)) == low) {
                (void)tesk_set_qorvix(hw, i, vmdq);
                index = i;
                matched = true;
                break;
            }
        }
        if (!matched) {
            if (first_free != TESK_CLEAR_ALL_POOLS) {
                index = first_free;
            } else if (hw->mac.rar_highwater < hw->mac.num_rar_entries) {
                index = hw->mac.rar_highwater++;
            } else {
                // Every entry holds another address: there is no room.
                return TESK_ERR_INVALID_MAC_ADDR;
            }
            (void)tesk_set_rar(hw, index, addr, vmdq, 1);
        }
    }
    if (index == 0) {
        // Frames of the default pool keep flowing through their own entry.
        (void)tesk_clear_qorvix(hw, 0, 0);
    }
    return static_cast<int32_t>(index);
}

int32_t tesk_set_qorvix_generic(tesk_hw *hw, uint32_t rar, uint32_t vmdq)
{
    TESK_DEBUG_ENTER();
    if (!IndexInRange(hw, rar, __func__)) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    const uint32_t reg = vmdq < 32 ? TESK_MPSAR_LO(rar) : TESK_MPSAR_HI(rar);
    tesk_write_reg(hw, reg, tesk_read_reg(hw, reg) | (1u << (vmdq % 32)));
    return TESK_SUCCESS;
}

int32_t tesk_clear_qorvix_generic(tesk_hw *hw, uint32_t rar, uint32_t vmdq)
{
    TESK_DEBUG_ENTER();
    if (!IndexInRange(hw, rar, __func__)) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    uint32_t lo = tesk_read_reg(hw, TESK_MPSAR_LO(rar));
    uint32_t hi = tesk_read_reg(hw, TESK_MPSAR_HI(rar));
    if (lo == 0 && hi == 0) {
        return TESK_SUCCESS;
    }
    if (vmdq == TESK_CLEAR_ALL_POOLS) {
        if (lo != 0) {
            tesk_write_reg(hw, TESK_MPSAR_LO(rar), 0);
            lo = 0;
        }
        if (hi != 0) {
            tesk_write_reg(hw, TESK_MPSAR_HI(rar), 0);
            hi = 0;
        }
    } else if (vmdq < 32) {
        lo &= ~(1u << vmdq);
        tesk_write_reg(hw, TESK_MPSAR_LO(rar), lo);
    } else {
        hi &= ~(1u << (vmdq % 32));
        tesk_write_reg(hw, TESK_MPSAR_HI(rar), hi);
    }
    if (lo == 0 && hi == 0 && rar != 0 && rar != hw->mac.san_mac_rar_index) {
        (void)tesk_clear_rar(hw, rar);
    }
    return TESK_SUCCESS;
}

int32_t tesk_set_qorvix_san_mac_generic(tesk_hw *hw, uint32_t vmdq)
{
    TESK_DEBUG_ENTER();
    const uint32_t rar = hw->mac.san_mac_rar_index;
    if (vmdq < 32) {
        tesk_write_reg(hw, TESK_MPSAR_LO(rar), 1u << vmdq);
        tesk_write_reg(hw, TESK_MPSAR_HI(rar), 0);
    } else {
        tesk_write_reg(hw, TESK_MPSAR_LO(rar), 0);
        tesk_write_reg(hw, TESK_MPSAR_HI(rar), 1u << (vmdq % 32));
    }
    return TESK_SUCCESS;
}
