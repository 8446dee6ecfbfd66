// The protocol engine's object entry points on a simulated 40-gigabit
// adapter: each needs the engine's control queue pair; the ARP, local IP
// and port entries, protection domain, completion queue, queue pair and
// registered memory reach the emulated engine and go again; two sides of
// iWARP resources joined through the adapter's own MAC address carry a
// send into a receive byte for byte; and everything made is given back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "debug_capture.h"
#include "dorv_d_pe.h"
#include "dorv_d_pe_iwarp.h"
#include "dorv_pe_adapter.h"
#include "dorviw_layout.h"
#include "kepmemoryaccess.h"
#include "kepstatus.h"
#include "sim_fw40_i.h"
#include "sim_fw40_rdma.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint16_t kVsi = 0;
constexpr uint8_t kMac[6] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
// The bytes of kMac as one number, the first byte highest: 00 1B 21 0A 0B 0C becomes
// 0x001B210A0B0C. The emulated engine keeps its addresses in this form.
constexpr uint64_t kMacValue = 0x001B210A0B0Cull;
constexpr uint16_t kPort = 1234;
constexpr uint32_t kBytes = 1024;
constexpr uint16_t kAccess = DORVIW_ACCESS_LOCAL_READ | DORVIW_ACCESS_LOCAL_WRITE;

// An adapter whose engine is up, and the emulated engine behind it.
struct Engine {
    explicit Engine(const std::string &Faults = std::string()) : p(Faults)
    {
        // If the adapter could not be made, the engine pointer stays null and the status stays at
        // not implemented, so a test that asserts success on it stops before using either.
        if (p.a.Ok()) {
            engine = SimFw40RdmaOf(SimFw40Of(p.a.Family().Device()));
            up = _KepDorvInitializeProtocolEngine(p.handle, kVsi, true);
        }
    }
    ~Engine()
    {
        // Only an engine that came up is released. The body runs before the members are destroyed,
        // so the adapter is still there for the call.
        if (up == KEP_SUCCESS) {
            EXPECT_EQ(KEP_SUCCESS, _KepDorvReleaseProtocolEngine(p.handle));
        }
    }
    DorvPeAdapter p;
    // Borrowed from the simulated device inside the adapter; it must not be used after the adapter
    // is gone.
    SimFw40Rdma *engine = nullptr;
    KEP_STATUS up = KEP_STATUS_NOT_IMPLEMENTED;
};

// One id serves as ARP index, queue pair id and completion queue id, so the two sides need
// different ids to stay apart in the engine's tables. Both use the same port number.
KEP_DORV_IWARP_CONFIG Side(uint16_t Id, uint32_t Local, uint32_t Remote)
{
    KEP_DORV_IWARP_CONFIG c = {};
    // The configuration holds a pointer to the address, which is a constant that outlives every
    // test.
    c.MacAddress = kMac;
    c.ArpIndex = Id;
    c.LocalIpv4 = Local;
    c.RemoteIpv4 = Remote;
    c.LocalPort = kPort;
    c.RemotePort = kPort;
    c.QpId = Id;
    c.CqId = Id;
    return c;
}

std::vector<uint8_t> Bytes(const KEP_DORV_STAG &Stag)
{
    // The buffer is copied out by the module's own access routine, and the vector can then be
    // compared as a whole.
    std::vector<uint8_t> bytes(Stag.Length);
    (void)KepKtoUMemcpy(bytes.data(), Stag.Va, Stag.Length);
    return bytes;
}

