// Every control element's builder on a simulated 40-gigabit adapter: the
// element's bytes in the CQP's ring as the layout gives them, its
// completion, and what the engine holds afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "dorviw_cq_wqe.h"
#include "dorviw_eq.h"
#include "dorviw_engine_fixture.h"
#include "dorviw_layout.h"

namespace {

// Drives the control queue's element builders against a simulated adapter and compares three views
// of each operation: the qwords in the ring, the completion, and the state the simulated engine
// keeps. The first test walks a table of rows that share one engine and one set of objects, so a
// row can rely on what earlier rows created and must clear what later ones expect gone. The second
// test shows that bad arguments are refused before the ring moves. The third covers an SD update
// too large for a single element, which spills into a side buffer.
constexpr uint64_t kValidBit = 1ull << 63;
// The shift is done on a 64-bit one because the bit numbers go past 31, where shifting a plain int
// would be undefined.
constexpr uint64_t B(uint32_t bit) { return 1ull << bit; }
// The opcode sits in qword 3 from bit 32 up, so Op(0x22) is 0x22 shifted left by 32 and combines
// by OR with the id in the low bits.
constexpr uint64_t Op(uint64_t op) { return op << 32; }

// These live through the whole table: the QP that one row starts is the same object that later
// rows modify, flush and destroy, so changes a builder makes to it carry over.
struct Objects {
    dorviw_sc_qp qp = {};
    dorviw_sc_cq cq = {};
    dorviw_sc_ceq ceq = {};
    dorviw_sc_aeq aeq = {};
    dorviw_dma_mem upload = {}, cqRing = {}, eqRing = {};
};

// One builder call and what it should cause. Row order in the table is part of the test, because
// the engine's state is not reset between rows.
struct Row {
    const char *name;
    std::function<dorviw_status(DorviwEngine &, Objects &)> build;
    // Used both to poll for the completion and to compare with the last opcode the engine saw. The
    // header spells the opcode as a number of its own, so a wrong constant does not match itself.
    uint8_t op;
    // Compared as a whole qword, so a stray bit fails the row as surely as a missing one.
    uint64_t header;      // qword 3 without the valid bit
    int qword;            // another qword to check (-1: none)
    // Holds what should reach the ring, which can differ from the argument:
    // static_hmc_pages_allocated is given 0x41 and the row expects 0x01, as the higher bit does
    // not fit the field.
    uint64_t value;       // its value
    // When true the loop must not poll, since the builder has already waited for the completion.
    // The completion info then stays zeroed, so such a row's engineHolds cannot draw on it.
    bool waits;           // the builder waits for its own completion
    // May be null for operations that leave no engine state to look at; the loop then skips the
    // check. The second argument gives access to the completion's return value, as stag_lookup
    // needs.
    std::function<bool(const SimFw40Rdma &, const dorviw_ccq_cqe_info &)> engineHolds;
};

TEST(DorviwElements, EachBuilderWritesItsLayoutAndTheEngineCarriesItOut)
{
    DorviwEngine e(std::string(), true, 64);
    ASSERT_TRUE(e.adapter.Ok()) << e.adapter.Error();
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    // The rows collect their completions through the CCQ, so it has to run before the first one.
    // It is also why the loop reads the ring head instead of assuming slot 0.
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCcq());
    Objects o;
    // Receives the QP context from qp_read_context; its first qword is checked after the loop.
    o.upload = e.Dma(64);
    // Room for 32 entries of 32 bytes. The CQ starts with 16, but cq_change later grows it to 32
    // on this same memory.
    o.cqRing = e.Dma(32 * 32);
    // The CEQ and the AEQ both use this ring. The rows stop the CEQ before they start the AEQ, so
    // the two are not active on it together.
    o.eqRing = e.Dma(16 * 16);
    o.qp.dev = e.dev.get();
    // Shows up as the 5 in the low bits of the QP rows' headers and as the key into the engine's
    // qps map.
    o.qp.qp_id = 5;
    // Expected at bit 48 of the create, modify and destroy headers.
    o.qp.qp_type = 1;
    // Travels full circle: qp_start puts it in qword 2, and the context upload brings it back into
    // the upload buffer.
    o.qp.hw_host_ctx_pa = 0xABC000;
    // Only qp_resume's row looks for this value, in qword 2.
    o.qp.qs_handle = 0x1A5;
    o.cq.signature = DORVIW_SIG_CQ;
    o.cq.dev = e.dev.get();
    o.cq.cq_id = 2;
    o.cq.num_entries = 16;
    o.cq.cq_pa = o.cqRing.pa;
    o.cq.cq_base = o.cqRing.va;
    // The 1 is the CEQ id expected in the low header bits of ceq_start and ceq_stop, and the 8 is
    // the entry count expected in their qword 2.
    dorviw_ceq_init_info ceqInfo = {o.eqRing.pa, e.dev.get(), o.eqRing.va, 0, 1, 8, 0, 0, 0, 0, 0};
    ASSERT_EQ(DORVIW_SUCCESS, ceq_setup(&o.ceq, &ceqInfo));
    dorviw_aeq_init_info aeqInfo = {o.eqRing.pa, e.dev.get(), o.eqRing.va, 0, 8, 0, 0, 0};
    ASSERT_EQ(DORVIW_SUCCESS, aeq_setup(e.dev.get(), &o.aeq, &aeqInfo));

