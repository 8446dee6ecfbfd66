// The 100-gigabit firmware debug dump and firmware log against the simulated
// firmware, through the access layer's entry points: the cluster tables of
// both chip kinds, single-cluster and whole dumps read chunk by chunk and
// reassembled, the answers that end a dump, the log configuration round
// trip, polled log data and the clear.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "debug_capture.h"
#include "kepadminq.h"
#include "kepfirmwarerecords.h"
#include "kepfunctiontable.h"
#include "kepmactypes.h"
#include "sim_fw100_i.h"
#include "sim_fw_debug_dump.h"
#include "sivo_brought_up.h"

namespace {

constexpr uint16_t kDumpOpcode = 0xFF08;
constexpr uint16_t kLogConfigOpcode = 0xFF30;

class SivoFwDebug : public SivoBroughtUp {
protected:
    void SetFault(const std::string &Name, const std::string &Value)
    {
        std::string error;
        ASSERT_TRUE(host_->SetFault("port0." + Name, Value, &error)) << error;
    }
    KEP_ADAPTER_STRUCTURE *Record() { return _KepSivoGetAdapter(handle_); }
    SimFwLog &FirmwareLog() { return SimFw100Of(SivoSimDevice())->fwLog; }

    // Reads the initialized cluster to its end in chunks of ChunkBytes; the
    // bytes of each table, in table order.
    std::map<uint16_t, std::vector<uint8_t>> ReadCluster(uint32_t ChunkBytes, uint16_t *LastTable)
    {
        std::map<uint16_t, std::vector<uint8_t>> tables;
        std::vector<uint8_t> chunk(ChunkBytes);
        uint16_t table = 0;
        uint32_t index = 0;
        bool more = false;
        uint32_t calls = 0;
        do {
            const uint16_t reading = table;
            uint16_t size = static_cast<uint16_t>(chunk.size());
            EXPECT_EQ(KEP_SUCCESS, KepAcquireFwDebugDump(handle_, chunk.data(), &size, &more, &table, &index));
            tables[reading].insert(tables[reading].end(), chunk.begin(), chunk.begin() + size);
            if (++calls > 200) {
                ADD_FAILURE() << "the dump does not end";
                break;
            }
        } while (more);
        EXPECT_EQ(0xFFFFFFFFu, index);
        *LastTable = table;
        return tables;
    }
};

TEST_F(SivoFwDebug, ClusterTypesOfEachChipKind)
{
    const struct {
        uint64_t Mac;
        uint32_t ScMac; // shared-code MAC type
        uint32_t Type;
        KEP_STATUS Available;
        bool Has;
        KEP_STATUS Init;
        uint32_t Id; // ~0: the ID lookup refuses the type
    } cases[] = {
        {KEP_MAC_TYPE_100G_W26, 2, 1, KEP_SUCCESS, true, KEP_SUCCESS, 0},
        {KEP_MAC_TYPE_100G_W26, 2, 13, KEP_SUCCESS, true, KEP_SUCCESS, 5},
        {KEP_MAC_TYPE_100G_W26, 2, 16, KEP_SUCCESS, true, KEP_SUCCESS, 21},
        {KEP_MAC_TYPE_100G_W26, 2, 17, KEP_SUCCESS, true, KEP_SUCCESS, 22},
        {KEP_MAC_TYPE_100G_W26, 6, 17, KEP_SUCCESS, false, KEP_SUCCESS, 22},
        {KEP_MAC_TYPE_100G_W26, 2, 3, KEP_SUCCESS, false, KEP_STATUS_NOT_IMPLEMENTED, ~0u},
        {KEP_MAC_TYPE_100G_W26, 2, 18, KEP_INVALID_PARAMETER, false, KEP_INVALID_PARAMETER, ~0u},
        {KEP_MAC_TYPE_100G_W27, 2, 1, KEP_SUCCESS, true, KEP_SUCCESS, 100},
        {KEP_MAC_TYPE_100G_W27, 2, 16, KEP_SUCCESS, true, KEP_SUCCESS, 121},
        {KEP_MAC_TYPE_100G_W27, 2, 17, KEP_SUCCESS, false, KEP_STATUS_NOT_IMPLEMENTED, ~0u},
        {KEP_MAC_TYPE_100G_W27, 2, 18, KEP_INVALID_PARAMETER, false, KEP_INVALID_PARAMETER, ~0u},
    };
    const uint64_t mac = Record()->MacType;
    const uint32_t scMac = hw_->mac_type;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "MAC 0x" << std::hex << c.Mac << std::dec << "/" << c.ScMac << ", type "
                                        << c.Type);
        Record()->MacType = c.Mac;
        hw_->mac_type = c.ScMac;
        bool has = !c.Has;
        EXPECT_EQ(c.Available, KepIsFwDebugDumpClusterAvailable(handle_, c.Type, &has));
        if (c.Available == KEP_SUCCESS) {
            EXPECT_EQ(c.Has, has);
        }
        hw_->fw_dump_enabled = 0;
        EXPECT_EQ(c.Init, KepInitializeFwDebugDump(handle_, c.Type));
        EXPECT_EQ(c.Init == KEP_SUCCESS ? 1 : 0, hw_->fw_dump_enabled);
        if (c.Init == KEP_SUCCESS) {
            EXPECT_EQ(c.Id, hw_->fw_dump_cluster);
        }
        uint32_t id = 0xAA;
        EXPECT_EQ(c.Id == ~0u ? KEP_INVALID_PARAMETER : KEP_SUCCESS, KepGetFwDebugDumpClusterIndex(handle_, c.Type, &id));
        if (c.Id != ~0u) {
            EXPECT_EQ(c.Id, id);
        }
    }
    Record()->MacType = mac;
    hw_->mac_type = scMac;
}

