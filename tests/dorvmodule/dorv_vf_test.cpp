// Virtual adapters of a simulated 40-gigabit PF through the access layer's
// private operations: what the simulated switch holds after a VF is
// created (the VEB, the VF's VSI and its MAC/VLAN filter), the PF queues
// the VF takes and enables, the VF admin queue at the PF's per-VF
// registers, messages both ways byte for byte, release, and the failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_module_fixture.h"
#include "dorv_queue_state.h"
#include "dorv_vf.h"
#include "kepadminq.h"
#include "kepfunctiontable.h"
#include "kepprivatetable.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
// Prepare opens the PF with this value, so a host started by Restart is opened just as the first
// one was.
constexpr uint32_t kFirmwareFlags = 0x78001020u;
// Large enough for the highest VF index used with one queue: VF 5 takes queue 5 + 1 = 6, and the
// range then ends at 7, below 8. Tests that lower the PF's counts for one check put this value
// back before the VF is released.
constexpr uint32_t kPfQueues = 8;

// Starts a simulated host with an opened PF for each test and keeps track of the virtual adapters
// made on it. Create records each handle in m_vfs, Release takes it out again, and TearDown
// releases the rest while the PF is still there. The remaining helpers look straight into the
// simulated switch, so a test can compare the driver's records with what the firmware side really
// holds.
class DorvVfTest : public DorvModuleTest {
protected:
    // Empty until Restart stores a text, so a test that never restarts runs without faults.
    std::string Faults() const override { return m_faults; }
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        // A fatal assertion inside a helper leaves that helper alone; the wrapper makes the caller
        // stop as well, so no test body runs on a half-opened PF.
        ASSERT_NO_FATAL_FAILURE(Prepare());
    }
    void TearDown() override
    {
        // Virtual adapters go before the base class takes the host down, as releasing one still
        // sends commands through its PF.
        for (KEP_VIRTUAL_ADAPTER_HANDLE va : m_vfs) {
            (void)KepReleaseVirtualAdapter(va);
        }
        // Restart calls TearDown in the middle of a test and the framework calls it again at the
        // end; an emptied list keeps the second call from releasing the same handles twice.
        m_vfs.clear();
        DorvModuleTest::TearDown();
    }
    // Shared by SetUp and Restart, so every host starts with the same queue counts and admin queue
    // wish. A test that needs other values changes them after this and before Create.
    void Prepare()
    {
        ASSERT_EQ(0u, Open(kFirmwareFlags));
        Hw()->tx_queue_count = kPfQueues;
        Hw()->rx_queue_count = kPfQueues;
        // The PF's half of the agreement. Create passes the caller's half as AdminQ, 1 by default,
        // so a VF gets its admin queue here unless a test withdraws one of the two.
        Hw()->vf_admin_queue_wanted = true;
    }
    // Replaces the host by one with the given faults. The old VFs are released first, under the
    // old fault text; handles and VSI pointers taken before the call are no longer usable after
    // it.
    void Restart(const std::string &Faults)
    {
        TearDown();
        m_faults = Faults;
        ASSERT_NO_FATAL_FAILURE(StartHost(0x1572, Faults));
        ASSERT_NO_FATAL_FAILURE(Prepare());
    }
    // Creates the virtual adapter of VF Index (released at the end of the test).
    KEP_STATUS Create(uint32_t Index, KEP_VIRTUAL_ADAPTER_HANDLE *Va, uint8_t AdminQ = 1)
    {
        *Va = nullptr;
        KEP_STATUS status = KepInitializeVirtualAdapter(Handle(), Index, Va, AdminQ);
        // Recorded whatever the status is: a creation that fails part of the way can still hand
        // back a handle, and that handle has to be released too.
        if (*Va != nullptr) {
            m_vfs.push_back(*Va);
        }
        return status;
    }
    KEP_STATUS Release(KEP_VIRTUAL_ADAPTER_HANDLE Va)
    {
        for (auto it = m_vfs.begin(); it != m_vfs.end(); ++it) {
            if (*it == Va) {
                // Taken out before the release, so TearDown does not release the handle again even
                // if this release fails. The loop must end here because erase invalidates the
                // iterator.
                m_vfs.erase(it);
                break;
            }
        }
        return KepReleaseVirtualAdapter(Va);
    }
    // Looked up on each call instead of being stored, since Restart puts another host and another
    // device in place.
    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    SimFw40 *Fw() const { return SimFw40Of(Device()); }
    // The simulated switch's VSI of VF Index, or null.
    const SimFw40VfVsi *VsiOf(uint32_t Index, uint16_t *Seid = nullptr)
    {
        // The table is keyed by SEID, which the firmware side hands out, so the VF number has to
        // be searched for. The returned pointer leads into the switch's own table: ask again after
        // a release. Seid is left as it was when nothing is found.
        for (const auto &[seid, vsi] : Fw()->sw.vfVsis) {
            if (vsi.vfNumber == Index) {
                if (Seid != nullptr) {
                    *Seid = seid;
                }
                return &vsi;
            }
        }
        return nullptr;
    }
    // Searches by SEID and not by VF, so it also works once the VSI is gone. That is how the tests
    // show that no filter outlives its VSI, provided they saved the SEID beforehand.
    std::vector<SimFw40MacFilter> FiltersOf(uint16_t Seid)
    {
        std::vector<SimFw40MacFilter> found;
        for (const SimFw40MacFilter &f : Fw()->sw.macFilters) {
            if (f.seid == Seid) {
                found.push_back(f);
            }
        }
        return found;
    }

    std::string m_faults;
    // Handles created and not yet released, in order of creation.
    std::vector<KEP_VIRTUAL_ADAPTER_HANDLE> m_vfs;
};