    // The order matters. QP 5 must be created before it is modified and destroyed, STag 0x11
    // registered before it is shared and looked up, ARP entry 7 added before it is deleted, and
    // the local entry allocated before it is filled. The third argument of most calls, 1 to 37
    // down the table, is the scratch value, different for each row so that completions cannot be
    // confused.
    const Row rows[] = {
        {"qp_start", [](DorviwEngine &, Objects &x) { dorviw_qp_create_info i = {1, 1, 0, 0, 0, 0}; return qp_start(&x.qp, &i, 1, true); },
         DORVIW_OP_QP_CREATE, 5 | B(42) | B(48) | 1ull << 60 | Op(0x00), 2, 0xABC000, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.qps.count(5) == 1 && s.qps.at(5).state == 1; }},
        {"qp_change_state",
         [](DorviwEngine &, Objects &x) {
             dorviw_qp_modify_info i = {};
             // Lands in qword 1 from bit 32, beside value4 from bit 48: 0x123 and 3 give 0x123 <<
             // 32 | 3 << 48.
             i.value14 = 0x123;
             i.value4 = 3;
             // Appears twice in the expectations: as 2 << 60 in the header and as the state the
             // engine holds for QP 5 afterwards.
             i.next_iwarp_state = 2;
             i.flags[0] = 1;
             return qp_change_state(&x.qp, &i, 2, true);
         },
         DORVIW_OP_QP_MODIFY, 5 | B(42) | B(48) | 2ull << 60 | Op(0x01), 1, 0x123ull << 32 | 3ull << 48, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.qps.at(5).state == 2; }},
        {"qp_flush_queues",
         [](DorviwEngine &, Objects &x) {
             // The first three codes pack into qword 2 as 0x33 at bit 0, 0x11 at bit 32 and 0x22
             // at bit 48. The 0x0503 is in neither of the compared qwords, so this row does not
             // show where it goes.
             dorviw_qp_flush_info i = {0x11, 0x22, 0x33, 0x0503, 2, 1, 1, 1, 1};
             return qp_flush_queues(&x.qp, &i, 3, true);
         },
         DORVIW_OP_FLUSH_WQES, 5 | B(59) | B(60) | B(61) | B(62) | Op(0x22), 2, 0x33 | 0x11ull << 32 | 0x22ull << 48,
         false, [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.qps.at(5).flushes == 1; }},
        {"qp_read_context",
         [](DorviwEngine &, Objects &x) {
             // No other qword and no engine state are checked here; the proof is the buffer's
             // content, read once the loop is done.
             dorviw_upload_context_info i = {x.upload.pa, 1, 0, 5, 0};
             return qp_read_context(&x.qp, &i, 4, true);
         },
         DORVIW_OP_UPLOAD_CONTEXT, 5 | B(61) | Op(0x13), -1, 0, false, nullptr},
        {"qp_suspend", [](DorviwEngine &, Objects &x) { return qp_suspend(&x.qp, 5); }, DORVIW_OP_SUSPEND,
         5 | Op(0x29), -1, 0, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.qps.at(5).suspended; }},
        {"qp_resume", [](DorviwEngine &, Objects &x) { return qp_resume(&x.qp, 6); }, DORVIW_OP_RESUME, 5 | Op(0x2A),
         2, 0x1A5, false, [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return !s.qps.at(5).suspended; }},
        {"iwarp_qp_destroy", [](DorviwEngine &, Objects &x) { return iwarp_qp_destroy(&x.qp, 7, 1, 0, true); },
         DORVIW_OP_QP_DESTROY, 5 | B(55) | B(48) | Op(0x02), 5, 0, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.qps.empty(); }},
        {"alloc_stag",
         [](DorviwEngine &e, Objects &) {
             // The length and the PD share qword 1, 0x1000 in the low bits and 3 at bit 48, while
             // the access rights go to bit 48 of the header. The STag index is checked only
             // through the engine's map.
             dorviw_allocate_stag_info i = {};
             i.total_len = 0x1000;
             i.stag_idx = 0x10;
             i.pd_id = 3;
             i.access_rights = 3;
             return alloc_stag(e.dev.get(), &i, 8, true);
         },
         DORVIW_OP_ALLOC_STAG, 3ull << 48 | B(43) | Op(0x09), 1, 3ull << 48 | 0x1000, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.stags.at(0x10) == SIM_FW40_STAG; }},
        {"mr_reg_non_shared",
         [](DorviwEngine &e, Objects &) {
             // Qword 2 joins index and key: 0x11 << 8 | 0x7A is 0x117A. The addresses and the
             // length are in neither compared qword, so a wrong one would not fail this row.
             dorviw_reg_ns_stag_info i = {};
             i.reg_addr_pa = 0x55000;
             i.va = 0x7000;
             i.total_len = 0x2000;
             i.addr_type = 1;
             i.stag_idx = 0x11;
             i.access_rights = 4;
             i.pd_id = 3;
             i.stag_key = 0x7A;
             return mr_reg_non_shared(e.dev.get(), &i, 9, true);
         },
         DORVIW_OP_REG_MR, 4ull << 48 | B(53) | B(59) | B(43) | Op(0x0A), 2, 0x11ull << 8 | 0x7A, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.stags.at(0x11) == SIM_FW40_STAG_MR; }},
        {"mr_reg_share_region",
         [](DorviwEngine &e, Objects &) {
             // Makes STag 0x12 out of parent 0x11, the region registered by the row before. Qword
             // 2 carries both: the new index above its key, 0x1201, and the parent from bit 32.
             dorviw_register_shared_stag i = {0x12345, 0, 0x12, 0x11, 0, 3, 1};
             return mr_reg_share_region(e.dev.get(), &i, 10, true);
         },
         DORVIW_OP_REG_SMR, B(43) | Op(0x0C), 2, 0x12ull << 8 | 1 | 0x11ull << 32, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.stags.at(0x12) == SIM_FW40_STAG_SHARED; }},
        {"stag_lookup", [](DorviwEngine &e, Objects &) { return stag_lookup(e.dev.get(), 0x11, 11, true); },
         DORVIW_OP_QUERY_STAG, Op(0x0B), 2, 0x11ull << 8, false,
         [](const SimFw40Rdma &, const dorviw_ccq_cqe_info &c) { return c.op_ret_val == SIM_FW40_STAG_MR; }},
        {"dealloc_stag",
         [](DorviwEngine &e, Objects &) {
             // Frees only the shared STag 0x12. The parent 0x11 was looked up in the row before
             // and stays registered.
             dorviw_dealloc_stag_info i = {0x12, 3, 1};
             return dealloc_stag(e.dev.get(), &i, 12, true);
         },
         DORVIW_OP_DEALLOC_STAG, B(43) | Op(0x0D), 1, 3ull << 48, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.stags.count(0x12) == 0; }},
        {"window_alloc", [](DorviwEngine &e, Objects &) { return window_alloc(e.dev.get(), 0x20, 3, 13, true); },
         DORVIW_OP_ALLOC_STAG, Op(0x09), 2, 0x20ull << 8, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.stags.at(0x20) == SIM_FW40_STAG_WINDOW; }},
        {"add_arp_cache_entry",
         [](DorviwEngine &e, Objects &) {
             // The MAC is packed with its first byte most significant, giving 0x001B21AABBCC. Add,
             // lookup and delete share one opcode and differ in header bits 42 to 44: add sets 42
             // and 43, lookup sets 44, delete sets none of them.
             dorviw_arp_entry_info i = {{0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC}, 0x0A000001, 7, 1};
             return add_arp_cache_entry(&e.cqp, &i, 14, true);
         },
         DORVIW_OP_MANAGE_ARP, 7 | B(42) | B(43) | Op(0x0F), 2, 0x001B21AABBCCull, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.arp.at(7) == 0x001B21AABBCCull; }},
        {"arp_cache_entry_lookup", [](DorviwEngine &e, Objects &) { return arp_cache_entry_lookup(&e.cqp, 7, 15, true); },
         DORVIW_OP_MANAGE_ARP, 7 | B(44) | Op(0x0F), -1, 0, false, nullptr},
        {"delete_arp_cache_entry", [](DorviwEngine &e, Objects &) { return delete_arp_cache_entry(&e.cqp, 7, 16, true); },
         DORVIW_OP_MANAGE_ARP, 7 | Op(0x0F), -1, 0, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.arp.empty(); }},
        {"alloc_local_mac_ipaddr_entry",
         [](DorviwEngine &e, Objects &) { return alloc_local_mac_ipaddr_entry(&e.cqp, 17, true); },
         DORVIW_OP_ALLOCATE_LOC_MAC_IP, Op(0x14), -1, 0, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &c) { return c.op_ret_val == 0 && s.localAllocated.count(0); }},
        {"add_local_mac_ipaddr_entry",
         [](DorviwEngine &e, Objects &) {
             // Entry 0 is the index the allocation row before it was given as its return value.
             // Being zero, it leaves the header with the opcode alone.
             dorviw_local_mac_ipaddr_entry_info i = {{0x00, 0x1B, 0x21, 0x01, 0x02, 0x03}, 0};
             return add_local_mac_ipaddr_entry(&e.cqp, &i, 18, true);
         },
         DORVIW_OP_MANAGE_LOC_MAC_IP, Op(0x0E), 4, 0x001B21010203ull, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.localEntries.at(0) == 0x001B21010203ull; }},
        {"delete_local_ipaddr_entry",
         [](DorviwEngine &e, Objects &) { return delete_local_ipaddr_entry(&e.cqp, 0, 1, 19, true); },
         DORVIW_OP_MANAGE_LOC_MAC_IP, B(61) | B(62) | Op(0x0E), -1, 0, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.localEntries.empty() && s.localAllocated.empty(); }},
        {"manage_apbvt_entry",
         [](DorviwEngine &e, Objects &) {
             // The port goes to qword 2 and the 1 asks for an add, seen as bit 62 of the header.
             dorviw_apbvt_info i = {4791, 1};
             return manage_apbvt_entry(&e.cqp, &i, 20, true);
         },
         DORVIW_OP_MANAGE_APBVT, B(62) | Op(0x23), 2, 4791, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.apbvtPorts.count(4791) == 1; }},
        {"push_page_manage",
         [](DorviwEngine &e, Objects &) {
             // The 3 is the page index, in the low header bits and as the engine's key; the 9 goes
             // to qword 2.
             dorviw_push_page_info i = {3, 9, 0};
             return push_page_manage(&e.cqp, &i, 21, true);
         },
         DORVIW_OP_MANAGE_PUSH_PAGES, 3 | Op(0x11), 2, 9, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.pushPages.count(3) == 1; }},
        {"pm_function_table_manage",
         [](DorviwEngine &e, Objects &) { return pm_function_table_manage(&e.cqp, 4, 0, 22, true); },
         DORVIW_OP_MANAGE_HMC_PM_FUNC_TABLE, 4 | Op(0x15), -1, 0, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.pmFunctions.count(4) == 1; }},
        {"iwarp_cq_create", [](DorviwEngine &, Objects &x) { return iwarp_cq_create(&x.cq, 23, 0, true); },
         DORVIW_OP_CQ_CREATE, 2 | Op(0x03), 0, 16, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.cqs.count(2) == 1 && s.cqs.at(2).entries == 16; }},
        {"cq_change",
         [](DorviwEngine &, Objects &x) {
             // Grows the CQ from 16 to 32 entries. The destroy row that follows expects 32 in
             // qword 0 as well, so the builder must also leave the new size in the CQ object.
             dorviw_cq_modify_info i = {};
             i.cq_pa = x.cqRing.pa;
             i.cq_base = x.cqRing.va;
             i.cq_size = 32;
             i.cq_resize = 1;
             return cq_change(&x.cq, &i, 24, true);
         },
         DORVIW_OP_CQ_MODIFY, 2 | B(43) | Op(0x04), 0, 32, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.cqs.at(2).entries == 32; }},
        {"iwarp_cq_destroy", [](DorviwEngine &, Objects &x) { return iwarp_cq_destroy(&x.cq, 25, true); },
         DORVIW_OP_CQ_DESTROY, 2 | Op(0x05), 0, 32, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.cqs.empty(); }},
        {"ceq_start", [](DorviwEngine &, Objects &x) { return ceq_start(&x.ceq, 26, true); }, DORVIW_OP_CREATE_CEQ,
         1 | Op(0x16), 2, 8, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.ceqs.count(1) == 1; }},
        {"ceq_stop", [](DorviwEngine &, Objects &x) { return ceq_stop(&x.ceq, 27, true); }, DORVIW_OP_DESTROY_CEQ,
         1 | Op(0x18), 2, 8, false, [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.ceqs.empty(); }},
        {"aeq_start", [](DorviwEngine &, Objects &x) { return aeq_start(&x.aeq, 28, true); }, DORVIW_OP_CREATE_AEQ,
         Op(0x19), 2, 8, false, [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.hasAeq; }},
        {"aeq_stop", [](DorviwEngine &, Objects &x) { return aeq_stop(&x.aeq, 29, true); }, DORVIW_OP_DESTROY_AEQ,
         Op(0x1B), 2, 8, false, [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return !s.hasAeq; }},
        {"sd_update_post",
         [](DorviwEngine &e, Objects &) {
             dorviw_sd_request r = {};
             r.cnt = 1;
             // A single entry fits in the element itself, so the low header bits, which count
             // buffered entries, stay zero. The engine should then hold address 0x400000 with flag
             // bits 0x803 under SD 5.
             r.entry[0] = {5 | DORVIW_SD_CMD_WRITE, 0x400000 | DORVIW_SD_DATA_SET | DORVIW_SD_DATA_DIRECT};
             return sd_update_post(e.dev.get(), &r, 30);
         },
         DORVIW_OP_UPDATE_PE_SDS, Op(0x1F), 0, 5 | DORVIW_SD_CMD_WRITE, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.sds.at(5) == (0x400000 | 0x803); }},
        {"fpm_query",
         [](DorviwEngine &e, Objects &) {
             dorviw_fpm_buffer b = {e.query.va, e.query.pa};
             // Asked not to wait, so the completion is still there for the loop to poll; the row's
             // waits is therefore false.
             return fpm_query(&e.cqp, 0, &b, 31, true, DORVIW_WAIT_NONE);
         },
         DORVIW_OP_QUERY_FPM_VALUES, Op(0x20), -1, 0, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.functions.at(0).queried; }},
        {"fpm_commit",
         [](DorviwEngine &e, Objects &) {
             dorviw_fpm_buffer b = {e.commit.va, e.commit.pa};
             return fpm_commit(&e.cqp, 0, &b, 32, true, DORVIW_WAIT_NONE);
         },
         DORVIW_OP_COMMIT_FPM_VALUES, Op(0x21), -1, 0, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.functions.at(0).committed; }},
        {"cqp_no_op", [](DorviwEngine &e, Objects &) { return cqp_no_op(&e.cqp, 33, true); }, DORVIW_OP_NOP, Op(0x24),
         -1, 0, false, nullptr},
        {"qhash_entry_manage",
         [](DorviwEngine &e, Objects &) {
             dorviw_qhash_table_info i = {};
             i.manage = 1;
             i.ipv4_valid = 1;
             // QP 5 was destroyed by an earlier row. That does not disturb this one, which checks
             // the number in qword 1 from bit 32 and the count of entries, not the QP.
             i.qp_num = 5;
             // Qword 1 holds the destination port in its low 16 bits and the source port above it:
             // 80 | 1000 << 16.
             i.dest_port = 80;
             i.src_port = 1000;
             i.dest_ip[0] = 0x0A000002;
             return qhash_entry_manage(&e.cqp, &i, 34, true);
         },
         DORVIW_OP_MANAGE_QHASH_TABLE_ENTRY, 1ull << 42 | B(60) | Op(0x25), 1, 80 | 1000ull << 16 | 5ull << 32, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.qhashEntries == 1; }},
        {"static_hmc_pages_allocated",
         [](DorviwEngine &e, Objects &) { return static_hmc_pages_allocated(&e.cqp, 0x41, 35, true, false); },
         DORVIW_OP_SHMC_PAGES_ALLOCATED, Op(0x2B), 2, 0x01, true,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.staticPages; }},
        {"hmc_function_values_set",
         [](DorviwEngine &e, Objects &) { return hmc_function_values_set(&e.cqp, 3, 5, 36, true, true); },
         DORVIW_OP_SET_HMC_RESOURCE_PROFILE, Op(0x2D), 2, 3 | 5ull << 32, true,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.profileWrites == 1; }},
        {"vf_pble_backing_manage",
         [](DorviwEngine &e, Objects &) {
             // Qword 2 takes 2 at bit 32, 3 at bit 16 and 4 at bit 0, and the 1 becomes header bit
             // 62. The 0x900F is not in the qwords compared.
             dorviw_vf_pble_info i = {2, 3, 4, 1, 0x900F};
             return vf_pble_backing_manage(&e.cqp, &i, 37, true);
         },
         DORVIW_OP_MANAGE_VF_PBLE_BP, B(62) | Op(0x10), 2, 2ull << 32 | 3ull << 16 | 4, false,
         [](const SimFw40Rdma &s, const dorviw_ccq_cqe_info &) { return s.vfBackingUpdates == 1; }},
    };
    for (const Row &row : rows) {
        // Read before the build, since posting moves the head on; this is the slot the new element
        // will take.
        const uint32_t index = e.cqp.head;
        ASSERT_EQ(DORVIW_SUCCESS, row.build(e, o)) << row.name;
        const std::vector<uint64_t> q = e.Element(index);
        // The valid bit is masked out here and checked by itself next, so a failure tells a wrong
        // layout from an element that was never marked valid.
        EXPECT_EQ(row.header, q[3] & ~kValidBit) << row.name;
        EXPECT_EQ(kValidBit, q[3] & kValidBit) << row.name;
        if (row.qword >= 0) {
            EXPECT_EQ(row.value, q[row.qword]) << row.name;
        }
        dorviw_ccq_cqe_info info = {};
        if (!row.waits) {
            // Stops the test on failure, because an unclaimed completion would be picked up by the
            // next row and blur every result after it.
            ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_poll_for_cqp_op_done(&e.cqp, row.op, &info)) << row.name;
            // The completion must return the scratch value kept for this very slot, which ties it
            // to the element just posted.
            EXPECT_EQ(e.scratch[index], info.scratch) << row.name;
        }
        // Guards the back() below, which is undefined on an empty vector.
        ASSERT_FALSE(e.engine->opcodes.empty());
        EXPECT_EQ(row.op, e.engine->opcodes.back()) << row.name;
        if (row.engineHolds) {
            EXPECT_TRUE(row.engineHolds(*e.engine, info)) << row.name;
        }
    }
    // Checked once for the whole table, so it also catches an error in a row that has no
    // engineHolds of its own.
    EXPECT_EQ(0u, e.engine->errors);
    // The upload wrote the QP's context address into the caller's buffer.
    EXPECT_EQ(0xABC000u, e.Qword(o.upload.va, 0));
}