// A single-cluster dump, in chunks smaller than a table, reassembles to
// what the firmware holds; a finished dump needs a new initialization, and
// so does a dump never initialized. No chunk keeps the tools queue.
TEST_F(SivoFwDebug, SingleClusterDumpReassemblesTheFirmwaresTables)
{
    std::vector<uint8_t> chunk(512);
    uint16_t size = static_cast<uint16_t>(chunk.size());
    bool more = true;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
              KepAcquireFwDebugDump(handle_, chunk.data(), &size, &more, nullptr, nullptr));
    const uint64_t mac = Record()->MacType;
    const struct {
        uint64_t Mac;
        uint32_t Type;
        uint32_t Cluster;
        uint32_t Chunk;
    } cases[] = {{KEP_MAC_TYPE_100G_W26, 1, 0, 700},
                 {KEP_MAC_TYPE_100G_W26, 16, 21, 1000},
                 {KEP_MAC_TYPE_100G_W27, 16, 121, 4096}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Cluster);
        Record()->MacType = c.Mac;
        ASSERT_EQ(KEP_SUCCESS, KepInitializeFwDebugDump(handle_, c.Type));
        const uint64_t before = SimFwCommandCount(SivoSimDevice(), kDumpOpcode);
        uint16_t last = 0;
        std::map<uint16_t, std::vector<uint8_t>> tables = ReadCluster(c.Chunk, &last);
        EXPECT_EQ(0xFFFFu, last);
        ASSERT_EQ(SIM_FW100_DUMP_TABLES, tables.size());
        uint64_t bytes = 0;
        for (uint16_t t = 0; t < SIM_FW100_DUMP_TABLES; t++) {
            SCOPED_TRACE(t);
            EXPECT_EQ(SimFwDumpTableBytes(c.Cluster, t), tables[t]);
            bytes += tables[t].size();
        }
        // One command a chunk: every table's chunks but its last are full.
        uint64_t chunks = 0;
        for (uint16_t t = 0; t < SIM_FW100_DUMP_TABLES; t++) {
            chunks += (SimFwDumpTableLength(c.Cluster, t) + c.Chunk - 1) / c.Chunk;
        }
        EXPECT_EQ(chunks, SimFwCommandCount(SivoSimDevice(), kDumpOpcode) - before);
        EXPECT_EQ(0, hw_->tools_q_ref_count);
        EXPECT_EQ(0, hw_->fw_dump_enabled);
        size = static_cast<uint16_t>(chunk.size());
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
                  KepAcquireFwDebugDump(handle_, chunk.data(), &size, &more, nullptr, nullptr));
    }
    Record()->MacType = mac;
}

