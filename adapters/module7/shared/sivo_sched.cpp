// The transmit scheduler's part of the 100-gigabit bring-up and release:
// the port tree set-up (a tree is built only with transmit/receive
// initialization), the scheduler resources, the PSM clock, the fixed
// registers, the burst size and the clean-up.
#include "sivo_sched.h"

#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_osdep.h"

namespace {
constexpr uint64_t SIVO_DBG_SCHED = 0x4000;
constexpr uint16_t SIVO_AQC_OPC_QUERY_SCHED_RES = 0x0412;
constexpr uint16_t kSchedResBufSize = 320;
constexpr uint32_t kLayerPropsOffset = 32;
constexpr uint32_t kLayerPropsSize = 32;
constexpr uint32_t kLayerMaxSiblingOffset = 10;

constexpr uint32_t GLGEN_PSM_CLK_CTL = 0xB826C;
constexpr uint32_t GLGEN_PSM_CLK_SRC_S = 4;
constexpr uint32_t GLGEN_PSM_CLK_SRC_M = 0x3u << GLGEN_PSM_CLK_SRC_S;
constexpr uint32_t kPsmClocks[] = {SIVO_PSM_CLK_367MHZ_IN_HZ, SIVO_PSM_CLK_416MHZ_IN_HZ, SIVO_PSM_CLK_446MHZ_IN_HZ,
                                   SIVO_PSM_CLK_390MHZ_IN_HZ};

constexpr uint32_t kFixedRegBase = 0x458000;
constexpr uint32_t kFixedRegStride = 0x800;
constexpr uint32_t kFixedRegValues[] = {0x1F011F02, 0x0F010F02, 0x04280420, 0x04290421};

constexpr uint32_t kMinBurstSize = 64;
constexpr uint32_t kMaxBurstSize = 2096128;
constexpr uint32_t kBurstGranularity64 = 64;
constexpr uint32_t kBurstGranularity1k = 1024;
constexpr uint32_t kMaxBurstIn64 = 2047 * 64;
constexpr uint16_t kBurstGranularity1kFlag = 0x0800;

// Frees a node and everything below it from the mirror.
void sivo_sched_free_subtree(sivo_hw *hw, sivo_sched_node *node)
{
    if (node == nullptr) {
        return;
    }
    for (uint32_t i = 0; node->children != nullptr && i < node->child_count; i++) {
        sivo_sched_free_subtree(hw, node->children[i]);
    }
    sivo_free(hw, node->children);
    sivo_free(hw, node);
}

uint32_t sivo_round_burst(uint32_t bytes, uint32_t granularity)
{
    const uint32_t remainder = bytes % granularity;
    return remainder < granularity / 2 ? bytes - remainder : bytes - remainder + granularity;
}
} // namespace

sivo_status sivo_sched_init_port(sivo_port_info *pi)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    if (!pi->hw->full_init) {
        return SIVO_SUCCESS;
    }
    // Building the tree from the firmware's default topology belongs to the
    // transmit scheduler, which these programs do not bring up yet.
    sivo_debug_print(pi->hw, SIVO_DBG_SCHED, "%s: scheduler tree not supported\n", __func__);
    return SIVO_ERR_NOT_SUPPORTED;
}

sivo_status sivo_sched_query_res_alloc(sivo_hw *hw)
{
    if (hw->sched_layer_props != nullptr) {
        return SIVO_SUCCESS;
    }
    uint8_t *buf = static_cast<uint8_t *>(sivo_malloc(hw, kSchedResBufSize));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_QUERY_SCHED_RES);
    sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, kSchedResBufSize, nullptr);
    if (status == SIVO_SUCCESS) {
        uint16_t layers = KepGetLe16(buf + 2);
        if (layers > SIVO_MAX_TRAFFIC_CLASSES_LAYERS) {
            layers = SIVO_MAX_TRAFFIC_CLASSES_LAYERS;
        }
        hw->sched_layers = static_cast<uint8_t>(layers);
        hw->sched_phys_layers = static_cast<uint8_t>(KepGetLe16(buf));
        hw->sched_flattened_layers = buf[4];
        hw->sched_max_cgds = buf[6];
        for (uint32_t i = 0; i + 1 < layers; i++) {
            hw->max_children[i] =
                KepGetLe16(buf + kLayerPropsOffset + kLayerPropsSize * (i + 1) + kLayerMaxSiblingOffset);
        }
        hw->sched_layer_props = static_cast<uint8_t *>(
            sivo_memdup(hw, buf + kLayerPropsOffset, layers * kLayerPropsSize, SIVO_NONDMA_TO_NONDMA));
        if (hw->sched_layer_props == nullptr && layers != 0) {
            status = SIVO_ERR_NO_MEMORY;
        }
    }
    sivo_free(hw, buf);
    return status;
}

void sivo_sched_get_psm_clock(sivo_hw *hw)
{
    const uint32_t val = sivo_rd32(hw, GLGEN_PSM_CLK_CTL);
    hw->psm_clock_hz = kPsmClocks[(val & GLGEN_PSM_CLK_SRC_M) >> GLGEN_PSM_CLK_SRC_S];
}

void sivo_sched_clear_port(sivo_port_info *pi)
{
    if (pi == nullptr || pi->sched_state != SIVO_SCHED_PORT_STATE_READY) {
        return;
    }
    pi->sched_state = SIVO_SCHED_PORT_STATE_INIT;
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_free_subtree(pi->hw, pi->sched_root);
    pi->sched_root = nullptr;
    for (auto &heads : pi->sib_head) {
        for (sivo_sched_node *&head : heads) {
            head = nullptr;
        }
    }
    sivo_release_lock(&pi->sched_lock);
}

void sivo_sched_cleanup_all(sivo_hw *hw)
{
    if (hw == nullptr) {
        return;
    }
    sivo_free(hw, hw->sched_layer_props);
    hw->sched_layer_props = nullptr;
    if (hw->port_info != nullptr) {
        if (!hw->switch_mode) {
            sivo_sched_clear_port(hw->port_info);
        } else {
            for (uint32_t i = 0; i < hw->num_ports && i < SIVO_MAX_PORTS; i++) {
                sivo_sched_clear_port(&hw->port_info[i]);
            }
        }
    }
    hw->sched_layers = 0;
    hw->sched_phys_layers = 0;
    hw->sched_flattened_layers = 0;
    hw->sched_max_cgds = 0;
}

void sivo_sched_set_fixed_regs(sivo_hw *hw)
{
    for (uint32_t n = 0; n < sizeof(kFixedRegValues) / sizeof(kFixedRegValues[0]); n++) {
        sivo_wr32(hw, kFixedRegBase + kFixedRegStride * n, kFixedRegValues[n]);
    }
}

sivo_status sivo_cfg_rl_burst_size(sivo_hw *hw, uint32_t bytes)
{
    if (bytes < kMinBurstSize || bytes > kMaxBurstSize) {
        return SIVO_ERR_PARAM;
    }
    const uint32_t in_64 = sivo_round_burst(bytes, kBurstGranularity64);
    if (in_64 <= kMaxBurstIn64) {
        hw->rl_burst_size = static_cast<uint16_t>(in_64 / kBurstGranularity64);
    } else {
        const uint32_t in_1k = sivo_round_burst(bytes, kBurstGranularity1k);
        hw->rl_burst_size = static_cast<uint16_t>(kBurstGranularity1kFlag | (in_1k / kBurstGranularity1k));
    }
    return SIVO_SUCCESS;
}
