// Initialization of the server family and the base routines it shares with
// Q70 and Q71: the PHY semaphore by port, the hardware init, the
// configuration-done wait, copper power-down and the receive FIFO flush.
#include "fumo_q60.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_manage.h"
#include "fumo_phy_link.h"
#include "fumo_q60_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_q60_regs;

namespace {

constexpr uint32_t kCfgDonePolls = 100;
constexpr uint32_t kCfgDonePollMs = 1;
constexpr uint32_t kQueueDisablePolls = 10;
constexpr uint32_t kQueueDisablePollMs = 1;
constexpr uint32_t kFifoFlushMs = 2;
// The PHY whose init script runs when the MAC found no NVM.
constexpr uint32_t kPhyTypeKyt3 = 6;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

uint16_t PhySemaphoreOfPort(const fumo_hw *hw)
{
    switch (hw->bus.func) {
    case 1:
        return FUMO_SWFW_PHY1_SM;
    case 2:
        return FUMO_SWFW_PHY2_SM;
    case 3:
        return FUMO_SWFW_PHY3_SM;
    default:
        return FUMO_SWFW_PHY0_SM;
    }
}

uint32_t RxdctlOf(uint32_t queue) { return kRxdctl0 + kRxdctlStride * queue; }

} // namespace

int32_t fumo_init_hw_Q60(fumo_hw *hw)
{
    Trace(__func__);
    if (fumo_id_led_init(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error initializing identification LED\n", __func__);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Initializing the IEEE VLAN\n", __func__);
    fumo_clear_vfta(hw);
    const int32_t status = fumo_init_hw_base(hw);
    hw->dev_spec._Q60.mtu = FUMO_Q60_DEFAULT_MTU;
    fumo_clear_hw_cntrs_Q60(hw);
    return status;
}

int32_t fumo_init_hw_base(fumo_hw *hw)
{
    Trace(__func__);
    fumo_init_rx_addrs_generic(hw, hw->mac.rar_entry_count);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Zeroing the MTA\n", __func__);
    for (uint32_t i = 0; i < hw->mac.mta_reg_count; i++) {
        fumo_write_reg(hw, kMta + 4 * i, 0);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Zeroing the UTA\n", __func__);
    for (uint32_t i = 0; i < hw->mac.uta_reg_count; i++) {
        fumo_write_reg(hw, kUta + 4 * i, 0);
    }
    const int32_t status = fumo_setup_link(hw);
    fumo_clear_hw_cntrs_base_generic(hw);
    return status;
}

int32_t fumo_acquire_phy_base(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.ops.acquire_swfw_sync == nullptr) {
        return FUMO_ERR_CONFIG;
    }
    return hw->mac.ops.acquire_swfw_sync(hw, PhySemaphoreOfPort(hw));
}

void fumo_release_phy_base(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.ops.release_swfw_sync != nullptr) {
        hw->mac.ops.release_swfw_sync(hw, PhySemaphoreOfPort(hw));
    }
}

int32_t fumo_get_cfg_done_Q60(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t done = kEemngctlCfgDonePort0 << (hw->bus.func & 0x3);
    uint32_t poll = 0;
    for (; poll < kCfgDonePolls; poll++) {
        if ((fumo_read_reg(hw, kEemngctl) & done) != 0) {
            break;
        }
        KepDelayMilliseconds(kCfgDonePollMs);
    }
    if (poll == kCfgDonePolls) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MNG configuration cycle has not completed.\n", __func__);
    }
    if ((fumo_read_reg(hw, kEecd) & kEecdPresent) == 0 && hw->phy.type == kPhyTypeKyt3) {
        static_cast<void>(fumo_phy_init_script_kyt3(hw));
    }
    return FUMO_SUCCESS;
}

void fumo_power_down_phy_copper_base(fumo_hw *hw)
{
    Trace(__func__);
    // Manageability that passes traffic through, or firmware that blocks
    // PHY resets, keeps the PHY up.
    if (hw->phy.ops.check_reset_block == nullptr) {
        return;
    }
    if (!fumo_enable_mng_pass_thru(hw) && hw->phy.ops.check_reset_block(hw) == FUMO_SUCCESS) {
        fumo_power_down_phy_copper(hw);
    }
}

void fumo_rx_fifo_flush_base(fumo_hw *hw)
{
    Trace(__func__);
    // IPv6 extension headers are not parsed: an erratum of the family.
    const uint32_t rfctl = fumo_read_reg(hw, kRfctl) | kRfctlIpv6ExtensionDisable;
    fumo_write_reg(hw, kRfctl, rfctl);

    if (hw->mac.type != fumo_Q60 || (fumo_read_reg(hw, kManc) & kMancReceiveTco) == 0) {
        return;
    }

    // Stop the queues, then push what the manageability path left in the
    // FIFO through a short loopback of long packets.
    uint32_t rxdctl[kRxQueues];
    for (uint32_t queue = 0; queue < kRxQueues; queue++) {
        rxdctl[queue] = fumo_read_reg(hw, RxdctlOf(queue));
        fumo_write_reg(hw, RxdctlOf(queue), rxdctl[queue] & ~kRxdctlQueueEnable);
    }
    bool disabled = false;
    for (uint32_t poll = 0; poll < kQueueDisablePolls && !disabled; poll++) {
        KepDelayMilliseconds(kQueueDisablePollMs);
        uint32_t enabled = 0;
        for (uint32_t queue = 0; queue < kRxQueues; queue++) {
            enabled |= fumo_read_reg(hw, RxdctlOf(queue));
        }
        disabled = (enabled & kRxdctlQueueEnable) == 0;
    }
    if (!disabled) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Queue disable timed out after 10ms\n", __func__);
    }

    fumo_write_reg(hw, kRfctl, (rfctl & ~kRfctlLengthErrorCheck) | kRfctlIpv6ExtensionDisable);
    const uint32_t rlpml = fumo_read_reg(hw, kRlpml);
    fumo_write_reg(hw, kRlpml, 0);
    const uint32_t rctl = fumo_read_reg(hw, kRctl);
    const uint32_t temp_rctl = (rctl & ~(kRctlEnable | kRctlStoreBadPackets)) | kRctlLongPackets;
    fumo_write_reg(hw, kRctl, temp_rctl);
    fumo_write_reg(hw, kRctl, temp_rctl | kRctlEnable | kRctlLongPackets);
    fumo_write_flush(hw);
    KepDelayMilliseconds(kFifoFlushMs);

    for (uint32_t queue = 0; queue < kRxQueues; queue++) {
        fumo_write_reg(hw, RxdctlOf(queue), rxdctl[queue]);
    }
    fumo_write_reg(hw, kRctl, rctl);
    fumo_write_flush(hw);
    fumo_write_reg(hw, kRlpml, rlpml);
    fumo_write_reg(hw, kRfctl, rfctl);

    // The flush's packets were dropped: clear their counts.
    static_cast<void>(fumo_read_reg(hw, kRocStatistic));
    static_cast<void>(fumo_read_reg(hw, kRncStatistic));
    static_cast<void>(fumo_read_reg(hw, kMpcStatistic));
}
