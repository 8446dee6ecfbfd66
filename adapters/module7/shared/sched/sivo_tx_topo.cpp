// The transmit-scheduler topology of a DDP package: reads the topology
// state of the device and, when the firmware supports the switch, hands the
// package's topology (or none, for the default one) to the firmware under
// the global configuration lock and resets the core so that it takes
// effect. The topology data is passed through unchanged.
#include "kepbytes.h"
#include "kepos_time.h"
#include "sivo_aq_desc.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_ddp.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sched.h"
#include "sivo_sendpolicy.h"
#include "sivo_tx_topo.h"

namespace {
constexpr uint32_t kTopoParamFlags = 16;  // parameter byte 0
constexpr uint32_t kTopoParamGetSel = 17; // parameter byte 1
// Devices whose get command goes without the RD flag.
constexpr uint16_t kNoRdFirstDeviceId = 0x579C;
constexpr uint16_t kNoRdLastDeviceId = 0x579F;
// The topology segment: its buffer count, then its buffers.
constexpr uint32_t kTopoSegBufCount = 52;
constexpr uint32_t kTopoSegFirstBuf = 56;
constexpr uint32_t kSectionTypeField = SIVO_PKG_SECTION_TABLE;
constexpr uint32_t kSectionOffsetField = SIVO_PKG_SECTION_TABLE + 4;
constexpr uint32_t kSectionSizeField = SIVO_PKG_SECTION_TABLE + 6;
// The global configuration lock: 60 s on every platform.
constexpr uint32_t kTopoLockTimeoutMs = 60000;
constexpr uint32_t GLGEN_RSTAT = 0xB8188;
constexpr uint32_t GLGEN_RSTAT_DEVSTATE_M = 0x3;
constexpr uint32_t kOtherPfWaits = 20;
constexpr uint32_t kResetWaits = 10;
constexpr uint32_t kWaitMs = 100;

bool GetWithoutRd(const sivo_hw *hw)
{
    return hw->mac_type == SIVO_MAC_TYPE_3 ||
           (hw->device_id >= kNoRdFirstDeviceId && hw->device_id <= kNoRdLastDeviceId);
}

void Wait100ms(uint32_t times)
{
    for (uint32_t i = 0; i < times; i++) {
        KepDelayMilliseconds(kWaitMs);
    }
}

// The topology data of the package's topology segment, or -12 after the
// message that names what is missing.
sivo_status FindPkgTopology(sivo_hw *hw, const uint8_t *pkg, uint32_t len, const uint8_t **data, uint16_t *size)
{
    const sivo_status layout = sivo_check_pkg_layout(pkg, len);
    if (layout != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "failed to verify pkg (err: %d)\n", layout);
        return SIVO_ERR_CFG;
    }
    const uint8_t *seg = sivo_find_pkg_segment(hw, SIVO_SEG_ID_TX_TOPO, pkg);
    if (seg == nullptr) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "5 layer topology segment is missing\n");
        return SIVO_ERR_CFG;
    }
    // The layout check keeps the segment inside the image; its count and
    // first buffer are read only where the segment's size holds them.
    const uint32_t seg_size = KepGetLe32(seg + SIVO_PKG_SEG_SIZE_OFFSET);
    const uint32_t count = seg_size >= kTopoSegFirstBuf ? KepGetLe32(seg + kTopoSegBufCount) : 0;
    if (count == 0) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "5 layer topology segment count(%d) is wrong\n", count);
        return SIVO_ERR_CFG;
    }
    const uint8_t *buf = seg + kTopoSegFirstBuf;
    if (seg_size < kTopoSegFirstBuf + SIVO_PKG_BUF_SIZE || !sivo_pkg_buffer_valid(buf) ||
        KepGetLe32(buf + kSectionTypeField) != SIVO_SID_TX_5_LAYER_TOPO) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "5 layer topology section type is wrong\n");
        return SIVO_ERR_CFG;
    }
    const uint16_t offset = KepGetLe16(buf + kSectionOffsetField);
    const uint16_t sect_size = KepGetLe16(buf + kSectionSizeField);
    if (sect_size == 0 || sect_size > SIVO_PKG_SECTION_MAX_SIZE) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "5 layer topology section size is wrong\n");
        return SIVO_ERR_CFG;
    }
    if (static_cast<uint32_t>(offset) + sect_size > SIVO_PKG_BUF_SIZE) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "5 layer topology buffer > 4K\n");
        return SIVO_ERR_CFG;
    }
    *data = buf + offset;
    *size = sect_size;
    return SIVO_SUCCESS;
}

// What the current state asks for: the package (true), the default
// topology (false), or a status to return at once.
enum class TopoChoice { Package, Default, Done };

