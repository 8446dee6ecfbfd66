// The transmit scheduler's part of the 100-gigabit bring-up and release:
// the scheduler resources, the PSM clock, the fixed registers, the burst
// size, the multi-port traffic-class nodes and CGDs, and the clean-up.
#include "sivo_debug.h"
#include "sivo_sched.h"
#include "sivo_sched_bw.h"

#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_osdep.h"

namespace {
constexpr uint16_t kSchedResBufSize = 320;
// The layer records begin after a 32-byte head, which leaves 320 - 32 = 288 bytes of the reply for
// them.
constexpr uint32_t kLayerPropsOffset = 32;
constexpr uint32_t kCgdEntrySize = 8;
// Used in two ways: as the least number of entries in the command buffer, and as the distance
// between the CGD numbers of neighbouring ports.
constexpr uint32_t kCgdEntries = 4;
constexpr uint32_t kCgdTeid = 0;
constexpr uint32_t kCgdValue = 4;
// Classes 1 to 3. The root's first child is not part of this: it is there before, and
// sivo_sched_remove_tc_nodes leaves it in place.
constexpr uint16_t kTcNodesAdded = 3;

constexpr uint32_t GLGEN_PSM_CLK_CTL = 0xB826C;
constexpr uint32_t GLGEN_PSM_CLK_SRC_S = 4;
constexpr uint32_t GLGEN_PSM_CLK_SRC_M = 0x3u << GLGEN_PSM_CLK_SRC_S;
// Indexed by the two-bit source field of the register, so it needs four entries in the field's
// order. That is not the order of frequency: 390 MHz stands last, for value 3.
constexpr uint32_t kPsmClocks[] = {SIVO_PSM_CLK_367MHZ_IN_HZ, SIVO_PSM_CLK_416MHZ_IN_HZ, SIVO_PSM_CLK_446MHZ_IN_HZ,
                                   SIVO_PSM_CLK_390MHZ_IN_HZ};

// Value n goes to base + n * stride, so the fourth lands at 0x458000 + 3 * 0x800 = 0x459800.
constexpr uint32_t kFixedRegBase = 0x458000;
constexpr uint32_t kFixedRegStride = 0x800;
constexpr uint32_t kFixedRegValues[] = {0x1F011F02, 0x0F010F02, 0x04280420, 0x04290421};

constexpr uint32_t kMinBurstSize = 64;
// 2047 units of 1024 bytes, the most that an eleven-bit count can express.
constexpr uint32_t kMaxBurstSize = 2096128;
constexpr uint32_t kBurstGranularity64 = 64;
constexpr uint32_t kBurstGranularity1k = 1024;
constexpr uint32_t kMaxBurstIn64 = 2047 * 64;
// Bit 11, directly above the count. The count stays at 2047 or below in either unit, so it never
// runs into the flag.
constexpr uint16_t kBurstGranularity1kFlag = 0x0800;

// Rounds to the nearest multiple, with the half going up: at a granularity of 64, 95 becomes 64
// and 96 becomes 128.
uint32_t sivo_round_burst(uint32_t bytes, uint32_t granularity)
{
    const uint32_t remainder = bytes % granularity;
    return remainder < granularity / 2 ? bytes - remainder : bytes - remainder + granularity;
}
} // namespace

sivo_status sivo_sched_query_res_alloc(sivo_hw *hw)
{
    // The cached properties double as the mark that the query was done. sivo_sched_cleanup_all
    // sets the pointer back to null, after which the firmware is asked again.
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
        // The reply's count drives the loop over max_children and the size of the copy below, so
        // it is capped before either uses it.
        if (layers > SIVO_MAX_TRAFFIC_CLASSES_LAYERS) {
            layers = SIVO_MAX_TRAFFIC_CLASSES_LAYERS;
        }
        hw->sched_layers = static_cast<uint8_t>(layers);
        hw->sched_phys_layers = static_cast<uint8_t>(KepGetLe16(buf));
        hw->sched_flattened_layers = buf[4];
        hw->sched_max_cgds = buf[6];
        // Entry i gets the sibling limit of layer i + 1, since the children of one layer are the
        // siblings of the next; nine layers fill entries 0 to 7. The test adds to i because layers
        // - 1 would turn into a huge unsigned bound when layers is 0.
        for (uint32_t i = 0; i + 1 < layers; i++) {
            hw->max_children[i] =
                KepGetLe16(buf + kLayerPropsOffset + SIVO_SCHED_LAYER_PROPS_SIZE * (i + 1) + SIVO_SCHED_LAYER_MAX_SIBLINGS);
        }
        hw->sched_layer_props = static_cast<uint8_t *>(
            sivo_memdup(hw, buf + kLayerPropsOffset, layers * SIVO_SCHED_LAYER_PROPS_SIZE, SIVO_NONDMA_TO_NONDMA));
        // With no layers there is nothing to copy, so a null pointer counts as a failure only if
        // layers isn't 0.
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
    // Mask and shift leave 0 to 3, so the index can't leave the table; a field value of 1 gives
    // the 416 MHz entry.
    hw->psm_clock_hz = kPsmClocks[(val & GLGEN_PSM_CLK_SRC_M) >> GLGEN_PSM_CLK_SRC_S];
}

