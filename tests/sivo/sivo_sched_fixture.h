// A simulated 100-gigabit adapter brought up through the access layer whose
// port gets its transmit scheduler tree as a transmit/receive bring-up
// builds it (scheduler resources, PSM clock, the default tree), with VSI
// contexts put straight into the hardware record and removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kepbytes.h"
#include "sim_fw100.h"
#include "sivo_brought_up.h"
#include "sivo_osdep.h"
#include "sivo_sched.h"
#include "sivo_sched_bw.h"
#include "sivo_vsi.h"

// The simulated firmware's scheduler state.
inline SimFw100Sched &SivoFwSched() { return SimFw100Of(SivoSimDevice())->sched; }

// Commands of an opcode the simulated firmware received since the log was cleared.
inline uint64_t SivoFwCount(uint16_t opcode) { return SimFwCommandCount(SivoSimDevice(), opcode); }

// Nodes of a mirror subtree, and those of one layer.
inline uint32_t SivoCountNodes(const sivo_sched_node *node)
{
    uint32_t count = node != nullptr ? 1 : 0;
    for (uint16_t i = 0; node != nullptr && i < node->child_count; i++) {
        count += SivoCountNodes(node->children[i]);
    }
    return count;
}
inline uint32_t SivoCountLayer(const sivo_sched_node *node, uint8_t layer)
{
    if (node == nullptr) {
        return 0;
    }
    uint32_t count = node->layer == layer ? 1 : 0;
    for (uint16_t i = 0; i < node->child_count; i++) {
        count += SivoCountLayer(node->children[i], layer);
    }
    return count;
}
// Elements of one layer in the simulated firmware's tree.
inline uint32_t SivoFwCountLayer(uint32_t layer)
{
    uint32_t count = 0;
    for (const auto &entry : SivoFwSched().elems) {
        count += entry.second.layer == layer ? 1 : 0;
    }
    return count;
}

class SivoSchedPort : public SivoBroughtUp {
protected:
    void SetUp() override
    {
        SivoBroughtUp::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        hw_->full_init = 1;
        pi_ = hw_->port_info;
        ASSERT_NE(nullptr, pi_);
        SimFwClearCommandLog(SivoSimDevice());
        if (BuildTree()) {
            ASSERT_EQ(SIVO_SUCCESS, sivo_sched_query_res_alloc(hw_));
            sivo_sched_get_psm_clock(hw_);
            ASSERT_EQ(SIVO_SUCCESS, sivo_sched_init_port(pi_));
        }
    }
    // Whether SetUp builds the tree (a test may build its own firmware topology first).
    virtual bool BuildTree() const { return true; }
    void TearDown() override
    {
        if (hw_ != nullptr) {
            sivo_sched_clear_agg(hw_);
            for (uint16_t handle : vsis_) {
                sivo_remove_vsi_ctx(hw_, handle);
            }
            hw_->full_init = 0;
        }
        SivoBroughtUp::TearDown();
    }
    // A VSI context for a handle with its hardware VSI number.
    void AddVsi(uint16_t handle, uint16_t vsi_num)
    {
        auto *ctx = static_cast<sivo_vsi_ctx *>(sivo_malloc(hw_, sizeof(sivo_vsi_ctx)));
        ASSERT_NE(nullptr, ctx);
        ctx->vsi_num = vsi_num;
        hw_->vsi_ctx[handle] = ctx;
        vsis_.push_back(handle);
    }
    sivo_sched_node *TcNode(uint8_t tc = 0) { return sivo_sched_get_tc_node(pi_, tc); }
    // The simulated firmware's element of a TEID, or null.
    const SimFw100SchedElem *FwElem(uint32_t teid)
    {
        auto it = SivoFwSched().elems.find(teid);
        return it == SivoFwSched().elems.end() ? nullptr : &it->second;
    }

    sivo_port_info *pi_ = nullptr;
    std::vector<uint16_t> vsis_;
};