TEST(DorvPeObjects, EachNeedsTheEnginesControlQueuePair)
{
    // The plain adapter is used here and not Engine, so the device record exists but no control
    // queue pair has been made.
    DorvPeAdapter p;
    ASSERT_TRUE(p.a.Ok()) << p.a.Error();
    uint8_t index = 0;
    dorviw_sc_pd pd = {};
    dorviw_sc_cq cq = {};
    dorviw_sc_qp qp = {};
    dorviw_qp_host_ctx_info context = {};
    KEP_DORV_STAG stag = {};
    KEP_DORV_IWARP_RESOURCES resources = {};
    // The arguments are filled in as for a working call, so the missing queue pair is the reason
    // for the refusals.
    const KEP_DORV_IWARP_CONFIG config = Side(1, 1, 2);
    const KEP_STATUS none = KEP_STATUS_QUEUE_ENABLE_FAILED;
    EXPECT_EQ(none, _KepDorvManagePeArpTable(p.handle, kMac, 1));
    EXPECT_EQ(none, _KepDorvAllocatePeIpTableEntry(p.handle, &index));
    EXPECT_EQ(none, _KepDorvManagePeIpTable(p.handle, kMac, 1, nullptr, nullptr, KEP_DORV_IP_TABLE_ADD, &index));
    EXPECT_EQ(none, _KepDorvManageAcceleratedPortBitVectorTable(p.handle, kPort, true));
    EXPECT_EQ(none, _KepDorvCreateProtectionDomain(p.handle, 0, &pd));
    EXPECT_EQ(none, _KepDorvInitializePeCompletionQueue(p.handle, 1, &cq));
    EXPECT_EQ(none, _KepDorvInitializePeQueuePair(p.handle, &pd, &context, 1, &qp));
    EXPECT_EQ(none, _KepDorvRegisterPeSteeringTag(p.handle, &pd, 1, kBytes, kAccess, &stag));
    EXPECT_EQ(none, _KepDorvInitializeIwarpResources(p.handle, &config, &resources));
    // A null handle has a status of its own, which shows that it is told apart from an engine that
    // is not up.
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepDorvManagePeArpTable(nullptr, kMac, 1));
}

TEST(DorvPeObjects, TheAddressTablesReachTheEngineAndGoAgain)
{
    Engine e;
    ASSERT_EQ(KEP_SUCCESS, e.up);
    ASSERT_EQ(KEP_SUCCESS, _KepDorvManagePeArpTable(e.p.handle, kMac, 7));
    EXPECT_EQ(kMacValue, e.engine->arp.at(7));
    // A null address turns the call into a delete of the entry with this index.
    ASSERT_EQ(KEP_SUCCESS, _KepDorvManagePeArpTable(e.p.handle, nullptr, 7));
    EXPECT_EQ(0u, e.engine->arp.count(7));
    // A second delete is refused by the engine and reported as a failed operation.
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvManagePeArpTable(e.p.handle, nullptr, 7));

    // Starts at a value no entry has, so the 0 expected below must have been written by the call.
    uint8_t index = 0xFF;
    ASSERT_EQ(KEP_SUCCESS, _KepDorvManagePeIpTable(e.p.handle, kMac, 0xC0A80101, nullptr, nullptr,
                                                   KEP_DORV_IP_TABLE_ADD, &index));
    EXPECT_EQ(0u, index);
    EXPECT_EQ(kMacValue, e.engine->localEntries.at(0));
    uint8_t second = 0xFF;
    // Allocation alone reserves an entry without giving it an address. Entry 0 is taken, so the
    // next one is 1.
    ASSERT_EQ(KEP_SUCCESS, _KepDorvAllocatePeIpTableEntry(e.p.handle, &second));
    EXPECT_EQ(1u, second);
    // The number of operations the engine has completed; it is compared after the refused calls to
    // show that none of them reached the engine.
    const uint64_t posted = e.engine->completed;
    // The number of entries is the first index past the table.
    uint8_t beyond = KEP_DORV_IP_TABLE_ENTRIES;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvManagePeIpTable(e.p.handle, nullptr, 0, nullptr, nullptr,
                                                             KEP_DORV_IP_TABLE_DELETE, &beyond));
    // The three adds each lack one thing: the MAC address, the local IP address and the place for
    // the index.
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              _KepDorvManagePeIpTable(e.p.handle, nullptr, 1, nullptr, nullptr, KEP_DORV_IP_TABLE_ADD, &index));
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              _KepDorvManagePeIpTable(e.p.handle, kMac, 0, nullptr, nullptr, KEP_DORV_IP_TABLE_ADD, &index));
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              _KepDorvManagePeIpTable(e.p.handle, kMac, 1, nullptr, nullptr, KEP_DORV_IP_TABLE_ADD, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvAllocatePeIpTableEntry(e.p.handle, nullptr));
    EXPECT_EQ(posted, e.engine->completed);
    // A delete clears the address and gives back the reservation as well; entry 1, which was only
    // reserved, must stay.
    ASSERT_EQ(KEP_SUCCESS, _KepDorvManagePeIpTable(e.p.handle, nullptr, 0, nullptr, nullptr,
                                                   KEP_DORV_IP_TABLE_DELETE, &index));
    EXPECT_EQ(0u, e.engine->localEntries.count(0));
    EXPECT_EQ(0u, e.engine->localAllocated.count(0));
    EXPECT_EQ(1u, e.engine->localAllocated.count(1));

    ASSERT_EQ(KEP_SUCCESS, _KepDorvManageAcceleratedPortBitVectorTable(e.p.handle, kPort, true));
    EXPECT_EQ(1u, e.engine->apbvtPorts.count(kPort));
    ASSERT_EQ(KEP_SUCCESS, _KepDorvManageAcceleratedPortBitVectorTable(e.p.handle, kPort, false));
    EXPECT_EQ(0u, e.engine->apbvtPorts.count(kPort));

    dorviw_sc_pd pd = {};
    // The domain is filled in at the caller's place with its id and its device; no matching free
    // is called for it.
    ASSERT_EQ(KEP_SUCCESS, _KepDorvCreateProtectionDomain(e.p.handle, 9, &pd));
    EXPECT_EQ(9u, pd.pd_id);
    EXPECT_EQ(&e.p.dev, pd.dev);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvCreateProtectionDomain(e.p.handle, 9, nullptr));
}

