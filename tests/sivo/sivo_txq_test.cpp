// LAN transmit queues, queue contexts and RSS tables of the 100-gigabit
// shared code against the simulated firmware: queues added as leaves of a
// VSI's branch and removed, refusals that leave nothing half-added, the
// context packer and the receive-queue registers, RSS keys and tables.
#include "sivo_lan_txq.h"
#include "sivo_sched_fixture.h"

namespace {

// One transmit-queue group of one queue with a recognisable context.
std::vector<uint8_t> TxqGroup(uint16_t queue_id)
{
    // The vector starts zeroed, so the queue TEID slot that Enable reads back holds 0 until the
    // enable call writes the firmware's answer into this same buffer.
    std::vector<uint8_t> group(SIVO_TXQ_GRP_HDR_SIZE + SIVO_TXQ_ENTRY_SIZE);
    group[SIVO_TXQ_GRP_NUM_TXQS] = 1;
    KepPutLe16(group.data() + SIVO_TXQ_GRP_HDR_SIZE + SIVO_TXQ_ENTRY_TXQ_ID, queue_id);
    for (uint32_t i = 0; i < SIVO_TXQ_CTX_SIZE; i++) {
        // The rising bytes make a shifted or cut context visible at its two ends. The check of the
        // last byte compares with 0xA0 + size - 1 without wrapping, so it holds only for contexts
        // of up to 96 bytes (0xA0 + 95 = 0xFF).
        group[SIVO_TXQ_GRP_HDR_SIZE + SIVO_TXQ_ENTRY_CTX + i] = static_cast<uint8_t>(0xA0 + i);
    }
    return group;
}

// Gives every test a VSI whose scheduler branch already stands, because a queue leaf needs a
// queue-group node to hang from.
class SivoTxq : public SivoSchedPort {
protected:
    void SetUp() override
    {
        SivoSchedPort::SetUp();
        // A failed ASSERT in the base SetUp only returns from that method, so without this check
        // the code below would go on with a port that never came up.
        ASSERT_FALSE(HasFatalFailure());
        AddVsi(kVsi, kVsiNum);
        // Traffic class 0 gets four queues and the others none, matching the 0x01 bitmap below.
        // Handles 0 to 3 are therefore valid, and 4 is the first one refused.
        const uint16_t maxqs[SIVO_MAX_TRAFFIC_CLASS] = {4};
        ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_vsi_lan(pi_, kVsi, 0x01, maxqs));
    }
    // Adds queue handle q as queue ID 100 + q; the TEID the firmware gave.
    uint32_t Enable(uint16_t q)
    {
        std::vector<uint8_t> group = TxqGroup(static_cast<uint16_t>(100 + q));
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a TEID.
        EXPECT_EQ(SIVO_SUCCESS, sivo_enable_vsi_txq(pi_, kVsi, 0, q, 1, group.data(),
                                                    static_cast<uint16_t>(group.size()), nullptr));
        return KepGetLe32(group.data() + SIVO_TXQ_GRP_HDR_SIZE + SIVO_TXQ_ENTRY_Q_TEID);
    }
    // The shared code is called with the handle, while the firmware keeps its tables by the VSI
    // number. The two differ so that a mix-up of them shows.
    static constexpr uint16_t kVsi = 2;
    static constexpr uint16_t kVsiNum = 0x155;
};