TEST_F(DorvVfTest, VirtualAdaptersTakeTheirQueuesVsiAndFilterUnderOneVeb)
{
    const struct {
        uint32_t index;
        // VF 2 with one queue gets 1 x 2 + 1 = 3. The added 1 keeps the VFs' ranges off queue 0.
        uint32_t queue; // n x v + 1 with one queue
    } rows[] = {{0, 1}, {1, 2}, {2, 3}};
    KEP_VIRTUAL_ADAPTER_HANDLE vas[3] = {};
    // The VFs stay alive from one pass to the next, so a VEB count of 1 in the second and third
    // pass shows that the first VF's VEB is reused.
    for (uint32_t i = 0; i < 3; i++) {
        const auto &row = rows[i];
        SCOPED_TRACE(row.index);
        ASSERT_EQ(0u, Create(row.index, &vas[i]));
        // The VF has a dorv_hw of its own beside the PF's. The VEB is noted in the PF's record
        // because the VFs share it, the VSI in the VF's.
        struct dorv_hw *vf = _KepDorvVfRecord(vas[i]);
        ASSERT_NE(nullptr, vf);
        EXPECT_EQ(DORV_VF_DEVICE_ID, vf->device_id);
        EXPECT_EQ(DORV_MAC_GENERATION_1_VF, vf->mac_type);
        EXPECT_EQ(Handle(), _KepDorvVfObject(vas[i])->ParentHandle);
        // One VEB for all VFs, between the main VSI and its uplink.
        ASSERT_EQ(1u, Fw()->sw.vebs.size());
        EXPECT_TRUE(Hw()->vf_veb_created);
        EXPECT_EQ(*Fw()->sw.vebs.begin(), Hw()->veb_seid);
        uint16_t seid = 0;
        const SimFw40VfVsi *vsi = VsiOf(row.index, &seid);
        ASSERT_NE(nullptr, vsi);
        EXPECT_EQ(Hw()->veb_seid, vsi->uplink);
        EXPECT_EQ(DORV_VF_VSI_CONNECTION_TYPE, vsi->connectionType);
        EXPECT_EQ(seid, vf->vf_vsi.seid);
        std::vector<SimFw40MacFilter> filters = FiltersOf(seid);
        ASSERT_EQ(1u, filters.size());
        EXPECT_EQ(DORV_VF_MACVLAN_ADD_FLAGS, filters[0].flags);
        // The filter names the queue by its PF number, not by its place in the VF's range.
        EXPECT_EQ(row.queue, filters[0].queue);
        // The PF queue of the VF is enabled both ways; PF queue 0 stays the PF's.
        EXPECT_TRUE(KepIsQueueEnabled(Handle(), row.queue, true));
        EXPECT_TRUE(KepIsQueueEnabled(Handle(), row.queue, false));
        EXPECT_FALSE(KepIsQueueEnabled(Handle(), 0, true));
        uint32_t queue = 0;
        ASSERT_EQ(0u, KepVfGetCurrentTxQueue(vas[i], &queue));
        EXPECT_EQ(row.queue, queue);
        ASSERT_EQ(0u, KepVfGetCurrentRxQueue(vas[i], &queue, 0));
        EXPECT_EQ(row.queue, queue);
    }
    // The switch configuration shows the VFs' VSIs under the VEB.
    EXPECT_EQ(3u, Fw()->sw.vfVsis.size());

    // Release takes each VF's VSI, filter and queues away; the VEB stays
    // for the VFs still there, and goes with the last one.
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(rows[i].index);
        uint16_t seid = 0;
        // The SEID is fetched before the release; afterwards there is no VSI to read it from, and
        // the filters could not be looked up.
        ASSERT_NE(nullptr, VsiOf(rows[i].index, &seid));
        EXPECT_EQ(0u, Release(vas[i]));
        EXPECT_EQ(nullptr, VsiOf(rows[i].index));
        EXPECT_TRUE(FiltersOf(seid).empty());
        EXPECT_FALSE(KepIsQueueEnabled(Handle(), rows[i].queue, true));
        EXPECT_FALSE(KepIsQueueEnabled(Handle(), rows[i].queue, false));
        // Create brought the admin queue up, so a release that forgot to shut it down would leave
        // the enable bit standing here.
        EXPECT_EQ(0u, Register(DORV_VF_PF_ATQLEN(rows[i].index)));
        EXPECT_EQ(0u, Register(DORV_VF_PF_ARQLEN(rows[i].index)));
        // After the first and second release one VEB remains, after the third none, and the PF's
        // flag has to change in the same step.
        EXPECT_EQ(i < 2 ? 1u : 0u, Fw()->sw.vebs.size());
        EXPECT_EQ(i < 2, Hw()->vf_veb_created);
    }
    // A SEID left over would still name the deleted VEB.
    EXPECT_EQ(0u, Hw()->veb_seid);

    // A VF created later adds a VEB of its own, which a second VF reuses.
    KEP_VIRTUAL_ADAPTER_HANDLE again = nullptr;
    // VF indexes need not be consecutive or start at 0: 4 and 5 take queues 5 and 6.
    ASSERT_EQ(0u, Create(4, &again));
    ASSERT_EQ(1u, Fw()->sw.vebs.size());
    EXPECT_EQ(*Fw()->sw.vebs.begin(), Hw()->veb_seid);
    KEP_VIRTUAL_ADAPTER_HANDLE second = nullptr;
    ASSERT_EQ(0u, Create(5, &second));
    EXPECT_EQ(1u, Fw()->sw.vebs.size());
    // Counted over the whole test: one VEB command for VFs 0 to 2 together, one for 4 and 5.
    EXPECT_EQ(2u, SimFwCommandCount(Device(), 0x0230));
}

