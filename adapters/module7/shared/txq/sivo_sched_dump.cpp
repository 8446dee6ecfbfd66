// Debug dumps of the transmit scheduler: the firmware's default topology
// of a port and the host mirror of a port's tree with each node's element
// as the firmware holds it.
#include "kepbytes.h"
#include "sivo_debug.h"
#include "sivo_lan_txq.h"
#include "sivo_osdep.h"
#include "sivo_sched.h"

namespace {
constexpr uint8_t kMinDumpBranches = 2;
constexpr uint16_t kMinDumpElems = 2;
constexpr uint16_t kMaxDumpElems = 9;

const char *sivo_elem_type_name(uint8_t type)
{
    static const char *const kNames[] = {"undefined", "root port", "tc", "se generic", "sw entry point se", "leaf",
                                         "se padded"};
    return type < sizeof(kNames) / sizeof(kNames[0]) ? kNames[type] : "unknown";
}

void sivo_dump_elem(sivo_hw *hw, uint32_t index, const uint8_t *elem)
{
    sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\telement %d\n", index);
    sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\tparent TEID %d\n", KepGetLe32(elem + SIVO_SCHED_ELEM_PARENT_TEID));
    sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\tnode TEID %d\n", KepGetLe32(elem + SIVO_SCHED_ELEM_NODE_TEID));
    sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\telement type %s\n", sivo_elem_type_name(elem[SIVO_SCHED_ELEM_TYPE]));
    const uint8_t valid = elem[SIVO_SCHED_ELEM_VALID];
    sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\tvalid sections\n");
    if (valid & SIVO_AQC_ELEM_VALID_GENERIC) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\t\tgeneric section\n");
    }
    if (valid & SIVO_AQC_ELEM_VALID_CIR) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\t\tcir bw:profile id %u, weight %u\n",
                         KepGetLe16(elem + SIVO_SCHED_ELEM_CIR_ID), KepGetLe16(elem + SIVO_SCHED_ELEM_CIR_WEIGHT));
    }
    if (valid & SIVO_AQC_ELEM_VALID_EIR) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\t\teir bw:profile id %u, weight %u\n",
                         KepGetLe16(elem + SIVO_SCHED_ELEM_EIR_ID), KepGetLe16(elem + SIVO_SCHED_ELEM_EIR_WEIGHT));
    }
    if (valid & SIVO_AQC_ELEM_VALID_SHARED) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\t\tshared bw: rl profile id %u\n",
                         KepGetLe16(elem + SIVO_SCHED_ELEM_SRL_ID));
    }
    const uint8_t generic = elem[SIVO_SCHED_ELEM_GENERIC];
    sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\tgeneric\n");
    sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\t\tscheduling mode %s\n",
                     (generic & SIVO_AQC_ELEM_GENERIC_MODE_M) ? "pss" : "bps");
    sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\t\tpriority %d\n",
                     (generic & SIVO_AQC_ELEM_GENERIC_PRIO_M) >> SIVO_AQC_ELEM_GENERIC_PRIO_S);
    sivo_debug_print(hw, SIVO_DBG_SCHED, "\t\t\t\tadjustment value %d\n",
                     (generic & SIVO_AQC_ELEM_GENERIC_ADJUST_M) >> SIVO_AQC_ELEM_GENERIC_ADJUST_S);
}

void sivo_dump_subtree(sivo_hw *hw, sivo_sched_node *node)
{
    for (uint16_t i = 0; i < node->child_count; i++) {
        sivo_dump_subtree(hw, node->children[i]);
    }
    sivo_dump_sched_node(hw, node);
}
} // namespace