TEST_F(SivoTxq, QueueIsAddedAsLeafWithItsContextAndRemoved)
{
    const uint32_t teid = Enable(1);
    ASSERT_FALSE(HasFatalFailure());
    // This pointer is read again after the queue is removed: the context entry outlives the queue
    // and is only marked as free.
    sivo_lan_q_ctx *q_ctx = sivo_find_lan_q_ctx(hw_, kVsi, 0, 1);
    ASSERT_NE(nullptr, q_ctx);
    EXPECT_EQ(1u, q_ctx->q_handle);
    EXPECT_EQ(teid, q_ctx->q_teid);
    // The leaf sits under the VSI's queue-group node, in the mirror and in the firmware.
    sivo_sched_node *leaf = sivo_sched_find_node(pi_->sched_root, teid);
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ(SIVO_AQC_ELEM_TYPE_LEAF, sivo_sched_node_type(leaf));
    EXPECT_EQ(8u, leaf->layer);
    EXPECT_EQ(7u, leaf->parent->layer);
    EXPECT_TRUE(sivo_sched_find_node_in_subtree(hw_, sivo_get_vsi_ctx(hw_, kVsi)->vsi_node[0], leaf));
    const SimFw100SchedElem *fw = FwElem(teid);
    ASSERT_NE(nullptr, fw);
    EXPECT_TRUE(fw->queue);
    EXPECT_EQ(101u, fw->queueId);
    ASSERT_EQ(SIVO_TXQ_CTX_SIZE, fw->queueContext.size());
    EXPECT_EQ(0xA0u, fw->queueContext[0]);
    EXPECT_EQ(0xA0u + SIVO_TXQ_CTX_SIZE - 1, fw->queueContext.back());
    // The element's first four bytes hold the TEID of its parent, so this proves that the firmware
    // hung the leaf from the same node as the mirror did.
    EXPECT_EQ(sivo_sched_node_teid(leaf->parent), KepGetLe32(fw->data));
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));

    // A VSI with a queue cannot be removed; nothing changes.
    const uint32_t nodes = SivoCountNodes(pi_->sched_root);
    EXPECT_EQ(SIVO_ERR_IN_USE, sivo_sched_remove_vsi(pi_, kVsi));
    EXPECT_EQ(nodes, SivoCountNodes(pi_->sched_root));

    // Removing the queue takes the leaf from both trees and frees the handle.
    const uint16_t handles[] = {1};
    const uint16_t ids[] = {101};
    const uint32_t teids[] = {teid};
    ASSERT_EQ(SIVO_SUCCESS,
              sivo_disable_vsi_txq(pi_, kVsi, 0, 1, handles, ids, teids, SIVO_NO_RESET, 0, nullptr));
    EXPECT_EQ(nullptr, sivo_sched_find_node(pi_->sched_root, teid));
    EXPECT_EQ(nullptr, FwElem(teid));
    EXPECT_EQ(SIVO_INVAL_Q_HANDLE, q_ctx->q_handle);
    EXPECT_EQ(SIVO_SUCCESS, sivo_sched_remove_vsi(pi_, kVsi));
    // The VSI's layers are gone; the nodes above the VSI layer stay for the next VSI.
    for (uint32_t layer = 5; layer < 9; layer++) {
        SCOPED_TRACE(layer);
        EXPECT_EQ(0u, SivoFwCountLayer(layer));
        EXPECT_EQ(0u, SivoCountLayer(pi_->sched_root, static_cast<uint8_t>(layer)));
    }
    // With layers 5 to 8 empty, the five elements left are those of layers 0 to 4.
    EXPECT_EQ(5u, SivoFwSched().elems.size());
}

