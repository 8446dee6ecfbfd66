// The custom blast test through the families' tables: the 10-gigabit port
// blasts its loaded rings until stopped and counts what it sent; the
// 40-gigabit access layer has no blast rings, so there the test answers
// "not implemented" and sends nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "broxdiag_engine.h"
#include "broxeng_txrx.h"
#include "diaghooks_fixture.h"

namespace {

struct StopOnSecondRun {
    int32_t *Stop;
    uint32_t Runs;
    static void Run(void *Argument)
    {
        auto *self = static_cast<StopOnSecondRun *>(Argument);
        if (++self->Runs == 2) {
            *self->Stop = BROX_STOP_NOW;
        }
    }
};

TEST_F(DiagHooksTest, CustomBlastRunsWhereTheAccessLayerHasBlastRings)
{
    const std::string path = ::testing::TempDir() + "custom_blast_hooks.txt";
    std::FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file);
    std::fputs("0A0B0C0D;\n", file);
    std::fclose(file);
    const struct {
        uint8_t Bus;
        KEP_STATUS Expected;
    } rows[] = {{kBusTeskJ46, KEP_SUCCESS}, {kBusDorvGen1, KEP_STATUS_NOT_IMPLEMENTED}};
    for (const auto &row : rows) {
        SCOPED_TRACE(int{row.Bus});
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestCustomBlast, node->Functions.FuncTestTransmitCustomBlast);
        ASSERT_EQ(_BroxCustomBlastTransmit, node->Functions.FuncCustomBlastTransmit);
        BROX_TXRX_PARAMETERS p = {};
        p.PacketFormat = 0xFF010003u;  // an 802.3 frame, its payload from the file
        p.PacketSize = 64;
        p.PacketsToSend = 16;
        p.IgnoreLinkStatus = 1;
        p.PacketPacingMicrosecondValue = 1000;
        int32_t stop = 0;
        StopOnSecondRun stopper = {&stop, 0};
        node->TxRxCallback = {1, StopOnSecondRun::Run, 0, &stopper};
        const KEP_STATUS status =
            node->Functions.FuncTestTransmitCustomBlast(node, &p, nullptr, nullptr, path.c_str(), &stop);
        EXPECT_EQ(row.Expected, status);
        const uint64_t sent = node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
        EXPECT_EQ(row.Expected == KEP_SUCCESS, sent != 0) << sent;
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    std::remove(path.c_str());
}

} // namespace