TEST_F(DorvVfTest, AdminQueueComesUpAndGoesDownAtTheVfRegisters)
{
    KEP_VIRTUAL_ADAPTER_HANDLE va = nullptr;
    // VF 1 and not 0, so that a register offset that ignores the index would show up in VF 0's
    // registers, which are checked below.
    ASSERT_EQ(0u, Create(1, &va));
    struct dorv_hw *vf = _KepDorvVfRecord(va);
    ASSERT_TRUE(vf->vf_admin_queue_up);
    // Create has already brought the queue up, so each row initializes it again without a shutdown
    // in between: at the creation length, at 32, and at 32 once more.
    const struct {
        uint16_t length;
    } rows[] = {{DORV_VF_AQ_CREATE_LENGTH}, {32}, {32}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.length);
        ASSERT_EQ(0u, KepVfInitializeAdminQ(va, row.length));
        EXPECT_EQ(row.length | DORV_AQ_LEN_ENABLE, Register(DORV_VF_PF_ATQLEN(1)));
        EXPECT_EQ(row.length | DORV_AQ_LEN_ENABLE, Register(DORV_VF_PF_ARQLEN(1)));
        // The 64-bit bus address is split over two registers: 0x123456000 would give 0x23456000 in
        // the low one and 1 in the high one. It is read from the record in each pass, as a new
        // initialization may bring other ring memory.
        EXPECT_EQ(static_cast<uint32_t>(vf->aq.asq.desc_buf.pa), Register(DORV_VF_PF_ATQBAL(1)));
        EXPECT_EQ(static_cast<uint32_t>(vf->aq.asq.desc_buf.pa >> 32), Register(DORV_VF_PF_ATQBAH(1)));
        EXPECT_EQ(static_cast<uint32_t>(vf->aq.arq.desc_buf.pa), Register(DORV_VF_PF_ARQBAL(1)));
        EXPECT_EQ(static_cast<uint32_t>(vf->aq.arq.desc_buf.pa >> 32), Register(DORV_VF_PF_ARQBAH(1)));
        EXPECT_EQ(row.length, vf->aq.asq.count);
        EXPECT_EQ(row.length, vf->aq.arq.count);
        // The VF's ring record carries the offsets of the PF's registers for this VF; this is how
        // the shared send and receive routines can work on the VF's record.
        EXPECT_EQ(DORV_VF_PF_ATQT(1), vf->aq.asq.tail);
        EXPECT_EQ(DORV_VF_PF_ARQH(1), vf->aq.arq.head);
        // The other VFs' registers are untouched.
        EXPECT_EQ(0u, Register(DORV_VF_PF_ATQLEN(0)));
    }
    ASSERT_EQ(0u, KepVfShutdownAdminQ(va));
    EXPECT_EQ(0u, Register(DORV_VF_PF_ATQLEN(1)));
    EXPECT_EQ(0u, Register(DORV_VF_PF_ARQLEN(1)));
    EXPECT_FALSE(vf->vf_admin_queue_up);
    EXPECT_EQ(0u, vf->aq.asq.count);
    EXPECT_EQ(0u, vf->aq.arq.count);
    EXPECT_EQ(nullptr, vf->aq.asq.desc_buf.va);
    // Down already: nothing to do.
    EXPECT_EQ(0u, KepVfShutdownAdminQ(va));

    // A length of 0 is refused, and the queue stays marked as down.
    EXPECT_EQ(KEP_STATUS_ADMINQ_INIT_FAILED, KepVfInitializeAdminQ(va, 0));
    EXPECT_FALSE(vf->vf_admin_queue_up);
}

