// The port ETS query and the refresh of the traffic-class layer of the
// port's scheduler tree from the eight traffic-class TEIDs it answers:
// classes the firmware no longer names go out of use, named ones take
// their class, and a class node the mirror lacks is read from the
// firmware and added on layer 1.
#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_dcb.h"
#include "sivo_osdep.h"
#include "sivo_sched.h"

namespace {
constexpr uint32_t kRootTeidParam = 16;
constexpr uint8_t kTcLayer = 1;

uint32_t TcTeid(const uint8_t *buf, uint32_t tc) { return KepGetLe32(buf + SIVO_PORT_ETS_TEIDS + 4 * tc); }

bool NamedTeid(const uint8_t *buf, uint32_t teid)
{
    for (uint32_t j = 0; j < SIVO_MAX_TRAFFIC_CLASS; j++) {
        if (TcTeid(buf, j) == teid) {
            return true;
        }
    }
    return false;
}

sivo_sched_node *RootChild(sivo_sched_node *root, uint32_t teid)
{
    for (uint16_t i = 0; i < root->child_count; i++) {
        if (sivo_sched_node_teid(root->children[i]) == teid) {
            return root->children[i];
        }
    }
    return nullptr;
}

sivo_status RefreshTcNodes(sivo_port_info *pi, const uint8_t *buf)
{
    sivo_sched_node *root = pi->sched_root;
    for (uint16_t i = 0; i < root->child_count; i++) {
        if (!NamedTeid(buf, sivo_sched_node_teid(root->children[i]))) {
            root->children[i]->in_use = 0;
        }
    }
    for (uint8_t j = 0; j < SIVO_MAX_TRAFFIC_CLASS; j++) {
        const uint32_t teid = TcTeid(buf, j);
        if (teid == SIVO_INVALID_TEID) {
            continue;
        }
        sivo_sched_node *node = RootChild(root, teid);
        if (node != nullptr) {
            node->tc = j;
            node->in_use = 1;
            continue;
        }
        uint8_t element[SIVO_SCHED_ELEM_SIZE];
        sivo_status status = sivo_query_sched_elem(pi->hw, teid, element);
        if (status == SIVO_SUCCESS) {
            status = sivo_sched_add_node(pi, kTcLayer, element, nullptr);
        }
        if (status != SIVO_SUCCESS) {
            return status;
        }
        node = sivo_sched_find_node(root, teid);
        if (node != nullptr) {
            node->tc = j;
        }
    }
    return SIVO_SUCCESS;
}
} // namespace

sivo_status sivo_query_port_ets(sivo_port_info *pi, uint8_t *buf, uint16_t buf_size, sivo_cmd_details *cd)
{
    // The answer's eight TEIDs lie at bytes 32-63: a shorter buffer cannot hold them.
    if (pi == nullptr || pi->sched_root == nullptr || buf == nullptr || buf_size < SIVO_PORT_ETS_MIN_SIZE) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&pi->sched_lock);
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_QUERY_PORT_ETS);
    sivo_desc_set32(&desc, kRootTeidParam, sivo_sched_node_teid(pi->sched_root));
    sivo_status status = sivo_aq_send_cmd(pi->hw, &desc, buf, buf_size, cd);
    if (status == SIVO_SUCCESS) {
        status = RefreshTcNodes(pi, buf);
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}
