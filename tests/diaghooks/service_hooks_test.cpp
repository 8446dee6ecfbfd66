// The families' service hooks on opened adapters: the default link
// settings, the seven hardware statistics from the family's statistics
// record, the byte totals and the transmitted-packet count.
#include <cstring>
#include <vector>

#include "broxfamilyhooks.h"
#include "diaghooks_fixture.h"
#include "keplink.h"
#include "kepos_memory.h"
#include "tesk_api.h"
#include "dorv_i.h"
#include "olvi_i.h"
#include "tesk_i.h"

namespace {

TEST_F(DiagHooksTest, DefaultLinkSettingsOfEachFamily)
{
    // 40 and 100 gigabits: autonegotiate every speed the adapter can.
    for (uint8_t bus : {uint8_t(kBusSivo), uint8_t(kBusDorvGen1)}) {
        SCOPED_TRACE(static_cast<int>(bus));
        BROX_ADAPTER_NODE *node = bus == kBusSivo ? OpenSivo() : Open(bus);
        ASSERT_NE(nullptr, node);
        uint32_t speeds = 0;
        ASSERT_EQ(0u, KepGetLinkCapabilities(node->AdapterHandle, &speeds));
        KEP_LINK_SETTINGS settings;
        std::memset(&settings, 0xEE, sizeof(settings));
        ASSERT_EQ(0u, node->Functions.FuncGetDefaultLinkSettings(node, &settings));
        EXPECT_EQ(1u, settings.AutoNegEnabled);
        EXPECT_EQ(speeds, settings.AutoNegAdvertisedSpeedDuplex);
        EXPECT_NE(0u, speeds);
        EXPECT_EQ(0u, settings.AutoNegAdvertisedFlowControl);
        EXPECT_EQ(0xFFFFFFFFu, settings.ForcedSpeedDuplex);
        EXPECT_EQ(1u, settings.FecMode);
        EXPECT_EQ(0u, settings.LoopbackMode);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }

    // 1 gigabit: up to 1 Gb/s with flow control.
    BROX_ADAPTER_NODE *olvi = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, olvi);
    KEP_LINK_SETTINGS settings = {};
    ASSERT_EQ(0u, olvi->Functions.FuncGetDefaultLinkSettings(olvi, &settings));
    EXPECT_EQ(1u, settings.AutoNegEnabled);
    EXPECT_EQ(0x2Fu, settings.AutoNegAdvertisedSpeedDuplex);
    EXPECT_EQ(1u, settings.AutoNegAdvertisedFlowControl);
    EXPECT_EQ(0u, settings.ForcedSpeedDuplex);
    EXPECT_EQ(0u, BroxReleaseAdapter(olvi));

    // 10 gigabits: the shared code's capabilities, advertised when it
    // autonegotiates, forced when it does not.
    BROX_ADAPTER_NODE *tesk = Open(kBusTeskJ23, kUpdateToolFlags);
    ASSERT_NE(nullptr, tesk);
    std::memset(&settings, 0, sizeof(settings));
    ASSERT_EQ(0u, tesk->Functions.FuncGetDefaultLinkSettings(tesk, &settings));
    uint32_t speed = 0;
    bool autoneg = false;
    (void)tesk_get_link_capabilities(_KepTeskGetHw(tesk->AdapterHandle), &speed, &autoneg);
    EXPECT_EQ(sizeof(KEP_LINK_SETTINGS), settings.Size);
    EXPECT_EQ(autoneg ? 1u : 0u, settings.AutoNegEnabled);
    EXPECT_EQ(autoneg ? speed : 0u, settings.AutoNegAdvertisedSpeedDuplex);
    EXPECT_EQ(autoneg ? 0u : speed, settings.ForcedSpeedDuplex);
    EXPECT_NE(0u, speed);
    EXPECT_EQ(0u, settings.FecMode);
    EXPECT_EQ(0u, BroxReleaseAdapter(tesk));
}

// A distinct value for every total of a family's statistics record.
uint64_t Seed(uint32_t Entry) { return 1000u + 3u * Entry; }

template <size_t N>
void SeedTotals(uint64_t (&Totals)[N])
{
    for (uint32_t i = 0; i < N; i++) {
        Totals[i] = Seed(i);
    }
}

// Seeds the totals the module keeps behind its statistics record (the
// hardware counters stand still, so a read leaves them as they are).
void SeedDorv(KEP_ADAPTER_HANDLE Handle) { SeedTotals(_KepDorvHw(Handle)->stats); }
void SeedTesk(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    SeedTotals(interface->Statistics);
    interface->TxByteCount = Seed(500);
    interface->RxByteCount = Seed(501);
    interface->TxPacketCount = Seed(502);
}
void SeedOlvi(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviAdapter(Handle));
    SeedTotals(interface->StatisticsTotals);
    interface->TransmittedPacketTotal = Seed(502);
}

