// The VLAN mode of a 100-gigabit port: when the package and the firmware
// both support double VLAN mode the port is set up explicitly for single
// VLAN mode; the mode in force is read back after every package download.
#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_cmd_buf.h"
#include "sivo_controlq.h"
#include "sivo_ddp.h"
#include "sivo_osdep.h"
#include "sivo_port_cmds.h"
#include "sivo_vlan.h"

namespace {

constexpr uint16_t kSetVlanModeOpcode = 0x020C;
constexpr uint16_t kGetVlanModeOpcode = 0x020D;
constexpr uint16_t kVlanModeBufSize = 100;
// The single-VLAN configuration of the set buffer.
constexpr uint32_t kSetL2TagPrio = 1;
constexpr uint8_t kSetL2TagPrioValue = 4;
constexpr uint32_t kSetRdmaTagSel = 66;
constexpr uint8_t kSetRdmaTagSelValue = 0x10;
constexpr uint32_t kSetMngTagSel = 69;
constexpr uint8_t kSetMngTagSelValue = 0x11;
constexpr uint8_t kDoubleVlanOn = 0x01;
// The package's VLAN-mode section: count, offset, six 32-bit words.
constexpr uint16_t kVlanSectionSize = 28;
constexpr uint32_t kVlanSectionEntry = 4;
constexpr uint32_t kDvmSupportBit = 183;
// Debug masks of the findings.
constexpr uint64_t kDbgPkg = 0x10000ull;
constexpr uint64_t kDbgFwQuery = 0x80ull;
constexpr uint64_t kDbgCfg = 0x2ull;
constexpr uint64_t kDbgReadBack = 0xF000000ull;

// Whether the downloaded package supports double VLAN mode.
bool PackageSupportsDvm(sivo_hw *hw)
{
    uint8_t *sect = nullptr;
    sivo_cmd_buf *bld = sivo_cmd_buf_new_single(hw, SIVO_SID_VLAN_MODE, kVlanSectionSize, &sect);
    if (bld == nullptr) {
        sivo_debug_print(hw, kDbgPkg, "Failed to get supported VLAN mode, status %d", SIVO_ERR_NO_MEMORY);
        return false;
    }
    KepPutLe16(sect, 1);
    KepPutLe16(sect + 2, 0);
    const sivo_status status = sivo_aq_upload_section(hw, sivo_cmd_buf_data(bld), SIVO_PKG_BUF_SIZE, nullptr);
    if (status != SIVO_SUCCESS) {
        sivo_cmd_buf_delete(hw, bld);
        sivo_debug_print(hw, kDbgPkg, "Failed to get supported VLAN mode, status %d", status);
        return false;
    }
    const uint32_t word = KepGetLe32(sect + kVlanSectionEntry + 4 * (kDvmSupportBit / 32));
    sivo_cmd_buf_delete(hw, bld);
    return (word & (1u << (kDvmSupportBit % 32))) != 0;
}

// Sends get VLAN mode; *on tells whether double VLAN mode is on.
sivo_status GetVlanMode(sivo_hw *hw, bool *on)
{
    uint8_t buf[kVlanModeBufSize] = {};
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, kGetVlanModeOpcode);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, sizeof buf, nullptr);
    *on = status == SIVO_SUCCESS && (buf[0] & kDoubleVlanOn) != 0;
    return status;
}

sivo_status SetSingleVlanMode(sivo_hw *hw)
{
    sivo_status status = sivo_aq_set_port_params(hw->port_info, 0, false, false, false, nullptr, nullptr);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, kDbgCfg, "Failed to set port parameters for single VLAN mode");
        return status;
    }
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, kVlanModeBufSize));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    buf[kSetL2TagPrio] = kSetL2TagPrioValue;
    buf[kSetRdmaTagSel] = kSetRdmaTagSelValue;
    buf[kSetMngTagSel] = kSetMngTagSelValue;
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, kSetVlanModeOpcode);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    status = sivo_aq_send_cmd(hw, &desc, buf, kVlanModeBufSize, nullptr);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, kDbgCfg, "Failed to configure port in single VLAN mode");
    }
    sivo_free(hw, buf);
    return status;
}

} // namespace

sivo_status sivo_set_vlan_mode(sivo_hw *hw)
{
    if (!PackageSupportsDvm(hw)) {
        sivo_debug_print(hw, kDbgPkg, "DDP doesn't support DVM");
        return SIVO_SUCCESS;
    }
    bool on = false;
    const sivo_status status = GetVlanMode(hw, &on);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, kDbgFwQuery, "Failed to get VLAN mode, status %d", status);
        sivo_debug_print(hw, kDbgPkg, "FW doesn't support DVM");
        return SIVO_SUCCESS;
    }
    return SetSingleVlanMode(hw);
}

void sivo_read_vlan_mode(sivo_hw *hw)
{
    bool on = false;
    const sivo_status status = GetVlanMode(hw, &on);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, kDbgReadBack, "Failed to get VLAN mode, status %d", status);
    }
    hw->double_vlan_mode = on ? 1 : 0;
}

bool sivo_is_double_vlan_mode(sivo_hw *hw) { return hw->double_vlan_mode != 0; }
