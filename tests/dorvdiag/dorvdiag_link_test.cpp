// The 40-gigabit link hooks and the loopback command of the diagnostics'
// shared code on simulated adapters: the link poll waits the family's
// time-out (longer on the 25-gigabit boards) for a link that does not come
// and returns at once when the operator stops the test; the loopback
// command gives the firmware the loop of each link-settings mode and
// reports a command the firmware refuses.
#include <gtest/gtest.h>

#include "broxdiag_engine.h"
#include "dorv_d_shared.h"
#include "dorv_i.h"
#include "dorvdiag_fixture.h"
#include "kepos_time.h"
#include "sim_fw40_i.h"
#include "sim_host.h"

namespace {

uint64_t NowMs() { return KepGetTimeStamp() / KepGetTimeStampsPerMillisecond(); }

SimFw40 *FwOf(const DorvDiagAdapter &Adapter)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.name == Adapter.Name) {
            return SimFw40Of(SimDeviceOf(adapter));
        }
    }
    return nullptr;
}

TEST_F(DorvDiagTest, TheLinkPollWaitsTheFamilysTimeOutForALinkThatDoesNotComeAndStopsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        const char *Name;
        DorvDiagAdapter Adapter;
        uint32_t Timeout;
        int32_t Stop;
        uint64_t Waited;
    } rows[] = {
        {"first generation, default", kDorvGen1, 0, 0, 20000},
        {"25-gigabit, default", kDorv25G, 0, 0, 120000},
        {"given time-out", kDorv25G, 500, 0, 500},
        {"stopped", kDorvGen1, 0, 1, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        BROX_ADAPTER_NODE *node = Open(row.Adapter);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncPollForValidLink);
        int32_t stop = row.Stop;
        const uint64_t start = NowMs();
        EXPECT_FALSE(_BroxPollForValidLink(node, &stop, row.Timeout));
        EXPECT_EQ(row.Waited, NowMs() - start);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(DorvDiagTest, TheLoopbackCommandGivesTheFirmwareTheLoopOfEachMode)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    SimFw40 *fw = FwOf(kDorvGen1);
    ASSERT_NE(nullptr, fw);
    struct dorv_hw *hw = _KepDorvHw(node->AdapterHandle);
    // Modes 1 and 2 loop locally (type 3), mode 4 externally (type 1),
    // any other takes the loop off.
    const struct {
        uint32_t Mode;
        uint8_t Type;
    } rows[] = {{1, 3}, {0, 0}, {2, 3}, {6, 0}, {4, 1}, {7, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Mode);
        EXPECT_EQ(DORV_SUCCESS, dorv_diag_set_loopback(hw, row.Mode));
        EXPECT_EQ(row.Type, fw->phyConfig.loopbackType);
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DorvDiagTest, TheLoopbackCommandReportsTheFirmwaresRefusal)
{
    ASSERT_NO_FATAL_FAILURE(Start("dorv0.fw_io_error = 1000\ndorv0.fw_fault_opcode = 0x0618\n"));
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(DORV_ERR_DIAG_TEST_FAILED, dorv_diag_set_loopback(_KepDorvHw(node->AdapterHandle), 1));
    EXPECT_EQ(0u, FwOf(kDorvGen1)->phyConfig.loopbackType);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
