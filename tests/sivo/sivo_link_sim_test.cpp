// Link state, FEC, firmware lockdown and the transmit-topology flag of the
// 100-gigabit module against the simulated firmware, whose port is a
// 10 Gb/s link that is up, without pause and without FEC.
#include <gtest/gtest.h>

#include <cstring>

#include "kepbytes.h"
#include "kepstatus.h"
#include "sivo_link_ops.h"
#include "sivo_port.h"
#include "sivo_sim_adapter.h"

namespace {

// The link state is a plain byte record, so 32-bit fields are read by byte offset in little-endian
// order, whatever the alignment of the buffer or the host's byte order.
uint32_t Field(const uint8_t *State, uint32_t Offset) { return KepGetLe32(State + Offset); }

// Replaces the adapter's flash mode query; the answer 5 is what sends the link state call down its
// blank-flash path.
uint32_t BlankFlashMode(KEP_ADAPTER_HANDLE) { return 5; }

} // namespace

TEST(SivoLinkState, SpeedFlowControlAndMediaOfTheLink)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    uint8_t state[SIVO_LINK_STATE_SIZE];
    // Filling with 0xEE makes the zero checks meaningful: a field the call left alone would read
    // 0xEEEEEEEE, not 0.
    std::memset(state, 0xEE, sizeof(state));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetLinkState(device.Handle(), state));
    EXPECT_EQ(SIVO_LINK_STATE_SIZE, Field(state, SIVO_LINK_STATE_OFFSET_SIZE));
    // The record uses its own speed code, 128, for the link that the firmware's link status below
    // reports as 0x0020. The two numberings must not be mixed.
    EXPECT_EQ(128u, Field(state, SIVO_LINK_STATE_OFFSET_SPEED));
    EXPECT_EQ(0u, Field(state, SIVO_LINK_STATE_OFFSET_FLOW_CONTROL));
    EXPECT_EQ(1u, state[SIVO_LINK_STATE_OFFSET_MEDIA_AVAILABLE]);
    EXPECT_EQ(0u, Field(state, SIVO_LINK_STATE_OFFSET_LOOPBACK));
    EXPECT_EQ(0u, Field(state, 28));
    EXPECT_EQ(0x0020, device.Hw()->port_info->link_status.link_speed);
}

TEST(SivoLinkState, LoopbackReportsALinkAtTheLoopbackSpeed)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    // Only the driver's own setting changes; the test sends no command to loop the port. The call
    // must therefore build its answer from this setting, with flow control 3 where the ordinary
    // link reports 0.
    device.Record()->LinkSettings.LoopbackMode = SIVO_LOOPBACK_ON;
    uint8_t state[SIVO_LINK_STATE_SIZE] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetLinkState(device.Handle(), state));
    EXPECT_EQ(1u, state[SIVO_LINK_STATE_OFFSET_LINK_UP]);
    EXPECT_EQ(SIVO_SPEED_CODE_LOOPBACK, Field(state, SIVO_LINK_STATE_OFFSET_SPEED));
    EXPECT_EQ(3u, Field(state, SIVO_LINK_STATE_OFFSET_FLOW_CONTROL));
    EXPECT_EQ(SIVO_LOOPBACK_ON, Field(state, SIVO_LINK_STATE_OFFSET_LOOPBACK));
}

TEST(SivoLinkState, BlankFlashGivesAClearedRecordWithoutCommands)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    // The hook is replaced after the adapter has come up, so start-up still runs with the normal
    // flash mode and only the call below sees blank flash.
    device.Adapter().Table().GetFlashMode = BlankFlashMode;
    uint8_t state[SIVO_LINK_STATE_SIZE];
    std::memset(state, 0xEE, sizeof(state));
    // The count is taken after start-up, so link queries sent while the adapter came up don't
    // affect the comparison at the end.
    const uint64_t before = device.Commands(0x0607);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetLinkState(device.Handle(), state));
    const uint8_t cleared[SIVO_LINK_STATE_SIZE] = {};
    // The whole record is zero, including the size field that the normal path fills with
    // SIVO_LINK_STATE_SIZE. A caller can get KEP_SUCCESS and still find size 0.
    EXPECT_EQ(0, std::memcmp(cleared, state, sizeof(state)));
    EXPECT_EQ(before, device.Commands(0x0607));
}

TEST(SivoFec, CapabilitiesAndModeOfThePhy)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    uint32_t code = 0;
    // Capabilities and current mode are separate queries that answer in the same code set; a port
    // without FEC gives the "none" code for both.
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetFecCapabilities(device.Handle(), &code));
    EXPECT_EQ(SIVO_FEC_CODE_NONE, code);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetFecMode(device.Handle(), &code));
    EXPECT_EQ(SIVO_FEC_CODE_NONE, code);
}

TEST(SivoDeviceFlags, LockdownAndTransmitTopologyFromTheCapabilities)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    bool supported = false;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetFwLockdownSupport(device.Handle(), &supported));
    EXPECT_TRUE(supported);
    // Starting from 0xFF shows that the 0 checked below was written by the call.
    uint8_t status = 0xFF;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetFwLockdownStatus(device.Handle(), &status));
    EXPECT_EQ(0, status);
    bool enabled = false;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoIsTxTopoSchedEnabled(device.Handle(), &enabled));
    EXPECT_TRUE(enabled);
    // A null output pointer is refused with a status instead of being written through.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoIsTxTopoSchedEnabled(device.Handle(), nullptr));
}

// Firmware that does not report the transmit scheduler topology (an adapter
// line of the description).
TEST(SivoDeviceFlags, TransmitTopologyAbsentFromTheCapabilities)
{
    SivoSimAdapter device("tx_sched_topology = no\n");
    ASSERT_TRUE(device.Ok()) << device.Error();
    bool enabled = false; // the caller clears it; only a reported capability sets it
    ASSERT_EQ(KEP_SUCCESS, _KepSivoIsTxTopoSchedEnabled(device.Handle(), &enabled));
    EXPECT_FALSE(enabled);
}

TEST(SivoDeviceFlags, ReportModeFourFollowsTheApiVersion)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    uint8_t supported = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepIsMode4ReportingModeSupported(device.Handle(), &supported));
    EXPECT_EQ(1, supported); // the simulated firmware's API is 1.7.9
}
