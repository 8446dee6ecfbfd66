// PHY resets (software, hardware, DSP), the configuration-done wait, the
// KYT 3 init script, copper power and the ZBT link-stall workaround.
#include "fumo_mac_type.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_phy_link_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_link;

namespace {

constexpr uint32_t kM88PageData = 30;
constexpr uint16_t kDspResetValue = 0x00C1;

// The 2.5-gigabit MAC's PHY reset status register and its done bit.
constexpr uint32_t kPhyResetStatus = 0x0E14u;
constexpr uint32_t kPhyResetDone = 0x00000100u;
constexpr uint32_t kPhyResetPolls = 10000;

// Register of the pre-silicon PHY set after a reset.
constexpr uint32_t kPreSiliconReg = 24;
constexpr uint16_t kPreSiliconValue = 0x4104;

// ZBT link-stall registers: page 776 register 16.
constexpr uint32_t kZbtStatus = 17;
constexpr uint16_t kZbtStallMask = 0xCC00;
constexpr uint16_t kZbtStallValue = 0x8C00;
constexpr uint32_t kZbtStallPage = 776;
constexpr uint32_t kZbtStallReg = 16;
constexpr uint16_t kZbtStallKick = 0x0404;
constexpr uint16_t kZbtStallRelease = 0x0400;
// A paged register's offset for the paged accessors: page above bit 5.
constexpr uint32_t kPageShift = 5;

struct ScriptWrite {
    uint32_t offset;
    uint16_t value;
};

constexpr ScriptWrite kKyt3Script[] = {
    {0x2F5B, 0x9018}, {0x2F52, 0x0000}, {0x2FB1, 0x8B24}, {0x2FB2, 0xF8F0}, {0x2010, 0x10B0}, {0x2011, 0x0000},
    {0x20DD, 0x249A}, {0x20DE, 0x00D3}, {0x28B4, 0x04CE}, {0x2F70, 0x29E4}, {0x0000, 0x0140}, {0x1F30, 0x1606},
    {0x1F31, 0xB814}, {0x1F35, 0x002A}, {0x1F3E, 0x0067}, {0x1F54, 0x0065}, {0x1F55, 0x002A}, {0x1F56, 0x002A},
    {0x1F72, 0x3FB0}, {0x1F76, 0xC0FF}, {0x1F77, 0x1DEC}, {0x1F78, 0xF9EF}, {0x1F79, 0x0210}, {0x1895, 0x0003},
    {0x1796, 0x0008}, {0x1798, 0xD008}, {0x1898, 0xD918}, {0x187A, 0x0800}, {0x0019, 0x008D}, {0x001B, 0x2080},
    {0x0014, 0x0045}, {0x0000, 0x1340},
};

bool ResetBlocked(fumo_hw *hw)
{
    return hw->phy.ops.check_reset_block != nullptr && hw->phy.ops.check_reset_block(hw) != 0;
}

}  // namespace

int32_t fumo_phy_sw_reset_generic(fumo_hw *hw)
{
    if (hw->phy.ops.read_reg == nullptr) {
        return 0;
    }
    int32_t ret = Modify(hw, kPhyControl, 0, kCtrlReset);
    if (ret != 0) {
        return ret;
    }
    KepDelayMicroseconds(1);
    return 0;
}

int32_t fumo_phy_hw_reset_generic(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    if (ResetBlocked(hw)) {
        return 0;
    }
    if (phy.ops.acquire != nullptr) {
        int32_t ret = phy.ops.acquire(hw);
        if (ret != 0) {
            return ret;
        }
    }
    const bool q71 = hw->mac.type == fumo_Q71;
    if (q71) {
        static_cast<void>(fumo_read_reg(hw, kPhyResetStatus));
    }
    const uint32_t ctrl = fumo_read_reg(hw, kDeviceControl);
    fumo_write_reg(hw, kDeviceControl, ctrl | kCtrlPhyRst);
    fumo_write_flush(hw);
    WaitMicroseconds(phy.reset_delay_us);
    fumo_write_reg(hw, kDeviceControl, ctrl);
    fumo_write_flush(hw);
    if (q71) {
        KepDelayMicroseconds(100);
        for (uint32_t i = 0; i < kPhyResetPolls; i++) {
            if ((fumo_read_reg(hw, kPhyResetStatus) & kPhyResetDone) != 0) {
                break;
            }
            KepDelayMicroseconds(1);
        }
    }
    KepDelayMicroseconds(150);
    if (phy.ops.release != nullptr) {
        phy.ops.release(hw);
    }
    int32_t ret = phy.ops.get_cfg_done != nullptr ? phy.ops.get_cfg_done(hw) : fumo_get_cfg_done_generic(hw);
    if (hw->mac.pre_silicon != 0 && phy.id == kPhyIdPreSilicon) {
        static_cast<void>(Write(hw, kPreSiliconReg, kPreSiliconValue));
    }
    return ret;
}

int32_t fumo_get_cfg_done_generic(fumo_hw *)
{
    KepDelayMilliseconds(10);
    return 0;
}

int32_t fumo_phy_reset_dsp_generic(fumo_hw *hw)
{
    if (hw->phy.ops.write_reg == nullptr) {
        return 0;
    }
    int32_t ret = hw->phy.ops.write_reg(hw, kM88PageData, kDspResetValue);
    if (ret != 0) {
        return ret;
    }
    return hw->phy.ops.write_reg(hw, kM88PageData, 0);
}

int32_t fumo_phy_init_script_kyt3(fumo_hw *hw)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Running KYT 3 PHY init script\n", __func__);
    for (const ScriptWrite &step : kKyt3Script) {
        // A step that fails leaves the next ones to run: the script is best effort.
        static_cast<void>(Write(hw, step.offset, step.value));
    }
    return 0;
}

void fumo_power_up_phy_copper(fumo_hw *hw)
{
    uint16_t ctrl = 0;
    if (Read(hw, kPhyControl, &ctrl) == 0) {
        static_cast<void>(Write(hw, kPhyControl, static_cast<uint16_t>(ctrl & ~kCtrlPowerDown)));
    }
    KepDelayMicroseconds(300);
}

void fumo_power_down_phy_copper(fumo_hw *hw)
{
    uint16_t ctrl = 0;
    if (Read(hw, kPhyControl, &ctrl) == 0) {
        static_cast<void>(Write(hw, kPhyControl, static_cast<uint16_t>(ctrl | kCtrlPowerDown)));
    }
    KepDelayMilliseconds(1);
}

int32_t fumo_link_stall_workaround_zbt(fumo_hw *hw)
{
    if (hw->phy.type != kPhyTypeZbt) {
        return 0;
    }
    uint16_t data = 0;
    int32_t ret = Read(hw, kPhyControl, &data);
    if (ret != 0) {
        return ret;
    }
    if ((data & kCtrlLoopback) != 0) {
        return 0;
    }
    ret = Read(hw, kZbtStatus, &data);
    if (ret != 0) {
        return ret;
    }
    if ((data & kZbtStallMask) != kZbtStallValue) {
        return 0;
    }
    KepDelayMilliseconds(200);
    const uint32_t offset = (kZbtStallPage << kPageShift) | kZbtStallReg;
    ret = Write(hw, offset, kZbtStallKick);
    if (ret != 0) {
        return ret;
    }
    return Write(hw, offset, kZbtStallRelease);
}
