// The MAC operations of a 1-gigabit virtual function (MAC types 39 and
// 40). The VF has no PHY and no NVM of its own; reset, addresses, multicast
// list, VLANs, frame length and promiscuous modes are requests to the PF
// through the mailbox.
#include <cstring>

#include "fumo_api.h"
#include "fumo_mbx_regs.h"
#include "fumo_phy.h"
#include "fumo_vf.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

constexpr uint16_t kVfMulticastTableSize = 128;
constexpr uint32_t kResetCheckUs = 5;
constexpr uint32_t kResetReplyWaitMs = 10;
constexpr uint32_t kHashBase = 255;

// Acquiring fails for both NVM and PHY, so code that takes the interface first stops there; the
// matching release has nothing to undo.
int32_t NoAccess(fumo_hw *) { return FUMO_ERR_PHY; }
void NoRelease(fumo_hw *) {}

// perm_addr is filled from the PF's reply in fumo_reset_hw_vf, so a reset has to come before this.
int32_t ReadMacAddressVf(fumo_hw *hw)
{
    std::memcpy(hw->mac.addr, hw->mac.perm_addr, FUMO_ETH_ADDR_LEN);
    return FUMO_SUCCESS;
}

// The six bytes fill Msg[1] and the first half of Msg[2] in memory order, so Msg needs at least
// three dwords.
void PutAddress(uint32_t *Msg, const uint8_t *Address)
{
    auto *bytes = reinterpret_cast<uint8_t *>(&Msg[1]);
    std::memcpy(bytes, Address, FUMO_ETH_ADDR_LEN);
}

// One request and its reply. The reply overwrites Msg, which must therefore hold the larger of the
// two sizes. If the write fails, no reply is awaited.
int32_t Posted(fumo_hw *hw, uint32_t *Msg, uint16_t WriteSize, uint16_t ReadSize)
{
    int32_t status = hw->mbx.ops.write_posted != nullptr ? hw->mbx.ops.write_posted(hw, Msg, WriteSize, 0)
                                                         : FUMO_ERR_MBX;
    if (status == FUMO_SUCCESS) {
        status = hw->mbx.ops.read_posted != nullptr ? hw->mbx.ops.read_posted(hw, Msg, ReadSize, 0) : FUMO_ERR_MBX;
    }
    return status;
}

} // namespace

// Sets just the four init hooks; the other operations are filled in when those hooks run.
void fumo_init_function_pointers_vf(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.ops.init_mac_params = fumo_init_mac_params_vf;
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_vf;
    hw->phy.ops.init_phy_params = fumo_init_phy_params_vf;
    hw->mbx.ops.init_mbx_params = fumo_init_mbx_params_vf;
}

int32_t fumo_init_mac_params_vf(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.arc_subsystem_valid = 0;
    hw->mac.asf_firmware_present = 0;
    hw->phy.media_type = FUMO_MEDIA_TYPE_UNKNOWN;
    hw->mac.adaptive_ifs = 0;
    // fumo_hash_mc_addr_vf derives its range from this: 128 registers of 32 bits give 4096 hash
    // values.
    hw->mac.mta_reg_count = kVfMulticastTableSize;
    hw->mac.rar_entry_count = 1;
    fumo_mac_ops &ops = hw->mac.ops;
    ops.setup_link = fumo_setup_link_vf;
    ops.get_bus_info = fumo_get_bus_info_pcie_vf;
    ops.reset_hw = fumo_reset_hw_vf;
    ops.init_hw = fumo_init_hw_vf;
    ops.check_for_link = fumo_check_for_link_vf;
    ops.get_link_up_info = fumo_get_link_up_info_vf;
    ops.update_mc_addr_list = fumo_update_mc_addr_list_vf;
    ops.rar_set = fumo_rar_set_vf;
    ops.read_mac_addr = ReadMacAddressVf;
    return FUMO_SUCCESS;
}

int32_t fumo_init_nvm_params_vf(fumo_hw *hw)
{
    Trace(__func__);
    hw->nvm.type = FUMO_NVM_NONE;
    hw->nvm.ops.acquire = NoAccess;
    hw->nvm.ops.release = NoRelease;
    return FUMO_SUCCESS;
}

