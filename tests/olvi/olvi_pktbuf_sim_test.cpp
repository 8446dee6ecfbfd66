// The interrupt masks, the reset and the packet-buffer windows of the
// 1-gigabit module on the simulated adapter, as the register writes show
// them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepregister.h"
#include "olvi_link.h"
#include "olvi_link_sim_fixture.h"
#include "olvi_pktbuf.h"
#include "olvi_reset.h"

namespace {

using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

// The tests compare this list as a whole, so an extra, missing or reordered write fails them.
// `From` is a log index taken earlier with Mark(); if nothing was written since, the loop does not
// run and the list is empty.
Writes AllWritesSince(size_t From)
{
    Writes writes;
    const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(SimDeviceOf(SimHostCurrent().adapters.at(0)));
    for (size_t i = From; i < log.size(); i++) {
        writes.emplace_back(log[i].offset, log[i].value);
    }
    return writes;
}

TEST_F(OlviLinkSim, InterruptMasksByMacId)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        Writes Disable;
        // Kept apart from the last Disable value because the two can differ: MAC id 63 writes
        // 0x3FF to 0x5B68 yet reports 0xC0000F0F, and MAC id 70 writes 0x1FFFFFF yet reports 31.
        uint32_t CauseMask;
    };
    const Case cases[] = {
        {"MAC id 1", fumo_Q17, {{0xD8, 0xFFFFFFF7}}, 0},
        {"MAC id 20", fumo_Q36, {{0xD8, 0xFFFFFFFF}}, 0},
        {"MAC id 31", fumo_Q39, {{0xD8, 0xFFFFFFFF}, {0x5B68, 31}}, 31},
        {"MAC id 63", fumo_Q60, {{0xD8, 0xFFFFFFFF}, {0x1528, 0xFFFFFFFF}, {0x5B68, 0x3FF}}, 0xC0000F0F},
        {"MAC id 66", fumo_Q64, {{0xD8, 0xFFFFFFFF}, {0x1528, 0xFFFFFFFF}, {0x5B68, 0x1FFFFFF}}, 0x1FFFFFF},
        {"MAC id 70", fumo_Q70, {{0xD8, 0xFFFFFFFF}, {0x1528, 0xFFFFFFFF}, {0x5B68, 0x1FFFFFF}}, 31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        // Marked after Open, so that whatever opening the adapter writes stays out of the compared
        // list.
        size_t mark = Mark();
        EXPECT_EQ(KEP_SUCCESS, KepEnableInterrupts(m_handle, false));
        EXPECT_EQ(c.Disable, AllWritesSince(mark));
        mark = Mark();
        EXPECT_EQ(KEP_SUCCESS, KepEnableInterrupts(m_handle, true));
        // Enabling is the same single write in each row, whereas disabling grows from one register
        // on MAC id 1 to three on MAC id 63.
        EXPECT_EQ((Writes{{0xD0, 0xFFFFFFFF}}), AllWritesSince(mark));
        EXPECT_EQ(c.CauseMask, KepGetOffloadCapabilityMask(m_handle));
    }
}

TEST_F(OlviLinkSim, ResetAdapterStartsAgainWithDefaultsAndNoLoopback)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q36, "link = Up\n"));
    // These fields get values other than the expected ones first, so that the loopback,
    // advertisement and wait checks below can pass only if the reset wrote them.
    Interface()->LoopbackMode = OLVI_LOOPBACK_PHY;
    Interface()->HardwareInitialized = 1;
    Adapter()->LinkSettings.AutoNegAdvertisedSpeedDuplex = OLVI_SPEED_10_FULL;
    Adapter()->PostResetWait = 0;
    EXPECT_EQ(KEP_SUCCESS, KepResetAdapter(m_handle));
    EXPECT_EQ(80u, Adapter()->PostResetWait);
    EXPECT_EQ(OLVI_LOOPBACK_NONE, Interface()->LoopbackMode);
    EXPECT_EQ(OLVI_ADVERTISE_COPPER, Adapter()->LinkSettings.AutoNegAdvertisedSpeedDuplex);
    // The advertisement is held twice, in the adapter's link settings and in the shared code's PHY
    // record; the reset has to bring both back to the default.
    EXPECT_EQ(OLVI_ADVERTISE_COPPER, Interface()->Hw.phy.autoneg_advertised);
    // The start ran the hardware initialization again and left the adapter running.
    EXPECT_EQ(1u, Interface()->HardwareInitialized);
    EXPECT_EQ(0u, Interface()->AdapterStopped);
}