// The whole dump walks every cluster the firmware has, with the caller's
// position, and leaves it at 0, 0, 0.
TEST_F(SivoFwDebug, WholeDumpWalksEveryCluster)
{
    std::vector<uint8_t> chunk(2048);
    std::map<std::pair<uint16_t, uint16_t>, std::vector<uint8_t>> tables;
    uint16_t cluster = 0;
    uint16_t table = 0;
    uint32_t index = 0;
    bool more = false;
    uint32_t calls = 0;
    do {
        const auto reading = std::make_pair(cluster, table);
        uint16_t size = static_cast<uint16_t>(chunk.size());
        ASSERT_EQ(KEP_SUCCESS,
                  KepAcquireFullFwDebugDump(handle_, chunk.data(), &size, &more, &cluster, &table, &index));
        tables[reading].insert(tables[reading].end(), chunk.begin(), chunk.begin() + size);
        ASSERT_LT(++calls, 1000u);
    } while (more);
    EXPECT_EQ(0u, cluster);
    EXPECT_EQ(0u, table);
    EXPECT_EQ(0u, index);
    EXPECT_EQ(0, hw_->tools_q_ref_count);
    ASSERT_EQ(kSimFw100DumpClusterCount * SIM_FW100_DUMP_TABLES, tables.size());
    for (uint32_t i = 0; i < kSimFw100DumpClusterCount; i++) {
        const uint16_t c = kSimFw100DumpClusters[i];
        for (uint16_t t = 0; t < SIM_FW100_DUMP_TABLES; t++) {
            SCOPED_TRACE(std::to_string(c) + "/" + std::to_string(t));
            EXPECT_EQ(SimFwDumpTableBytes(c, t), tables[std::make_pair(c, t)]);
        }
    }
}

// A firmware that answers without moving on ends the dump with the command
// fault status; the single-cluster dump then needs a new initialization.
struct STALL_CASE {
    const char *Stall;
    const char *Line;
    const char *FullLine;
};

class SivoFwDebugStall : public SivoFwDebug, public testing::WithParamInterface<STALL_CASE> {
protected:
    std::string ExtraAdapterKeys() const override
    {
        return std::string("\n[faults]\nport0.debug_dump_stall = ") + GetParam().Stall + "\n";
    }
};

TEST_P(SivoFwDebugStall, AnAnswerThatDoesNotMoveOnEndsTheDump)
{
    const STALL_CASE &c = GetParam();
    std::vector<uint8_t> chunk(4096);
    uint16_t size = static_cast<uint16_t>(chunk.size());
    bool more = true;
    ASSERT_EQ(KEP_SUCCESS, KepInitializeFwDebugDump(handle_, 1));
    {
        DebugCapture capture(kSivoModuleLogMask);
        EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED,
                  KepAcquireFwDebugDump(handle_, chunk.data(), &size, &more, nullptr, nullptr));
        EXPECT_NE(std::string::npos, capture.Text().find(c.Line)) << capture.Text();
    }
    EXPECT_FALSE(more);
    EXPECT_EQ(0, hw_->tools_q_ref_count);
    size = static_cast<uint16_t>(chunk.size());
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
              KepAcquireFwDebugDump(handle_, chunk.data(), &size, &more, nullptr, nullptr));

    uint16_t cluster = 0;
    uint16_t table = 0;
    uint32_t index = 0;
    more = true;
    size = static_cast<uint16_t>(chunk.size());
    DebugCapture capture(kSivoModuleLogMask);
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED,
              KepAcquireFullFwDebugDump(handle_, chunk.data(), &size, &more, &cluster, &table, &index));
    EXPECT_NE(std::string::npos, capture.Text().find(c.FullLine)) << capture.Text();
    EXPECT_FALSE(more);
    EXPECT_EQ(0u, cluster);
    EXPECT_EQ(0u, table);
    EXPECT_EQ(0u, index);
    EXPECT_EQ(0, hw_->tools_q_ref_count);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, SivoFwDebugStall,
    testing::Values(STALL_CASE{"position", "Error: Neither NextTableId nor NextIndex was incremented\n",
                               "ERROR: Neither NextClusterId, NextTableId nor NextLineIndex was incremented\n"},
                    STALL_CASE{"table", "Error: NextTableId was not incremented\n",
                               "ERROR: NextTableId was not incremented\n"}),
    [](const testing::TestParamInfo<STALL_CASE> &Info) { return std::string(Info.param.Stall); });