TEST_F(SivoTxq, QueueRefusalsLeaveNothingHalfAdded)
{
    std::vector<uint8_t> two(SIVO_TXQ_GRP_HDR_SIZE + 2 * SIVO_TXQ_ENTRY_SIZE);
    // The buffer has room for both entries, so its size agrees with the count and the refusal
    // comes from the number of queues alone.
    two[SIVO_TXQ_GRP_NUM_TXQS] = 2;
    std::vector<uint8_t> one = TxqGroup(5);
    const struct {
        const char *name;
        uint16_t vsi;
        uint16_t q_handle;
        std::vector<uint8_t> group;
        sivo_status status;
    } cases[] = {
        {"two queues in one group", kVsi, 0, two, SIVO_ERR_MAX_LIMIT},
        {"unknown VSI", 9, 0, one, SIVO_ERR_PARAM},
        {"handle past the VSI's queues", kVsi, 4, one, SIVO_ERR_PARAM},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The call takes a writable buffer and may store a TEID in it, so each case works on its
        // own copy.
        std::vector<uint8_t> group = c.group;
        // 0x0C30 is the add-queue command. An unchanged count shows that the refusal came before
        // anything was sent, so the firmware has nothing to undo.
        const uint64_t sent = SivoFwCount(0x0C30);
        EXPECT_EQ(c.status, sivo_enable_vsi_txq(pi_, c.vsi, 0, c.q_handle, 1, group.data(),
                                                static_cast<uint16_t>(group.size()), nullptr));
        EXPECT_EQ(sent, SivoFwCount(0x0C30));
    }
    // A port without a tree is not ready.
    sivo_port_info other = {};
    other.hw = hw_;
    EXPECT_EQ(SIVO_ERR_CFG, sivo_enable_vsi_txq(&other, kVsi, 0, 0, 1, one.data(),
                                                static_cast<uint16_t>(one.size()), nullptr));
    EXPECT_EQ(SIVO_ERR_CFG, sivo_disable_vsi_txq(&other, kVsi, 0, 0, nullptr, nullptr, nullptr, 0, 0, nullptr));
}

// The firmware refuses the queue (the sched_no_room switch on the 7th add:
// six scheduler adds built the VSI's branch).
class SivoTxqNoRoom : public SivoTxq {
protected:
    // SetUp uses adds 1 to 6, the first queue is add 7 and the retry is add 8, which passes. A
    // change to SetUp that sends more or fewer adds must move this number.
    std::string ExtraAdapterKeys() const override { return "\n[faults]\nport0.sched_no_room = 7\n"; }
};

TEST_F(SivoTxqNoRoom, FirmwareRefusalKeepsQueueContextAndTree)
{
    const uint32_t nodes = SivoCountNodes(pi_->sched_root);
    const size_t elems = SivoFwSched().elems.size();
    std::vector<uint8_t> group = TxqGroup(100);
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_enable_vsi_txq(pi_, kVsi, 0, 0, 1, group.data(),
                                                     static_cast<uint16_t>(group.size()), nullptr));
    // The returned status only says that a command failed; the firmware's own reason is kept in
    // the admin queue's last status.
    EXPECT_EQ(SIVO_AQ_RC_ENOSPC, hw_->adminq.sq_last_status);
    sivo_lan_q_ctx *q_ctx = sivo_find_lan_q_ctx(hw_, kVsi, 0, 0);
    ASSERT_NE(nullptr, q_ctx);
    // The entry exists from the VSI's configuration on, and a TEID of 0 means that no queue was
    // recorded in it. The retry can therefore use the same handle.
    EXPECT_EQ(0u, q_ctx->q_teid);
    EXPECT_EQ(nodes, SivoCountNodes(pi_->sched_root));
    EXPECT_EQ(elems, SivoFwSched().elems.size());
    // The next try finds room.
    EXPECT_NE(0u, Enable(0));
}