TEST(DorviwElements, ChecksRefuseBeforeASlotIsTaken)
{
    // The CCQ is left out so that the ring is still empty and the head can be compared with 0 at
    // the end.
    DorviwEngine e;
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    dorviw_arp_entry_info arp = {};
    arp.arp_index = 4096;
    EXPECT_EQ(DORVIW_ERR_INVALID_ARP_INDEX, add_arp_cache_entry(&e.cqp, &arp, 0, true));
    dorviw_push_page_info push = {4096, 0, 0};
    EXPECT_EQ(DORVIW_ERR_INVALID_PUSH_PAGE_INDEX, push_page_manage(&e.cqp, &push, 0, true));
    EXPECT_EQ(DORVIW_ERR_INVALID_HMCFN_ID, pm_function_table_manage(&e.cqp, 127, 0, 0, true));
    dorviw_sc_qp qp = {};
    qp.dev = e.dev.get();
    dorviw_qp_create_info create = {};
    // The id is still 0 from the zeroed struct, and qp_start refuses it.
    EXPECT_EQ(DORVIW_ERR_INVALID_QP_ID, qp_start(&qp, &create, 0, true));
    dorviw_sc_cq cq = {};
    cq.dev = e.dev.get();
    cq.cq_id = 0x20000;
    EXPECT_EQ(DORVIW_ERR_INVALID_CQ_ID, iwarp_cq_create(&cq, 0, 0, true));
    // Made valid first, so that the next refusal can only come from the CEQ id.
    cq.cq_id = 1;
    cq.ceq_id = 257;
    EXPECT_EQ(DORVIW_ERR_INVALID_CEQ_ID, iwarp_cq_create(&cq, 0, 0, true));
    // A flush of an RQ already flushed and no SQ posts nothing.
    qp.qp_id = 3;
    qp.flush_rq = 1;
    dorviw_qp_flush_info flush = {};
    flush.rq = 1;
    // Having no work left to do counts as success, not as an error, so callers may repeat a flush.
    EXPECT_EQ(DORVIW_SUCCESS, qp_flush_queues(&qp, &flush, 0, true));
    // One check covers all the calls above: had any of them taken a slot before refusing, the head
    // would have moved.
    EXPECT_EQ(0u, e.cqp.head);
    EXPECT_EQ(0u, e.engine->doorbellWrites);
}