TEST(DorvPeObjects, QueuesAndRegisteredMemoryAreMadeAndGivenBack)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        Engine e;
        ASSERT_EQ(KEP_SUCCESS, e.up);
        // A second base count with the engine up. It lets the test check the objects' own memory
        // apart from that of the engine, which is checked after the scope.
        const size_t up = SimMoxLiveBlockCount();
        dorviw_sc_pd pd = {};
        ASSERT_EQ(KEP_SUCCESS, _KepDorvCreateProtectionDomain(e.p.handle, 3, &pd));
        dorviw_sc_cq cq = {};
        // The completion queue is made first, because the queue pair below refers to it by its id.
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializePeCompletionQueue(e.p.handle, 5, &cq));
        EXPECT_EQ(32u, e.engine->cqs.at(5).entries);
        dorviw_conn_ctx_info connection = {};
        dorviw_rdma_ctx_info rdma = {};
        _KepDorvSetDefaultConnectionValues(&connection);
        _KepDorvSetDefaultRdmaValues(&rdma);
        dorviw_qp_host_ctx_info context = {};
        // The context only points to these two records, so they must live at least until the queue
        // pair has been made.
        context.conn_info = &connection;
        context.rdma_info = &rdma;
        // Sends and receives may share one completion queue: both ids name queue 5.
        context.first_cq_id = 5;
        context.second_cq_id = 5;
        context.conn_info_valid = 1;
        context.rdma_info_valid = 1;
        dorviw_sc_qp qp = {};
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializePeQueuePair(e.p.handle, &pd, &context, 6, &qp));
        ASSERT_EQ(1u, e.engine->qps.count(6));
        EXPECT_EQ(128u, qp.qp_uk.sq_ring.size);
        EXPECT_EQ(32u, qp.qp_uk.rq_ring.size);
        // Queue pair id 0 is refused by the engine and leaves no memory.
        dorviw_sc_qp refused = {};
        // Counted just before the refused call, as the queues made so far hold memory of their
        // own.
        const size_t made = SimMoxLiveBlockCount();
        EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED,
                  _KepDorvInitializePeQueuePair(e.p.handle, &pd, &context, 0, &refused));
        EXPECT_EQ(nullptr, refused.qp_uk.sq_base);
        EXPECT_EQ(made, SimMoxLiveBlockCount());

        KEP_DORV_STAG stag = {};
        ASSERT_EQ(KEP_SUCCESS, _KepDorvRegisterPeSteeringTag(e.p.handle, &pd, 4, kBytes, kAccess, &stag));
        EXPECT_EQ(SIM_FW40_STAG_MR, e.engine->stags.at(4));
        // The engine must know the region by the physical address of the very buffer that the
        // caller received.
        EXPECT_EQ(stag.Pa, e.engine->regions.at(4).pa);
        EXPECT_EQ(kBytes, e.engine->regions.at(4).length);
        EXPECT_EQ(&pd, stag.Pd);
        EXPECT_EQ(4u, stag.StagIndex);
        // The same index again is refused and keeps no buffer.
        KEP_DORV_STAG twice = {};
        // The index is still in use by the first registration, which must stay intact while the
        // second gives back its buffer.
        EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED,
                  _KepDorvRegisterPeSteeringTag(e.p.handle, &pd, 4, kBytes, kAccess, &twice));
        EXPECT_EQ(nullptr, twice.Va);

        EXPECT_EQ(KEP_SUCCESS, _KepDorvFreePeSteeringTag(e.p.handle, &stag));
        EXPECT_EQ(0u, e.engine->stags.count(4));
        EXPECT_EQ(nullptr, stag.Va);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvFreePeSteeringTag(e.p.handle, nullptr));
        // The queue pair goes before the completion queue that it uses, the reverse of the order
        // in which they were made.
        EXPECT_EQ(KEP_SUCCESS, _KepDorvDestroyPeQueuePair(e.p.handle, &qp));
        EXPECT_EQ(0u, e.engine->qps.count(6));
        EXPECT_EQ(nullptr, qp.qp_uk.sq_base);
        EXPECT_EQ(KEP_SUCCESS, _KepDorvDestroyPeCompletionQueue(e.p.handle, &cq));
        EXPECT_EQ(0u, e.engine->cqs.count(5));
        EXPECT_EQ(nullptr, cq.cq_base);
        // Back to the count taken with the engine up: the objects left nothing, even before the
        // engine is released.
        EXPECT_EQ(up, SimMoxLiveBlockCount());
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