// Without the whole-dump capability a cluster ends at table 0x00FF, and the
// whole dump is refused before any dump command.
class SivoFwDebugWithoutFullDump : public SivoFwDebug {
protected:
    std::string ExtraAdapterKeys() const override { return "full_debug_dump = no\n"; }
};

TEST_F(SivoFwDebugWithoutFullDump, ClustersEndAtTheShortMarkerAndTheWholeDumpIsRefused)
{
    ASSERT_EQ(KEP_SUCCESS, KepInitializeFwDebugDump(handle_, 11));
    uint16_t last = 0;
    std::map<uint16_t, std::vector<uint8_t>> tables = ReadCluster(1500, &last);
    EXPECT_EQ(0x00FFu, last);
    ASSERT_EQ(SIM_FW100_DUMP_TABLES, tables.size());
    EXPECT_EQ(SimFwDumpTableBytes(1, 1), tables[1]);

    std::vector<uint8_t> chunk(64);
    uint16_t size = 64;
    bool more = true;
    uint16_t cluster = 0;
    uint16_t table = 0;
    uint32_t index = 0;
    const uint64_t before = SimFwCommandCount(SivoSimDevice(), kDumpOpcode);
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
              KepAcquireFullFwDebugDump(handle_, chunk.data(), &size, &more, &cluster, &table, &index));
    EXPECT_EQ(before, SimFwCommandCount(SivoSimDevice(), kDumpOpcode));
    EXPECT_EQ(0, hw_->tools_q_ref_count);
}

// The levels a configuration gives reach the firmware; module 22 is never
// configured nor reported; the rest of the record comes back as set.
TEST_F(SivoFwDebug, LogConfigurationIsSentAndReadBack)
{
    const struct {
        const char *Name;
        uint32_t Mechanism;
        uint32_t Level; // every module, except those the case changes below
        bool Mixed;     // modules 0-3 get 0-3, module 5 and 22 get 4, the rest Level
    } cases[] = {
        {"all unchanged, polling", KEP_FW_LOG_MECHANISM_POLLING, KEP_FW_LOG_LEVEL_UNCHANGED, false},
        {"mixed, events", KEP_FW_LOG_MECHANISM_EVENTS, KEP_FW_LOG_LEVEL_UNCHANGED, true},
        {"every module at 2, polling", KEP_FW_LOG_MECHANISM_POLLING, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        KEP_FW_LOG_CONFIGURATION set = {};
        set.Mechanism = c.Mechanism;
        set.Selector = 1;
        set.Resolution = 0x1234; // only the low byte goes out
        set.SecondaryOutput = 1;
        set.AutoReset = 1;
        for (uint32_t &level : set.Levels) {
            level = c.Level;
        }
        if (c.Mixed) {
            for (uint32_t i = 0; i < 4; i++) {
                set.Levels[i] = i;
            }
            set.Levels[5] = 4;
            set.Levels[22] = 4;
        }
        const uint64_t before = SimFwCommandCount(SivoSimDevice(), kLogConfigOpcode);
        ASSERT_EQ(KEP_SUCCESS, KepSetFwLogConfiguration(handle_, &set));
        EXPECT_EQ(before + 1, SimFwCommandCount(SivoSimDevice(), kLogConfigOpcode));
        const SimFwLog &log = FirmwareLog();
        EXPECT_EQ(0x34u, log.resolution);
        // Events over the admin queue (0x02) only for the event mechanism,
        // the second output (0x01) and the log reset (0x10).
        EXPECT_EQ((c.Mechanism == KEP_FW_LOG_MECHANISM_EVENTS ? 0x02u : 0u) | 0x01u | 0x10u, log.flags);
        for (uint32_t i = 0; i < SIM_FW_LOG_MODULES; i++) {
            SCOPED_TRACE(i);
            const uint32_t given = i == 22 ? KEP_FW_LOG_LEVEL_UNCHANGED : set.Levels[i];
            EXPECT_EQ(given == KEP_FW_LOG_LEVEL_UNCHANGED ? 0u : given, log.levels[i]);
        }

        KEP_FW_LOG_CONFIGURATION got = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetFwLogConfiguration(handle_, &got));
        EXPECT_EQ(31u, got.ModuleCount);
        EXPECT_EQ(0x34u, got.Resolution);
        EXPECT_EQ(1u, got.SecondaryOutput);
        EXPECT_EQ(c.Mechanism, got.Mechanism);
        EXPECT_EQ(1u, got.Selector);
        EXPECT_EQ(1u, got.AutoReset);
        for (uint32_t i = 0; i < KEP_FW_LOG_MODULE_COUNT; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(i == 22 ? KEP_FW_LOG_LEVEL_UNCHANGED : static_cast<uint32_t>(log.levels[i]), got.Levels[i]);
        }
        EXPECT_EQ(0, hw_->tools_q_ref_count);
    }
}