int32_t fumo_init_phy_params_vf(fumo_hw *hw)
{
    Trace(__func__);
    hw->phy.type = FUMO_PHY_TYPE_VF;
    hw->phy.ops.acquire = NoAccess;
    hw->phy.ops.release = NoRelease;
    return FUMO_SUCCESS;
}

// Nothing is configured from the VF, so link setup succeeds at once.
int32_t fumo_setup_link_vf(fumo_hw *) { return FUMO_SUCCESS; }

int32_t fumo_get_bus_info_pcie_vf(fumo_hw *hw)
{
    Trace(__func__);
    hw->bus.type = FUMO_BUS_TYPE_VF;
    hw->bus.speed = FUMO_BUS_SPEED_VF;
    return FUMO_SUCCESS;
}

// The order matters: reset, wait until no reset is signalled, enable posted transfers, then ask
// the PF for the address. On success perm_addr is new, while mac.addr keeps its old value until it
// is loaded from there.
int32_t fumo_reset_hw_vf(fumo_hw *hw)
{
    Trace(__func__);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a function level reset to MAC\n", __func__);
    fumo_write_reg(hw, FUMO_VF_CTRL, fumo_read_reg(hw, FUMO_VF_CTRL) | FUMO_VF_CTRL_RST);
    uint32_t checks = FUMO_VF_INIT_TIMEOUT;
    // Here 0 from the check means that a reset is still signalled, so the loop runs until the
    // check fails. With 200 checks 5 us apart it gives up after about 1 ms.
    while (hw->mbx.ops.check_for_rst != nullptr && hw->mbx.ops.check_for_rst(hw, 0) == FUMO_SUCCESS) {
        if (--checks == 0) {
            return FUMO_ERR_MAC_INIT;
        }
        KepDelayMicroseconds(kResetCheckUs);
    }
    // Must come before the write, which is refused while the limit is 0. This also revives posted
    // transfers that an expired poll had disabled.
    hw->mbx.timeout = FUMO_VF_MBX_INIT_TIMEOUT;
    // One dword goes out, but the reply needs three: the status word and the six address bytes.
    uint32_t msg[FUMO_VF_RESET_REPLY_DWORDS] = {FUMO_VF_RESET, 0, 0};
    int32_t status = hw->mbx.ops.write_posted != nullptr ? hw->mbx.ops.write_posted(hw, msg, 1, 0) : FUMO_ERR_MBX;
    KepDelayMilliseconds(kResetReplyWaitMs);
    if (status == FUMO_SUCCESS) {
        status = hw->mbx.ops.read_posted != nullptr
                     ? hw->mbx.ops.read_posted(hw, msg, FUMO_VF_RESET_REPLY_DWORDS, 0)
                     : FUMO_ERR_MBX;
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // The comparison is exact: 0x80000001 is accepted, and a reply with any further flag, such as
    // CTS, fails the reset.
    if (msg[0] != (FUMO_VF_RESET | FUMO_VT_MSGTYPE_ACK)) {
        return FUMO_ERR_MAC_INIT;
    }
    std::memcpy(hw->mac.perm_addr, reinterpret_cast<const uint8_t *>(&msg[1]), FUMO_ETH_ADDR_LEN);
    return FUMO_SUCCESS;
}

// Sends the current mac.addr to the PF, so the address must be loaded before this runs.
int32_t fumo_init_hw_vf(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_rar_set_vf(hw, hw->mac.addr, 0);
}

int32_t fumo_rar_set_vf(fumo_hw *hw, uint8_t *addr, uint32_t)
{
    Trace(__func__);
    uint32_t msg[3] = {FUMO_VF_SET_MAC_ADDR, 0, 0};
    PutAddress(msg, addr);
    const int32_t status = Posted(hw, msg, 3, 3);
    // CTS may accompany the answer and is masked out first: 0x60000002 becomes 0x40000002, a
    // refusal. The local address then falls back to the permanent one, so that it does not claim
    // an address the PF rejected.
    if (status == FUMO_SUCCESS && (msg[0] & ~FUMO_VT_MSGTYPE_CTS) == (FUMO_VF_SET_MAC_ADDR | FUMO_VT_MSGTYPE_NACK)) {
        std::memcpy(hw->mac.addr, hw->mac.perm_addr, FUMO_ETH_ADDR_LEN);
    }
    return FUMO_SUCCESS;
}

// Forms the hash from the last two address bytes. With 128 registers the mask is 0xFFF, and 0xFFF
// >> 4 is 255, so shift is 4. For mc_addr[4] = 0x34 and mc_addr[5] = 0x12 the hash is 0x003 |
// 0x120 = 0x123. The register count must be a power of two from 8 to 2048, which keeps shift
// between 0 and 8.
uint32_t fumo_hash_mc_addr_vf(fumo_hw *hw, const uint8_t *mc_addr)
{
    const uint32_t mask = static_cast<uint32_t>(hw->mac.mta_reg_count) * 32u - 1u;
    uint32_t shift = 0;
    while (shift < 32 && (mask >> shift) != kHashBase) {
        shift++;
    }
    return ((static_cast<uint32_t>(mc_addr[4]) >> (8 - shift)) | (static_cast<uint32_t>(mc_addr[5]) << shift)) & mask;
}

// Takes the PF's reply out of the mailbox but discards it, so callers learn neither of a refusal
// nor of a timeout. The separate buffer leaves msg unchanged and has room for a full 16-dword
// reply.
void fumo_write_msg_read_ack(fumo_hw *hw, uint32_t *msg, uint16_t size)
{
    uint32_t scratch[FUMO_VFMAILBOX_SIZE] = {};
    if (hw->mbx.ops.write_posted != nullptr && hw->mbx.ops.write_posted(hw, msg, size, 0) == FUMO_SUCCESS &&
        hw->mbx.ops.read_posted != nullptr) {
        (void)hw->mbx.ops.read_posted(hw, scratch, FUMO_VFMAILBOX_SIZE, 0);
    }
}

void fumo_update_mc_addr_list_vf(fumo_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count)
{
    Trace(__func__);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MC Addr Count = %d\n", __func__, static_cast<int>(mc_addr_count));
    uint32_t msg[FUMO_VFMAILBOX_SIZE] = {};
    uint32_t count = mc_addr_count;
    msg[0] = FUMO_VF_SET_MULTICAST;
    // Thirty 16-bit hashes fill 15 dwords, which with word 0 makes the full 16. Further addresses
    // are left out and the overflow flag tells the PF so.
    if (count > FUMO_VF_MAX_MULTICAST) {
        count = FUMO_VF_MAX_MULTICAST;
        msg[0] |= FUMO_VF_SET_MULTICAST_OVERFLOW;
    }
    // The count shares the argument field with the overflow flag, but 30 stays below that bit. For
    // 35 addresses word 0 is 0x009E0003.
    msg[0] |= count << FUMO_VT_MSGINFO_SHIFT;
    auto *hashes = reinterpret_cast<uint16_t *>(&msg[1]);
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t hash = fumo_hash_mc_addr_vf(hw, mc_addr_list + FUMO_ETH_ADDR_LEN * i);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Hash value = 0x%03X\n", __func__, hash);
        hashes[i] = static_cast<uint16_t>(hash);
    }
    // The whole buffer is sent whatever the count; unused hash slots are zero, and the count tells
    // them from a real hash of 0.
    fumo_write_msg_read_ack(hw, msg, FUMO_VFMAILBOX_SIZE);
}

