// The J63 firmware debug dump and firmware log against the simulated
// firmware: dumps read chunk by chunk and reassembled, the position checks
// that end a dump the firmware does not move on, the log configuration
// round trip and the polled log data.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "debug_capture.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepfirmwarerecords.h"
#include "kepfunctiontable.h"
#include "sim_control.h"
#include "sim_fw_debug_dump.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_fwdebug_ops.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr uint8_t kBus = 0x61;
constexpr uint32_t kClusters = 2;
constexpr uint32_t kTables = 3;

class TeskJ63FwDebug : public TeskOnSimHost {
protected:
    TeskJ63FwDebug() : TeskOnSimHost(kTeskJ63SimHost) {}
};

TEST_F(TeskJ63FwDebug, ClusterTypesOfTheGeneration)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const struct {
        uint32_t Type;
        KEP_STATUS Available; // status of the availability query
        bool Has;
        KEP_STATUS Init;
        uint32_t Id; // the cluster, or ~0 when the ID query refuses the type
    } cases[] = {
        {0, KEP_SUCCESS, false, KEP_STATUS_NOT_IMPLEMENTED, ~0u},
        {12, KEP_SUCCESS, false, KEP_STATUS_NOT_IMPLEMENTED, ~0u},
        {13, KEP_SUCCESS, true, KEP_SUCCESS, 0},
        {16, KEP_SUCCESS, true, KEP_SUCCESS, 1},
        {17, KEP_SUCCESS, false, KEP_STATUS_NOT_IMPLEMENTED, ~0u},
        {18, KEP_INVALID_PARAMETER, false, KEP_INVALID_PARAMETER, ~0u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        bool has = !c.Has;
        EXPECT_EQ(c.Available, KepIsFwDebugDumpClusterAvailable(adapter.Handle, c.Type, &has));
        if (c.Available == KEP_SUCCESS) {
            EXPECT_EQ(c.Has, has);
        }
        EXPECT_EQ(c.Init, KepInitializeFwDebugDump(adapter.Handle, c.Type));
        uint32_t id = 0xAA;
        EXPECT_EQ(c.Id == ~0u ? KEP_INVALID_PARAMETER : KEP_SUCCESS,
                  KepGetFwDebugDumpClusterIndex(adapter.Handle, c.Type, &id));
        if (c.Id != ~0u) {
            EXPECT_EQ(c.Id, id);
        }
    }
}

// A partial dump of each cluster, read in chunks smaller than a table,
// reassembles to the firmware's tables; once it ends, the next acquire
// needs a new initialization, as does one without any.
TEST_F(TeskJ63FwDebug, PartialDumpReassemblesEachClustersTables)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    std::vector<uint8_t> chunk(700);
    uint16_t size = static_cast<uint16_t>(chunk.size());
    bool more = true;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
              KepAcquireFwDebugDump(adapter.Handle, chunk.data(), &size, &more, nullptr, nullptr));
    for (uint32_t type : {13u, 16u}) {
        SCOPED_TRACE(type);
        const uint32_t cluster = type == 13 ? 0 : 1;
        ASSERT_EQ(KEP_SUCCESS, KepInitializeFwDebugDump(adapter.Handle, type));
        std::map<uint16_t, std::vector<uint8_t>> tables;
        uint16_t table = 0;
        uint32_t offset = 0;
        uint32_t calls = 0;
        do {
            const uint16_t reading = table;
            size = static_cast<uint16_t>(chunk.size());
            ASSERT_EQ(KEP_SUCCESS,
                      KepAcquireFwDebugDump(adapter.Handle, chunk.data(), &size, &more, &table, &offset));
            tables[reading].insert(tables[reading].end(), chunk.begin(), chunk.begin() + size);
            ASSERT_LT(++calls, 100u);
        } while (more);
        EXPECT_EQ(0xFFFFu, table);
        EXPECT_EQ(0xFFFFFFFFu, offset);
        ASSERT_EQ(kTables, tables.size());
        for (uint16_t t = 0; t < kTables; t++) {
            SCOPED_TRACE(t);
            EXPECT_EQ(SimFwDumpTableBytes(cluster, t), tables[t]);
        }
        size = static_cast<uint16_t>(chunk.size());
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
                  KepAcquireFwDebugDump(adapter.Handle, chunk.data(), &size, &more, nullptr, nullptr));
    }
}

