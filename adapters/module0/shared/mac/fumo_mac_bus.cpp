// Bus information, the LAN function of single-function devices, the PCI-X
// read-byte-count workaround, and the PCI Express bus-primary and no-snoop
// controls of the generic MAC.
#include "fumo_mac.h"

#include "fumo_api.h"
#include "fumo_mac_regs.h"
#include "fumo_osdep.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_mac_regs;

namespace {

// The pause after a reset's quiescing for what is in flight.
constexpr uint32_t kResetQuiesceMs = 10;

// PCI-X command and status words: the maximum memory read byte count.
constexpr uint32_t kPcixCommandRegister = 0xE6;
// The status word at 0xEA is the upper half of the 32-bit PCI-X status register, so the masks
// below count bits from its bit 16.
constexpr uint32_t kPcixStatusRegister = 0xEA;
constexpr uint16_t kPcixCommandMmrbcMask = 0x000C;
constexpr uint16_t kPcixCommandMmrbcShift = 2;
constexpr uint16_t kPcixStatusHiMmrbcMask = 0x0060;
constexpr uint16_t kPcixStatusHiMmrbcShift = 5;
// The byte count is coded as 512 shifted left by the field: 0 is 512 bytes, 1 is 1024, 2 is 2048
// and 3 is 4096.
constexpr uint16_t kPcixStatusHiMmrbc4K = 3;
constexpr uint16_t kPcixStatusHiMmrbc2K = 2;

// 800 tries of 100 microseconds each bound the wait for pending requests to about 80 ms.
constexpr uint32_t kPrimaryDisableTries = 800;
constexpr uint32_t kPrimaryDisableDelayUs = 100;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// The field is decoded only once the PCI-X mode bit was seen set; field value 3 ends up as
// reserved.
uint32_t PcixSpeed(uint32_t status)
{
    switch ((status & kStatusPcixSpeedMask) >> kStatusPcixSpeedShift) {
    case 0:
        return FUMO_BUS_SPEED_66;
    case 1:
        return FUMO_BUS_SPEED_100;
    case 2:
        return FUMO_BUS_SPEED_133;
    default:
        return FUMO_BUS_SPEED_RESERVED;
    }
}

} // namespace

// Fills hw->bus from one read of the status register. The other functions here test hw->bus.type,
// so they depend on it being set before they run.
int32_t fumo_get_bus_info_pci_generic(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t status = fumo_read_reg(hw, kStatus);
    if ((status & kStatusPcixMode) != 0) {
        hw->bus.type = FUMO_BUS_TYPE_PCIX;
        hw->bus.speed = PcixSpeed(status);
    } else {
        hw->bus.type = FUMO_BUS_TYPE_PCI;
        hw->bus.speed = (status & kStatusBus66) != 0 ? FUMO_BUS_SPEED_66 : FUMO_BUS_SPEED_33;
    }
    hw->bus.width = (status & kStatusBus64) != 0 ? FUMO_BUS_WIDTH_64 : FUMO_BUS_WIDTH_32;
    // The LAN id callback is optional; without it bus.func keeps its earlier value.
    if (hw->mac.ops.set_lan_id != nullptr) {
        hw->mac.ops.set_lan_id(hw);
    }
    return FUMO_SUCCESS;
}

void fumo_set_lan_id_single(fumo_hw *hw)
{
    Trace(__func__);
    hw->bus.func = 0;
}

// Lowers the read byte count in the PCI-X command word to what the status word allows, and to 2K
// at most. With command 0x000C and status 0x0060, requested and allowed are both 3, allowed is cut
// to 2, and the command word becomes 0x0008.
void fumo_pcix_mmrbc_workaround_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->bus.type != FUMO_BUS_TYPE_PCIX) {
        return;
    }
    uint16_t command = 0;
    uint16_t status = 0;
    fumo_read_pci_cfg(hw, kPcixCommandRegister, &command);
    fumo_read_pci_cfg(hw, kPcixStatusRegister, &status);
    const uint16_t requested = static_cast<uint16_t>((command & kPcixCommandMmrbcMask) >> kPcixCommandMmrbcShift);
    uint16_t allowed = static_cast<uint16_t>((status & kPcixStatusHiMmrbcMask) >> kPcixStatusHiMmrbcShift);
    if (allowed == kPcixStatusHiMmrbc4K) {
        allowed = kPcixStatusHiMmrbc2K;
    }
    // The count is only ever lowered: a request at or below the limit stays and nothing is
    // written.
    if (allowed < requested) {
        command = static_cast<uint16_t>((command & ~kPcixCommandMmrbcMask) | (allowed << kPcixCommandMmrbcShift));
        fumo_write_pci_cfg(hw, kPcixCommandRegister, &command);
    }
}

// A zero no_snoop leaves the register alone, so this cannot be used to clear the bits. The
// caller's value is ORed in unmasked and must stay within kGcrNoSnoopMask.
void fumo_set_pcie_no_snoop_generic(fumo_hw *hw, uint32_t no_snoop)
{
    Trace(__func__);
    if (hw->bus.type != FUMO_BUS_TYPE_PCI_EXPRESS || no_snoop == 0) {
        return;
    }
    const uint32_t value = fumo_read_reg(hw, kGcrNoSnoop);
    fumo_write_reg(hw, kGcrNoSnoop, (value & ~kGcrNoSnoopMask) | no_snoop);
}

// Sets the disable bit in CTRL, then polls STATUS until the hardware drops its enable bit. On a
// timeout the disable bit stays set and the caller gets the pending error.
int32_t fumo_disable_pcie_primary_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->bus.type != FUMO_BUS_TYPE_PCI_EXPRESS) {
        return FUMO_SUCCESS;
    }
    fumo_write_reg(hw, kCtrl, fumo_read_reg(hw, kCtrl) | kCtrlPrimaryDisable);
    for (uint32_t i = 0; i < kPrimaryDisableTries; i++) {
        if ((fumo_read_reg(hw, kStatus) & kStatusPrimaryEnable) == 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMicroseconds(kPrimaryDisableDelayUs);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Primary requests are pending.\n", __func__);
    return FUMO_ERR_PRIMARY_REQUESTS_PENDING;
}

// Only withdraws the disable request; unlike the disable path it does not wait for STATUS to
// follow.
void fumo_enable_pcie_primary_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->bus.type != FUMO_BUS_TYPE_PCI_EXPRESS) {
        return;
    }
    fumo_write_reg(hw, kCtrl, fumo_read_reg(hw, kCtrl) & ~kCtrlPrimaryDisable);
}

void fumo_quiesce_pcie_for_reset_generic(fumo_hw *hw, const char *Function, fumo_tx_stop tx_stop)
{
    // A timeout here is logged and not returned, so the quiescing goes on even with requests
    // pending.
    if (fumo_disable_pcie_primary_generic(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PCI-E Primary disable polling has failed.\n", Function);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Masking off all interrupts\n", Function);
    fumo_write_reg(hw, kImc, kAllInterrupts);
    fumo_write_reg(hw, kRctl, 0);
    // One choice keeps the other transmit settings and drops just the enable bit; the other
    // replaces the whole register with the pad-short-packets bit.
    if (tx_stop == FUMO_TX_STOP_CLEAR_ENABLE) {
        fumo_write_reg(hw, kTctl, fumo_read_reg(hw, kTctl) & ~kTctlEnable);
    } else {
        fumo_write_reg(hw, kTctl, kTctlPadShortPackets);
    }
    // Register writes may be posted on the bus, so they are flushed first to make the pause count
    // from when the device has them.
    fumo_write_flush(hw);
    KepDelayMilliseconds(kResetQuiesceMs);
}
