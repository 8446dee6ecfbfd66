// The 1-gigabit link, reset and packet-buffer operations against the
// simulated adapter: the link state follows the host's link, link settings
// reach the shared code's record and come back, the packet-buffer split
// per mode lands in the PBA register, the hardware reset reloads the
// EEPROM, and a PHY reset that never completes fails on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>

#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepregister.h"
#include "olvi_link.h"
#include "olvi_link_sim_fixture.h"
#include "olvi_pktbuf.h"
#include "olvi_reset.h"
#include "sim_control.h"
#include "sim_fw1_eeprom.h"

namespace {

// Copies four bytes out of the state's byte array at a byte offset. The memcpy avoids reading
// through a cast pointer, so the offset needs no alignment. It is not range-checked: the caller
// must pass one that leaves four bytes in the array.
uint32_t StateField(const KEP_LINK_STATE &State, uint32_t Offset)
{
    uint32_t value = 0;
    std::memcpy(&value, State.Bytes + Offset, sizeof(value));
    return value;
}

struct LinkCase {
    const char *Name;
    uint32_t MacType;
    bool Up;
};

TEST_F(OlviLinkSim, LinkStateFollowsTheHostsLink)
{
    const LinkCase cases[] = {
        {"Q36 up", fumo_Q36, true},   {"Q36 down", fumo_Q36, false}, {"Q60 up", fumo_Q60, true},
        {"Q60 down", fumo_Q60, false}, {"Q39 up", fumo_Q39, true},   {"Q39 down", fumo_Q39, false},
    };
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each Open releases the previous adapter and its host, so a row starts with a fresh link.
        // The wrapper matters because an ASSERT inside Open returns only from Open; without it the
        // loop would go on with a null handle.
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType, c.Up ? "link = Up\n" : "link = Down\n"));
        KEP_LINK_STATE state = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetLinkState(m_handle, &state));
        EXPECT_EQ(KEP_LINK_STATE_SIZE, StateField(state, KEP_LINK_STATE_OFFSET_SIZE));
        EXPECT_EQ(c.Up ? 1u : 0u, StateField(state, KEP_LINK_STATE_OFFSET_LINK_UP));
        EXPECT_EQ(c.Up ? OLVI_SPEED_1000_FULL : OLVI_SPEED_NONE, StateField(state, KEP_LINK_STATE_OFFSET_SPEED));
        EXPECT_EQ(KEP_MEDIA_COPPER, StateField(state, KEP_LINK_STATE_OFFSET_MEDIA_TYPE));
        EXPECT_EQ(OLVI_LOOPBACK_NONE, StateField(state, KEP_LINK_STATE_OFFSET_LOOPBACK));
        // The link reset reports the missing link.
        KEP_LINK_STATE after = {};
        // The null settings argument asks for a reset without new settings. The missing link shows
        // up as a status here, while KepGetLinkState above succeeds with the link down and reports
        // it only in the state.
        EXPECT_EQ(c.Up ? KEP_SUCCESS : KEP_STATUS_NO_LINK, KepResetLink(m_handle, nullptr, &after));
        EXPECT_EQ(c.Up ? 1u : 0u, StateField(after, KEP_LINK_STATE_OFFSET_LINK_UP));
    }
    // Runs on the handle the last row left open, so the null state pointer is the only bad
    // argument.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviGetLinkState(m_handle, nullptr));
}

