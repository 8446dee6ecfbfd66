// The simulated Gorlance unit steers received frames by the filters the
// module's set-up programmed: in signature mode by the flow's hash, in
// perfect-match mode by the flow's fields under the unit's masks; a frame
// no filter holds is left to the other steering, and the fault switches
// break the match and the queue.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "kepadapterrecords.h"
#include "kepbringup.h"
#include "kepoffload.h"
#include "sim_fw10_gorlance.h"
#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr char kHost[] =
    "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
    "\n[adapter j23]\nfamily = 10g\nlocation = 0000:81:00.0\ndevice = 0x10FB\ndriver = teskn\n";
constexpr uint8_t kBusJ23 = 0x81;
constexpr uint32_t kGorlanceOffload = 0x2000000u;
constexpr uint32_t kNone = SIM_FW10_QUEUES;
constexpr uint8_t kTcp = 6, kUdp = 17;

// An IPv4 frame of the flow, optionally VLAN-tagged.
std::vector<uint8_t> Frame(uint8_t Protocol, uint32_t Source, uint32_t Destination, uint16_t SourcePort,
                           uint16_t DestinationPort, bool Tagged = false)
{
    std::vector<uint8_t> f(12, 0x02);
    if (Tagged) {
        f.insert(f.end(), {0x81, 0x00, 0x20, 0x05});
    }
    f.insert(f.end(), {0x08, 0x00, 0x45, 0, 0, 40, 0, 0, 0, 0, 64, Protocol, 0, 0});
    for (uint32_t word : {Source, Destination}) {
        f.insert(f.end(), {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                           static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
    }
    f.insert(f.end(), {static_cast<uint8_t>(SourcePort >> 8), static_cast<uint8_t>(SourcePort),
                       static_cast<uint8_t>(DestinationPort >> 8), static_cast<uint8_t>(DestinationPort)});
    f.resize(f.size() + 16, 0);
    return f;
}

class TeskGlncSteerTest : public TeskOnSimHost {
protected:
    TeskGlncSteerTest() : TeskOnSimHost(kHost) {}
    void TearDown() override
    {
        adapter_.reset();
        TeskOnSimHost::TearDown();
    }
    // The module's set-up of the filters: entry 0 the flow 10.0.0.1:0x1234
    // to 192.168.1.10:80 over TCP on queue 5, entry 1 the same over UDP on
    // queue 9 (with a zero source address in perfect mode: the source is
    // then not compared for any filter); every other entry left out.
    void SetUpFilters(uint8_t Perfect, bool AnySource)
    {
        adapter_ = std::make_unique<TeskOpenedAdapter>(kBusJ23);
        ASSERT_EQ(0u, adapter_->Status);
        KEP_ADAPTER_HANDLE handle = adapter_->Handle;
        const uint32_t count = KepGetFilterCount(handle, KEP_FILTER_KIND_FLOW_STEERING);
        ASSERT_GT(count, 2u);
        std::vector<KEP_GORLANCE_FILTER_ENTRY> filters(count);
        std::memset(filters.data(), 0, count * sizeof(KEP_GORLANCE_FILTER_ENTRY));
        for (uint32_t i = 2; i < count; i++) {
            filters[i].RemoveFilter = 1;
        }
        filters[0].SourceAddress[3] = 0x0A000001u;
        filters[0].DestinationAddress[3] = 0xC0A8010Au;
        filters[0].SourcePort = 0x1234;
        filters[0].DestinationPort = 80;
        filters[0].FlexibleWord = 0x0800;
        filters[0].Kind = 0;
        filters[0].TargetQueue = 5;
        filters[1] = filters[0];
        filters[1].Kind = 1;
        filters[1].TargetQueue = 9;
        if (AnySource) {
            filters[1].SourceAddress[3] = 0;
        }
        KEP_GORLANCE_CONFIGURATION configuration;
        std::memset(&configuration, 0, sizeof(configuration));
        configuration.Filters = filters.data();
        configuration.PerfectMatch = Perfect;
        configuration.ReinitializeTables = 1;
        ASSERT_EQ(KEP_SUCCESS, KepSetGorlanceConfiguration(handle, &configuration, true));
        ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, kGorlanceOffload));
    }
    static uint32_t QueueOf(const std::vector<uint8_t> &Frame)
    {
        return SimFw10GorlanceQueue(SimFw10Of(TeskSimDevice(kBusJ23)), Frame);
    }
    std::unique_ptr<TeskOpenedAdapter> adapter_;
};