TEST_F(DorvVfTest, AdminQueueOnlyWhenBothSidesAskForIt)
{
    const struct {
        const char *name;
        bool pfWants;
        uint8_t flag;
        bool up;
    } rows[] = {
        {"both", true, 1, true},
        {"the caller only", false, 1, false},
        {"the PF only", true, 0, false},
    };
    // Each row takes a fresh VF, whose length register no earlier row has written. The VFs stay
    // until TearDown.
    uint32_t index = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Hw()->vf_admin_queue_wanted = row.pfWants;
        KEP_VIRTUAL_ADAPTER_HANDLE va = nullptr;
        ASSERT_EQ(0u, Create(index, &va, row.flag));
        // One missing wish is no error: creation succeeds, and only the queue is left out.
        EXPECT_EQ(row.up, _KepDorvVfRecord(va)->vf_admin_queue_up);
        EXPECT_EQ(row.up ? DORV_VF_AQ_CREATE_LENGTH | DORV_AQ_LEN_ENABLE : 0u, Register(DORV_VF_PF_ATQLEN(index)));
        index++;
    }
}

TEST_F(DorvVfTest, MessagesBetweenPfAndVfArriveByteForByte)
{
    KEP_VIRTUAL_ADAPTER_HANDLE va = nullptr;
    ASSERT_EQ(0u, Create(1, &va));
    struct dorv_hw *vf = _KepDorvVfRecord(va);
    const struct {
        const char *name;
        uint16_t length;
    } rows[] = {{"short", 7}, {"above 512 bytes", 600}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> message(row.length);
        for (uint16_t i = 0; i < row.length; i++) {
            // Gives 3, 10, 17 and so on, with 255 at index 36 and 6 at 37. The values repeat only
            // after 256 bytes, so swapped or shifted bytes show up in the comparison.
            message[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        // PF to VF: the PF's send-to-VF command lands on the VF's receive ring.
        ASSERT_EQ(0, dorv_aq_send_msg_to_vf(Hw(), 1, 0x1234, 0, message.data(), row.length, nullptr));
        std::vector<uint8_t> received(DORV_VF_AQ_BUFFER_SIZE, 0);
        struct dorv_arq_event_info event = {};
        event.buf_len = DORV_VF_AQ_BUFFER_SIZE;
        event.msg_buf = received.data();
        // Preset to a value other than the expected 0, so the check proves that the call wrote it.
        // The same is done in the other receive tests.
        uint16_t pending = 9;
        // Passing the VF's record makes the routine read the VF's receive ring, not the PF's.
        ASSERT_EQ(0, dorv_receive_arq_event(vf, &event, &pending));
        EXPECT_EQ(0u, pending);
        // The message code given to the send command arrives in the high cookie.
        EXPECT_EQ(0x1234u, KepAdminQGetCookieHigh(&event.desc));
        ASSERT_EQ(row.length, event.msg_len);
        EXPECT_EQ(0, std::memcmp(message.data(), received.data(), row.length));

        // VF to PF: a message on the VF's send ring reaches the PF.
        KEP_ADMINQ_DESCRIPTOR desc;
        dorv_fill_default_cmd_desc(&desc, 0x0801);
        // Added to the default flags: the descriptor has a buffer, the firmware is to read it, and
        // it is marked large above the limit. The 600-byte row needs the last mark, the 7-byte row
        // must go without.
        KepAdminQSetFlags(&desc, static_cast<uint16_t>(KepAdminQGetFlags(&desc) | DORV_AQ_FLAG_BUF | DORV_AQ_FLAG_RD |
                                                       (row.length > DORV_AQ_LARGE_BUF ? DORV_AQ_FLAG_LB : 0)));
        KepAdminQSetCookieHigh(&desc, DORV_VF_MESSAGE_COOKIE);
        // A copy is sent, so message stays a sound reference even if the call writes to its
        // buffer.
        std::vector<uint8_t> sent = message;
        ASSERT_EQ(0, dorv_aq_send_command(vf, &desc, sent.data(), row.length, nullptr));
        std::vector<uint8_t> buffer(DORV_VF_AQ_BUFFER_SIZE, 0);
        // In: the room in the buffer. Out: the number of bytes received.
        uint16_t length = static_cast<uint16_t>(buffer.size());
        ASSERT_EQ(0u, KepPfReceiveMessageFromVf(va, buffer.data(), &length));
        ASSERT_EQ(row.length, length);
        EXPECT_EQ(0, std::memcmp(message.data(), buffer.data(), row.length));
    }

    // Nothing waiting: ten tries 10 ms apart.
    std::vector<uint8_t> buffer(64, 0);
    uint16_t length = 64;
    uint64_t start = NowMs();
    EXPECT_EQ(KEP_STATUS_NO_RECEIVE_PENDING, KepPfReceiveMessageFromVf(va, buffer.data(), &length));
    // Ten tries have at least nine gaps of 10 ms between them.
    EXPECT_GE(NowMs() - start, 90u);
    // The VF side has no receive step.
    start = NowMs();
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepVfReceiveMessageFromPf(va, buffer.data(), &length));
    // The status comes after the same wait, not at once.
    EXPECT_GE(NowMs() - start, 90u);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepPfSendMessageToVf(va, 1, buffer.data(), 4));
    // A message longer than the caller's buffer is cut to it.
    std::vector<uint8_t> message(100, 0x5A);
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, 0x0801);
    KepAdminQSetFlags(&desc, static_cast<uint16_t>(KepAdminQGetFlags(&desc) | DORV_AQ_FLAG_BUF | DORV_AQ_FLAG_RD));
    KepAdminQSetCookieHigh(&desc, DORV_VF_MESSAGE_COOKIE);
    ASSERT_EQ(0, dorv_aq_send_command(vf, &desc, message.data(), 100, nullptr));
    length = 16;
    // Twice as long as the 16 bytes announced, so a copy that went too far would put 0x5A into
    // small[16] without leaving the vector.
    std::vector<uint8_t> small(32, 0);
    ASSERT_EQ(0u, KepPfReceiveMessageFromVf(va, small.data(), &length));
    EXPECT_EQ(16u, length);
    EXPECT_EQ(0u, small[16]);
}