TEST_F(SivoTxq, DisableSkipsQueuesItCannotMatch)
{
    const uint32_t teid = Enable(0);
    ASSERT_FALSE(HasFatalFailure());
    const uint16_t ids[] = {100};
    const uint32_t teids[] = {teid};
    const uint32_t unknown[] = {0xBAD};
    // Each case has one thing wrong. Handle 1 is within the four queues but was never enabled, 9
    // is out of range, and the last case has the right handle with a foreign TEID.
    const struct {
        const char *name;
        uint16_t handle;
        const uint32_t *teids;
    } cases[] = {
        {"handle the context no longer holds", 1, teids},
        {"handle past the queues", 9, teids},
        {"TEID not in the tree", 0, unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t handles[] = {c.handle};
        // When no queue in the list matches, no remove command (0x0C31) may go out, and the live
        // queue must stay in the firmware.
        const uint64_t sent = SivoFwCount(0x0C31);
        EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST,
                  sivo_disable_vsi_txq(pi_, kVsi, 0, 1, handles, ids, c.teids, SIVO_NO_RESET, 0, nullptr));
        EXPECT_EQ(sent, SivoFwCount(0x0C31));
        EXPECT_NE(nullptr, FwElem(teid));
    }
    // Without queues only a VM reset is sent.
    EXPECT_EQ(SIVO_ERR_CFG, sivo_disable_vsi_txq(pi_, kVsi, 0, 0, nullptr, nullptr, nullptr, SIVO_NO_RESET, 0, nullptr));
    EXPECT_EQ(SIVO_SUCCESS, sivo_disable_vsi_txq(pi_, kVsi, 0, 0, nullptr, nullptr, nullptr, SIVO_VM_RESET, 3, nullptr));
    // Disable groups: 3 queues and 2 queues both take 12 bytes.
    uint8_t group[12] = {};
    group[SIVO_DIS_TXQ_GRP_NUM_QS] = 3;
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_dis_lan_txq(hw_, 1, group, 10, SIVO_NO_RESET, 0, nullptr));
    // Queue IDs take two bytes, so 10 bytes would be the size of a two-queue group without its
    // padding. This call shows that the padding is required.
    group[SIVO_DIS_TXQ_GRP_NUM_QS] = 2;
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_dis_lan_txq(hw_, 1, group, 10, SIVO_NO_RESET, 0, nullptr));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_dis_lan_txq(hw_, 1, nullptr, 0, SIVO_NO_RESET, 0, nullptr));
    // The add command checks the size against the groups.
    std::vector<uint8_t> add = TxqGroup(7);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_add_lan_txq(hw_, 1, add.data(), static_cast<uint16_t>(add.size() - 1), nullptr));
}

TEST_F(SivoTxq, RssKeyAndLookupTablesReadBack)
{
    uint8_t key[SIVO_AQC_GET_SET_RSS_KEY_DATA_SIZE];
    for (uint32_t i = 0; i < sizeof(key); i++) {
        // The factor 3 is odd, so no value repeats within 256 bytes and a moved byte cannot go
        // unnoticed.
        key[i] = static_cast<uint8_t>(i * 3 + 1);
    }
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_write_rss_key(hw_, kVsi, key));
    // The key was written by handle but is found under the VSI number, so the shared code
    // translated it.
    ASSERT_EQ(1u, SivoFwSched().rssKeys.count(kVsiNum));
    uint8_t back[SIVO_AQC_GET_SET_RSS_KEY_DATA_SIZE] = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_read_rss_key(hw_, kVsi, back));
    EXPECT_EQ(0, std::memcmp(key, back, sizeof(key)));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_write_rss_key(hw_, 9, key));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_read_rss_key(hw_, kVsi, nullptr));

    // The flags hold the type in bits 0-1, a size code from bit 2 and the global table's index
    // from bit 4. A PF table of 2048 entries gives 1 | 2 << 2 = 0x09; the global one with index 3
    // gives 2 | 1 << 2 | 3 << 4 = 0x36.
    const struct {
        uint8_t type;
        uint16_t size;
        sivo_status status;
        uint16_t flags; // bytes 18-19 the firmware keys the table by
    } cases[] = {
        {SIVO_LUT_VSI, 64, SIVO_SUCCESS, 0x0000},
        {SIVO_LUT_VSI, 128, SIVO_ERR_INVAL_SIZE, 0},
        {SIVO_LUT_PF, 128, SIVO_SUCCESS, 0x0001},
        {SIVO_LUT_PF, 512, SIVO_SUCCESS, 0x0005},
        {SIVO_LUT_PF, 2048, SIVO_SUCCESS, 0x0009},
        {SIVO_LUT_PF, 64, SIVO_ERR_INVAL_SIZE, 0},
        {SIVO_LUT_GLOBAL, 512, SIVO_SUCCESS, 0x0036},
        {SIVO_LUT_GLOBAL, 2048, SIVO_ERR_INVAL_SIZE, 0},
        {3, 64, SIVO_ERR_INVAL_SIZE, 0},
        {4, 64, SIVO_ERR_PARAM, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " size " << c.size);
        std::vector<uint8_t> lut(c.size);
        for (uint32_t i = 0; i < c.size; i++) {
            // Mixing in the size sets small tables apart: entry 1 is 0x41 with 64 entries and 0x81
            // with 128. For 512 and 2048 the low byte of the size is 0, so the pattern is simply i
            // modulo 256.
            lut[i] = static_cast<uint8_t>(i ^ c.size);
        }
        // Index 3 is passed for every type, but only the global table's expected flags contain it.
        sivo_aq_get_set_rss_lut_params params = {kVsi, c.size, c.type, lut.data(), 3};
        const uint64_t sent = SivoFwCount(0x0B03);
        ASSERT_EQ(c.status, sivo_aq_write_rss_lut(hw_, &params));
        if (c.status != SIVO_SUCCESS) {
            EXPECT_EQ(sent, SivoFwCount(0x0B03));
            continue;
        }
        // The VSI number sits above the flags in the key, so the 512-entry PF table is found under
        // 0x01550005.
        EXPECT_EQ(1u, SivoFwSched().rssLuts.count(static_cast<uint32_t>(kVsiNum) << 16 | c.flags));
        std::vector<uint8_t> read(c.size);
        params.lut = read.data();
        ASSERT_EQ(SIVO_SUCCESS, sivo_aq_read_rss_lut(hw_, &params));
        EXPECT_EQ(lut, read);
    }
}