// Both modes: each filter's flow on its queue, another flow or another
// transport nowhere; switched off, nothing is steered.
TEST_F(TeskGlncSteerTest, EachModeSteersAFiltersFlowToItsQueueAndNothingElse)
{
    for (uint8_t perfect : {0, 1}) {
        SCOPED_TRACE(perfect);
        SetUpFilters(perfect, false);
        EXPECT_EQ(5u, QueueOf(Frame(kTcp, 0x0A000001u, 0xC0A8010Au, 0x1234, 80)));
        EXPECT_EQ(9u, QueueOf(Frame(kUdp, 0x0A000001u, 0xC0A8010Au, 0x1234, 80)));
        EXPECT_EQ(kNone, QueueOf(Frame(kTcp, 0x0A000002u, 0xC0A8010Au, 0x1234, 80)));
        EXPECT_EQ(kNone, QueueOf(Frame(kTcp, 0x0A000001u, 0xC0A8010Au, 0x1235, 80)));
        EXPECT_EQ(kNone, QueueOf(Frame(kTcp, 0x0A000001u, 0xC0A8010Bu, 0x1234, 80)));
        EXPECT_EQ(kNone, QueueOf(Frame(kTcp, 0x0A000001u, 0xC0A8010Au, 0x1234, 81)));
        EXPECT_EQ(kNone, QueueOf(Frame(132, 0x0A000001u, 0xC0A8010Au, 0x1234, 80)));
        ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(adapter_->Handle, 0));
        EXPECT_EQ(kNone, QueueOf(Frame(kTcp, 0x0A000001u, 0xC0A8010Au, 0x1234, 80)));
    }
}

// Perfect match compares under the masks the module programmed: with a
// source address left zero the source is compared for no filter, and the
// VLAN word, which the filters do not set, is never compared.
TEST_F(TeskGlncSteerTest, PerfectMatchComparesOnlyTheMaskedFields)
{
    SetUpFilters(1, true);
    EXPECT_EQ(5u, QueueOf(Frame(kTcp, 0x0B0B0B0Bu, 0xC0A8010Au, 0x1234, 80)));
    EXPECT_EQ(9u, QueueOf(Frame(kUdp, 0x01020304u, 0xC0A8010Au, 0x1234, 80)));
    EXPECT_EQ(kNone, QueueOf(Frame(kUdp, 0x01020304u, 0xC0A8010Au, 0x1234, 8080)));
    // A tagged frame: its flexible bytes (at the EtherType's place) are the tag's.
    EXPECT_EQ(kNone, QueueOf(Frame(kTcp, 0x0A000001u, 0xC0A8010Au, 0x1234, 80, true)));
}

// The fault switches: no filter holds a frame, or a held frame goes one
// queue on; without them the same set-up steers the flow to its queue.
TEST_F(TeskGlncSteerTest, TheFaultSwitchesBreakTheMatchAndTheQueue)
{
    const struct {
        bool QueueWrong;
        bool NoMatch;
        uint32_t Expected;
    } rows[] = {{true, false, 6}, {false, true, kNone}, {false, false, 5}};
    for (uint8_t perfect : {0, 1}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::to_string(perfect) + " " + std::to_string(row.Expected));
            adapter_.reset();
            SetFault("j23.glnc_queue_wrong", row.QueueWrong ? "yes" : "off");
            SetFault("j23.glnc_no_match", row.NoMatch ? "yes" : "off");
            SetUpFilters(perfect, false);
            EXPECT_EQ(row.Expected, QueueOf(Frame(kTcp, 0x0A000001u, 0xC0A8010Au, 0x1234, 80)));
        }
    }
}

} // namespace