TEST_F(DorvVfTest, FailuresAnswerTheirStatuses)
{
    const struct {
        const char *name;
        std::string faults;
        // A range must end below the count: VF 1 has queue 2, and 2 + 1 = 3 is not below 3.
        uint32_t pfQueues;
        KEP_STATUS status;
        // The status is the same in all rows, so these two flags tell how far creation got: first
        // the VEB, then the range check, then the VSI, then its filter.
        bool vsiAdded;
        bool vebAdded;
    } rows[] = {
        {"the range reaches the PF's queue count", "", 3, KEP_STATUS_INITIALIZATION_FAILED, false, true},
        {"the MAC/VLAN element is refused", "port0.fw_io_error = always\nport0.fw_fault_opcode = 0x0250\n",
         kPfQueues, KEP_STATUS_INITIALIZATION_FAILED, true, true},
        {"the VSI is refused", "port0.fw_io_error = always\nport0.fw_fault_opcode = 0x0210\n", kPfQueues,
         KEP_STATUS_INITIALIZATION_FAILED, false, true},
        {"the VEB is refused", "port0.fw_io_error = always\nport0.fw_fault_opcode = 0x0230\n", kPfQueues,
         KEP_STATUS_INITIALIZATION_FAILED, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Faults are handed over when the host starts, so each row needs a host of its own. Its
        // switch is empty too, and nothing from the row before can be counted.
        ASSERT_NO_FATAL_FAILURE(Restart(row.faults));
        Hw()->tx_queue_count = row.pfQueues;
        Hw()->rx_queue_count = row.pfQueues;
        KEP_VIRTUAL_ADAPTER_HANDLE va = nullptr;
        EXPECT_EQ(row.status, Create(1, &va));
        // Even a failed creation hands back a handle, which the caller has to release.
        ASSERT_NE(nullptr, va);
        EXPECT_EQ(row.vsiAdded, VsiOf(1) != nullptr);
        EXPECT_EQ(row.vebAdded, !Fw()->sw.vebs.empty());
        // Release frees what there is, whatever went wrong.
        EXPECT_EQ(0u, Release(va));
    }
}

TEST_F(DorvVfTest, FreeGoesOnPastARefusedFilterRemoval)
{
    ASSERT_NO_FATAL_FAILURE(Restart("port0.fw_io_error = always\nport0.fw_fault_opcode = 0x0251\n"));
    KEP_VIRTUAL_ADAPTER_HANDLE va = nullptr;
    ASSERT_EQ(0u, Create(0, &va));
    uint16_t seid = 0;
    ASSERT_NE(nullptr, VsiOf(0, &seid));
    // The refused removal is reported only at the end: the status tells of the failure, while the
    // steps after it have still been carried out.
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, KepVfFreeTransmitResources(va));
    // The queue is disabled and the VSI deleted (its filter with it).
    EXPECT_FALSE(KepIsQueueEnabled(Handle(), 1, true));
    EXPECT_EQ(nullptr, VsiOf(0));
    EXPECT_TRUE(FiltersOf(seid).empty());
    EXPECT_EQ(0u, _KepDorvVfRecord(va)->vf_vsi.seid);
    // A range that no longer fits the PF's queues is refused before anything is sent.
    Hw()->tx_queue_count = 2;
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, KepVfFreeTransmitResources(va));
    // Put back so that the release in TearDown meets a range that fits.
    Hw()->tx_queue_count = kPfQueues;
}

