// Q19 and Q30: reset, hardware initialization, link set-up, LEDs, the VLAN
// filter write, the statistics clear and the TBI statistics correction.
#include "fumo_q19.h"

#include "fumo_generic.h"
#include "fumo_legacy_i.h"
#include "fumo_mac.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_legacy;

namespace {

// Takes the MAC from reset to a running link in two calls: the reset leaves it with interrupts
// masked, then the initialization clears the filter tables, runs the link set-up and clears the
// counters. The two MAC types share this path and part where the register access, the pin wiring
// or the VLAN table differs. The store-bad-packets flag ties the file to the link check: the reset
// turns it off, the copper link check turns it on at 1000 Mb/s, and the statistics correction does
// nothing while it is off.
constexpr uint32_t kPreResetSettleMs = 10;
constexpr uint32_t kPostResetSettleMs = 2;
// NVM word 15: bits 7-4 are the software-definable pins of the extended
// control (its bits 11-8).
constexpr uint16_t kNvmInitControl2 = 15;
constexpr uint16_t kSwdpioExtMask = 0x00F0;
constexpr uint32_t kSwdpioExtShift = 4;
constexpr uint32_t kCtrlExtSwdpioShift = 8;

// The receive size bins and where each ends.
constexpr uint32_t kBroadcastByte = 0xFF;
constexpr uint8_t kMulticastBit = 0x01;
constexpr uint32_t kBinLength64 = 64;
constexpr uint32_t kBinLength127 = 127;
constexpr uint32_t kBinLength255 = 255;
constexpr uint32_t kBinLength511 = 511;
constexpr uint32_t kBinLength1023 = 1023;
constexpr uint32_t kBinLength1522 = 1522;

bool CopperQ30(const fumo_hw *hw)
{
    return hw->mac.type == fumo_Q30 && hw->phy.media_type == FUMO_MEDIA_TYPE_COPPER;
}

// One packet moved from the next bin into the bin that ends at the length.
void MoveToBin(uint64_t &to, uint64_t &from)
{
    to++;
    from--;
}

} // namespace

int32_t fumo_reset_hw_Q19(fumo_hw *hw)
{
    Trace(__func__);
    QuiesceForReset(hw, __func__);
    // Only the software flag is cleared here; the copper link check sets it again once the link is
    // up at 1000 Mb/s.
    fumo_set_tbi_sbp_Q19(hw, false);
    KepDelayMilliseconds(kPreResetSettleMs);
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a global reset to Q19/Q30 MAC\n", __func__);
    if (hw->mac.type == fumo_Q19) {
        fumo_write_reg(hw, kCtrl, ctrl | kCtrlGlobalReset);
    } else {
        WriteControlThroughIoWindow(hw, ctrl | kCtrlGlobalReset);
    }
    fumo_reload_nvm(hw);
    KepDelayMilliseconds(kPostResetSettleMs);
    // Interrupts are masked again because the global reset and the NVM reload come after the
    // quiesce step. The cause register is then read for the effect of the read alone; its value is
    // dropped.
    fumo_write_reg(hw, kImc, kAllInterrupts);
    static_cast<void>(fumo_read_reg(hw, kIcr));
    return FUMO_SUCCESS;
}

int32_t fumo_init_hw_Q19(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kVlanEtherType, 0);
    fumo_clear_vfta(hw);
    fumo_init_rx_addrs_generic(hw, hw->mac.rar_entry_count);
    ZeroMulticastTable(hw, __func__);
    fumo_pcix_mmrbc_workaround_generic(hw);
    const int32_t status = fumo_setup_link(hw);
    // The counters are cleared after the link set-up and even when it failed, so counts from the
    // set-up do not stay; the caller still gets the link status.
    fumo_clear_hw_cntrs_Q19(hw);
    return status;
}

int32_t fumo_setup_link_Q19(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type == fumo_Q19) {
        uint16_t word = 0;
        const int32_t status = fumo_read_nvm(hw, kNvmInitControl2, 1, &word);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
            return FUMO_ERR_NVM;
        }
        // Word 0x00A0 gives pins 0xA, written as 0x0A00. The register is written whole, not
        // merged, so bits outside 11-8 become 0.
        const uint32_t pins = static_cast<uint32_t>(word & kSwdpioExtMask) >> kSwdpioExtShift;
        fumo_write_reg(hw, kCtrlExt, pins << kCtrlExtSwdpioShift);
    }
    return fumo_setup_link_generic(hw);
}