// Both sides of the loopback, with five buffers registered on each.
struct Loopback : Engine {
    Loopback() : Engine()
    {
        // The set-up status then stays at not implemented, and tests that assert on it stop.
        if (up != KEP_SUCCESS) {
            return;
        }
        // The two configurations mirror each other: the local address of one is the remote address
        // of the other.
        const KEP_DORV_IWARP_CONFIG c1 = Side(1, 0xC0A80101, 0xC0A80102);
        const KEP_DORV_IWARP_CONFIG c2 = Side(2, 0xC0A80102, 0xC0A80101);
        made = _KepDorvInitializeIwarpResources(p.handle, &c1, &r1);
        if (made == KEP_SUCCESS) {
            made = _KepDorvInitializeIwarpResources(p.handle, &c2, &r2);
        }
        // The loop condition also looks at the status, so the first failed registration ends it
        // and its status is the one the test sees.
        for (uint32_t i = 0; i < 5 && made == KEP_SUCCESS; ++i) {
            // The indices are 1 to 5 on the first side and 6 to 10 on the second, as both share
            // the engine's one table.
            made = _KepDorvRegisterPeSteeringTag(p.handle, &r1.Pd, 1 + i, kBytes, kAccess, &s1[i]);
            if (made == KEP_SUCCESS) {
                made = _KepDorvRegisterPeSteeringTag(p.handle, &r2.Pd, 6 + i, kBytes, kAccess, &s2[i]);
            }
            std::vector<uint8_t> bytes(kBytes);
            for (uint32_t k = 0; k < kBytes; ++k) {
                // The start value depends on the buffer: buffer 0 begins 1, 14, 27 and buffer 1
                // begins 32, 45, 58. A send that lands in the wrong receive therefore shows as a
                // difference.
                bytes[k] = static_cast<uint8_t>(k * 13 + i * 31 + 1);
            }
            // Only the buffers of the first side get the pattern; those of the second are left for
            // the sends to fill.
            if (made == KEP_SUCCESS) {
                (void)KepUtoKMemcpy(s1[i].Va, bytes.data(), kBytes);
            }
        }
    }
    // Runs before the destructor of Engine, so all of this is given back while the engine is still
    // up. The buffers go first, since they are registered under the protection domains held in the
    // resources.
    ~Loopback()
    {
        for (KEP_DORV_STAG &s : s1) {
            EXPECT_EQ(KEP_SUCCESS, _KepDorvFreePeSteeringTag(p.handle, &s));
        }
        for (KEP_DORV_STAG &s : s2) {
            EXPECT_EQ(KEP_SUCCESS, _KepDorvFreePeSteeringTag(p.handle, &s));
        }
        EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeIwarpResources(p.handle, &r2));
        EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeIwarpResources(p.handle, &r1));
    }
    KEP_STATUS made = KEP_STATUS_NOT_IMPLEMENTED;
    KEP_DORV_IWARP_RESOURCES r1 = {}, r2 = {};
    KEP_DORV_STAG s1[5] = {}, s2[5] = {};
};