TEST_F(OlviLinkSim, Q70PacketBufferWindowAndRegions)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q70));
    // Receive 36 KB and 4 KB (region 4), transmit 4 x 5 KB and 2 KB (region 3).
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(m_handle, 0x2404, 36u | (4u << 6)));
    // Each size is a six-bit field in KB, hence shifts in steps of 6. The five transmit fields add
    // up to 22 KB and the two receive fields to 40 KB, so the FIFO size is 62 KB, or 63488 bytes.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(m_handle, 0x3404, 5u | (5u << 6) | (5u << 12) | (5u << 18) | (2u << 24)));
    EXPECT_EQ((36u + 4u + 20u + 2u) * 1024u, KepGetFifoSize(m_handle));
    struct Region {
        uint32_t Region;
        uint32_t Start;
        uint32_t End;
    };
    // Bounds are dword indexes with an exclusive end, 256 dwords to the KB. The regions lie in the
    // order 0, 4, 1, 3, 2, each starting where the one before ends: region 4 runs from 9216 to
    // 10240. Region 2 has no space here, so its start equals its end at 15872.
    for (const Region &r : {Region{0, 0, 36 * 256}, Region{4, 36 * 256, 40 * 256}, Region{1, 40 * 256, 60 * 256},
                            Region{3, 60 * 256, 62 * 256}, Region{2, 62 * 256, 62 * 256}}) {
        SCOPED_TRACE(r.Region);
        // Region 0 starts at 0, so a zero here would hide a call that never stored the start.
        uint32_t start = 1;
        uint32_t end = 1;
        ASSERT_EQ(KEP_SUCCESS, _KepOlviGetPacketBufferRegion(m_handle, r.Region, &start, &end));
        EXPECT_EQ(r.Start, start);
        EXPECT_EQ(r.End, end);
    }
    // A dword write: the read command for its line, the data, the write command.
    const uint32_t index = 0x1235;  // byte 0x48D4, line 0x48D0, data register 1
    size_t mark = Mark();
    // Dword 0x1235 is 4661, inside region 0, so the receive window at 0x3100 is used. A command
    // moves a whole 16-byte line; fetching it first keeps the other three dwords of the line when
    // it is written back.
    EXPECT_EQ(KEP_SUCCESS, KepWriteFifo32(m_handle, index, 0xCAFEF00D));
    EXPECT_EQ((Writes{{0x3100, 0x48D0 | 0x40000000u}, {0x3114, 0xCAFEF00D}, {0x3100, 0x48D0 | 0x80000000u}}),
              AllWritesSince(mark));
    // Beyond the last region: 1, nothing written.
    mark = Mark();
    uint32_t value = 0;
    // Index 15872 is the exclusive end of the last region, hence the first one to be refused.
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFifo32(m_handle, 62 * 256, &value));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepWriteFifo32(m_handle, 62 * 256, 0));
    EXPECT_TRUE(AllWritesSince(mark).empty());
}

TEST_F(OlviLinkSim, FifoSizeFromTheAdaptersOwnSplitAndEveryDwordReached)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Bytes;
    };
    // The split after power-on: the Q31's 40 KB receive and 24 KB transmit
    // (its PBA without an I/O BAR is left as it is), the Q61's 64 KB and
    // 40 KB, the Q70's and Q71's 34 + 2 KB receive and 20 + 4 KB transmit.
    const Case cases[] = {
        {"MAC id 8", fumo_Q31, 64 * 1024},
        {"MAC id 64", fumo_Q61, 104 * 1024},
        {"MAC id 70", fumo_Q70, 60 * 1024},
        {"MAC id 71", fumo_Q70_flashless, 60 * 1024},
        {"MAC id 72", fumo_Q71, 60 * 1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        EXPECT_EQ(c.Bytes, KepGetFifoSize(m_handle));
        // The first and the last dword hold what is written, the one at the size is refused.
        const uint32_t last = c.Bytes / 4 - 1;
        // Both ends are written before either is read. If the last index wrapped round to dword 0,
        // the first read would return 0xA5A5A5A5. For 60 KB the last index is 61440 / 4 - 1 =
        // 15359.
        ASSERT_EQ(KEP_SUCCESS, KepWriteFifo32(m_handle, 0, 0x5A5A5A5A));
        ASSERT_EQ(KEP_SUCCESS, KepWriteFifo32(m_handle, last, 0xA5A5A5A5));
        uint32_t value = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadFifo32(m_handle, 0, &value));
        EXPECT_EQ(0x5A5A5A5Au, value);
        ASSERT_EQ(KEP_SUCCESS, KepReadFifo32(m_handle, last, &value));
        EXPECT_EQ(0xA5A5A5A5u, value);
        EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFifo32(m_handle, last + 1, &value));
        // A reset of the adapter keeps that split.
        ASSERT_EQ(KEP_SUCCESS, KepResetAdapter(m_handle));
        EXPECT_EQ(c.Bytes, KepGetFifoSize(m_handle));
    }
}