// The full dump walks both clusters with the caller's position and leaves
// it at 0, 0, 0.
TEST_F(TeskJ63FwDebug, FullDumpWalksAllClusters)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    std::vector<uint8_t> chunk(1024);
    std::map<std::pair<uint16_t, uint16_t>, std::vector<uint8_t>> tables;
    uint16_t cluster = 0;
    uint16_t table = 0;
    uint32_t offset = 0;
    bool more = false;
    uint32_t calls = 0;
    do {
        const auto reading = std::make_pair(cluster, table);
        uint16_t size = static_cast<uint16_t>(chunk.size());
        ASSERT_EQ(KEP_SUCCESS, KepAcquireFullFwDebugDump(adapter.Handle, chunk.data(), &size, &more, &cluster, &table,
                                                         &offset));
        tables[reading].insert(tables[reading].end(), chunk.begin(), chunk.begin() + size);
        ASSERT_LT(++calls, 100u);
    } while (more);
    EXPECT_EQ(0u, cluster);
    EXPECT_EQ(0u, table);
    EXPECT_EQ(0u, offset);
    ASSERT_EQ(kClusters * kTables, tables.size());
    for (uint16_t c = 0; c < kClusters; c++) {
        for (uint16_t t = 0; t < kTables; t++) {
            SCOPED_TRACE(std::to_string(c) + "/" + std::to_string(t));
            EXPECT_EQ(SimFwDumpTableBytes(c, t), tables[std::make_pair(c, t)]);
        }
    }
}

// A firmware that answers without moving on ends the dump: the command
// fault status, the more-data flag false, and the cursor closed.
TEST_F(TeskJ63FwDebug, AnAnswerThatDoesNotMoveOnEndsTheDump)
{
    const struct {
        const char *Stall;
        const char *Line;
        const char *FullLine;
    } cases[] = {
        {"position", "Error: Neither NextTableId nor NextIndex was incremented\n",
         "ERROR: Neither NextClusterId, NextTableId nor NextLineIndex was incremented\n"},
        {"table", "Error: NextTableId was not incremented\n", "ERROR: NextTableId was not incremented\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Stall);
        SetFault("j63.debug_dump_stall", c.Stall);
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        std::vector<uint8_t> chunk(4096);
        uint16_t size = static_cast<uint16_t>(chunk.size());
        bool more = true;
        ASSERT_EQ(KEP_SUCCESS, KepInitializeFwDebugDump(adapter.Handle, 13));
        {
            DebugCapture capture(0xFFFFFFFFu);
            EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED,
                      KepAcquireFwDebugDump(adapter.Handle, chunk.data(), &size, &more, nullptr, nullptr));
            EXPECT_NE(std::string::npos, capture.Text().find(c.Line)) << capture.Text();
        }
        EXPECT_FALSE(more);
        size = static_cast<uint16_t>(chunk.size());
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
                  KepAcquireFwDebugDump(adapter.Handle, chunk.data(), &size, &more, nullptr, nullptr));
        uint16_t cluster = 0;
        uint16_t table = 0;
        uint32_t offset = 0;
        more = true;
        DebugCapture capture(0xFFFFFFFFu);
        EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepAcquireFullFwDebugDump(adapter.Handle, chunk.data(), &size,
                                                                              &more, &cluster, &table, &offset));
        EXPECT_NE(std::string::npos, capture.Text().find(c.FullLine)) << capture.Text();
        EXPECT_FALSE(more);
    }
}

KEP_FW_LOG_CONFIGURATION Unchanged()
{
    KEP_FW_LOG_CONFIGURATION config = {};
    for (uint32_t &level : config.Levels) {
        level = KEP_FW_LOG_LEVEL_UNCHANGED;
    }
    return config;
}

// The configuration round trip: every module is sent, with level 0 where
// the caller leaves it unchanged; module 22 is neither sent nor reported;
// mechanism and selector are the module's own.
TEST_F(TeskJ63FwDebug, LogConfigurationRoundTrip)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_FW_LOG_CONFIGURATION set = Unchanged();
    set.Mechanism = KEP_FW_LOG_MECHANISM_POLLING;
    set.Selector = 1;
    set.Resolution = 20;
    set.SecondaryOutput = 1;
    set.Levels[3] = 2;
    set.Levels[22] = 4;
    set.Levels[31] = 3;
    ASSERT_EQ(KEP_SUCCESS, KepSetFwLogConfiguration(adapter.Handle, &set));
    KEP_FW_LOG_CONFIGURATION got = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetFwLogConfiguration(adapter.Handle, &got));
    EXPECT_EQ(KEP_FW_LOG_MECHANISM_POLLING, got.Mechanism);
    EXPECT_EQ(1u, got.Selector);
    EXPECT_EQ(20u, got.Resolution);
    EXPECT_EQ(1u, got.SecondaryOutput);
    EXPECT_EQ(31u, got.ModuleCount);
    for (uint32_t i = 0; i < KEP_FW_LOG_MODULE_COUNT; i++) {
        SCOPED_TRACE(i);
        const uint32_t expected = i == 22 ? KEP_FW_LOG_LEVEL_UNCHANGED : i == 3 ? 2u : i == 31 ? 3u : 0u;
        EXPECT_EQ(expected, got.Levels[i]);
    }
    // All unchanged still sends every module, at level 0.
    KEP_FW_LOG_CONFIGURATION again = Unchanged();
    again.Resolution = 1;
    ASSERT_EQ(KEP_SUCCESS, KepSetFwLogConfiguration(adapter.Handle, &again));
    ASSERT_EQ(KEP_SUCCESS, KepGetFwLogConfiguration(adapter.Handle, &got));
    EXPECT_EQ(KEP_FW_LOG_MECHANISM_EVENTS, got.Mechanism);
    EXPECT_EQ(0u, got.SecondaryOutput);
    for (uint32_t i = 0; i < KEP_FW_LOG_MODULE_COUNT; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i == 22 ? KEP_FW_LOG_LEVEL_UNCHANGED : 0u, got.Levels[i]);
    }
    // A resolution the shared code refuses is a failed set that keeps the
    // module's settings.
    KEP_FW_LOG_CONFIGURATION bad = Unchanged();
    bad.Mechanism = KEP_FW_LOG_MECHANISM_POLLING;
    bad.Resolution = 0;
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepSetFwLogConfiguration(adapter.Handle, &bad));
    ASSERT_EQ(KEP_SUCCESS, KepGetFwLogConfiguration(adapter.Handle, &got));
    EXPECT_EQ(KEP_FW_LOG_MECHANISM_EVENTS, got.Mechanism);
}