TopoChoice Decide(sivo_hw *hw, uint8_t flags, sivo_status *status)
{
    const uint8_t layers = hw->sched_layers;
    const bool loaded_new = (flags & SIVO_AQC_TX_TOPO_FLAGS_LOAD_NEW) != 0;
    const bool issued = (flags & SIVO_AQC_TX_TOPO_FLAGS_ISSUED) != 0;
    *status = SIVO_ERR_ALREADY_EXISTS;
    if (loaded_new && layers == SIVO_SCHED_5_LAYERS) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Loaded new topology\n");
        return TopoChoice::Done;
    }
    if (!loaded_new && layers == SIVO_SCHED_9_LAYERS) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Loaded default topology\n");
        return TopoChoice::Done;
    }
    if (issued) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Update tx topology was done by another PF\n");
        Wait100ms(kOtherPfWaits);
        return TopoChoice::Done;
    }
    if (!loaded_new && layers == SIVO_SCHED_5_LAYERS) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Change topology from 5 to 9 layers\n");
        return TopoChoice::Default;
    }
    return TopoChoice::Package;
}
} // namespace

sivo_status sivo_aq_tx_topology(sivo_hw *hw, void *buf, uint16_t buf_size, uint8_t *flags, bool set)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    if (set) {
        sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_TX_TOPO);
        sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
        sivo_desc_set8(&desc, kTopoParamFlags,
                       buf != nullptr ? SIVO_AQC_TX_TOPO_SET_FROM_BUF : SIVO_AQC_TX_TOPO_SET_DEFAULT);
        return sivo_aq_send_cmd(hw, &desc, buf, buf_size, nullptr);
    }
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_TX_TOPO);
    if (!GetWithoutRd(hw)) {
        sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    }
    sivo_desc_set8(&desc, kTopoParamGetSel, SIVO_AQC_TX_TOPO_GET_RAM);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, nullptr);
    if (status == SIVO_SUCCESS && flags != nullptr) {
        *flags = sivo_desc_get8(&desc, kTopoParamFlags);
    }
    return status;
}

sivo_status sivo_apply_pkg_tx_topology(sivo_hw *hw, const uint8_t *pkg, uint32_t len)
{
    if (hw == nullptr || pkg == nullptr || len == 0) {
        return SIVO_ERR_PARAM;
    }
    if (!hw->tx_topo_compat) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "FW doesn't support compatibility mode\n");
        return SIVO_ERR_NOT_SUPPORTED;
    }
    auto *current = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_TX_TOPO_BUF_SIZE));
    if (current == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    uint8_t flags = 0;
    sivo_status status = sivo_aq_tx_topology(hw, current, SIVO_TX_TOPO_BUF_SIZE, &flags, false);
    sivo_free(hw, current);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Get current topology is failed\n");
        return status;
    }
    const TopoChoice choice = Decide(hw, flags, &status);
    if (choice == TopoChoice::Done) {
        return status;
    }
    const uint8_t *topo = nullptr;
    uint16_t size = 0;
    if (choice == TopoChoice::Package) {
        status = FindPkgTopology(hw, pkg, len, &topo, &size);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    status = sivo_acquire_res(hw, SIVO_GLOBAL_CFG_LOCK_RES_ID, SIVO_RES_WRITE, kTopoLockTimeoutMs);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Failed to acquire global lock\n");
        return status;
    }
    if ((sivo_rd32(hw, GLGEN_RSTAT) & GLGEN_RSTAT_DEVSTATE_M) != 0) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Reset is in progress. layer topology might be applied already\n");
        (void)sivo_wait_reset_done(hw);
        return SIVO_SUCCESS;
    }
    // The firmware only reads the topology; the copy keeps the caller's
    // image untouched by the send.
    void *data = topo != nullptr ? sivo_memdup(hw, topo, size, SIVO_NONDMA_TO_NONDMA) : nullptr;
    if (topo != nullptr && data == nullptr) {
        sivo_release_res(hw, SIVO_GLOBAL_CFG_LOCK_RES_ID);
        return SIVO_ERR_NO_MEMORY;
    }
    status = sivo_aq_tx_topology(hw, data, size, nullptr, true);
    sivo_free(hw, data);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Set tx topology is failed\n");
        // Nothing changed: the lock goes back rather than staying held
        // until the firmware's hold time runs out.
        sivo_release_res(hw, SIVO_GLOBAL_CFG_LOCK_RES_ID);
        return status;
    }
    Wait100ms(kResetWaits);
    (void)sivo_reset(hw, SIVO_RESET_CORER);
    return SIVO_SUCCESS;
}