TEST(DorviwElements, AnSdUpdateOfElevenEntriesCarriesThreeInTheElementAndEightInTheBuffer)
{
    DorviwEngine e;
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    dorviw_sd_request r = {};
    r.cnt = 11;
    r.hmc_fn_id = 0;
    for (uint32_t i = 0; i < 11; ++i) {
        // Gives SDs 10 to 20 the addresses 0x200000 to 0x1600000. Each pair is different, so an
        // entry that is dropped, repeated or swapped shows up in the engine.
        r.entry[i] = {(10 + i) | DORVIW_SD_CMD_WRITE, (0x200000ull * (i + 1)) | DORVIW_SD_DATA_SET};
    }
    // Before the CCQ exists the SD update waits by the tail register.
    ASSERT_EQ(DORVIW_SUCCESS, e.cqp.process_sd(e.dev.get(), &r));
    // Slot 0, as this is the first element posted after the CQP started.
    const std::vector<uint64_t> q = e.Element(0);
    // The low four bits count only the entries in the buffer, 11 - 3 = 8, not the whole request.
    EXPECT_EQ(8u, q[3] & 0xF);
    EXPECT_EQ(e.cqp.sdbuf.pa, q[2]);
    // Qword 4 holds the command of the second entry, SD 11, with bit 63 set on top. The first
    // entry's command goes in qword 0.
    EXPECT_EQ(B(63) | (11 | DORVIW_SD_CMD_WRITE), q[4]);
    EXPECT_EQ(11u, e.engine->sds.size());
    // SD 20 is the last entry, with address 0x200000 * 11 = 0x1600000, so it shows that the engine
    // read the buffer to its end. The flags are 0x801 here, against 0x803 for the direct entry in
    // the table test.
    EXPECT_EQ(0x200000ull * 11 | 0x801, e.engine->sds.at(20));
    // Clearing one through sd_program leaves the others.
    ASSERT_EQ(DORVIW_SUCCESS, sd_program(e.dev.get(), 0, 0, 10, DORVIW_SD_TYPE_PAGED, false));
    EXPECT_EQ(10u, e.engine->sds.size());
    // Together with the count of 10, this shows that SD 10 was the one removed.
    EXPECT_EQ(0u, e.engine->sds.count(10));
}

} // namespace