std::string Drain(KEP_ADAPTER_HANDLE Handle, uint32_t Piece)
{
    std::string text;
    for (uint32_t calls = 0; calls < 200; calls++) {
        std::vector<char> buffer(Piece);
        uint32_t size = Piece;
        EXPECT_EQ(KEP_SUCCESS, KepAcquireFwLogs(Handle, buffer.data(), &size));
        if (size == 0) {
            break;
        }
        text.append(buffer.data(), size);
    }
    return text;
}

// Polled log data of the selected log, and its clear.
TEST_F(TeskJ63FwDebug, PolledLogDataOfTheSelectedLogAndItsClear)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_FW_LOG_CONFIGURATION config = Unchanged();
    config.Mechanism = KEP_FW_LOG_MECHANISM_POLLING;
    config.Selector = 1;
    config.Resolution = 10;
    ASSERT_EQ(KEP_SUCCESS, KepSetFwLogConfiguration(adapter.Handle, &config));
    EXPECT_EQ(KEP_SUCCESS, KepStartFwLogAcquisition(adapter.Handle)) << "polling needs no registration";
    const std::string one = Drain(adapter.Handle, 50);
    EXPECT_EQ(0u, one.find("J63 firmware log 1 line 0\n"));
    EXPECT_NE(std::string::npos, one.find("J63 firmware log 1 line 7\n"));
    EXPECT_EQ(std::string::npos, one.find("log 0")) << one;

    config.Selector = 0;
    ASSERT_EQ(KEP_SUCCESS, KepSetFwLogConfiguration(adapter.Handle, &config));
    std::vector<char> buffer(30);
    uint32_t size = 30;
    ASSERT_EQ(KEP_SUCCESS, KepAcquireFwLogs(adapter.Handle, buffer.data(), &size));
    EXPECT_EQ(30u, size);
    EXPECT_EQ(KEP_SUCCESS, KepResetFwLog(adapter.Handle));
    EXPECT_EQ("", Drain(adapter.Handle, 50)) << "the clear emptied log 0";
}

// Asynchronous delivery: refused through the tools' window; on the driver's
// window registration and unregistration reach the firmware, and without an
// event the acquisition gives up after 1000 ms.
TEST_F(TeskJ63FwDebug, EventDeliveryNeedsTheDriversWindow)
{
    {
        TeskOpenedAdapter tools(kBus);
        ASSERT_EQ(KEP_SUCCESS, tools.Status);
        ASSERT_TRUE(tools.Hw()->tools_aci_mode);
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepStartFwLogAcquisition(tools.Handle));
        std::vector<char> buffer(64);
        uint32_t size = 64;
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepAcquireFwLogs(tools.Handle, buffer.data(), &size));
    }
    TeskOpenedAdapter direct(kBus, kTeskNvmInitFlags | TESK_INIT_KEEP_DIRECT_NVM);
    ASSERT_EQ(KEP_SUCCESS, direct.Status);
    ASSERT_FALSE(direct.Hw()->tools_aci_mode);
    ASSERT_EQ(KEP_SUCCESS, KepStartFwLogAcquisition(direct.Handle));
    EXPECT_NE(0u, direct.Hw()->fwlog_cfg.options & TESK_FWLOG_OPTION_IS_REGISTERED);
    std::vector<char> buffer(64);
    uint32_t size = 64;
    const uint64_t before = SimClockNow();
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepAcquireFwLogs(direct.Handle, buffer.data(), &size));
    EXPECT_EQ(0u, size);
    const uint64_t waitedMs = (SimClockNow() - before) / 1000000u;
    EXPECT_GE(waitedMs, 1000u);
    EXPECT_LT(waitedMs, 1100u);
    ASSERT_EQ(KEP_SUCCESS, KepStopFwLogAcquisition(direct.Handle));
    EXPECT_EQ(0u, direct.Hw()->fwlog_cfg.options & TESK_FWLOG_OPTION_IS_REGISTERED);
}

} // namespace