TEST_F(OlviLinkSim, LinkSettingsReachTheSharedCodeAndComeBack)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q60, "link = Up\n"));
    // The defaults of a copper port.
    KEP_LINK_SETTINGS settings = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(m_handle, &settings));
    EXPECT_EQ(OLVI_LINK_SETTINGS_SIZE, settings.Size);
    EXPECT_EQ(1u, settings.AutoNegEnabled);
    EXPECT_EQ(OLVI_ADVERTISE_COPPER, settings.AutoNegAdvertisedSpeedDuplex);
    EXPECT_EQ(OLVI_SPEED_NONE, settings.ForcedSpeedDuplex);
    EXPECT_EQ(OLVI_LOOPBACK_UNCHANGED, settings.LoopbackMode);

    // New settings: 100 Mb/s full only, full flow control, wait for link.
    KEP_LINK_SETTINGS wanted = settings;
    // Starts from the settings just read, so Size and AutoNegEnabled stay as the adapter reported
    // them and only the fields assigned below differ.
    wanted.AutoNegAdvertisedSpeedDuplex = OLVI_SPEED_100_FULL;
    wanted.AutoNegAdvertisedFlowControl = 3;
    wanted.LoopbackMode = OLVI_LOOPBACK_UNCHANGED;
    // OlviWaitForLink yields something assignable inside the structure. The value set here must
    // arrive in the shared code's record as autoneg_wait_to_complete, checked below.
    OlviWaitForLink(wanted) = 1;
    ASSERT_EQ(KEP_SUCCESS, KepResetLink(m_handle, &wanted, nullptr));
    KEP_LINK_SETTINGS stored = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(m_handle, &stored));
    // Compares the whole structure byte for byte, so the fields this test left alone must come
    // back unchanged too, not just the four it set.
    EXPECT_EQ(0, std::memcmp(&wanted, &stored, sizeof(stored)));
    const fumo_hw &hw = Interface()->Hw;
    EXPECT_EQ(OLVI_SPEED_100_FULL, hw.phy.autoneg_advertised);
    EXPECT_EQ(3u, hw.fc.requested_mode);
    EXPECT_EQ(1u, hw.phy.autoneg_wait_to_complete);
    // The PHY now advertises 100 Mb/s full duplex only (register 4 bit 8,
    // no 1000BASE-T in register 9).
    uint16_t advertisement = 0;
    uint16_t gigabit = 0;
    ASSERT_TRUE(SimFw1PhyRegister(Device(), Interface()->Hw.phy.addr, 0, 4, &advertisement));
    ASSERT_TRUE(SimFw1PhyRegister(Device(), Interface()->Hw.phy.addr, 0, 9, &gigabit));
    // The mask 0x1E0 covers bits 5 to 8, the 10 and 100 Mb/s half and full duplex abilities. A
    // result of exactly 0x100 therefore also proves that the other three are off.
    EXPECT_EQ(0x100u, advertisement & 0x1E0u);
    EXPECT_EQ(0u, gigabit & 0x300u);

    // The record's 2.5 Gb/s code turns back into the settings' bit.
    struct Round {
        uint32_t Settings;
        uint16_t Hw;
    };
    // Bit 10 of the settings (0x400) corresponds to bit 7 of the record (0x80), and the low bits
    // pass unchanged: 0x42F is 0x400 + 0x2F and becomes 0x80 + 0x2F = 0xAF. The last two rows lack
    // bit 10 and must be equal on both sides.
    for (const Round &r : {Round{0x42F, 0xAF}, Round{0x40F, 0x8F}, Round{0x2F, 0x2F}, Round{0x8, 0x8}}) {
        SCOPED_TRACE(r.Settings);
        KEP_LINK_SETTINGS in = settings;
        in.AutoNegAdvertisedSpeedDuplex = r.Settings;
        in.ForcedSpeedDuplex = 0x20;
        OlviWaitForLink(in) = 1;
        // Apply and read-back are called directly on the interface record, without a link reset
        // between them, so this loop tests the conversion alone.
        _KepOlviApplyLinkSettings(&in, Interface());
        EXPECT_EQ(r.Hw, Interface()->Hw.phy.autoneg_advertised);
        KEP_LINK_SETTINGS back = {};
        EXPECT_EQ(1u, _KepOlviReadBackLinkSettings(Interface(), &back));
        EXPECT_EQ(r.Settings, back.AutoNegAdvertisedSpeedDuplex);
        EXPECT_EQ(0x20u, back.ForcedSpeedDuplex);
        EXPECT_EQ(OLVI_LOOPBACK_UNCHANGED, back.LoopbackMode);
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviGetLinkSettings(m_handle, nullptr));
}

