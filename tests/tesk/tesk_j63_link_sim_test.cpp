// The J63 PHY, link and firmware services on simulated J63 adapters of
// every board media, through the access layer and through the shared
// code's commands: link state and media type, link reset with the PHY
// configuration the firmware keeps, the topology search, module EEPROM
// bytes, recovery and lockdown answers, SPDM certificates, the LED, PHY
// registers and the event queue.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepadminq.h"
#include "kepbytes.h"
#include "kepeeprom.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepregister.h"
#include "sim_fw_common.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_link.h"
#include "tesk_j63_phy_ctrl.h"
#include "tesk_link_mode.h"
#include "tesk_j63_services.h"
#include "tesk_opened_adapter.h"
#include "tesk_tools_aci.h"

namespace {

// One J63 adapter per board media with the link up, and copper and fiber
// ones with the link down.
constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         "\n[adapter copper]\nfamily = 10g\nlocation = 0000:61:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "\n[adapter copperdown]\nfamily = 10g\nlocation = 0000:62:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "link = Down\n"
                         "\n[adapter fiber]\nfamily = 10g\nlocation = 0000:63:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "media = fiber\n"
                         "\n[adapter fiberdown]\nfamily = 10g\nlocation = 0000:64:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "media = fiber\nlink = Down\n"
                         "\n[adapter serdes]\nfamily = 10g\nlocation = 0000:65:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "media = serdes\n"
                         "\n[adapter da]\nfamily = 10g\nlocation = 0000:66:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "media = da\n"
                         "\n[adapter sgmii]\nfamily = 10g\nlocation = 0000:67:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "media = sgmii\n";
constexpr uint8_t kCopper = 0x61;
constexpr uint8_t kCopperDown = 0x62;
constexpr uint8_t kFiber = 0x63;
constexpr uint8_t kSerdes = 0x65;

uint32_t Field(const KEP_LINK_STATE &State, uint32_t Offset) { return KepGetLe32(State.Bytes + Offset); }

class TeskJ63LinkTest : public TeskOnSimHost {
protected:
    TeskJ63LinkTest() : TeskOnSimHost(kHost) {}
    // A value of the firmware's PHY state file of an adapter.
    uint64_t PhyState(const char *Adapter, const std::string &Key) const
    {
        std::ifstream in(host_->Directory() + "/state/" + Adapter + "/j63_phy.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(Key + " = ", 0) == 0) {
                return std::stoull(line.substr(Key.size() + 3), nullptr, 0);
            }
        }
        return ~uint64_t{0};
    }
    void StoreRegister(const char *Adapter, uint32_t Offset, uint32_t Value)
    {
        std::ofstream(host_->Directory() + "/state/" + Adapter + "/registers.txt", std::ios::app)
            << "0x" << std::hex << Offset << " = 0x" << Value << "\n";
    }
};

TEST_F(TeskJ63LinkTest, LinkStateAndMediaFollowTheBoard)
{
    struct Case {
        uint8_t Bus;
        const char *Name;
        uint32_t Up;
        uint32_t Speed;
        uint32_t FlowControl;
        uint32_t Media;
    };
    // A link that is down takes its media from the highest PHY type the
    // board offers.
    const Case cases[] = {
        {kCopper, "copper up", 1, 0x80, 3, 0},
        {kCopperDown, "copper down", 0, 0, 0, 0},
        {kFiber, "fiber up", 1, 0x80, 3, 1},
        {0x64, "fiber down", 0, 0, 0, 1},
        {kSerdes, "backplane up", 1, 0x80, 3, 3},
        {0x66, "direct attach up", 1, 0x80, 3, 6},
        {0x67, "SGMII without a module type", 1, 0x20, 3, 0xFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        KEP_LINK_STATE state = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetLinkState(adapter.Handle, &state));
        EXPECT_EQ(KEP_LINK_STATE_SIZE, Field(state, KEP_LINK_STATE_OFFSET_SIZE));
        EXPECT_EQ(c.Up, Field(state, KEP_LINK_STATE_OFFSET_LINK_UP));
        EXPECT_EQ(c.Speed, Field(state, KEP_LINK_STATE_OFFSET_SPEED));
        EXPECT_EQ(c.FlowControl, Field(state, KEP_LINK_STATE_OFFSET_FLOW_CONTROL));
        EXPECT_EQ(1u, Field(state, KEP_LINK_STATE_OFFSET_LINK_INDICATOR)); // media available
        EXPECT_EQ(c.Media, Field(state, KEP_LINK_STATE_OFFSET_MEDIA_TYPE));
        EXPECT_EQ(c.Media, KepGetMediaType(adapter.Handle));
        EXPECT_EQ(0u, adapter.Hw()->aci_last_status);
    }
}