TEST_F(OlviLinkSim, QueueMemorySizeAndParts)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t RxUnit;
        uint32_t TxUnit;
    };
    for (const Case &c : {Case{"MAC id 63", fumo_Q60, 1024, 1024}, Case{"MAC id 64", fumo_Q61, 512, 512},
                          Case{"MAC id 66", fumo_Q64, 256, 384}}) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        // The queue counts come from the opened adapter, so the expected sizes follow its
        // configuration; the table fixes just the bytes per queue, such as 256 for receive and 384
        // for transmit on MAC id 66.
        const uint32_t rx = Interface()->RxQueueCount;
        const uint32_t tx = Interface()->TxQueueCount;
        // With no receive queue the receive part would be empty and both parts would start at 0,
        // so the range checks could not tell them apart.
        ASSERT_NE(0u, rx);
        EXPECT_EQ(rx * c.RxUnit + tx * c.TxUnit, KepGetQueueMemorySize(m_handle));
        uint32_t start = 1;
        uint32_t end = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetQueueMemoryRange(m_handle, false, &start, &end));
        EXPECT_EQ(0u, start);
        EXPECT_EQ(rx * c.RxUnit, end);
        ASSERT_EQ(KEP_SUCCESS, KepGetQueueMemoryRange(m_handle, true, &start, &end));
        EXPECT_EQ(rx * c.RxUnit, start);
        EXPECT_EQ(rx * c.RxUnit + tx * c.TxUnit, end);
        uint32_t value = 0;
        // The ranges are in bytes but this call takes a dword index, hence the division by 4. The
        // index is the first one past the transmit part.
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReadQueueMemory(m_handle, (rx * c.RxUnit + tx * c.TxUnit) / 4, &value));
        // A transmit-part dword is read through its page register.
        const size_t mark = Mark();
        // This is the first transmit dword, so the read also checks where the two parts meet. The
        // one write allowed is the page selection; its value is not checked.
        EXPECT_EQ(KEP_SUCCESS, _KepOlviReadQueueMemory(m_handle, rx * c.RxUnit / 4, &value));
        const Writes writes = AllWritesSince(mark);
        ASSERT_EQ(1u, writes.size());
        EXPECT_EQ(0x35FCu, writes[0].first);
    }
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q36));
    // Q36 reports no queue memory. The size call returns the size itself and so can only say 0,
    // while the range call has a status to return.
    EXPECT_EQ(0u, _KepOlviGetQueueMemorySize(m_handle));
    uint32_t start = 0;
    uint32_t end = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepOlviGetQueueMemoryRange(m_handle, false, &start, &end));
}

} // namespace

namespace {

TEST_F(OlviLinkSim, StartTimeTransmitProgramming)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        // An expected value of 0 still stands for a write: on MAC id 30 registers 0x0 and 0x3840
        // are written although no bit ends up set, and an empty list means no write at all.
        Writes ControlBits;
        Writes Defaults;
    };
    const Case cases[] = {
        {"MAC id 20",
         fumo_Q36,
         {{0x3928, 0x400000}, {0x3940, 0x17000000}, {0x3828, 0x400000}, {0x3840, 0x3A00000}},
         {{0x400, 0x3F0F8}, {0x410, 0x602008}}},
        {"MAC id 30", fumo_Q38, {{0x18, 0x400000}, {0x0, 0x0}, {0x3828, 0x400000}, {0x3840, 0x0}},
         {{0x400, 0x3F0F8}, {0x410, 0x602008}}},
        {"MAC id 63 has no transmit control bits", fumo_Q60, {}, {{0x400, 0x3F0F8}, {0x410, 0x602008}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        // Start from cleared registers so that the values are the bits set.
        for (uint32_t offset : {0x0u, 0x18u, 0x400u, 0x3828u, 0x3840u, 0x3928u, 0x3940u}) {
            ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(m_handle, offset, 0));
        }
        // Marked after the clearing loop, whose seven writes would otherwise come first in the
        // list.
        size_t mark = Mark();
        _KepOlviInitializeTransmitControlBits(Adapter());
        EXPECT_EQ(c.ControlBits, AllWritesSince(mark));
        mark = Mark();
        // A fresh mark separates this step from the control bits, so its two writes are checked
        // alone; they are the same for the three MACs, even where the step before wrote nothing.
        _KepOlviSetTransmitReceiveDefaults(Adapter());
        EXPECT_EQ(c.Defaults, AllWritesSince(mark));
    }
}

} // namespace