// One mode request and its expected effect. With Written false the register must not be written at
// all, and Value is then not looked at.
struct PbaCase {
    const char *Name;
    uint32_t MacType;
    uint32_t Mode;
    bool Written;
    uint32_t Value;
};

TEST_F(OlviLinkSim, PacketBufferSplitPerModeLandsInThePbaRegister)
{
    constexpr uint32_t kPba = 0x1000;
    const PbaCase cases[] = {
        {"Q13 default", fumo_Q13, OLVI_PBA_MODE_DEFAULT, true, 40},
        {"Q33 default", fumo_Q33, OLVI_PBA_MODE_DEFAULT, true, 24},
        {"Q36 default", fumo_Q36, OLVI_PBA_MODE_DEFAULT, true, 32},
        {"Q38 default", fumo_Q38, OLVI_PBA_MODE_DEFAULT, true, 16},
        {"Q39 default", fumo_Q39, OLVI_PBA_MODE_DEFAULT, true, 20},
        {"Q60 default", fumo_Q60, OLVI_PBA_MODE_DEFAULT, true, 32},
        {"Q61 default keeps its split", fumo_Q61, OLVI_PBA_MODE_DEFAULT, false, 0},
        {"Q60 receive minimum", fumo_Q60, OLVI_PBA_MODE_RX_MIN, true, 8},
        {"Q61 receive minimum is not for MAC id 64", fumo_Q61, OLVI_PBA_MODE_RX_MIN, false, 0},
    };
    for (const PbaCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        // Taken after Open, so register writes made while opening the adapter do not count as the
        // allocation's own.
        const size_t mark = Mark();
        ASSERT_EQ(KEP_SUCCESS, _KepOlviSetPacketBufferAllocation(m_handle, c.Mode));
        const auto writes = WritesSince(mark, kPba);
        if (c.Written) {
            // Has to be an ASSERT: the next line indexes the first entry, which does not exist if
            // nothing was written.
            ASSERT_EQ(1u, writes.size());
            EXPECT_EQ(c.Value, writes[0].second);
        } else {
            EXPECT_TRUE(writes.empty());
        }
    }
    // Receive maximum: the FIFO less 8 KB for transmit; a FIFO that reads 0
    // leaves the register alone.
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q36));
    // The low half holds the receive size and the high half the transmit size, both in KB. 32 + 16
    // gives the 48 KB FIFO checked next, and receive maximum then writes 48 - 8 = 40.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(m_handle, kPba, (16u << 16) | 32u));
    EXPECT_EQ(48u * 1024u, KepGetFifoSize(m_handle));
    // The mark follows the test's own write to the register; taken earlier, it would make the
    // count below two.
    size_t mark = Mark();
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetPacketBufferAllocation(m_handle, OLVI_PBA_MODE_RX_MAX));
    auto writes = WritesSince(mark, kPba);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(40u, writes[0].second);
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(m_handle, kPba, 0));
    mark = Mark();
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetPacketBufferAllocation(m_handle, OLVI_PBA_MODE_RX_MAX));
    EXPECT_TRUE(WritesSince(mark, kPba).empty());
}