TEST_F(TeskJ63LinkTest, ResetLinkWritesTheSpeedsTheFirmwareKeeps)
{
    {
        TeskOpenedAdapter adapter(kCopper);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        uint32_t capabilities = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetLinkCapabilities(adapter.Handle, &capabilities));
        EXPECT_EQ(0x8u | 0x20u | 0x80u | 0x400u | 0x800u, capabilities);
        KEP_LINK_SETTINGS settings = {};
        settings.Size = sizeof settings;
        settings.AutoNegEnabled = 1;
        settings.AutoNegAdvertisedSpeedDuplex = 0x20; // 1 Gb/s only
        KEP_LINK_STATE state = {};
        ASSERT_EQ(KEP_SUCCESS, KepResetLink(adapter.Handle, &settings, &state));
        EXPECT_EQ(1u, Field(state, KEP_LINK_STATE_OFFSET_LINK_UP));
        EXPECT_EQ(0x20u, Field(state, KEP_LINK_STATE_OFFSET_SPEED));
    }
    // The firmware keeps 1000BASE-T alone, with the link and automatic
    // update bits, across processes.
    EXPECT_EQ(0x4u, PhyState("copper", "cfg.low"));
    EXPECT_EQ(0x28u, PhyState("copper", "cfg.caps") & 0x28u);
    Restart();
    TeskOpenedAdapter again(kCopper);
    ASSERT_EQ(KEP_SUCCESS, again.Status);
    KEP_LINK_STATE state = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkState(again.Handle, &state));
    EXPECT_EQ(0x20u, Field(state, KEP_LINK_STATE_OFFSET_SPEED));
}

