// The Q16 generation's reset, hardware initialization, PHY hardware reset
// and initialization script, LED set-up and clean-up, statistics clear and
// PHY power-down.
#include "fumo_q16.h"
#include "fumo_q16_i.h"

#include "fumo_generic.h"
#include "fumo_legacy_i.h"
#include "fumo_mac.h"
#include "fumo_phy_link.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_legacy;
using namespace fumo_q16;

namespace {

constexpr uint32_t kPreResetSettleMs = 10;
constexpr uint32_t kPhyResetSettleMs = 5;
constexpr uint32_t kPostResetSettleMs = 20;
constexpr uint32_t kScriptSettleMs = 20;
constexpr uint32_t kScriptHoldMs = 5;
constexpr uint32_t kLedctlClear = 0x00000F00;   // bits 11-8
constexpr uint32_t kLedctlSet = 0x07000300;
constexpr uint32_t kPbaLowMask = 0x0000FFFF;
constexpr uint32_t kPbaStartShift = 7;
constexpr uint32_t kPbaSizeShift = 16;
constexpr uint32_t kPbaSizeUnit = 1024;
constexpr uint16_t kSpeedPowerDownBit = 0x0020; // register 20 bit 5

// One write of the initialization script.
struct ScriptWrite {
    uint32_t Reg;
    uint16_t Value;
};
constexpr ScriptWrite kFirstRevisionScript[] = {
    {0x1F95, 0x0001}, {0x1F71, 0xBD21}, {0x1F79, 0x0018}, {0x1F30, 0x1600}, {0x1F31, 0x0014},
    {0x1F32, 0x161C}, {0x1F94, 0x0003}, {0x1F96, 0x003F}, {0x2010, 0x0008},
};
constexpr ScriptWrite kSecondRevisionScript[] = {{0x1F73, 0x0099}};

// The analog fuses of Q33 (MAC type 11).
constexpr uint32_t kFuseStatus = 0x20D1;
constexpr uint16_t kFuseStatusProgrammed = 0x0100;  // bit 8
constexpr uint32_t kFuseValues = 0x20D0;
constexpr uint32_t kFuseFine = 0x20DC;
constexpr uint32_t kFuseControl = 0x20DE;
constexpr uint16_t kFuseFineMask = 0x0F80;
constexpr uint16_t kFuseCoarseMask = 0x0070;
constexpr uint16_t kFuseUpperMask = 0xF000;
constexpr uint16_t kFuseCoarseThreshold = 0x0040;
constexpr uint16_t kFuseCoarseStep = 0x0010;
constexpr uint16_t kFuseFineStep = 0x0080;
constexpr uint16_t kFuseFineStepAtThreshold = 0x0500;
constexpr uint16_t kFuseEnable = 0x0002;

template <size_t N> void RunScript(fumo_hw *hw, const ScriptWrite (&writes)[N])
{
    for (const ScriptWrite &write : writes) {
        static_cast<void>(fumo_write_phy_reg(hw, write.Reg, write.Value));
    }
}

void TrimAnalogFuses(fumo_hw *hw)
{
    uint16_t status = 0;
    static_cast<void>(fumo_read_phy_reg(hw, kFuseStatus, &status));
    if ((status & kFuseStatusProgrammed) != 0) {
        return;
    }
    uint16_t fuses = 0;
    static_cast<void>(fumo_read_phy_reg(hw, kFuseValues, &fuses));
    uint16_t fine = fuses & kFuseFineMask;
    uint16_t coarse = fuses & kFuseCoarseMask;
    if (coarse > kFuseCoarseThreshold) {
        coarse = static_cast<uint16_t>(coarse - kFuseCoarseStep);
        fine = static_cast<uint16_t>(fine - kFuseFineStep);
    } else if (coarse == kFuseCoarseThreshold) {
        fine = static_cast<uint16_t>(fine - kFuseFineStepAtThreshold);
    }
    const uint16_t value = static_cast<uint16_t>((fuses & kFuseUpperMask) | coarse | (fine & kFuseFineMask));
    static_cast<void>(fumo_write_phy_reg(hw, kFuseFine, value));
    static_cast<void>(fumo_write_phy_reg(hw, kFuseControl, kFuseEnable));
}

} // namespace

namespace fumo_q16 {

int32_t HoldPhy(fumo_hw *hw, uint16_t *saved_tx_control)
{
    const int32_t status = fumo_read_phy_reg(hw, FUMO_KYT_REG_TX_CONTROL, saved_tx_control);
    static_cast<void>(fumo_write_phy_reg(hw, FUMO_KYT_REG_TX_CONTROL, kTxControlHold));
    KepDelayMilliseconds(kScriptSettleMs);
    static_cast<void>(fumo_write_phy_reg(hw, kPhyControl, kPhyControlHold));
    return status;
}

void ReleasePhy(fumo_hw *hw, uint16_t saved_tx_control)
{
    static_cast<void>(fumo_write_phy_reg(hw, kPhyControl, kPhyControlRestart));
    KepDelayMilliseconds(kScriptSettleMs);
    static_cast<void>(fumo_write_phy_reg(hw, FUMO_KYT_REG_TX_CONTROL, saved_tx_control));
}

void SetLedControl(fumo_hw *hw)
{
    fumo_write_reg(hw, kLedctl, (fumo_read_reg(hw, kLedctl) & ~kLedctlClear) | kLedctlSet);
}

} // namespace fumo_q16