TEST_F(OlviLinkSim, LargestFrameFollowsTheSplitAndTheCaps)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q36));
    // Pba is the register word to set, transmit KB in the high half and receive KB in the low
    // half; Largest is the expected frame size in bytes.
    struct Case {
        uint32_t Pba;
        uint32_t Largest;
    };
    // The smaller region less 17 bytes, never more than the DMA limit 0x3FEF.
    for (const Case &c : {Case{(16u << 16) | 32u, 16u * 1024u - 17u}, Case{(24u << 16) | 40u, 0x3FEFu},
                          Case{(20u << 16) | 20u, 0x3FEFu}, Case{(10u << 16) | 10u, 10u * 1024u - 17u}}) {
        SCOPED_TRACE(c.Pba);
        // The split is written straight to the register, so both size queries below work from this
        // row's value. With 16 and 32 the smaller region gives 16384 - 17 = 16367, which is
        // exactly 0x3FEF. With 24 and 40 it would give 24559 and is capped, while 10 and 10 stays
        // below the cap at 10223.
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(m_handle, 0x1000, c.Pba));
        uint32_t first = 0;
        ASSERT_EQ(KEP_SUCCESS, _KepOlviGetMaxPacketSize(m_handle, &first));
        // The module's own function answers the DMA limit for every split here; the smaller region
        // shows only in the KepGetMaxPacketSize result below.
        EXPECT_EQ(0x3FEFu, first);
        uint32_t largest = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetMaxPacketSize(m_handle, &largest));
        EXPECT_EQ(c.Largest, largest);
    }
    // Generic region boundaries in dwords, and a FIFO index at its size answers 1.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(m_handle, 0x1000, (16u << 16) | 32u));
    uint32_t start = 1;
    uint32_t end = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetPacketBufferRange(m_handle, true, &start, &end));
    // One KB is 256 dwords, so the transmit region runs from 32 * 256 = 8192 up to 48 * 256 =
    // 12288. The end is exclusive: the FIFO calls below refuse index 12288 and accept 12287.
    EXPECT_EQ(32u * 256u, start);
    EXPECT_EQ(48u * 256u, end);
    uint32_t value = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFifo32(m_handle, 48u * 256u, &value));
    EXPECT_EQ(KEP_SUCCESS, KepWriteFifo32(m_handle, 48u * 256u - 1, 0x12345678u));
    EXPECT_EQ(KEP_SUCCESS, KepReadFifo32(m_handle, 48u * 256u - 1, &value));
    EXPECT_EQ(0x12345678u, value);
}

TEST_F(OlviLinkSim, HardwareResetReloadsTheEepromUnlessMacId63)
{
    // Reload is the argument passed to the reset, Reloads the number of EEPROM reloads it must
    // cause. The two differ where the adapter's state or MAC type overrides the request.
    struct Case {
        const char *Name;
        uint32_t MacType;
        bool Reload;
        uint64_t Reloads;
    };
    const Case cases[] = {
        {"Q36 with reload", fumo_Q36, true, 1},
        {"Q36 not yet initialized reloads anyway", fumo_Q36, false, 1},
        {"Q60 never reloads", fumo_Q60, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        // The count is compared as a difference, so reloads that happened during Open do not
        // matter.
        const uint64_t before = SimFw1EepromReloads(Device());
        const size_t mark = Mark();
        ASSERT_EQ(KEP_SUCCESS, _KepOlviPerformHardwareReset(Adapter(), c.Reload));
        EXPECT_EQ(before + c.Reloads, SimFw1EepromReloads(Device()));
        // The reset also puts the default split back.
        EXPECT_FALSE(WritesSince(mark, 0x1000).empty());
    }
    // An initialized adapter reloads only on request.
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q36));
    // Set by hand, because a freshly opened adapter counts as uninitialized and would reload even
    // when the argument is false, as the second row above shows.
    Interface()->HardwareInitialized = 1;
    const uint64_t before = SimFw1EepromReloads(Device());
    ASSERT_EQ(KEP_SUCCESS, _KepOlviPerformHardwareReset(Adapter(), false));
    EXPECT_EQ(before, SimFw1EepromReloads(Device()));
    // The keep-packet-buffer flag keeps the split.
    Interface()->KeepPacketBuffer = 1;
    const size_t mark = Mark();
    ASSERT_EQ(KEP_SUCCESS, _KepOlviPerformHardwareReset(Adapter(), true));
    EXPECT_TRUE(WritesSince(mark, 0x1000).empty());
    // One more than before, not two: the earlier reset with false added none, so the same baseline
    // still holds. Keeping the packet buffer does not suppress the requested reload.
    EXPECT_EQ(before + 1, SimFw1EepromReloads(Device()));
}

