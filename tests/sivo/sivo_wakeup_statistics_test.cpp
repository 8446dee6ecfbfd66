// The library's wake-up filter test and statistics summary on a simulated
// 100-gigabit adapter prepared for transmit and receive. The wake-up test
// passes through the library's test entry, and fails on its plain
// broadcast frame when every selected filter reports a match
// (wol_false_match). The summary, after frames sent in MAC loopback, counts
// exactly the frames that went out and came back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfamilyhooks.h"
#include "broxfeatures.h"
#include "broxpacket_list.h"
#include "broxsupport.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diag_selftest_checks.h"
#include "kepeeprom.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "sivo_d.h"
#include "sivo_txrx_fixture.h"

namespace {

constexpr uint64_t kWakeUpFiltersTest = 46;

class SivoLibraryTests : public SivoTxRx {
protected:
    // A node of the adapter with the family's hooks and its statistics
    // buffer, as the library opens it, its MAC address the adapter's.
    BROX_ADAPTER_NODE *Node()
    {
        node_ = DiagNodeOf(handle_);
        EXPECT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle_, node_->MacAddress));
        EXPECT_EQ(KEP_SUCCESS, _BroxAllocatePacketHeaderList(node_.get()));
        EXPECT_EQ(KEP_SUCCESS, _BroxSivoInitializeFunctionTable(node_.get()));
        EXPECT_EQ(KEP_SUCCESS, _BroxSivoInitHook(node_.get(), 0));
        EXPECT_EQ(KEP_SUCCESS, _BroxSivoPostInitialize(node_.get()));
        EXPECT_EQ(KEP_SUCCESS, KepAllocateTransmitResources(handle_, 0, 0));
        EXPECT_EQ(KEP_SUCCESS, KepAllocateReceiveResources(handle_, 0, 0));
        return node_.get();
    }
    void TearDown() override
    {
        if (node_ != nullptr) {
            _BroxFreePacketHeaderList(node_.get());
            KEP_FREE(node_->HwStatistics);
        }
        SivoTxRx::TearDown();
    }
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

class SivoWakeUpFilters : public SivoLibraryTests, public ::testing::WithParamInterface<bool> {
protected:
    std::string ExtraAdapterKeys() const override
    {
        return GetParam() ? "\n[faults]\nport0.wol_false_match = yes\n" : "";
    }
};

TEST_P(SivoWakeUpFilters, PassesAndFailsOnThePlainBroadcastFrameWhenEveryFilterMatches)
{
    const bool fault = GetParam();
    BROX_ADAPTER_NODE *node = Node();
    ASSERT_EQ(BroxTestWakeUpFilters, node->Functions.FuncTestWakeUpFilters);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    int32_t stop = 0;
    const KEP_STATUS status = BroxPerformDiagnosticTest(node, nullptr, 0, kWakeUpFiltersTest, &stop, nullptr, nullptr);
    const std::string text = capture.Text();
    EXPECT_EQ(fault ? BROX_STATUS_WAKE_UP_PACKET_NOT_DETECTED : KEP_SUCCESS, status) << text;
    // Both magic packets may wake the port; only the plain frame may not.
    EXPECT_NE(std::string::npos, text.find("BroxTestWakeUpFilters: Filter check for MAG / MC / BC passed!\n")) << text;
    EXPECT_NE(std::string::npos, text.find("BroxTestWakeUpFilters: Filter check for MAG / EX passed!\n")) << text;
    EXPECT_EQ(!fault, text.find("BroxTestWakeUpFilters: Filter check for BC / MC passed!\n") != std::string::npos)
        << text;
    EXPECT_EQ(fault, text.find("BroxTestWakeUpFilters: Error, filter check fail for BC / MC.\n") != std::string::npos)
        << text;
}

INSTANTIATE_TEST_SUITE_P(Faults, SivoWakeUpFilters, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("wol_false_match") : std::string("healthy");
                         });