TEST(DorvPeIwarp, ResourcesOfBothSidesAreBuiltInTheEngineAndRemoved)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        Loopback l;
        ASSERT_EQ(KEP_SUCCESS, l.up);
        ASSERT_EQ(KEP_SUCCESS, l.made);
        SimFw40Rdma &en = *l.engine;
        EXPECT_EQ(kMacValue, en.arp.at(1));
        EXPECT_EQ(kMacValue, en.arp.at(2));
        EXPECT_EQ(2u, en.localEntries.size());
        // Both sides are configured with the same port, and one entry in the engine covers them.
        // The destructor still expects the freeing of each side to succeed.
        EXPECT_EQ(1u, en.apbvtPorts.count(kPort));
        EXPECT_EQ(1u, en.qps.count(1));
        EXPECT_EQ(1u, en.qps.count(2));
        EXPECT_EQ(1u, en.cqs.count(1));
        EXPECT_EQ(1u, en.cqs.count(2));
        EXPECT_EQ(0xC0A80101u, l.r1.LocalIpv4);
        EXPECT_EQ(0xC0A80102u, l.r1.RemoteIpv4);
        EXPECT_EQ(kPort, l.r1.RemotePort);
        // The first side took entry 0 of the local IP table, so the second gets entry 1.
        EXPECT_EQ(1u, l.r2.IpTableIndex);
        EXPECT_EQ(0, std::memcmp(kMac, l.r2.MacAddress, sizeof kMac));
        EXPECT_EQ(1u, l.r1.Cq.cq_id);
        EXPECT_EQ(2u, l.r2.Qp.qp_id);
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

TEST(DorvPeIwarp, FreeingRemovesEveryTableEntryFromTheEngine)
{
    Engine e;
    ASSERT_EQ(KEP_SUCCESS, e.up);
    KEP_DORV_IWARP_RESOURCES r = {};
    const KEP_DORV_IWARP_CONFIG c = Side(3, 0xC0A80103, 0xC0A80104);
    ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializeIwarpResources(e.p.handle, &c, &r));
    ASSERT_EQ(KEP_SUCCESS, _KepDorvFreeIwarpResources(e.p.handle, &r));
    // Nothing else was made on this engine, so the tables must be empty as a whole and not merely
    // lack the entries of id 3.
    EXPECT_TRUE(e.engine->arp.empty());
    EXPECT_TRUE(e.engine->localAllocated.empty());
    EXPECT_TRUE(e.engine->apbvtPorts.empty());
    EXPECT_TRUE(e.engine->qps.empty());
    EXPECT_TRUE(e.engine->cqs.empty());
    const KEP_DORV_IWARP_RESOURCES zero = {};
    EXPECT_EQ(0, std::memcmp(&zero.MacAddress, &r.MacAddress, sizeof r.MacAddress));
    // The four values joined by OR are zero only if each of them is zero.
    EXPECT_EQ(0u, r.LocalIpv4 | r.RemoteIpv4 | r.LocalPort | r.ArpIndex);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvFreeIwarpResources(e.p.handle, nullptr));
}

TEST(DorvPeIwarp, ResourcesWithOnlyTheirArpEntryLoseItAndFreeingSucceeds)
{
    Engine e;
    ASSERT_EQ(KEP_SUCCESS, e.up);
    KEP_DORV_IWARP_RESOURCES r = {};
    KEP_DORV_IWARP_CONFIG c = Side(4, 0, 0xC0A80104); // no local address: the IP step fails
    std::string text;
    {
        DebugCapture capture(0x2000200);
        // The set-up passes on the status of the step that failed; the address table refuses a
        // local address of 0 with this same status.
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvInitializeIwarpResources(e.p.handle, &c, &r));
        text = capture.Text();
    }
    EXPECT_NE(std::string::npos, text.find("Failed to initialize IP Table entry\n")) << text;
    // A failed set-up keeps the steps that had succeeded, so the caller must free the resources
    // even after a failure.
    EXPECT_EQ(1u, e.engine->arp.count(4));
    // Freeing has to pass over the parts that were never made and still succeed.
    EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeIwarpResources(e.p.handle, &r));
    EXPECT_EQ(0u, e.engine->arp.count(4));
}

