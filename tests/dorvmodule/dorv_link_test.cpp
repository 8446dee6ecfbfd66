// The 40-gigabit port's link through the access layer against the simulated
// firmware: the link state with the host's link up and down (from the
// firmware, or from the MAC's link status register), link resets and the
// PHY configuration, pause registers and link events they leave, the
// supported link modes, a link mode set and read back, the link
// capabilities and physical layers, and the FEC request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dorv_i_link.h"
#include "dorv_link_ops.h"
#include "dorv_module_fixture.h"
#include "kepbytes.h"
#include "keplink.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
// The update tool's InitFlags with the link facts taken from the firmware,
// and without (the MAC's link status register).
constexpr uint32_t kFirmwareFlags = 0x78001020u;
constexpr uint32_t kRegisterFlags = 0x68001020u;
constexpr char kModuleUp[] = "module_identifier = 0x0D\nlink = Up\n";

uint32_t Field(const uint8_t *State, uint32_t Offset) { return KepGetLe32(State + Offset); }

class DorvLinkTest : public DorvModuleTest {
protected:
    std::string AdapterLines() const override { return m_lines; }
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kFirmwareFlags));
    }
    // A new host whose adapter has these lines, opened with Flags.
    void Restart(const std::string &Lines, uint32_t Flags = kFirmwareFlags, const std::string &Faults = std::string())
    {
        m_lines = Lines;
        TearDown();
        ASSERT_NO_FATAL_FAILURE(StartHost(DeviceId(), Faults));
        ASSERT_EQ(0u, Open(Flags));
    }
    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    const SimFw40PhyConfig &Config() const { return SimFw40Of(Device())->phyConfig; }

    std::string m_lines = kModuleUp;
};

TEST_F(DorvLinkTest, LinkStateFollowsTheHostsLinkAndTheModule)
{
    struct Row {
        const char *name;
        std::string lines;
        uint32_t flags;
        uint32_t up, speed, indicator, flowControl;
    };
    const Row rows[] = {
        // The factory abilities advertise both pauses: flow control 3.
        {"firmware, link up", kModuleUp, kFirmwareFlags, 1, 0x200, 1, 3},
        {"firmware, link down", "module_identifier = 0x0D\nlink = Down\n", kFirmwareFlags, 0, 0, 1, 0},
        {"firmware, no module", "link = Up\n", kFirmwareFlags, 0, 0, 0, 0},
        // The register road knows link and speed only (a speed field of 0
        // reads as the lowest speed).
        {"registers, link up", kModuleUp, kRegisterFlags, 1, 0x80, 1, 0},
        {"registers, link down", "module_identifier = 0x0D\nlink = Down\n", kRegisterFlags, 0, 0x8, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Restart(row.lines, row.flags));
        uint8_t state[DORV_LINK_STATE_SIZE];
        std::memset(state, 0xEE, sizeof state);
        ASSERT_EQ(0u, KepGetLinkState(Handle(), state));
        EXPECT_EQ(DORV_LINK_STATE_SIZE, Field(state, DORV_LINK_STATE_OFFSET_SIZE));
        EXPECT_EQ(row.up, Field(state, DORV_LINK_STATE_OFFSET_LINK_UP));
        EXPECT_EQ(row.speed, Field(state, DORV_LINK_STATE_OFFSET_SPEED));
        EXPECT_EQ(row.indicator, Field(state, DORV_LINK_STATE_OFFSET_LINK_INDICATOR));
        EXPECT_EQ(row.flowControl, Field(state, DORV_LINK_STATE_OFFSET_FLOW_CONTROL));
        EXPECT_EQ(0u, Field(state, DORV_LINK_STATE_OFFSET_LOOPBACK));
        EXPECT_EQ(0u, Field(state, DORV_LINK_STATE_OFFSET_AUTONEG_MODE));
        EXPECT_EQ(0u, Field(state, DORV_LINK_STATE_OFFSET_FEC_MODE));
        // The factory PHY type names no media of its own.
        EXPECT_EQ(row.flags == kFirmwareFlags ? DORV_MEDIA_CODE_UNKNOWN : 0u,
                  Field(state, DORV_LINK_STATE_OFFSET_MEDIA_TYPE));
    }
}