int32_t fumo_reset_hw_Q16(fumo_hw *hw)
{
    Trace(__func__);
    QuiesceForReset(hw, __func__);
    hw->dev_spec._Q16.tx_fifo_head = 0;
    KepDelayMilliseconds(kPreResetSettleMs);
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    if (FirstRevision(hw)) {
        fumo_write_reg(hw, kCtrl, ctrl | kCtrlPhyReset);
        fumo_write_flush(hw);
        KepDelayMilliseconds(kPhyResetSettleMs);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a global reset to Q16/Q33 MAC\n", __func__);
    if (hw->mac.type == fumo_Q16 || hw->mac.type == fumo_Q16_rev2) {
        WriteControlThroughIoWindow(hw, ctrl | kCtrlGlobalReset);
    } else {
        fumo_write_reg(hw, kCtrl, ctrl | kCtrlGlobalReset);
    }
    KepDelayMilliseconds(kPostResetSettleMs);
    fumo_write_reg(hw, kManc, fumo_read_reg(hw, kManc) & ~kMancArpEnabled);
    if (FirstRevision(hw)) {
        static_cast<void>(fumo_phy_init_script_Q16(hw));
        SetLedControl(hw);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Masking off all interrupts\n", __func__);
    fumo_write_reg(hw, kImc, kAllInterrupts);
    static_cast<void>(fumo_read_reg(hw, kIcr));
    return FUMO_SUCCESS;
}

int32_t fumo_phy_hw_reset_Q16(fumo_hw *hw)
{
    Trace(__func__);
    const int32_t status = fumo_phy_hw_reset_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    static_cast<void>(fumo_phy_init_script_Q16(hw));
    if (FirstRevision(hw)) {
        SetLedControl(hw);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_phy_init_script_Q16(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->dev_spec._Q16.phy_init_script == 0) {
        return FUMO_SUCCESS;
    }
    KepDelayMilliseconds(kScriptSettleMs);
    uint16_t saved = 0;
    const int32_t status = HoldPhy(hw, &saved);
    KepDelayMilliseconds(kScriptHoldMs);
    if (FirstRevision(hw)) {
        RunScript(hw, kFirstRevisionScript);
    } else {
        RunScript(hw, kSecondRevisionScript);
    }
    ReleasePhy(hw, saved);
    if (hw->mac.type == fumo_Q33) {
        TrimAnalogFuses(hw);
    }
    return status;
}

int32_t fumo_init_hw_Q16(fumo_hw *hw)
{
    Trace(__func__);
    fumo_dev_spec_Q16 &spec = hw->dev_spec._Q16;
    if (fumo_id_led_init(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error initializing identification LED\n", __func__);
    }
    const int32_t read = fumo_read_phy_reg(hw, kPhySpeedPowerDown, &spec.spd_default);
    if (read != FUMO_SUCCESS) {
        return read;
    }
    const uint32_t pba = fumo_read_reg(hw, kPba);
    spec.tx_fifo_start = (pba & kPbaLowMask) << kPbaStartShift;
    spec.tx_fifo_size = (pba >> kPbaSizeShift) * kPbaSizeUnit;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Initializing the IEEE VLAN\n", __func__);
    fumo_clear_vfta(hw);
    fumo_init_rx_addrs_generic(hw, hw->mac.rar_entry_count);
    ZeroMulticastTable(hw, __func__);
    const int32_t status = fumo_setup_link(hw);
    SetTransmitDescriptorControl(hw);
    fumo_clear_hw_cntrs_Q16(hw);
    return status;
}

int32_t fumo_setup_led_Q16(fumo_hw *hw)
{
    Trace(__func__);
    fumo_dev_spec_Q16 &spec = hw->dev_spec._Q16;
    int32_t status = fumo_read_phy_reg(hw, kPhySpeedPowerDown, &spec.spd_default);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_write_phy_reg(hw, kPhySpeedPowerDown, spec.spd_default & ~kSpeedPowerDownBit);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    fumo_write_reg(hw, kLedctl, hw->mac.ledctl_mode1);
    return FUMO_SUCCESS;
}

int32_t fumo_cleanup_led_Q16(fumo_hw *hw)
{
    Trace(__func__);
    const int32_t status = fumo_write_phy_reg(hw, kPhySpeedPowerDown, hw->dev_spec._Q16.spd_default);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    fumo_write_reg(hw, kLedctl, hw->mac.ledctl_default);
    return FUMO_SUCCESS;
}

void fumo_clear_hw_cntrs_Q16(fumo_hw *hw)
{
    Trace(__func__);
    ClearLegacyCounters(hw, true);
}

void fumo_power_down_phy_copper_Q16(fumo_hw *hw)
{
    Trace(__func__);
    PowerDownUnlessManaged(hw);
}