TEST_F(TeskJ63LinkTest, ResetLinkRefusesSpeedsThePortLacks)
{
    struct Case {
        const char *Name;
        uint32_t AutoNeg;
        uint32_t Advertised;
        uint32_t Forced;
        KEP_STATUS Status;
    };
    // The backplane board offers 1 and 10 Gb/s.
    const Case cases[] = {
        {"autoneg with 2.5 Gb/s", 1, 0x80 | 0x400, 0, KEP_INVALID_PARAMETER},
        {"forced 100 Mb/s", 0, 0, 0x8, KEP_INVALID_PARAMETER},
        {"autoneg within the capabilities", 1, 0x80 | 0x20, 0, KEP_SUCCESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(kSerdes);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        const uint64_t writes = PhyState("serdes", "cfg.writes");
        KEP_LINK_SETTINGS settings = {};
        settings.AutoNegEnabled = c.AutoNeg;
        settings.AutoNegAdvertisedSpeedDuplex = c.Advertised;
        settings.ForcedSpeedDuplex = c.Forced;
        KEP_LINK_STATE state = {};
        EXPECT_EQ(c.Status, KepResetLink(adapter.Handle, &settings, &state));
        // The link state is returned on the refusals too.
        EXPECT_EQ(KEP_LINK_STATE_SIZE, Field(state, KEP_LINK_STATE_OFFSET_SIZE));
        EXPECT_EQ(1u, Field(state, KEP_LINK_STATE_OFFSET_LINK_UP));
        if (c.Status != KEP_SUCCESS) {
            EXPECT_EQ(writes, PhyState("serdes", "cfg.writes")); // nothing written
        }
    }
}

TEST_F(TeskJ63LinkTest, PhyConfigurationRoundTripsThroughTheFirmware)
{
    TeskOpenedAdapter adapter(kCopper);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    TeskToolsAciHold tools(adapter.Handle);
    ASSERT_TRUE(tools.Ok());
    tesk_aci_get_phy_caps_data caps = {};
    ASSERT_EQ(0, tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_TOPO_CAP_MEDIA, &caps));
    EXPECT_EQ(0x1485u, caps.phy_type_low); // 100BASE-TX, 1000BASE-T, 2.5G-T, 5G-T, 10GBASE-T
    EXPECT_EQ(-5, tesk_aci_get_phy_caps(hw, false, 0x10, &caps)); // a report mode outside bits 1-3
    tesk_aci_set_phy_cfg_data cfg = {};
    tesk_copy_phy_caps_to_cfg(&caps, &cfg);
    cfg.phy_type_low = 0x1000; // 10GBASE-T only
    cfg.caps = 0x3C;           // bit 4 is invalid in a request: the firmware refuses it
    cfg.eee_cap = 0x4;
    ASSERT_EQ(0, tesk_aci_set_phy_cfg(hw, &cfg));
    EXPECT_EQ(0x2Cu, cfg.caps);
    EXPECT_EQ(0x1000u, hw->j63_phy.curr_user_phy_type_low);
    tesk_aci_get_phy_caps_data active = {};
    ASSERT_EQ(0, tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_ACTIVE_CFG, &active));
    EXPECT_EQ(0x1000u, active.phy_type_low);
    EXPECT_EQ(0x2Cu, active.caps);
    EXPECT_EQ(0x4u, active.eee_cap);
    EXPECT_TRUE(tesk_phy_caps_match_cfg(&cfg, &active));
    // A type the board lacks is refused and the kept configuration stays.
    cfg.phy_type_low = 1ull << 14;
    EXPECT_NE(0, tesk_aci_set_phy_cfg(hw, &cfg));
    ASSERT_EQ(0, tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_ACTIVE_CFG, &active));
    EXPECT_EQ(0x1000u, active.phy_type_low);
    // The configuration written has the low-power bit (0x04 of 0x2C): the
    // link is down; without it the link comes back, and the previous copy
    // keeps the information before the refresh.
    ASSERT_EQ(0, tesk_aci_get_link_info(hw, false, nullptr));
    EXPECT_EQ(0, hw->j63_phy.link_info.link_info & TESK_ACI_LINK_UP);
    cfg.phy_type_low = 0x1000;
    cfg.caps = 0x28;
    ASSERT_EQ(0, tesk_aci_set_phy_cfg(hw, &cfg));
    ASSERT_EQ(0, tesk_aci_get_link_info(hw, false, nullptr));
    EXPECT_EQ(TESK_ACI_LINK_UP, hw->j63_phy.link_info.link_info & TESK_ACI_LINK_UP);
    EXPECT_EQ(0, hw->j63_phy.link_info_old.link_info & TESK_ACI_LINK_UP);
}

TEST_F(TeskJ63LinkTest, LinkModesAndPhysicalLayersComeFromThePhyTypes)
{
    struct Case {
        uint8_t Bus;
        const char *Name;
        std::vector<uint32_t> Modes;
        uint64_t Layer;
    };
    const Case cases[] = {
        // 100BASE-TX, 1000BASE-T, 2.5G-T, 5G-T, 10GBASE-T: copper only;
        // 2.5G-T moves from 0x20000 to bit 32 and 5G-T from 0x40000 to 33.
        {kCopper, "copper", {2, 64}, 0x1 | 0x2 | 0x4 | (1ull << 32) | (1ull << 33)},
        // 1000BASE-SX (one of the "Copper" bits; 0x4000 -> bit 31) and
        // 10GBASE-SR (0x40).
        {kFiber, "fiber", {2, 35}, 0x40 | (1ull << 31)},
        // 1000BASE-KX and 10GBASE-KR.
        {kSerdes, "backplane", {13, 17}, 0x200 | 0x800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        uint32_t count = static_cast<uint32_t>(c.Modes.size());
        std::vector<uint32_t> codes(count);
        ASSERT_EQ(KEP_SUCCESS, KepGetSupportedLinkModes(adapter.Handle, codes.data(), &count));
        EXPECT_EQ(c.Modes, codes);
        uint64_t layer = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetSupportedPhysicalLayer(adapter.Handle, &layer));
        EXPECT_EQ(c.Layer, layer);
    }
    EXPECT_STREQ("SR 10gb", KepGetLinkModeName(35));
    EXPECT_STREQ("KX 1gb", KepGetLinkModeName(13));
}