int32_t fumo_led_on_Q19(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t ctrl = fumo_read_reg(hw, kCtrl) | kCtrlLedPinOutput;
    // The LED pin is active low on copper Q30 boards and active high on the others, so on and off
    // swap the pin level. The pin is made an output in the same write.
    ctrl = CopperQ30(hw) ? ctrl & ~kCtrlLedPin : ctrl | kCtrlLedPin;
    fumo_write_reg(hw, kCtrl, ctrl);
    return FUMO_SUCCESS;
}

int32_t fumo_led_off_Q19(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t ctrl = fumo_read_reg(hw, kCtrl) | kCtrlLedPinOutput;
    ctrl = CopperQ30(hw) ? ctrl | kCtrlLedPin : ctrl & ~kCtrlLedPin;
    fumo_write_reg(hw, kCtrl, ctrl);
    return FUMO_SUCCESS;
}

void fumo_write_vfta_Q19(fumo_hw *hw, uint32_t index, uint32_t value)
{
    Trace(__func__);
    if (hw->mac.type != fumo_Q30 || (index & 1u) == 0) {
        fumo_write_vfta_generic(hw, index, value);
        return;
    }
    // Q30 corrupts the even entry before an odd one it writes: put it back.
    const uint32_t before = kVfta + 4 * (index - 1);
    // For index 5, entry 4 is saved, entry 5 written and entry 4 written back. The flush between
    // the writes gets the odd entry to the device before the restore.
    const uint32_t saved = fumo_read_reg(hw, before);
    fumo_write_reg(hw, kVfta + 4 * index, value);
    fumo_write_flush(hw);
    fumo_write_reg(hw, before, saved);
    fumo_write_flush(hw);
}

void fumo_clear_hw_cntrs_Q19(fumo_hw *hw)
{
    Trace(__func__);
    ClearLegacyCounters(hw, false);
}

void fumo_tbi_adjust_stats_Q19(fumo_hw *hw, fumo_stats_Q19 *stats, uint32_t frame_len, uint8_t *mac_addr,
                               uint32_t max_frame_size)
{
    Trace(__func__);
    if (stats == nullptr || mac_addr == nullptr || frame_len == 0 || !fumo_tbi_sbp_enabled_Q19(hw)) {
        return;
    }
    // The frame carries one byte (the TBI carrier extension) too many.
    const uint32_t length = frame_len - 1;
    // The hardware must already have counted this frame as a CRC error, since the count is lowered
    // without a check. The octets added exclude the extra byte.
    stats->crcerrs--;
    stats->gprc++;
    stats->gorc += length;
    if (mac_addr[0] == kBroadcastByte && mac_addr[1] == kBroadcastByte) {
        stats->bprc++;
    } else if ((mac_addr[0] & kMulticastBit) != 0) {
        stats->mprc++;
    }
    // With the extra byte a frame of exactly the maximum size was one byte over, so it is taken
    // out of the oversize count.
    if (length == max_frame_size && stats->roc > 0) {
        stats->roc--;
    }
    // Only a length on a bin's upper edge was counted one bin too high. A frame_len of 65 becomes
    // 64 and moves from prc127 to prc64; 101 becomes 100 and stays in its bin. At 1522 there is no
    // higher bin to take from, so the count is only raised.
    switch (length) {
    case kBinLength64:
        MoveToBin(stats->prc64, stats->prc127);
        break;
    case kBinLength127:
        MoveToBin(stats->prc127, stats->prc255);
        break;
    case kBinLength255:
        MoveToBin(stats->prc255, stats->prc511);
        break;
    case kBinLength511:
        MoveToBin(stats->prc511, stats->prc1023);
        break;
    case kBinLength1023:
        MoveToBin(stats->prc1023, stats->prc1522);
        break;
    case kBinLength1522:
        stats->prc1522++;
        break;
    default:
        break;
    }
}