TEST_F(DorvLinkTest, LinkResetSendsTheConfigurationOfTheSettings)
{
    struct Row {
        const char *name;
        uint32_t autoneg, speeds, forced, flowControl, fec;
        uint8_t linkSpeed, abilities, fec_byte;
        uint32_t flowRegister, pauseRegister, quanta; // after the reset
        uint32_t up;
        bool port0x200 = false; // a port whose default speed is 40 gigabit
    };
    // The firmware's abilities are 0x1F; on this firmware (8.5) bit 4 is cleared.
    const Row rows[] = {
        {"forced 40g, both pauses", 0, 0, 0x200, 3, 0, 0x10, 0x0F, 0x03, 0x08, 0x08, 0x1234, 1},
        {"autonegotiated 40g and 10g, no pause", 1, 0x280, 0, 0, 0, 0x18, 0x0C, 0x03, 0x00, 0x00, 0, 1},
        {"port default, receive pause, KR FEC", 1, 0x80000000u, 0, 1, 4, 0x08, 0x0E, 0x07, 0x18, 0x08, 0x1234, 1},
        {"forced 10g, transmit pause, both FEC kinds", 0, 0, 0x80, 2, 12, 0x08, 0x0D, 0x13, 0x08, 0x04, 0x1234,
         1},
        {"port default on a 40g port", 1, 0x80000000u, 0, 0, 0, 0x10, 0x0C, 0x03, 0x00, 0x00, 0, 1, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Restart(kModuleUp));
        Hw()->speed_0x200_port = row.port0x200;
        // Pause registers as a driver left them.
        SetRegister(0x1E4640, 0x18);
        SetRegister(0x1E2400, 0x04);
        SetRegister(0x1C0980, 0x1234);
        SimFwClearCommandLog(Device());
        KEP_LINK_SETTINGS settings = {};
        settings.Size = sizeof settings;
        settings.AutoNegEnabled = row.autoneg;
        settings.AutoNegAdvertisedSpeedDuplex = row.speeds;
        settings.ForcedSpeedDuplex = row.forced;
        settings.AutoNegAdvertisedFlowControl = row.flowControl;
        settings.FecMode = row.fec;
        uint8_t state[DORV_LINK_STATE_SIZE] = {};
        ASSERT_EQ(0u, KepResetLink(Handle(), &settings, state));
        EXPECT_EQ(1u, SimFwCommandCount(Device(), DORV_AQC_OPC_SET_PHY_CONFIG));
        EXPECT_EQ(1u << 25 | 1u << 24 | 1u << 10 | 1u << 6, KepGetLe32(Config().lastRequest)); // the abilities' types
        EXPECT_EQ(row.linkSpeed, Config().lastRequest[4]);
        EXPECT_EQ(row.abilities | 0x20, Config().lastRequest[5]); // with the atomic link change
        EXPECT_EQ(row.fec_byte, Config().lastRequest[14]);
        EXPECT_EQ(row.flowRegister, Register(0x1E4640) & 0x18);
        EXPECT_EQ(row.pauseRegister, Register(0x1E2400) & 0x0C);
        EXPECT_EQ(row.quanta, Register(0x1C0980));
        EXPECT_EQ(row.up, Field(state, DORV_LINK_STATE_OFFSET_LINK_UP));
        KEP_LINK_SETTINGS stored = {};
        ASSERT_EQ(0u, KepGetLinkSettings(Handle(), &stored));
        EXPECT_EQ(0, std::memcmp(&settings, &stored, sizeof stored));
        // The new configuration raised a link event, taken once.
        EXPECT_TRUE(KepHasLinkChanged(Handle()));
        EXPECT_FALSE(KepHasLinkChanged(Handle()));
    }
}

TEST_F(DorvLinkTest, LinkResetRefusalsAndModesThatChangeNothing)
{
    KEP_LINK_SETTINGS settings = {};
    settings.Size = sizeof settings;
    settings.ForcedSpeedDuplex = 0x400; // a speed the port does not have
    uint8_t state[DORV_LINK_STATE_SIZE];
    std::memset(state, 0xEE, sizeof state);
    // The firmware refuses the configuration: the reset failed and the
    // state record is left as it was.
    EXPECT_EQ(0xC86A2005u, KepResetLink(Handle(), &settings, state));
    EXPECT_EQ(0xEEu, state[0]);
    EXPECT_FALSE(Config().configured);

    // Partitioned ports: nothing is sent.
    SimFwClearCommandLog(Device());
    settings.ForcedSpeedDuplex = 0x200;
    Hw()->dev_caps.quorin_enabled = true;
    EXPECT_EQ(0xC86A0007u, KepResetLink(Handle(), &settings, nullptr));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), DORV_AQC_OPC_SET_PHY_CONFIG));
    Hw()->dev_caps.quorin_enabled = false;

    // NPAR: the link is left alone and the state is still reported.
    Hw()->dev_caps.npar_enable = 1;
    ASSERT_EQ(0u, KepResetLink(Handle(), &settings, state));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), DORV_AQC_OPC_SET_PHY_CONFIG));
    EXPECT_EQ(1u, Field(state, DORV_LINK_STATE_OFFSET_LINK_UP));
    Hw()->dev_caps.npar_enable = 0;

    // Nothing pending: no link change.
    EXPECT_FALSE(KepHasLinkChanged(Handle()));
}

