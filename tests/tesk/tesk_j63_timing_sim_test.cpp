// The J63 board's clock generation unit and satellite receiver against the
// simulated firmware and receiver: configuration round trips, the DPLL
// status as the unit follows its references, and UBX messages out with
// their checksums and answers parsed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepfirmwarerecords.h"
#include "kepfunctiontable.h"
#include "sim_device.h"
#include "sim_fw10_j63_i.h"
#include "sim_host.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_timing_ops.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr uint8_t kBus = 0x61;

std::string HostWith(const char *Lines) { return std::string(kTeskJ63SimHost) + Lines; }

const std::string kTimingHost = HostWith("cgu = yes\ngps = present\n");

class TeskJ63Timing : public TeskOnSimHost {
protected:
    TeskJ63Timing() : TeskOnSimHost(kTimingHost.c_str()) {}
    const SimFw10J63Gps &Gps()
    {
        const SimFw10J63Gps *gps = nullptr;
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.bus == kBus) {
                gps = SimFw10J63GpsOf(SimDeviceOf(adapter));
            }
        }
        EXPECT_NE(nullptr, gps);
        static const SimFw10J63Gps none;
        return gps != nullptr ? *gps : none;
    }
};

TEST_F(TeskJ63Timing, ClockInputsAndOutputsRoundTrip)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    bool supported = false;
    ASSERT_EQ(KEP_SUCCESS, KepIsCguConfigSupported(adapter.Handle, &supported));
    EXPECT_TRUE(supported);

    KEP_CGU_INPUT_CONFIG in = {};
    in.Frequency = 10000000;
    in.PhaseDelay = 1234;
    in.Sync5 = true;
    ASSERT_EQ(KEP_SUCCESS, KepSetCguInputConfig(adapter.Handle, 3, &in));
    KEP_CGU_INPUT_CONFIG got = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetCguInputConfig(adapter.Handle, 3, &got));
    EXPECT_EQ(0u, got.Status);
    EXPECT_EQ(10000000u, got.Frequency);
    EXPECT_EQ(1234u, got.PhaseDelay);
    EXPECT_TRUE(got.Sync5);
    EXPECT_FALSE(got.Sync6);
    EXPECT_TRUE(got.Flag0);
    ASSERT_EQ(KEP_SUCCESS, KepGetCguInputConfig(adapter.Handle, 5, &got));
    EXPECT_EQ(0x1Eu, got.Status) << "no signal on input 5";

    KEP_CGU_OUTPUT_CONFIG out = {};
    out.Enable = true;
    out.Source = 7;
    out.Frequency = 25000000;
    out.NewPhaseDelay = 55;
    ASSERT_EQ(KEP_SUCCESS, KepSetCguOutputConfig(adapter.Handle, 2, &out));
    KEP_CGU_OUTPUT_CONFIG back = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetCguOutputConfig(adapter.Handle, 2, &back));
    EXPECT_TRUE(back.Enable);
    EXPECT_FALSE(back.Flag1);
    EXPECT_TRUE(back.Flag2) << "the set always sends flag bits 2-4";
    EXPECT_EQ(7u, back.Source);
    EXPECT_EQ(25000000u, back.Frequency);
    EXPECT_EQ(55u, back.PhaseDelay);

    for (bool enable : {true, false}) {
        SCOPED_TRACE(enable);
        ASSERT_EQ(KEP_SUCCESS, KepSetPhyRecoveredClockOutput(adapter.Handle, 1, enable ? 1 : 0));
        bool enabled = !enable;
        ASSERT_EQ(KEP_SUCCESS, KepGetPhyRecoveredClockOutput(adapter.Handle, 1, &enabled));
        EXPECT_EQ(enable, enabled);
    }

    KEP_CGU_INFO info = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetCguInfo(adapter.Handle, &info));
    EXPECT_EQ(SIM_FW_CGU_ID, info.Word0);
    EXPECT_EQ(0x04030201u, info.Word1) << "the second word comes byte-reversed";
    EXPECT_EQ(SIM_FW_CGU_FW_VERSION, info.Word2);
    KEP_CGU_ABILITIES abilities = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetCguAbilities(adapter.Handle, &abilities));
    EXPECT_EQ(SIM_FW_CGU_INPUTS, abilities.Bytes[0]);
    EXPECT_EQ(0xA0u + 20u, abilities.Bytes[20]);
}