TEST_F(OlviLinkSim, PhyResetThatNeverCompletesFailsOnTheVirtualClock)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q36));
    EXPECT_EQ(KEP_SUCCESS, KepResetPhy(m_handle));

    // The extra text goes at the end of the adapter's section, so the [faults] header can open a
    // new section without cutting off adapter settings.
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q36, "[faults]\nport0.cfg_done_stuck = yes\n"));
    // Read after Open, so time the open spends on the virtual clock is not counted towards the
    // polling.
    const uint64_t start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_ADAPTER_RESET_FAILED, KepResetPhy(m_handle));
    // The shared code polled the configuration-done bit for 100 ms.
    EXPECT_GE(SimClockNow() - start, 100ull * 1000 * 1000);

    // Without a PHY identifier there is nothing to reset.
    Interface()->Hw.phy.id = 0;
    // The stuck fault is still configured, so the different status shows that the missing
    // identifier is caught before the reset is polled.
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepResetPhy(m_handle));
}

TEST_F(OlviLinkSim, StartStopAndTheTakenMark)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q36));
    // Started adapters are left alone.
    Interface()->AdapterStopped = 0;
    // This mark also serves the stop below. The equal log length after the start proves that it
    // wrote no register.
    size_t mark = Mark();
    EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(m_handle));
    EXPECT_EQ(mark, Mark());
    // The stop masks every interrupt and marks the adapter stopped.
    EXPECT_EQ(KEP_SUCCESS, KepStopAdapter(m_handle));
    EXPECT_EQ(1u, Interface()->AdapterStopped);
    auto masks = WritesSince(mark, 0xD8);
    ASSERT_EQ(1u, masks.size());
    EXPECT_EQ(0xFFFFFFFFu, masks[0].second);
    // A start without transmit/receive preparation initializes the
    // hardware (init flags bits 24..30) and runs again.
    mark = Mark();
    // The stop above left AdapterStopped at 1, so this start no longer returns early as the first
    // one did.
    EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(m_handle));
    EXPECT_EQ(0u, Interface()->AdapterStopped);
    EXPECT_EQ(1u, Interface()->HardwareInitialized);
    // Init flags with the top byte 0xD0 skip the initialization.
    Adapter()->InitFlags = 0xD0000000u;
    // Both flags need resetting here: the previous start left HardwareInitialized at 1, which
    // would hide a skipped initialization, and a running adapter would be left alone with success.
    Interface()->HardwareInitialized = 0;
    Interface()->AdapterStopped = 1;
    mark = Mark();
    EXPECT_NE(KEP_SUCCESS, KepStartAdapter(m_handle));
    EXPECT_EQ(0u, Interface()->HardwareInitialized);
    EXPECT_TRUE(WritesSince(mark, 0x410).empty());

    struct Taken {
        uint32_t MacType;
        uint32_t Offset;
        uint32_t Bit;
    };
    // The register and bit that carry the mark depend on the MAC type. The checks mask the value
    // with that bit because other bits of the register may be set, and the second call must clear
    // what the first one set.
    for (const Taken &t : {Taken{fumo_Q33, 0x5820, 1u << 27}, Taken{fumo_Q39, 0x5B50, 1u << 3},
                           Taken{fumo_Q36, 0x18, 1u << 28}, Taken{fumo_Q60, 0x18, 1u << 28}}) {
        SCOPED_TRACE(t.MacType);
        ASSERT_NO_FATAL_FAILURE(Open(t.MacType));
        ASSERT_EQ(KEP_SUCCESS, _KepOlviMarkAdapterTaken(m_handle, true));
        uint32_t value = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, t.Offset, &value));
        EXPECT_EQ(t.Bit, value & t.Bit);
        ASSERT_EQ(KEP_SUCCESS, _KepOlviMarkAdapterTaken(m_handle, false));
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, t.Offset, &value));
        EXPECT_EQ(0u, value & t.Bit);
    }
}

} // namespace