TEST(SivoCtxPack, FieldsArePackedByTheTable)
{
    struct Record {
        uint8_t narrow;
        uint32_t whole;
        uint16_t odd;
    };
    // Each row gives the source member, the width in bits and the first bit in the packed context;
    // the row of zeros ends the table.
    const sivo_ctx_field table[] = {
        SIVO_CTX_FIELD(Record, narrow, 13, 0), // wider than its 1-byte source: skipped
        SIVO_CTX_FIELD(Record, whole, 32, 16),
        SIVO_CTX_FIELD(Record, odd, 13, 51),
        {0, 0, 0, 0},
    };
    Record record = {0xFF, 0xDEADBEEF, 0x1FFF};
    uint8_t packed[16];
    // A non-zero fill shows both stray writes and neighbouring bits that were wrongly cleared.
    std::memset(packed, 0x5A, sizeof(packed));
    ASSERT_EQ(SIVO_SUCCESS, sivo_set_ctx(nullptr, reinterpret_cast<uint8_t *>(&record), packed, table));
    EXPECT_EQ(0x5A, packed[0]);
    EXPECT_EQ(0x5A, packed[1]);
    EXPECT_EQ(0xDEADBEEFu, KepGetLe32(packed + 2));
    // 13 bits from bit 51: bits 3-7 of byte 6 and all of byte 7, the bits around kept.
    EXPECT_EQ((0x5Au & 0x07u) | 0xF8u, packed[6]);
    // Bit 51 is bit 3 of byte 6, so five of the 13 ones land there, making 0xFA with the kept
    // 0x02, and the other eight fill byte 7.
    EXPECT_EQ(0xFFu, packed[7]);
    EXPECT_EQ(0x5Au, packed[8]);
    Record back = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_unpack_ctx(packed, reinterpret_cast<uint8_t *>(&back), table));
    EXPECT_EQ(0u, back.narrow);
    EXPECT_EQ(record.whole, back.whole);
    EXPECT_EQ(record.odd, back.odd);
    // A source size the packer does not take stops it.
    const sivo_ctx_field bad[] = {{0, 3, 8, 0}, {0, 0, 0, 0}};
    // A width of 8 bits would fit into 3 bytes, so the row is not skipped as too wide; the source
    // size itself is refused.
    EXPECT_EQ(SIVO_ERR_INVAL_SIZE, sivo_set_ctx(nullptr, reinterpret_cast<uint8_t *>(&record), packed, bad));
}