TEST_F(TeskJ63LinkTest, TopologySearchFindsTheNodeByPartNumber)
{
    TeskOpenedAdapter adapter(kCopper);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    TeskToolsAciHold tools(adapter.Handle);
    ASSERT_TRUE(tools.Ok());
    struct Case {
        uint8_t Type;
        uint8_t Part;
        int32_t Result;
        uint16_t Handle;
    };
    const Case cases[] = {
        {1, 0x21, 0, 0x0100},  // the software I/O expander
        {6, 0x11, 0, 0x0600},  // the module cage
        {1, 0x99, -45, 0xBEEF}, // a part the board lacks
        {9, 0x24, -45, 0xBEEF}, // no clock unit on this board
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.Type) << " part " << int(c.Part));
        uint16_t handle = 0xBEEF;
        EXPECT_EQ(c.Result, tesk_find_netlist_node(adapter.Hw(), c.Type, c.Part, &handle));
        EXPECT_EQ(c.Handle, handle);
    }
    // I2C through the firmware to the expander: four bytes written, the
    // length taken modulo 16 on the read, five bytes refused.
    tesk_aci_link_topo_addr addr = {};
    addr.node_type_ctx = TESK_TOPO_CTX_USE_HANDLE;
    addr.handle = 0x0100;
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(0, tesk_aci_write_i2c(adapter.Hw(), &addr, 0, 0x10, 4, data));
    EXPECT_EQ(-5, tesk_aci_write_i2c(adapter.Hw(), &addr, 0, 0x10, 5, data));
    uint8_t read[16] = {};
    ASSERT_EQ(0, tesk_aci_read_i2c(adapter.Hw(), &addr, 0, 0x10, 0x13, read));
    EXPECT_EQ(1, read[0]);
    EXPECT_EQ(3, read[2]);
    EXPECT_EQ(0, read[3]); // three bytes only
}

TEST_F(TeskJ63LinkTest, ModuleEepromBytesThroughTheFirmware)
{
    TeskOpenedAdapter fiber(kFiber);
    ASSERT_EQ(KEP_SUCCESS, fiber.Status);
    tesk_hw *hw = fiber.Hw();
    TeskToolsAciHold tools(fiber.Handle);
    ASSERT_TRUE(tools.Ok());
    uint8_t byte = 0;
    ASSERT_EQ(0, tesk_read_i2c_eeprom_J63(hw, 0, &byte));
    EXPECT_EQ(0x03, byte); // an SFP module
    ASSERT_EQ(0, tesk_read_i2c_eeprom_J63(hw, 3, &byte));
    EXPECT_EQ(0x10, byte); // 10GBASE-SR
    std::string vendor;
    for (uint8_t offset = 20; offset < 29; offset++) {
        ASSERT_EQ(0, tesk_read_i2c_eeprom_J63(hw, offset, &byte));
        vendor += static_cast<char>(byte);
    }
    EXPECT_EQ("SIMULATED", vendor);
    ASSERT_EQ(0, tesk_read_i2c_sff8472_J63(hw, 96, &byte));
    EXPECT_EQ(30, byte); // the diagnostics page's temperature
    ASSERT_EQ(0, tesk_write_i2c_eeprom_J63(hw, 0x7F, 0x5A));
    ASSERT_EQ(0, tesk_read_i2c_eeprom_J63(hw, 0x7F, &byte));
    EXPECT_EQ(0x5A, byte);
    EXPECT_EQ(-5, tesk_aci_sff_eeprom(hw, 0, 0xA0, 0x100, 0, 0, &byte, 1, false));
    // The module is identified from the module type the firmware reports.
    ASSERT_EQ(0, tesk_identify_module_J63(hw));
    EXPECT_EQ(1u, hw->phy.sfp_type);
    // A copper board has no module to answer.
    TeskOpenedAdapter copper(kCopper);
    ASSERT_EQ(KEP_SUCCESS, copper.Status);
    TeskToolsAciHold copperTools(copper.Handle);
    EXPECT_NE(0, tesk_read_i2c_eeprom_J63(copper.Hw(), 0, &byte));
}