void sivo_sched_clear_port(sivo_port_info *pi)
{
    // Only a ready port has a tree to release. The state drops to INIT right below, so a second
    // call ends here.
    if (pi == nullptr || pi->sched_state != SIVO_SCHED_PORT_STATE_READY) {
        return;
    }
    sivo_hw *hw = pi->hw;
    pi->sched_state = SIVO_SCHED_PORT_STATE_INIT;
    sivo_acquire_lock(&pi->sched_lock);
    // Profiles stay only if both bmsm_mode and the port's flag ask for it. The clearing call takes
    // hw and not the port, so it isn't limited to the profiles this port uses.
    if (!(hw->bmsm_mode && (pi->port_flags & SIVO_PORT_FLAG_KEEP_RL_PROFILES) != 0)) {
        sivo_sched_clear_rl_profiles(hw);
    }
    sivo_sched_free_node(pi, pi->sched_root);
    pi->sched_root = nullptr;
    // These heads point at nodes of the tree that was just freed, so they are reset under the same
    // lock, before anyone can walk a sibling list from them.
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
            // Bounded by SIVO_MAX_PORTS as well as num_ports, so a larger count doesn't take the
            // walk further. Outside switch mode only the first port entry is cleared.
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

// Only stores the encoded size in hw; no command is sent here. 1500 bytes round to 1472 and are
// stored as 23 units of 64. 200000 bytes are too many for that unit, round to 199680 and are
// stored as 195 units of 1024 with the flag, 0x08C3.
sivo_status sivo_cfg_rl_burst_size(sivo_hw *hw, uint32_t bytes)
{
    if (bytes < kMinBurstSize || bytes > kMaxBurstSize) {
        return SIVO_ERR_PARAM;
    }
    const uint32_t in_64 = sivo_round_burst(bytes, kBurstGranularity64);
    // Tests the rounded size: 131039 rounds down to 131008 and just fits as 2047 units, while
    // 131040 rounds up to 131072 and moves to the larger unit.
    if (in_64 <= kMaxBurstIn64) {
        hw->rl_burst_size = static_cast<uint16_t>(in_64 / kBurstGranularity64);
    } else {
        // Starts again from bytes and not from in_64, because two roundings can add up: a
        // remainder of 500 would first become 512 and then be pushed up to the next 1024.
        const uint32_t in_1k = sivo_round_burst(bytes, kBurstGranularity1k);
        hw->rl_burst_size = static_cast<uint16_t>(kBurstGranularity1kFlag | (in_1k / kBurstGranularity1k));
    }
    return SIVO_SUCCESS;
}

// Works in two stages under the lock: one firmware command with a single group of three elements,
// then a software node for each element. The buffer serves both ways, as the TEIDs of the new
// nodes are read from the elements after the command.
sivo_status sivo_sched_add_tc_nodes(sivo_port_info *pi)
{
    if (pi == nullptr || pi->sched_root == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    const uint32_t size = SIVO_SCHED_GROUP_HDR_SIZE + SIVO_SCHED_ELEM_SIZE * kTcNodesAdded;
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, size));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_node *root = pi->sched_root;
    const uint32_t root_teid = sivo_sched_node_teid(root);
    KepPutLe32(buf + SIVO_SCHED_GROUP_PARENT_TEID, root_teid);
    KepPutLe16(buf + SIVO_SCHED_GROUP_NUM_ELEMS, kTcNodesAdded);
    for (uint32_t i = 0; i < kTcNodesAdded; i++) {
        uint8_t *elem = buf + SIVO_SCHED_GROUP_HDR_SIZE + SIVO_SCHED_ELEM_SIZE * i;
        KepPutLe32(elem + SIVO_SCHED_ELEM_PARENT_TEID, root_teid);
        elem[SIVO_SCHED_ELEM_TYPE] = SIVO_AQC_ELEM_TYPE_TC;
        elem[SIVO_SCHED_ELEM_VALID] = SIVO_SCHED_DFLT_VALID_SECTIONS;
        KepPutLe16(elem + SIVO_SCHED_ELEM_CIR_WEIGHT, SIVO_SCHED_DFLT_BW_WT);
        KepPutLe16(elem + SIVO_SCHED_ELEM_EIR_WEIGHT, SIVO_SCHED_DFLT_BW_WT);
    }
    uint16_t groups_added = 0;
    sivo_status status = sivo_aq_add_sched_elems(hw, 1, buf, static_cast<uint16_t>(size), &groups_added, nullptr);
    // One group was sent, so any other count is a failure even if the command itself succeeded.
    // The loop below then doesn't run and the software tree stays as it was.
    if (status != SIVO_SUCCESS || groups_added != 1) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "add node failed FW Error %d\n", hw->adminq.sq_last_status);
        status = SIVO_ERR_CFG;
    }
    for (uint32_t i = 0; status == SIVO_SUCCESS && i < kTcNodesAdded; i++) {
        const uint8_t *elem = buf + SIVO_SCHED_GROUP_HDR_SIZE + SIVO_SCHED_ELEM_SIZE * i;
        status = sivo_sched_add_node(pi, 1, elem, nullptr);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_SCHED, "add nodes in SW DB failed status =%d\n", status);
            break;
        }
        const uint32_t teid = KepGetLe32(elem + SIVO_SCHED_ELEM_NODE_TEID);
        // sivo_sched_add_node returns just a status, so the new node has to be looked up by its
        // TEID before its class can be set.
        sivo_sched_node *node = sivo_sched_find_node(root, teid);
        if (node == nullptr) {
            sivo_debug_print(hw, SIVO_DBG_SCHED, "Node is missing for teid =%d\n", teid);
            break;
        }
        // Shifted by one because class 0 is not among the added nodes: i = 2 gives class 3.
        node->tc = static_cast<uint8_t>(i + 1);
        node->next_sibling = nullptr;
    }
    sivo_release_lock(&pi->sched_lock);
    sivo_free(hw, buf);
    return status;
}