using SivoStatisticsSummary = SivoLibraryTests;

TEST_F(SivoStatisticsSummary, CountsTheFramesLoopedBackAndNoErrors)
{
    BROX_ADAPTER_NODE *node = Node();
    ASSERT_EQ(_BroxGenericGetHwStatisticsSummary, node->Functions.FuncGetHwStatisticsSummary);
    ASSERT_NO_FATAL_FAILURE(StartLoopback(64, 64));
    uint64_t before[BROX_HW_SUMMARY_COUNT] = {};
    ASSERT_EQ(KEP_SUCCESS, BroxGetHwStatisticsSummary(node, before));
    constexpr uint32_t kFrames = 12;
    BROX_TXRX_PARAMETERS parameters = {};
    for (uint32_t n = 0; n < kFrames; n++) {
        std::vector<uint8_t> frame = Frame(128, static_cast<uint8_t>(n));
        std::memcpy(frame.data(), node->MacAddress, 6);
        uint32_t options = 1;
        ASSERT_EQ(KEP_SUCCESS, _BroxSendOnePacket(node, &parameters, 0, frame.data(), 128, &options));
        std::vector<uint8_t> received(2048);
        uint32_t length = static_cast<uint32_t>(received.size());
        int32_t stop = 0;
        ASSERT_EQ(KEP_SUCCESS,
                  _BroxPollForAndReceivePacket(node, &parameters, 0, received.data(), &length, &stop, nullptr));
    }
    uint64_t after[BROX_HW_SUMMARY_COUNT] = {};
    ASSERT_EQ(KEP_SUCCESS, BroxGetHwStatisticsSummary(node, after));
    EXPECT_EQ(kFrames, after[BROX_HW_SUMMARY_PACKETS_RECEIVED] - before[BROX_HW_SUMMARY_PACKETS_RECEIVED]);
    EXPECT_EQ(kFrames, after[BROX_HW_SUMMARY_PACKETS_TRANSMITTED] - before[BROX_HW_SUMMARY_PACKETS_TRANSMITTED]);
    EXPECT_EQ(before[BROX_HW_SUMMARY_CRC_ERRORS], after[BROX_HW_SUMMARY_CRC_ERRORS]);
    EXPECT_EQ(before[BROX_HW_SUMMARY_PACKETS_DISCARDED], after[BROX_HW_SUMMARY_PACKETS_DISCARDED]);
    // The summary is the hardware statistics' counters 6, 2, 1 and 7.
    uint64_t detailed[BROX_HW_STAT_COUNT] = {};
    ASSERT_EQ(KEP_SUCCESS, BroxGetHwStatistics(node, detailed));
    EXPECT_EQ(detailed[BROX_HW_STAT_PACKETS_RECEIVED], after[BROX_HW_SUMMARY_PACKETS_RECEIVED]);
    EXPECT_EQ(detailed[BROX_HW_STAT_CRC_ERRORS], after[BROX_HW_SUMMARY_CRC_ERRORS]);
    EXPECT_EQ(detailed[BROX_HW_STAT_PACKETS_DISCARDED], after[BROX_HW_SUMMARY_PACKETS_DISCARDED]);
    EXPECT_EQ(detailed[BROX_HW_STAT_PACKETS_TRANSMITTED], after[BROX_HW_SUMMARY_PACKETS_TRANSMITTED]);
}

// Without a hardware statistics hook the summary is not implemented; a
// null summary is refused.
TEST_F(SivoStatisticsSummary, WithoutTheHardwareStatisticsHookIsNotImplemented)
{
    BROX_ADAPTER_NODE *node = Node();
    uint64_t summary[BROX_HW_SUMMARY_COUNT] = {1, 2, 3, 4};
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxGenericGetHwStatisticsSummary(node, nullptr));
    node->Functions.FuncGetHwStatistics = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _BroxGenericGetHwStatisticsSummary(node, summary));
    EXPECT_EQ(1u, summary[0]);
}

} // namespace