// The DPLLs follow the valid input of the best priority; the status reads
// the reference, the lock and the phase offset with three decimals.
TEST_F(TeskJ63Timing, DpllStatusFollowsTheReferencePriorities)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_CGU_DPLL_STATUS status = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetCguDpllStatus(adapter.Handle, 0, &status));
    EXPECT_EQ(8u, status.CurrentRef) << "the 1PPS input is the only signal at power-on";
    EXPECT_EQ(3u, status.Mode);
    EXPECT_TRUE(status.StateBit0);
    EXPECT_TRUE(status.StateBit1);
    EXPECT_FALSE(status.StateBit2);
    EXPECT_TRUE(status.StateBit7);
    EXPECT_TRUE(status.RefState[0]) << "input 0 has lost its signal";
    EXPECT_EQ(-1, status.PhaseOffsetInt);
    EXPECT_EQ(500u, status.PhaseOffsetFrac);
    EXPECT_EQ(0u, status.ModeCode);
    ASSERT_EQ(KEP_SUCCESS, KepGetCguDpllStatus(adapter.Handle, 1, &status));
    EXPECT_EQ(23, status.PhaseOffsetInt);
    EXPECT_EQ(456u, status.PhaseOffsetFrac);
    EXPECT_EQ(1u, status.ModeCode);

    KEP_CGU_INPUT_CONFIG in = {};
    in.Frequency = 10000000;
    ASSERT_EQ(KEP_SUCCESS, KepSetCguInputConfig(adapter.Handle, 2, &in));
    ASSERT_EQ(KEP_SUCCESS, KepGetCguDpllStatus(adapter.Handle, 0, &status));
    EXPECT_EQ(2u, status.CurrentRef) << "input 2 has the better priority";
    EXPECT_FALSE(status.RefState[2]);
    ASSERT_EQ(KEP_SUCCESS, KepSetCguReferencePriority(adapter.Handle, 0, 8, 0));
    uint8_t priority = 0xFF;
    ASSERT_EQ(KEP_SUCCESS, KepGetCguReferencePriority(adapter.Handle, 0, 8, &priority));
    EXPECT_EQ(0u, priority);
    ASSERT_EQ(KEP_SUCCESS, KepGetCguDpllStatus(adapter.Handle, 0, &status));
    EXPECT_EQ(8u, status.CurrentRef);
    ASSERT_EQ(KEP_SUCCESS, KepGetCguDpllStatus(adapter.Handle, 1, &status));
    EXPECT_EQ(2u, status.CurrentRef) << "the other DPLL keeps its own priorities";
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepGetCguDpllStatus(adapter.Handle, 2, &status));
}

TEST_F(TeskJ63Timing, InputNames)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const struct {
        uint8_t Input;
        uint8_t Size;
        const char *Name;
    } cases[] = {{0, 32, "YBR-SDP16"}, {3, 32, "P1-RCLK"}, {8, 32, "GNSS-1PPS"}, {9, 32, "OCXO"},
                 {10, 32, "invalid"},  {0, 3, "YB"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Input) + "/" + std::to_string(c.Size));
        char name[32];
        std::memset(name, 'x', sizeof name);
        ASSERT_EQ(KEP_SUCCESS, KepGetCguInputName(adapter.Handle, c.Input, c.Size, name));
        EXPECT_STREQ(c.Name, name);
    }
    char name[4];
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetCguInputName(adapter.Handle, 0, 0, name));
}

TEST(TeskUbx, ChecksumCoversClassIdLengthAndPayload)
{
    const uint8_t poll[8] = {0xB5, 0x62, 0x0A, 0x04, 0x00, 0x00, 0, 0};
    uint8_t a = 0;
    uint8_t b = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepJ63CalcUbxMessageChecksum(poll, 8, &a, &b));
    EXPECT_EQ(0x0Eu, a);
    EXPECT_EQ(0x34u, b);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63CalcUbxMessageChecksum(poll, 4, &a, &b));
    EXPECT_EQ(0u, a);
    EXPECT_EQ(0u, b);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63CalcUbxMessageChecksum(poll, 0, &a, &b));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63CalcUbxMessageChecksum(nullptr, 8, &a, &b));
}

TEST_F(TeskJ63Timing, MessagesGoOutInSlicesWithoutALoneByte)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const struct {
        uint32_t Length;
        std::vector<uint32_t> Slices;
    } cases[] = {{6, {4, 2}}, {10, {5, 5}}, {4, {4}}, {11, {5, 4, 2}}, {7, {5, 2}}};
    const uint8_t bytes[16] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Length);
        const size_t before = Gps().slices.size();
        ASSERT_EQ(KEP_SUCCESS, _KepJ63GpsWriteData(adapter.Handle, bytes, c.Length, false));
        const std::vector<uint32_t> &all = Gps().slices;
        EXPECT_EQ(c.Slices, std::vector<uint32_t>(all.begin() + static_cast<long>(before), all.end()));
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63GpsWriteData(adapter.Handle, bytes, 1, false));
}