TEST(DorvPeIwarp, SendsLandInTheReceivesOfTheOtherSideByteForByte)
{
    Loopback l;
    ASSERT_EQ(KEP_SUCCESS, l.up);
    ASSERT_EQ(KEP_SUCCESS, l.made);
    for (uint32_t i = 0; i < 5; ++i) {
        // The receives are posted before any send, so each send finds a buffer waiting. Their ids
        // start at 100 and those of the sends at 200, which tells the completions of the two kinds
        // apart.
        ASSERT_EQ(KEP_SUCCESS, _KepDorvPostWorkRequestToIwarpReceiveQueue(&l.s2[i], &l.r2, 100 + i));
    }
    dorviw_cq_poll_info info = {};
    // Nothing has been sent yet.
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvGetWorkQueueCompletion(&l.r2, &info));
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(KEP_SUCCESS, _KepDorvPostWorkRequestToIwarpSendQueue(&l.s1[i], &l.r1, 200 + i));
        // Cleared before each poll, so that values left by an earlier completion cannot satisfy
        // the checks.
        info = {};
        ASSERT_EQ(KEP_SUCCESS, _KepDorvGetWorkQueueCompletion(&l.r1, &info));
        EXPECT_EQ(DORVIW_COMPL_STATUS_SUCCESS, info.comp_status);
        EXPECT_EQ(200u + i, info.wr_id);
        EXPECT_EQ(&l.r1.Qp.qp_uk, info.qp_handle);
        // The data is compared as soon as the send has completed, before the receiving side's
        // completion is polled.
        EXPECT_EQ(Bytes(l.s1[i]), Bytes(l.s2[i]));
    }
    // The receive completions have gathered during the sends and must come out in the order of
    // posting, 100 to 104.
    for (uint32_t i = 0; i < 5; ++i) {
        info = {};
        ASSERT_EQ(KEP_SUCCESS, _KepDorvGetWorkQueueCompletion(&l.r2, &info));
        EXPECT_EQ(100u + i, info.wr_id);
        EXPECT_EQ(kBytes, info.bytes_xfered);
        EXPECT_EQ(DORVIW_RECEIVE_OPCODE, info.op_type);
    }
}

TEST(DorvPeIwarp, PostsAreRefusedForAnotherDomainOrMissingQueues)
{
    Loopback l;
    ASSERT_EQ(KEP_SUCCESS, l.up);
    ASSERT_EQ(KEP_SUCCESS, l.made);
    // A copy with another id, so the mismatch is made without changing the domain that the
    // resources use.
    dorviw_sc_pd other = l.r1.Pd;
    other.pd_id = 5;
    // The buffer record is copied too; the original keeps its own domain and can be freed normally
    // by the destructor.
    KEP_DORV_STAG foreign = l.s1[0];
    foreign.Pd = &other;
    const uint64_t work = l.engine->workDone;
    EXPECT_EQ(KEP_STATUS_PROTECTION_DOMAIN_MISMATCH, _KepDorvPostWorkRequestToIwarpSendQueue(&foreign, &l.r1, 1));
    EXPECT_EQ(KEP_STATUS_PROTECTION_DOMAIN_MISMATCH, _KepDorvPostWorkRequestToIwarpReceiveQueue(&foreign, &l.r1, 1));
    // A buffer with no domain at all is reported as not enabled, not as a mismatch.
    foreign.Pd = nullptr;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepDorvPostWorkRequestToIwarpSendQueue(&foreign, &l.r1, 1));
    // Resources that were never set up have no queues, so both posting and polling are refused
    // with the same status.
    KEP_DORV_IWARP_RESOURCES empty = {};
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepDorvPostWorkRequestToIwarpSendQueue(&l.s1[0], &empty, 1));
    dorviw_cq_poll_info info = {};
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepDorvGetWorkQueueCompletion(&empty, &info));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvGetWorkQueueCompletion(&l.r1, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvPostWorkRequestToIwarpSendQueue(nullptr, &l.r1, 1));
    // None of the refused posts may have made the engine do any work.
    EXPECT_EQ(work, l.engine->workDone);
    // No post was accepted, so the head still stands where the queue pair's set-up left it.
    EXPECT_EQ(1u, l.r1.Qp.qp_uk.sq_ring.head);
}
} // namespace