// Where each family takes its seven counters, its byte totals and its
// transmitted-packet count from.
struct StatisticsRow {
    const char *Name;
    uint8_t Bus;
    void (*SeedTotals)(KEP_ADAPTER_HANDLE Handle);
    std::vector<std::vector<uint32_t>> Sources;
    uint64_t TxBytes, RxBytes, PacketsSent;
};

const StatisticsRow kStatistics[] = {
    {"40G", kBusDorvGen1, SeedDorv, {{98}, {14}, {16}, {1, 2, 3}, {7, 8, 9}, {95, 96, 97}, {101, 102, 103}},
     Seed(100), Seed(94), Seed(101) + Seed(102) + Seed(103)},
    {"10G", kBusTeskJ46, SeedTesk, {{4}, {0}, {1, 2}, {58}, {61}, {80}, {81}}, Seed(500), Seed(501), Seed(502)},
    {"1G", kBusOlviQ61, SeedOlvi, {{50}, {0}, {2}, {26}, {29}, {42}, {43}}, Seed(31), Seed(30), Seed(502)},
};

TEST_F(DiagHooksTest, HardwareStatisticsAndCountersComeFromTheFamilysTotals)
{
    for (const StatisticsRow &row : kStatistics) {
        SCOPED_TRACE(row.Name);
        BROX_ADAPTER_NODE *node = Open(row.Bus, kUpdateToolFlags);
        ASSERT_NE(nullptr, node);
        row.SeedTotals(node->AdapterHandle);
        uint64_t counters[BROX_HW_STAT_COUNT];
        std::memset(counters, 0xEE, sizeof(counters));
        ASSERT_EQ(0u, node->Functions.FuncGetHwStatistics(node, counters));
        for (uint32_t i = 0; i < BROX_HW_STAT_COUNT; i++) {
            uint64_t sum = 0;
            for (uint32_t entry : row.Sources[i]) {
                sum += Seed(entry);
            }
            EXPECT_EQ(sum, counters[i]) << "counter " << i;
        }
        uint64_t bytes = 0;
        EXPECT_EQ(0u, node->Functions.FuncGetTransmittedBytes(node, &bytes));
        EXPECT_EQ(row.TxBytes, bytes);
        EXPECT_EQ(0u, node->Functions.FuncGetReceivedBytes(node, &bytes));
        EXPECT_EQ(row.RxBytes, bytes);
        node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = 77;
        EXPECT_EQ(0u, node->Functions.FuncCountTransmittedPacket(node, nullptr));
        EXPECT_EQ(row.PacketsSent, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);

        // Without the statistics buffer the hook gives up.
        KEP_FREE(node->HwStatistics);
        node->HwStatistics = nullptr;
        EXPECT_EQ(BROX_STATUS_OPERATOR_TERMINATION, node->Functions.FuncGetHwStatistics(node, counters));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(DiagHooksTest, TheHundredGigabitStatisticsNeedTheTransmitAndReceiveSetUp)
{
    BROX_ADAPTER_NODE *node = OpenSivo(kUpdateToolFlags);
    ASSERT_NE(nullptr, node);
    uint64_t counters[BROX_HW_STAT_COUNT] = {};
    EXPECT_EQ(BROX_STATUS_OPERATOR_TERMINATION, node->Functions.FuncGetHwStatistics(node, counters));
    uint64_t bytes = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, node->Functions.FuncGetTransmittedBytes(node, &bytes));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, TheIeeeStatisticsOfTheOneAndTenGigabitFamilies)
{
    BROX_ADAPTER_NODE *olvi = Open(kBusOlviQ61, kUpdateToolFlags);
    ASSERT_NE(nullptr, olvi);
    SeedOlvi(olvi->AdapterHandle);
    uint64_t counters[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(0u, olvi->Functions.FuncGetHwStatisticsSummary(olvi, counters));
    EXPECT_EQ(Seed(26), counters[0]);
    EXPECT_EQ(Seed(0), counters[1]);
    EXPECT_EQ(Seed(4), counters[2]);
    EXPECT_EQ(9u, counters[3]);
    EXPECT_EQ(0u, BroxReleaseAdapter(olvi));

    BROX_ADAPTER_NODE *tesk = Open(kBusTeskJ46, kUpdateToolFlags);
    ASSERT_NE(nullptr, tesk);
    SeedTesk(tesk->AdapterHandle);
    uint64_t ieee[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(0u, tesk->Functions.FuncGetHwStatisticsSummary(tesk, ieee));
    uint64_t third = 0;
    for (uint32_t entry = 5; entry <= 12; entry++) {
        third += Seed(entry);
    }
    const uint64_t expected[6] = {Seed(58), Seed(0), third, 9, Seed(0) + Seed(1) + Seed(2) + Seed(73), Seed(80)};
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(expected[i], ieee[i]) << "counter " << i << " (the fourth is left as it was)";
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(tesk));
}

}  // namespace