TEST(TeskJ63GpsPresence, ByNetlistAndPresenceLine)
{
    const struct {
        const char *Gps;
        bool Present;
    } cases[] = {{"present", true}, {"unplugged", false}, {"none", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Gps);
        const std::string text = HostWith((std::string("gps = ") + c.Gps + "\n").c_str());
        TempSimHost host(text);
        ASSERT_TRUE(host.Ok()) << host.Error();
        KepResetLayerStateForTest();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        {
            TeskOpenedAdapter adapter(kBus);
            ASSERT_EQ(KEP_SUCCESS, adapter.Status);
            bool present = !c.Present;
            EXPECT_EQ(KEP_SUCCESS, KepIsGpsPresent(adapter.Handle, &present));
            EXPECT_EQ(c.Present, present);
            bool cgu = true;
            EXPECT_EQ(KEP_SUCCESS, KepIsCguConfigSupported(adapter.Handle, &cgu));
            EXPECT_FALSE(cgu) << "no clock unit on this board";
            if (!c.Present) {
                std::vector<uint8_t> buffer(256);
                uint32_t size = 256;
                EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, KepGpsGetInfo(adapter.Handle, buffer.data(), &size));
            }
        }
        ExitOsStateForTest();
        SimClockUseVirtual(false);
    }
}

// The version poll goes out with its checksum; the answer comes back as
// the receiver's whole MON-VER message.
TEST_F(TeskJ63Timing, VersionPollAnsweredWithTheReceiversMessage)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    std::vector<uint8_t> small(47);
    uint32_t size = 47;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGpsGetInfo(adapter.Handle, small.data(), &size));
    EXPECT_TRUE(Gps().slices.empty()) << "a small buffer is refused before the receiver is touched";

    std::vector<uint8_t> buffer(512);
    size = 512;
    ASSERT_EQ(KEP_SUCCESS, KepGpsGetInfo(adapter.Handle, buffer.data(), &size));
    ASSERT_EQ(1u, Gps().received.size());
    EXPECT_EQ(0x0Au, Gps().received[0].cls);
    EXPECT_EQ(0x04u, Gps().received[0].id);
    EXPECT_EQ(0u, Gps().badFrames);
    ASSERT_EQ(6u + 100u + 2u, size);
    EXPECT_EQ(0xB5u, buffer[0]);
    EXPECT_EQ(0x62u, buffer[1]);
    EXPECT_EQ(0x0Au, buffer[2]);
    EXPECT_EQ(0x04u, buffer[3]);
    EXPECT_EQ(100u, buffer[4] | buffer[5] << 8);
    EXPECT_STREQ(SIM_FW_GPS_SW_VERSION, reinterpret_cast<const char *>(&buffer[6]));
    uint8_t a = 0;
    uint8_t b = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepJ63CalcUbxMessageChecksum(buffer.data(), static_cast<uint16_t>(size), &a, &b));
    EXPECT_EQ(a, buffer[size - 2]);
    EXPECT_EQ(b, buffer[size - 1]);
}

TEST_F(TeskJ63Timing, ConfigurationMessageAcknowledgedOrRefused)
{
    const uint8_t payload[3] = {0xF0, 0x00, 0x01};
    {
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        ASSERT_EQ(KEP_SUCCESS, KepGpsSendConfig(adapter.Handle, 0x01, const_cast<uint8_t *>(payload), 3));
        ASSERT_EQ(1u, Gps().received.size());
        EXPECT_EQ(0x06u, Gps().received[0].cls);
        EXPECT_EQ(0x01u, Gps().received[0].id);
        EXPECT_EQ(std::vector<uint8_t>(payload, payload + 3), Gps().received[0].payload);
        EXPECT_EQ((std::vector<uint32_t>{5, 4, 2}), Gps().slices);
        EXPECT_EQ(KEP_INVALID_PARAMETER, KepGpsSendConfig(adapter.Handle, 0x01, const_cast<uint8_t *>(payload), 0));
    }
    SetFault("j63.gps_nak", "yes");
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, KepGpsSendConfig(adapter.Handle, 0x01, const_cast<uint8_t *>(payload), 3));
}

// The RF monitor is switched on for one message and off again; the chosen
// block's antenna and noise values are read from it.
TEST_F(TeskJ63Timing, RfBlockStateFromTheMonitorMessage)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    for (uint8_t block = 0; block < SIM_FW_GPS_RF_BLOCKS; block++) {
        SCOPED_TRACE(block);
        KEP_GPS_RF_BLOCK_STATE state = {};
        uint8_t count = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGpsGetRfBlockState(adapter.Handle, block, &state, &count));
        EXPECT_EQ(SIM_FW_GPS_ANTENNA_STATUS, state.AntennaStatus);
        EXPECT_EQ(SIM_FW_GPS_ANTENNA_POWER, state.AntennaPower);
        EXPECT_EQ(SIM_FW_GPS_NOISE[block], state.NoiseLevel);
        EXPECT_EQ(SIM_FW_GPS_RF_BLOCKS, count);
        EXPECT_FALSE(Gps().monitorOn) << "the monitor output is off again";
    }
    KEP_GPS_RF_BLOCK_STATE state = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              KepGpsGetRfBlockState(adapter.Handle, SIM_FW_GPS_RF_BLOCKS, &state, nullptr));
    EXPECT_FALSE(Gps().monitorOn);
    EXPECT_EQ(0u, Gps().badFrames) << "every message went out with a good checksum";
}

} // namespace