// The argument is 1 to add the VLAN and 0 to remove it: adding VLAN 100 sends 0x00010004 and 0x64.
void fumo_vfta_set_vf(fumo_hw *hw, uint16_t vid, bool set)
{
    uint32_t msg[2] = {FUMO_VF_SET_VLAN | (set ? 1u << FUMO_VT_MSGINFO_SHIFT : 0u), vid};
    fumo_write_msg_read_ack(hw, msg, 2);
}

void fumo_rlpml_set_vf(fumo_hw *hw, uint16_t max_size)
{
    uint32_t msg[2] = {FUMO_VF_SET_LPE, max_size};
    fumo_write_msg_read_ack(hw, msg, 2);
}

// The type travels in the argument field, so type 2 is sent as 0x00020006. The reply overwrites
// msg, and success needs its ACK flag.
int32_t fumo_promisc_set_vf(fumo_hw *hw, uint32_t type)
{
    // Refused before the mailbox is touched.
    if (type > 3) {
        return FUMO_ERR_MAC_INIT;
    }
    uint32_t msg = FUMO_VF_SET_PROMISC | (type << FUMO_VT_MSGINFO_SHIFT);
    int32_t status = hw->mbx.ops.write_posted != nullptr ? hw->mbx.ops.write_posted(hw, &msg, 1, 0) : FUMO_ERR_MBX;
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = hw->mbx.ops.read_posted != nullptr ? hw->mbx.ops.read_posted(hw, &msg, 1, 0) : FUMO_ERR_MBX;
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return (msg & FUMO_VT_MSGTYPE_ACK) != 0 ? FUMO_SUCCESS : FUMO_ERR_MAC_INIT;
}