TEST_F(SivoSchedPort, ReceiveQueueContextGoesThroughItsRegisters)
{
    sivo_rlan_ctx ctx = {};
    ctx.head = 0x1ABC;
    ctx.base = 0x123456789ABCull;
    ctx.qlen = 0x800;
    ctx.dbuf = 0x42;
    ctx.crcstrip = 1;
    ctx.rxmax = 9728;
    ctx.lrxqthresh = 5;
    // The context's dwords lie 0x2000 bytes apart, which is 2048 queues of 4 bytes. Queue 2048
    // would thus reach queue 0's next dword, so it must be refused.
    const struct {
        uint32_t queue;
        sivo_status status;
    } queues[] = {{0, SIVO_SUCCESS}, {2047, SIVO_SUCCESS}, {2048, SIVO_ERR_PARAM}};
    for (const auto &q : queues) {
        SCOPED_TRACE(q.queue);
        ASSERT_EQ(q.status, sivo_write_rxq_context(hw_, &ctx, q.queue));
        sivo_rlan_ctx back = {};
        ASSERT_EQ(q.status, sivo_read_rxq_context(hw_, &back, q.queue));
        if (q.status != SIVO_SUCCESS) {
            continue;
        }
        EXPECT_EQ(ctx.head, back.head);
        EXPECT_EQ(ctx.base, back.base);
        EXPECT_EQ(ctx.qlen, back.qlen);
        EXPECT_EQ(ctx.dbuf, back.dbuf);
        EXPECT_EQ(ctx.rxmax, back.rxmax);
        EXPECT_EQ(ctx.lrxqthresh, back.lrxqthresh);
        // The context given above leaves prefena at 0; the writer turns it on by itself.
        EXPECT_EQ(1u, back.prefena);
        // Dword 1 holds the base address's low bits; dword 6 the prefetch bit 201.
        EXPECT_EQ(0x56789ABCu, sivo_rd32(hw_, 0x280000 + 4 * q.queue + 0x2000));
        // Dword 6 starts at bit 192, so bit 201 of the context is its bit 9.
        EXPECT_NE(0u, sivo_rd32(hw_, 0x280000 + 4 * q.queue + 0x2000 * 6) & (1u << (201 - 192)));
        ASSERT_EQ(SIVO_SUCCESS, sivo_clear_rxq_context(hw_, q.queue));
        EXPECT_EQ(0u, sivo_rd32(hw_, 0x280000 + 4 * q.queue + 0x2000));
    }
    EXPECT_EQ(SIVO_ERR_BAD_PTR, sivo_write_rxq_context(hw_, nullptr, 0));
    // The completion-queue table ends in a field the packer refuses; its writer still writes.
    sivo_cmpltnq_ctx cq = {};
    cq.base = 0x1000;
    EXPECT_EQ(SIVO_SUCCESS, sivo_write_cmpltnq_context(hw_, &cq, 511));
    EXPECT_EQ(0x1000u, sivo_rd32(hw_, 0xF0800 + 4 * 511));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_write_cmpltnq_context(hw_, &cq, 512));
    sivo_txdrbell_ctx db = {};
    db.base = 0x2000;
    db.field_144 = 0x1FFF;
    EXPECT_EQ(SIVO_SUCCESS, sivo_write_txdrbell_context(hw_, &db, 255));
    // Bit 144 is bit 16 of dword 4. The dwords lie 0x400 bytes apart, room for 256 queues, so 255
    // is the last one and 256 is refused below.
    EXPECT_EQ(0x1FFFu << 16, sivo_rd32(hw_, 0x2D0000 + 4 * 255 + 0x400 * 4));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_clear_txdrbell_context(hw_, 256));
}

} // namespace