TEST_F(DorvLinkTest, LinkModesOfTheAbilitiesAndOneSetAndReadBack)
{
    uint32_t count = 0;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetSupportedLinkModes(Handle(), nullptr, &count));
    ASSERT_EQ(3u, count);
    uint32_t codes[3] = {};
    ASSERT_EQ(0u, KepGetSupportedLinkModes(Handle(), codes, &count));
    // XFI, then one CR4 for both CR4 types, then SR4.
    EXPECT_EQ(18u, codes[0]);
    EXPECT_EQ(32u, codes[1]);
    EXPECT_EQ(36u, codes[2]);
    EXPECT_STREQ("CR4 40gb", KepGetLinkModeName(32));
    EXPECT_STREQ("XFI 10gb Serial No Backplane AN", KepGetLinkModeName(18));
    EXPECT_EQ(18u, KepGetLinkMode(Handle()));

    uint32_t speeds = 0;
    ASSERT_EQ(0u, KepGetLinkCapabilities(Handle(), &speeds));
    EXPECT_EQ(0x200u | 0x80u, speeds);
    uint64_t layers = 0;
    ASSERT_EQ(0u, KepGetSupportedPhysicalLayer(Handle(), &layers));
    EXPECT_EQ(0x200000u | 0x8000u | 0x20000u, layers);

    ASSERT_EQ(0u, KepSetLinkMode(Handle(), 36));
    EXPECT_EQ(0x2000000u, KepGetLe32(Config().lastRequest));
    EXPECT_EQ(0u, Config().lastRequest[13]);
    EXPECT_EQ(36u, KepGetLinkMode(Handle()));
    EXPECT_STREQ("SR4 40gb", KepGetLinkModeName(36));
    EXPECT_EQ(DORV_MEDIA_CODE_FIBER, KepGetMediaType(Handle()));

    // Copper: the PHY-type mask and the extended byte of its three types;
    // this port's firmware has none of them and refuses.
    EXPECT_EQ(0xC86A0A02u, _KepDorvSetLinkMode(Handle(), 2));
    EXPECT_EQ(0xE0000u, KepGetLe32(Config().lastRequest));
    EXPECT_EQ(0xC0u, Config().lastRequest[13]);
    EXPECT_EQ(36u, KepGetLinkMode(Handle()));

    // The emulation platform's capabilities are fixed: no firmware command.
    Hw()->fpga_platform = true;
    SimFwClearCommandLog(Device());
    ASSERT_EQ(0u, KepGetLinkCapabilities(Handle(), &speeds));
    EXPECT_EQ(0x28u, speeds);
    EXPECT_TRUE(SimFwCommandOrder(Device()).empty());
    Hw()->fpga_platform = false;
}

TEST_F(DorvLinkTest, LinkCapabilitiesWaitOutAFirmwareStillReadingTheModule)
{
    struct Row {
        const char *name;
        uint32_t ioErrors;
        KEP_STATUS status;
        uint64_t waitedMs; // besides the first 10 ms
    };
    // Read at last, the capabilities also ask for the media type, which the
    // factory PHY type does not name while media is present: ten link
    // reads 100 ms apart (900 ms).
    const Row rows[] = {
        {"answered at once", 0, 0, 900},
        {"two I/O errors", 2, 0, 100 + 200 + 900},
        {"I/O error on every read", 5, 0xC86A0A02u, 100 + 200 + 400 + 800},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string faults =
            row.ioErrors == 0 ? std::string()
                              : "port0.fw_fault_opcode = 0x0600\nport0.fw_io_error = " + std::to_string(row.ioErrors) + "\n";
        ASSERT_NO_FATAL_FAILURE(Restart(kModuleUp, kFirmwareFlags, faults));
        SimFwClearCommandLog(Device());
        const uint64_t before = NowMs();
        uint32_t speeds = 0;
        EXPECT_EQ(row.status, KepGetLinkCapabilities(Handle(), &speeds));
        EXPECT_EQ(10u + row.waitedMs, NowMs() - before);
        EXPECT_EQ(std::min(row.ioErrors + 1, 5u), SimFwCommandCount(Device(), DORV_AQC_OPC_GET_PHY_CAPABILITIES));
    }
}

TEST_F(DorvLinkTest, FecModeRequestedAndReadBack)
{
    // The FEC operations are the QEB boards'; the shared form works on any port.
    struct Row {
        uint32_t code;
        uint8_t request;
        uint32_t readBack;
    };
    const Row rows[] = {{1, 0x00, 1}, {4, 0x04, 4}, {8, 0x08, 8}, {12, 0x10, 2}, {2, 0x10, 2}};
    uint32_t mask = 0;
    ASSERT_EQ(0u, _KepDorvGetFecCapabilities(Handle(), &mask));
    EXPECT_EQ(1u | 4u | 8u, mask);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        ASSERT_EQ(0u, _KepDorvSetFecMode(Handle(), row.code));
        EXPECT_EQ(0x03u | row.request, Config().lastRequest[14]);
        EXPECT_EQ(row.code, Record()->LinkSettings.FecMode);
        uint32_t code = 0;
        ASSERT_EQ(0u, _KepDorvGetFecMode(Handle(), &code));
        EXPECT_EQ(row.readBack, code);
    }
    // On this board the access layer's FEC slots stay empty.
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetFecMode(Handle(), 4));
}
} // namespace