TEST_F(DorvVfTest, QueueRangesAndCurrentQueues)
{
    KEP_VIRTUAL_ADAPTER_HANDLE va = nullptr;
    ASSERT_EQ(0u, Create(0, &va));
    struct dorv_hw *vf = _KepDorvVfRecord(va);
    // Gives back what Create allocated, so the rows start without a range in use.
    ASSERT_EQ(0u, KepVfFreeTransmitResources(va));
    ASSERT_EQ(0u, KepVfFreeReceiveResources(va));
    const struct {
        const char *name;
        uint32_t count;
        KEP_STATUS status;
        uint32_t first;
    } rows[] = {
        {"no queues", 0, KEP_STATUS_INITIALIZATION_FAILED, 1},
        {"two receive queues", 2, 0, 3},
        {"the range ends at the PF's count", 4, KEP_STATUS_INITIALIZATION_FAILED, 5},
    };
    // With index 0 every range would start at queue 1. As VF 1 the start depends on the count: 0 x
    // 1 + 1 = 1, 2 x 1 + 1 = 3, 4 x 1 + 1 = 5. The last row would need queues 5 to 8, but the PF's
    // highest is 7.
    vf->vf_index = 1;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.status, KepVfAllocateReceiveResources(va, row.count, 0));
        // First queue and count are stored even when the range is refused, so the refused row of
        // four still answers 5 as its current queue below.
        EXPECT_EQ(row.first, vf->vf_first_queue);
        EXPECT_EQ(row.count, vf->vf_queue_count);
        uint32_t queue = 0;
        if (row.count == 0) {
            // An empty range has no current queue to name.
            EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepVfGetCurrentRxQueue(va, &queue, 0));
            EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepVfGetCurrentTxQueue(va, &queue));
        } else {
            ASSERT_EQ(0u, KepVfGetCurrentRxQueue(va, &queue, 0));
            EXPECT_EQ(row.first, queue);
        }
        if (row.status == 0) {
            EXPECT_TRUE(KepIsQueueEnabled(Handle(), row.first, false));
            EXPECT_TRUE(KepIsQueueEnabled(Handle(), row.first + 1, false));
            ASSERT_EQ(0u, KepVfFreeReceiveResources(va));
            EXPECT_FALSE(KepIsQueueEnabled(Handle(), row.first + 1, false));
        }
    }
    // A current queue outside the range is refused.
    ASSERT_EQ(0u, KepVfAllocateReceiveResources(va, 1, 0));
    // The range is now queue 2 alone, so 3 lies just past its end.
    vf->vf_current_queue = vf->vf_first_queue + 1;
    uint32_t queue = 0;
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepVfGetCurrentTxQueue(va, &queue));
    vf->vf_current_queue = vf->vf_first_queue;
    // Freeing a range that no longer fits the PF's queues is refused.
    Hw()->rx_queue_count = 2;
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, KepVfFreeReceiveResources(va));
    // Restored for the release in TearDown, as above.
    Hw()->rx_queue_count = kPfQueues;
}

// Needs only the PF's handle; no virtual adapter is created.
TEST_F(DorvVfTest, PrivateFamilyConstant)
{
    uint32_t constant = 0;
    ASSERT_EQ(0u, KepGetPrivateFamilyConstant(Handle(), &constant));
    EXPECT_EQ(DORV_PRIVATE_FAMILY_CONSTANT, constant);
}

} // namespace