sivo_status sivo_sched_remove_tc_nodes(sivo_port_info *pi)
{
    if (pi == nullptr || pi->sched_root == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = SIVO_SUCCESS;
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_node *root = pi->sched_root;
    // Works from the last child down to the first, which stays. The loop relies on
    // sivo_sched_free_node lowering the root's child_count; without that it would not end.
    while (root->child_count > 1) {
        sivo_sched_node *node = root->children[root->child_count - 1];
        // The firmware goes first: if it refuses, the software node is still there and the two
        // trees agree.
        status = sivo_sched_remove_elems(pi->hw, root, sivo_sched_node_teid(node));
        if (status != SIVO_SUCCESS) {
            break;
        }
        sivo_sched_free_node(pi, node);
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

namespace {
// Sends one CGD entry per root child of a port.
sivo_status sivo_sched_send_root_cgd(sivo_port_info *pi)
{
    sivo_hw *hw = pi->hw;
    sivo_sched_node *root = pi->sched_root;
    // Room for four entries, or one per child when the root has more.
    const uint32_t entries = root->child_count > kCgdEntries ? root->child_count : kCgdEntries;
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, entries * kCgdEntrySize));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    for (uint16_t i = 0; i < root->child_count; i++) {
        KepPutLe32(buf + kCgdEntrySize * i + kCgdTeid, sivo_sched_node_teid(root->children[i]));
        buf[kCgdEntrySize * i + kCgdValue] = root->children[i]->cgd;
    }
    // The count covers the real children but the size covers the whole buffer: two children give a
    // count of 2 and a size of 4 * 8 = 32 bytes.
    const sivo_status status =
        sivo_aq_cfg_l2_node_cgd(hw, root->child_count, buf, static_cast<uint16_t>(entries * kCgdEntrySize), nullptr);
    sivo_free(hw, buf);
    return status;
}
} // namespace

sivo_status sivo_sched_cfg_root_cgd(sivo_port_info *pi)
{
    if (pi == nullptr || pi->sched_root == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_node *root = pi->sched_root;
    for (uint16_t i = 0; i < root->child_count; i++) {
        // Each port gets a block of four numbers: child 2 of logical port 1 gets 2 + 4 * 1 = 6.
        // The blocks stay apart as long as a root has no more than four children.
        root->children[i]->cgd = static_cast<uint8_t>(i + kCgdEntries * pi->lport);
    }
    // Reads the numbers from the nodes, so it has to come after the loop that stores them.
    const sivo_status status = sivo_sched_send_root_cgd(pi);
    sivo_release_lock(&pi->sched_lock);
    return status;
}

sivo_status sivo_sched_copy_cgd(sivo_port_info *src, sivo_port_info *dst, uint16_t count)
{
    // Both roots must have at least count children. This is settled before the first write, so a
    // refused call changes neither port.
    if (src == nullptr || dst == nullptr || src->sched_root == nullptr || dst->sched_root == nullptr ||
        src->sched_root->child_count < count || dst->sched_root->child_count < count) {
        return SIVO_ERR_PARAM;
    }
    for (uint16_t i = 0; i < count; i++) {
        dst->sched_root->children[i]->cgd = src->sched_root->children[i]->cgd;
    }
    // Sends every child of dst, not just the first count; children beyond that go out with the CGD
    // they already had.
    return sivo_sched_send_root_cgd(dst);
}