TEST_F(TeskJ63LinkTest, RecoveryModeAndLockdownAnswers)
{
    struct Case {
        const char *Name;
        uint32_t FwStatus;  // 0x83048
        uint32_t Recovery;  // 0xB6134
        const char *Lockdown;
        uint32_t Mode;
        KEP_STATUS Status;
        bool Supported;
        uint8_t Locked;
    };
    const Case cases[] = {
        {"normal, no lockdown", 0, 0, "off", 0, KEP_SUCCESS, false, 0},
        {"normal, locked", 0, 0, "locked", 0, KEP_SUCCESS, true, 1},
        {"rollback reads the capabilities", 0, 0x4, "supported", 5, KEP_SUCCESS, true, 0},
        {"recovery 0x30", 0x00300000, 0, "locked", 1, KEP_INVALID_PARAMETER, false, 0},
        {"recovery 0x0C", 0x000C0000, 0, "off", 2, KEP_INVALID_PARAMETER, false, 0},
        {"recovery 0x33", 0x00330000, 0, "off", 4, KEP_INVALID_PARAMETER, false, 0},
        {"recovery bit 1", 0, 0x2, "off", 6, KEP_INVALID_PARAMETER, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::remove((host_->Directory() + "/state/copper/registers.txt").c_str());
        SetFault("copper.aci_lockdown", c.Lockdown);
        if (c.FwStatus != 0) StoreRegister("copper", 0x83048, c.FwStatus);
        if (c.Recovery != 0) StoreRegister("copper", 0xB6134, c.Recovery);
        Restart();
        TeskOpenedAdapter adapter(kCopper);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        uint32_t mode = 0xFF;
        ASSERT_EQ(KEP_SUCCESS, KepGetFirmwareRecoveryMode(adapter.Handle, &mode));
        EXPECT_EQ(c.Mode, mode);
        bool supported = !c.Supported;
        uint8_t locked = 0xFF;
        EXPECT_EQ(c.Status, KepGetFwLockdownSupport(adapter.Handle, &supported));
        EXPECT_EQ(c.Status, KepGetFwLockdownStatus(adapter.Handle, &locked));
        if (c.Status == KEP_SUCCESS) {
            EXPECT_EQ(c.Supported, supported);
            EXPECT_EQ(c.Locked, locked);
        }
        // A null answer is refused before anything else.
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63GetFwLockdownStatus(adapter.Handle, nullptr));
    }
}

} // namespace

namespace {

TEST_F(TeskJ63LinkTest, LinkModeIsSetAsPhyTypesAndReadFromTheLinkType)
{
    struct Case {
        uint8_t Bus;
        const char *Adapter;
        uint32_t Set;        // 0: leave the configuration as the board starts
        uint64_t Written;    // the PHY types the configuration then holds
        uint32_t Read;       // the module's answer
        uint32_t Public;     // the access layer's (from the media when the module knows none)
    };
    const Case cases[] = {
        // 10GBASE-T, the highest copper type, is one of the "Copper" types.
        {kCopper, "copper", 0, 0, 2, 2},
        {kCopperDown, "copperdown", 0, 0, KEP_LINK_MODE_UNKNOWN, 2}, // no link, no type
        {kFiber, "fiber", 35, 0x4000, 35, 35},
        {kSerdes, "serdes", 13, 0x20, 13, 13},
        {kSerdes, "serdes", 17, 0x10000, 17, 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Adapter) + " " + std::to_string(c.Set));
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        if (c.Set != 0) {
            ASSERT_EQ(KEP_SUCCESS, _KepJ63SetLinkMode(adapter.Handle, c.Set));
            EXPECT_EQ(c.Written, PhyState(c.Adapter, "cfg.low"));
            EXPECT_EQ(0u, PhyState(c.Adapter, "cfg.high"));
            EXPECT_NE(0u, PhyState(c.Adapter, "cfg.caps") & TESK_ACI_PHY_ENA_AUTO_LINK_UPDT);
        }
        EXPECT_EQ(c.Read, _KepJ63GetLinkMode(adapter.Handle));
        EXPECT_EQ(c.Public, KepGetLinkMode(adapter.Handle));
    }
}

TEST_F(TeskJ63LinkTest, LinkModeTheBoardLacksIsRefusedAndTheConfigurationStays)
{
    TeskOpenedAdapter adapter(kFiber);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63SetLinkMode(adapter.Handle, 35));
    // 1000BASE-KX is a backplane type: the firmware refuses it.
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, _KepJ63SetLinkMode(adapter.Handle, 13));
    EXPECT_EQ(0x4000u, PhyState("fiber", "cfg.low"));
    EXPECT_EQ(35u, KepGetLinkMode(adapter.Handle));
    EXPECT_STREQ("SR 10gb", KepGetLinkModeName(KepGetLinkMode(adapter.Handle)));
}

} // namespace
