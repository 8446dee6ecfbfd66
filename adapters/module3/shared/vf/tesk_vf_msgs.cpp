// The requests a virtual function sends its PF: MAC address, extra unicast
// address, multicast list, VLAN, maximum frame size and link state.
#include <cstring>

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_mbx.h"
#include "tesk_rx_filters.h"
#include "tesk_vf.h"

namespace {
constexpr uint16_t kAddressMessageWords = 3;
constexpr uint16_t kVlanMessageWords = 2;
constexpr uint16_t kMulticastMessageWords = 16;

// The answer's word 0 without the clear-to-send bit.
uint32_t Answer(uint32_t word) { return word & ~TESK_VT_MSGTYPE_CTS; }

void PutAddress(uint32_t *msg, const uint8_t *addr)
{
    std::memcpy(&msg[1], addr, TESK_ETH_LENGTH_OF_ADDRESS);
}
} // namespace

int32_t tesk_vf_send_and_read_reply(tesk_hw *hw, uint32_t *msg, uint32_t *reply, uint16_t size)
{
    int32_t status = tesk_write_mbx(hw, msg, size, 0);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_poll_mbx(hw, reply, size, 0);
}

int32_t tesk_vf_set_rar(tesk_hw *hw, uint32_t index, uint8_t *addr, uint32_t vmdq, uint32_t enable_addr)
{
    (void)index;
    (void)vmdq;
    (void)enable_addr;
    uint32_t msg[kAddressMessageWords] = {TESK_VF_SET_MAC_ADDR};
    PutAddress(msg, addr);
    const int32_t status = tesk_vf_send_and_read_reply(hw, msg, msg, kAddressMessageWords);
    if (Answer(msg[0]) == (TESK_VF_SET_MAC_ADDR | TESK_VT_MSGTYPE_NACK)) {
        std::memcpy(hw->mac.addr, hw->mac.perm_addr, TESK_ETH_LENGTH_OF_ADDRESS);
        return TESK_ERR_MBX;
    }
    return status;
}

int32_t tesk_vf_set_extra_uc_addr(tesk_hw *hw, uint32_t index, uint8_t *addr)
{
    uint32_t msg[kAddressMessageWords] = {TESK_VF_SET_MACVLAN | (index << TESK_VT_MSGINFO_SHIFT &
                                                                 TESK_VT_MSGINFO_MASK)};
    const uint32_t request = msg[0];
    if (addr != nullptr) {
        PutAddress(msg, addr);
    }
    const int32_t status = tesk_vf_send_and_read_reply(hw, msg, msg, kAddressMessageWords);
    if (Answer(msg[0]) == (request | TESK_VT_MSGTYPE_NACK)) {
        return TESK_ERR_VF_UC_ADDR_REFUSED;
    }
    return status;
}

int32_t tesk_vf_set_uc_addr(tesk_hw *hw, uint8_t *addr) { return tesk_vf_set_extra_uc_addr(hw, 0, addr); }

int32_t tesk_update_mc_addr_list_vf(tesk_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count,
                                    tesk_mc_addr_itr next, bool clear)
{
    (void)clear;
    TESK_DEBUG_ENTER();
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MC Addr Count = %d\n", __func__, static_cast<int>(mc_addr_count));
    const uint32_t count = mc_addr_count < TESK_VF_MAX_MC_ADDRS ? mc_addr_count : TESK_VF_MAX_MC_ADDRS;
    uint32_t msg[kMulticastMessageWords] = {TESK_VF_SET_MULTICAST | (count << TESK_VT_MSGINFO_SHIFT)};
    uint8_t *cursor = mc_addr_list;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t vmdq = 0;
        const uint8_t *addr = next != nullptr ? next(hw, &cursor, &vmdq) : nullptr;
        const uint32_t hash = addr != nullptr ? tesk_mta_vector(hw, addr) : 0;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Hash value = 0x%03X\n", __func__, hash);
        // Two 16-bit hashes a word from word 1 on, the first in the low half.
        const uint32_t word = 1 + i / 2;
        const uint32_t shift = 16 * (i % 2);
        msg[word] = (msg[word] & ~(0xFFFFu << shift)) | ((hash & 0xFFFFu) << shift);
    }
    return tesk_vf_send_and_read_reply(hw, msg, msg, kMulticastMessageWords);
}

int32_t tesk_vf_set_vlan(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, bool vlvf_bypass)
{
    (void)vind;
    (void)vlvf_bypass;
    uint32_t msg[kVlanMessageWords] = {TESK_VF_SET_VLAN | (static_cast<uint32_t>(vlan_on) << TESK_VT_MSGINFO_SHIFT),
                                       vlan};
    const int32_t status = tesk_vf_send_and_read_reply(hw, msg, msg, kVlanMessageWords);
    if (status == TESK_SUCCESS && (msg[0] & TESK_VT_MSGTYPE_ACK) != 0) {
        return TESK_SUCCESS;
    }
    return status | static_cast<int32_t>(msg[0] & TESK_VT_MSGTYPE_NACK);
}

int32_t tesk_vf_set_rlpml(tesk_hw *hw, uint16_t max_size)
{
    uint32_t msg[kVlanMessageWords] = {TESK_VF_SET_LPE, max_size};
    const int32_t status = tesk_vf_send_and_read_reply(hw, msg, msg, kVlanMessageWords);
    if (status == TESK_SUCCESS && Answer(msg[0]) == (TESK_VF_SET_LPE | TESK_VT_MSGTYPE_NACK)) {
        return TESK_ERR_MBX;
    }
    return status;
}

int32_t tesk_vf_get_link_state(tesk_hw *hw, bool *link_up)
{
    uint32_t msg[kVlanMessageWords] = {TESK_VF_GET_LINK_STATE};
    const int32_t status = tesk_vf_send_and_read_reply(hw, msg, msg, kVlanMessageWords);
    if (status != TESK_SUCCESS || (msg[0] & TESK_VT_MSGTYPE_NACK) != 0) {
        return TESK_ERR_MBX;
    }
    *link_up = msg[1] != 0;
    return TESK_SUCCESS;
}