// Polled log data of the selected log comes out in chunks until it is
// empty; a reset clears the selected log only.
TEST_F(SivoFwDebug, PolledLogDataAndTheReset)
{
    for (uint32_t selector : {0u, 1u}) {
        SCOPED_TRACE(selector);
        KEP_FW_LOG_CONFIGURATION set = {};
        set.Mechanism = KEP_FW_LOG_MECHANISM_POLLING;
        set.Selector = selector;
        set.Resolution = 10;
        ASSERT_EQ(KEP_SUCCESS, KepSetFwLogConfiguration(handle_, &set));
        const std::string expected = FirmwareLog().data[selector == 1 ? 1 : 0];
        ASSERT_FALSE(expected.empty());
        std::string text;
        for (int calls = 0; calls < 50; calls++) {
            char chunk[40];
            uint32_t length = sizeof chunk;
            ASSERT_EQ(KEP_SUCCESS, KepAcquireFwLogs(handle_, chunk, &length));
            ASSERT_LE(length, sizeof chunk);
            if (length == 0) {
                break;
            }
            text.append(chunk, length);
        }
        EXPECT_EQ(expected, text);
        EXPECT_EQ(0, hw_->tools_q_ref_count);
    }
    // Both logs are read out; the firmware's next lines go to log 0, and a
    // reset of log 1 leaves them.
    FirmwareLog().data[0] = "line of log 0\n";
    FirmwareLog().data[1] = "line of log 1\n";
    EXPECT_EQ(KEP_SUCCESS, KepResetFwLog(handle_));
    EXPECT_EQ("line of log 0\n", FirmwareLog().data[0]);
    EXPECT_EQ("", FirmwareLog().data[1]);
    EXPECT_EQ(0, hw_->tools_q_ref_count);
}

// Log events: refused while the adapter works through the tools' own
// queue.
TEST_F(SivoFwDebug, EventAcquisitionIsRefusedOnTheToolsQueue)
{
    KEP_FW_LOG_CONFIGURATION set = {};
    set.Mechanism = KEP_FW_LOG_MECHANISM_EVENTS;
    set.Resolution = 10;
    ASSERT_EQ(KEP_SUCCESS, KepSetFwLogConfiguration(handle_, &set));
    char buffer[64];
    uint32_t length = sizeof buffer;
    ASSERT_NE(0, hw_->tools_q_mode);
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepAcquireFwLogs(handle_, buffer, &length));
    EXPECT_EQ(sizeof buffer, length);
}

// On the PF admin queue, one second without a log event is a time-out.
class SivoFwDebugOnAdminQueue : public SivoFwDebug {
protected:
    uint32_t InitFlags() const override { return SIVO_INIT_FLAG_REGULAR_ADMINQ; }
    bool KernelAccessDriver() const override { return true; }
};

TEST_F(SivoFwDebugOnAdminQueue, OneSecondWithoutALogEventIsATimeOut)
{
    ASSERT_EQ(0, hw_->tools_q_mode);
    KEP_FW_LOG_CONFIGURATION set = {};
    set.Mechanism = KEP_FW_LOG_MECHANISM_EVENTS;
    set.Resolution = 10;
    ASSERT_EQ(KEP_SUCCESS, KepSetFwLogConfiguration(handle_, &set));
    char buffer[64];
    uint32_t length = sizeof buffer;
    const uint64_t start = SimFw100NowMilliseconds();
    DebugCapture capture(kSivoModuleLogMask);
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepAcquireFwLogs(handle_, buffer, &length));
    EXPECT_EQ(0u, length);
    const uint64_t waited = SimFw100NowMilliseconds() - start;
    EXPECT_GE(waited, 1000u);
    EXPECT_LT(waited, 1100u);
    EXPECT_NE(std::string::npos, capture.Text().find("FW log event acquisition timeout.\n")) << capture.Text();
}

} // namespace
