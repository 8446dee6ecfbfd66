// The scheduler admin commands: default topology, add, configure, query,
// move, suspend, resume and delete elements, node-to-root query and the
// layer-2 CGD configuration. Each sends one descriptor with its count in
// bytes 16-17 and reads the firmware's count from bytes 18-19.
#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sched.h"

namespace {
// Wraps the scheduler's firmware commands: each wrapper prepares a descriptor for its opcode, adds
// the parameters and sends it with the caller's buffer. The commands that carry a count share one
// helper, while the default topology and node-to-root queries lay out their own parameters.
// sivo_query_sched_elem builds on the element query and insists on exactly one element in the
// reply. The tree kept in memory is not touched here, so callers update it themselves after a
// success.
constexpr uint32_t kCountIn = 16;
constexpr uint32_t kCountOut = 18;
// These offsets overlap the count fields because the parameter bytes mean something different for
// each opcode.
constexpr uint32_t kTopoLport = 16;
constexpr uint32_t kTopoBranches = 17;
constexpr uint32_t kNodeToRootTeid = 16;

// One element or group command: count in, buffer to the firmware, count out.
sivo_status sivo_aq_sched_generic(sivo_hw *hw, uint16_t opcode, uint16_t num_req, uint8_t *buf, uint16_t buf_size,
                                  uint16_t *num_done, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, opcode);
    // Marks the buffer as input for the firmware. The default topology and node-to-root queries
    // leave the flag out, as their buffer only receives data.
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set16(&desc, kCountIn, num_req);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    // The count is copied only on success, so after a failure the caller's variable keeps its old
    // value. A null pointer means the count is not wanted.
    if (status == SIVO_SUCCESS && num_done != nullptr) {
        *num_done = sivo_desc_get16(&desc, kCountOut);
    }
    return status;
}
} // namespace

sivo_status sivo_aq_get_dflt_topo(sivo_hw *hw, uint8_t lport, uint8_t *buf, uint16_t buf_size,
                                  uint8_t *num_branches, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_DFLT_TOPO);
    sivo_desc_set8(&desc, kTopoLport, lport);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    // The branch count comes back in the descriptor, not in the buffer, and is written only on
    // success.
    if (status == SIVO_SUCCESS && num_branches != nullptr) {
        *num_branches = sivo_desc_get8(&desc, kTopoBranches);
    }
    return status;
}

// Counts groups, not elements: three new nodes under one parent form one group, so the request
// says 1 and a full success reports 1.
sivo_status sivo_aq_add_sched_elems(sivo_hw *hw, uint16_t grps_req, uint8_t *buf, uint16_t buf_size,
                                    uint16_t *grps_added, sivo_cmd_details *cd)
{
    return sivo_aq_sched_generic(hw, SIVO_AQC_OPC_ADD_SCHED_ELEMS, grps_req, buf, buf_size, grps_added, cd);
}

sivo_status sivo_aq_cfg_sched_elems(sivo_hw *hw, uint16_t elems_req, uint8_t *buf, uint16_t buf_size,
                                    uint16_t *elems_cfgd, sivo_cmd_details *cd)
{
    return sivo_aq_sched_generic(hw, SIVO_AQC_OPC_CFG_SCHED_ELEMS, elems_req, buf, buf_size, elems_cfgd, cd);
}

// The buffer goes both ways: it holds the TEIDs to look up and then receives the elements,
// overwriting the request.
sivo_status sivo_aq_query_sched_elems(sivo_hw *hw, uint16_t elems_req, uint8_t *buf, uint16_t buf_size,
                                      uint16_t *elems_ret, sivo_cmd_details *cd)
{
    return sivo_aq_sched_generic(hw, SIVO_AQC_OPC_GET_SCHED_ELEMS, elems_req, buf, buf_size, elems_ret, cd);
}

sivo_status sivo_aq_move_sched_elems(sivo_hw *hw, uint16_t grps_req, uint8_t *buf, uint16_t buf_size,
                                     uint16_t *grps_moved, sivo_cmd_details *cd)
{
    return sivo_aq_sched_generic(hw, SIVO_AQC_OPC_MOVE_SCHED_ELEMS, grps_req, buf, buf_size, grps_moved, cd);
}

sivo_status sivo_aq_suspend_sched_elems(sivo_hw *hw, uint16_t elems_req, uint8_t *buf, uint16_t buf_size,
                                        uint16_t *elems_ret, sivo_cmd_details *cd)
{
    return sivo_aq_sched_generic(hw, SIVO_AQC_OPC_SUSPEND_SCHED_ELEMS, elems_req, buf, buf_size, elems_ret, cd);
}

sivo_status sivo_aq_resume_sched_elems(sivo_hw *hw, uint16_t elems_req, uint8_t *buf, uint16_t buf_size,
                                       uint16_t *elems_ret, sivo_cmd_details *cd)
{
    return sivo_aq_sched_generic(hw, SIVO_AQC_OPC_RESUME_SCHED_ELEMS, elems_req, buf, buf_size, elems_ret, cd);
}

sivo_status sivo_aq_delete_sched_elems(sivo_hw *hw, uint16_t grps_req, uint8_t *buf, uint16_t buf_size,
                                       uint16_t *grps_del, sivo_cmd_details *cd)
{
    return sivo_aq_sched_generic(hw, SIVO_AQC_OPC_DELETE_SCHED_ELEMS, grps_req, buf, buf_size, grps_del, cd);
}

// Passes no place for the firmware's count, so callers see the status alone.
sivo_status sivo_aq_cfg_l2_node_cgd(sivo_hw *hw, uint16_t num_l2_nodes, uint8_t *buf, uint16_t buf_size,
                                    sivo_cmd_details *cd)
{
    return sivo_aq_sched_generic(hw, SIVO_AQC_OPC_CFG_L2_NODE_CGD, num_l2_nodes, buf, buf_size, nullptr, cd);
}

sivo_status sivo_aq_query_node_to_root(sivo_hw *hw, uint32_t node_teid, uint8_t *buf, uint16_t buf_size,
                                       sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_QUERY_NODE_TO_ROOT);
    sivo_desc_set32(&desc, kNodeToRootTeid, node_teid);
    return sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
}

sivo_status sivo_query_sched_elem(sivo_hw *hw, uint32_t node_teid, uint8_t *element)
{
    // A local buffer serves as request and reply, so the caller's element stays unchanged unless
    // the query fully succeeds.
    uint8_t buf[SIVO_SCHED_ELEM_SIZE] = {};
    KepPutLe32(buf + SIVO_SCHED_ELEM_NODE_TEID, node_teid);
    uint16_t returned = 0;
    sivo_status status = sivo_aq_query_sched_elems(hw, 1, buf, sizeof(buf), &returned, nullptr);
    // A command can succeed and still return no element; that becomes SIVO_ERR_CFG so that an
    // unfilled buffer is not taken for data.
    if (status == SIVO_SUCCESS && returned != 1) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "query element failed\n");
        status = SIVO_ERR_CFG;
    }
    if (status == SIVO_SUCCESS) {
        // The destination needs room for SIVO_SCHED_ELEM_SIZE bytes.
        sivo_memcpy(element, buf, SIVO_SCHED_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
    }
    return status;
}