sivo_status sivo_dump_sched_topology(sivo_port_info *pi)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_SCHED_TOPO_BUF_SIZE));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    uint8_t num_branches = 0;
    if (sivo_aq_get_dflt_topo(hw, pi->lport, buf, SIVO_SCHED_TOPO_BUF_SIZE, &num_branches, nullptr) !=
        SIVO_SUCCESS) {
        sivo_free(hw, buf);
        return SIVO_ERR_CFG;
    }
    if (num_branches < kMinDumpBranches || num_branches > SIVO_SCHED_MAX_BRANCHES) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "CHECK: num_branches unexpected %d\n", num_branches);
    }
    const uint32_t branches = num_branches > SIVO_SCHED_MAX_BRANCHES ? SIVO_SCHED_MAX_BRANCHES : num_branches;
    sivo_debug_print(hw, SIVO_DBG_SCHED, "scheduler tree topology for port %d\n", pi->lport);
    for (uint32_t b = 0; b < branches; b++) {
        const uint8_t *branch = buf + SIVO_SCHED_BRANCH_SIZE * b;
        const uint16_t num_elems = KepGetLe16(branch + SIVO_SCHED_GROUP_NUM_ELEMS);
        if (num_elems < kMinDumpElems || num_elems > kMaxDumpElems) {
            sivo_debug_print(hw, SIVO_DBG_SCHED, "CHECK: num_elems unexpected %d\n", num_elems);
        }
        sivo_debug_print(hw, SIVO_DBG_SCHED, "\tbranch %d\n", b);
        for (uint32_t e = 0; e < num_elems && e < kMaxDumpElems; e++) {
            sivo_dump_elem(hw, e, branch + SIVO_SCHED_GROUP_HDR_SIZE + SIVO_SCHED_ELEM_SIZE * e);
        }
    }
    sivo_free(hw, buf);
    return SIVO_SUCCESS;
}

void sivo_dump_sched_node(sivo_hw *hw, sivo_sched_node *node)
{
    if (node == nullptr) {
        return;
    }
    sivo_debug_print(hw, SIVO_DBG_SCHED,
                     "Node Layer: 0x%x Node TEID: 0x%x Parent TEID: 0x%x num_children: %d tc_num :0x%x\n",
                     node->layer, sivo_sched_node_teid(node), KepGetLe32(node->element + SIVO_SCHED_ELEM_PARENT_TEID),
                     node->child_count, node->tc);
    uint8_t elem[SIVO_SCHED_ELEM_SIZE];
    if (sivo_query_sched_elem(hw, sivo_sched_node_teid(node), elem) != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "query element failed\n");
        return;
    }
    sivo_debug_print(hw, SIVO_DBG_SCHED, "elem type 0x%x valid sec 0x%x\n", elem[SIVO_SCHED_ELEM_TYPE],
                     elem[SIVO_SCHED_ELEM_VALID]);
    sivo_debug_print(hw, SIVO_DBG_SCHED, "generic 0x%x Flags 0x%x\n", elem[SIVO_SCHED_ELEM_GENERIC],
                     elem[SIVO_SCHED_ELEM_FLAGS]);
    sivo_debug_print(hw, SIVO_DBG_SCHED, "BW Profile: CIR id 0x%x alloc 0x%x EIR id 0x%x alloc 0x%x SRL id alloc 0x%x\n",
                     KepGetLe16(elem + SIVO_SCHED_ELEM_CIR_ID), KepGetLe16(elem + SIVO_SCHED_ELEM_CIR_WEIGHT),
                     KepGetLe16(elem + SIVO_SCHED_ELEM_EIR_ID), KepGetLe16(elem + SIVO_SCHED_ELEM_EIR_WEIGHT),
                     KepGetLe16(elem + SIVO_SCHED_ELEM_SRL_ID));
}

void sivo_dump_port_sched_tree(sivo_port_info *pi)
{
    if (pi == nullptr || pi->sched_root == nullptr) {
        return;
    }
    sivo_acquire_lock(&pi->sched_lock);
    sivo_dump_subtree(pi->hw, pi->sched_root);
    sivo_release_lock(&pi->sched_lock);
}