// A nonzero get_link_status means that the link is still to be confirmed. It is cleared only when
// the link is up, a message was read with CTS set, and posted transfers are enabled. Several paths
// return 0 with the flag still set, so 0 alone does not mean link up; the next call tries again.
int32_t fumo_check_for_link_vf(fumo_hw *hw)
{
    Trace(__func__);
    // A reset event or a poll limit of 0 makes a link confirmed earlier count as unconfirmed
    // again.
    if ((hw->mbx.ops.check_for_rst != nullptr && hw->mbx.ops.check_for_rst(hw, 0) == FUMO_SUCCESS) ||
        hw->mbx.timeout == 0) {
        hw->mac.get_link_status = 1;
    } else if (hw->mac.get_link_status == 0) {
        return FUMO_SUCCESS;
    }
    if ((fumo_read_reg(hw, FUMO_VF_STATUS) & FUMO_VF_STATUS_LU) == 0) {
        return FUMO_SUCCESS;
    }
    uint32_t reply = 0;
    // The plain read is used because it does not wait for a message and works even when the poll
    // limit is 0.
    if (hw->mbx.ops.read == nullptr || hw->mbx.ops.read(hw, &reply, 1, 0) != FUMO_SUCCESS) {
        return FUMO_SUCCESS;
    }
    if ((reply & FUMO_VT_MSGTYPE_CTS) != 0) {
        // The PF is ready, but posted requests would still fail. The error reports that state,
        // which fumo_reset_hw_vf ends by setting the limit again.
        if (hw->mbx.timeout == 0) {
            return FUMO_ERR_MAC_INIT;
        }
        hw->mac.get_link_status = 0;
        return FUMO_SUCCESS;
    }
    // Without CTS, a NACK is an error; other replies leave the link unconfirmed for the next call.
    return (reply & FUMO_VT_MSGTYPE_NACK) != 0 ? FUMO_ERR_MAC_INIT : FUMO_SUCCESS;
}

int32_t fumo_get_link_up_info_vf(fumo_hw *hw, uint16_t *speed, uint16_t *duplex)
{
    Trace(__func__);
    const uint32_t status = fumo_read_reg(hw, FUMO_VF_STATUS);
    // The 1000 bit is tested first and wins if both are set; with neither set the speed is 10. The
    // link-up bit is not looked at, so the results mean something only while the link is up.
    if ((status & FUMO_VF_STATUS_SPEED_1000) != 0) {
        *speed = FUMO_SPEED_1000;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: 1000 Mbs, ", __func__);
    } else if ((status & FUMO_VF_STATUS_SPEED_100) != 0) {
        *speed = FUMO_SPEED_100;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: 100 Mbs, ", __func__);
    } else {
        *speed = FUMO_SPEED_10;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: 10 Mbs, ", __func__);
    }
    if ((status & FUMO_VF_STATUS_FD) != 0) {
        *duplex = FUMO_FULL_DUPLEX;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Full Duplex\n", __func__);
    } else {
        *duplex = FUMO_HALF_DUPLEX;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Half Duplex\n", __func__);
    }
    return FUMO_SUCCESS;
}
