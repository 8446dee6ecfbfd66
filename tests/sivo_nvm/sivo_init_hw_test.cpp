// sivo_init_hw and its release against the simulated 100-gigabit adapter,
// and the tables the bring-up decides by: MAC types, burst sizes and the
// firmware-log configuration rules.
#include "sivo_nvm_fixture.h"

#include <cstring>

#include "sivo_caps.h"
#include "sivo_common.h"
#include "sivo_flex_pipe.h"
#include "sivo_fwlog.h"
#include "sivo_nvm.h"
#include "sivo_port.h"
#include "sivo_sched.h"
#include "sivo_switch.h"

namespace {
constexpr uint16_t kManageMacRead = 0x0107;
constexpr uint16_t kFwLogQuery = 0xFF32;

// The simulated firmware answers its OUI, then bus, device and function.
const uint8_t kSimPortMac[6] = {0x00, 0xA0, 0xC9, 0x3B, 0x00, 0x00};
} // namespace

TEST_F(SivoNvmTest, BringUpBuildsThePortSwitchAndPipelineRecords)
{
    Open();
    EXPECT_EQ(SIVO_MAC_TYPE_2, hw_->mac_type);
    ASSERT_NE(nullptr, hw_->port_info);
    EXPECT_EQ(1u, hw_->num_ports);
    EXPECT_EQ(hw_, hw_->port_info->hw);
    EXPECT_NE(0u, hw_->ena_lports & (1u << SIVO_INTERNAL_PORT_INDEX));
    EXPECT_TRUE(hw_->veb_mode[0]);
    EXPECT_EQ(15360u / 64, hw_->rl_burst_size);
    ASSERT_NE(nullptr, hw_->switch_info);
    ASSERT_NE(nullptr, hw_->switch_info->recipe_table);
    EXPECT_EQ(63u, hw_->switch_info->recipe_table[63].root_rid);
    for (uint32_t blk = 0; blk < SIVO_BLK_COUNT; blk++) {
        SCOPED_TRACE(blk);
        EXPECT_TRUE(hw_->blk[blk].is_list_init);
        EXPECT_EQ(sivo_blk_sizes[blk].fvw, hw_->blk[blk].es.fvw);
        EXPECT_EQ(sivo_blk_sizes[blk].prof_tcam, hw_->blk[blk].prof.count);
        EXPECT_NE(nullptr, hw_->blk[blk].es.t);
    }
    // The capability elements the simulated firmware publishes.
    const sivo_hw_common_caps &dev = hw_->dev_caps.common_cap;
    EXPECT_EQ(1u, hw_->dev_caps.num_funcs);
    EXPECT_EQ(1u, hw_->dev_caps.num_lports);
    EXPECT_EQ(0x1u, hw_->dev_caps.ena_lports);
    EXPECT_EQ(0x1u, hw_->dev_caps.lport_groups);
    EXPECT_EQ(64u, dev.num_rxq);
    EXPECT_EQ(9728u, dev.max_mtu);
    EXPECT_EQ(0x02012C01u, dev.orom_ver);
    EXPECT_TRUE(dev.nvm_unified_update);
    EXPECT_TRUE(dev.fw_lockdown_support);
    EXPECT_TRUE(dev.reset_restrict_support);
    EXPECT_FALSE(dev.update_pending_nvm);
    EXPECT_EQ(dev.orom_ver, hw_->func_caps.common_cap.orom_ver);
    // NVM 4.40 is below the recipe-release version (minor 48).
    EXPECT_FALSE(hw_->recipe_release);
    // The firmware answers the log query: logging is supported, and the
    // bring-up's configuration without a log resolution is refused before
    // any set command goes out.
    EXPECT_TRUE(hw_->fwlog_supported);
    EXPECT_EQ(1u, SimFwCommandCount(Device(), kFwLogQuery));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), 0xFF30));
    EXPECT_NE(std::string::npos, Debug().find("Failed to enable FW logging, status -1."));
    EXPECT_EQ(1u, SimFwCommandCount(Device(), kManageMacRead));
    EXPECT_EQ(0, memcmp(kSimPortMac, hw_->port_info->mac.perm_addr, 6));
    EXPECT_EQ(0, memcmp(hw_->port_info->mac.lan_addr, hw_->port_info->mac.perm_addr, 6));
}

TEST_F(SivoNvmTest, DefaultDeviceTakesItsAddressFromItsPfNumberWithoutACommand)
{
    Open(0x1590);
    EXPECT_EQ(SIVO_MAC_TYPE_1, hw_->mac_type);
    EXPECT_TRUE(hw_->default_dev_id);
    const uint8_t want[6] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, static_cast<uint8_t>(hw_->pf_id + 1)};
    EXPECT_EQ(0, memcmp(want, hw_->port_info->mac.perm_addr, 6));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), kManageMacRead));
}

TEST_F(SivoNvmTest, ReleaseFreesWhatTheBringUpMade)
{
    Open();
    sivo_release_hw(hw_);
    EXPECT_EQ(nullptr, hw_->port_info);
    EXPECT_EQ(nullptr, hw_->switch_info);
    EXPECT_EQ(nullptr, hw_->pkg_image);
    for (const sivo_pipe_block &blk : hw_->blk) {
        EXPECT_FALSE(blk.is_list_init);
        EXPECT_EQ(nullptr, blk.xlt1.t);
        EXPECT_EQ(nullptr, blk.es.t);
    }
    // A second release finds nothing left; the adapter's release still runs.
    sivo_release_hw(hw_);
}

TEST(SivoMacType, DeviceIdsGiveTheirMacTypeAndModes)
{
    struct Case {
        uint16_t vendor, device;
        sivo_status status;
        uint32_t mac_type;
        bool switch_mode, bmsm_mode, default_dev;
    } cases[] = {
        {0x8087, 0x1592, SIVO_ERR_DEVICE_NOT_SUPPORTED, 0, false, false, false},
        {0x8086, 0x1234, SIVO_SUCCESS, SIVO_MAC_UNKNOWN, false, false, false},
        {0x8086, 0x0DBD, SIVO_SUCCESS, SIVO_MAC_TYPE_5, true, false, false},
        {0x8086, 0x12D4, SIVO_SUCCESS, SIVO_MAC_UNKNOWN, false, false, false},
        {0x8086, 0x12DE, SIVO_SUCCESS, SIVO_MAC_TYPE_3, false, false, false},
        {0x8086, 0x1590, SIVO_SUCCESS, SIVO_MAC_TYPE_1, false, false, true},
        {0x8086, 0x1888, SIVO_SUCCESS, SIVO_MAC_TYPE_1, false, false, true},
        {0x8086, 0x159B, SIVO_SUCCESS, SIVO_MAC_TYPE_2, false, false, false},
        {0x8086, 0x1594, SIVO_SUCCESS, SIVO_MAC_UNKNOWN, false, false, false},
        {0x8086, 0x151D, SIVO_SUCCESS, SIVO_MAC_TYPE_4, false, false, false},
        {0x8086, 0x188F, SIVO_SUCCESS, SIVO_MAC_TYPE_4, true, true, false},
        {0x8086, 0x1895, SIVO_SUCCESS, SIVO_MAC_TYPE_4, true, true, false},
        {0x8086, 0x1896, SIVO_SUCCESS, SIVO_MAC_TYPE_4, true, false, false},
        {0x8086, 0x189A, SIVO_SUCCESS, SIVO_MAC_TYPE_4, false, false, false},
        {0x8086, 0x579B, SIVO_SUCCESS, SIVO_MAC_TYPE_6, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        auto hw = std::make_unique<sivo_hw>();
        hw->vendor_id = c.vendor;
        hw->device_id = c.device;
        hw->driverless = 1; // the platform type of MAC type 3 is then silicon without a register read
        EXPECT_EQ(c.status, sivo_set_mac_type(hw.get()));
        EXPECT_EQ(c.mac_type, hw->mac_type);
        EXPECT_EQ(c.switch_mode, hw->switch_mode != 0);
        EXPECT_EQ(c.bmsm_mode, hw->bmsm_mode != 0);
        EXPECT_EQ(c.default_dev, hw->default_dev_id != 0);
        EXPECT_EQ(c.mac_type == SIVO_MAC_TYPE_3 ? SIVO_PLATFORM_SILICON : 0u, hw->platform_type);
        EXPECT_EQ(c.mac_type >= SIVO_MAC_TYPE_4, sivo_is_sideband_supported(hw.get()));
    }
}

TEST(SivoSched, BurstSizesRoundToTheirGranularity)
{
    struct Case {
        uint32_t bytes;
        sivo_status status;
        uint16_t burst;
    } cases[] = {
        {64, SIVO_SUCCESS, 1},
        {95, SIVO_SUCCESS, 1},
        {96, SIVO_SUCCESS, 2},
        {131008, SIVO_SUCCESS, 2047},
        {131040, SIVO_SUCCESS, 0x0800 | 128},
        {2096128, SIVO_SUCCESS, 0x0800 | 2047},
        {63, SIVO_ERR_PARAM, 0xBEEF},
        {2096129, SIVO_ERR_PARAM, 0xBEEF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        auto hw = std::make_unique<sivo_hw>();
        hw->rl_burst_size = 0xBEEF;
        EXPECT_EQ(c.status, sivo_cfg_rl_burst_size(hw.get(), c.bytes));
        EXPECT_EQ(c.burst, hw->rl_burst_size);
    }
}

TEST(SivoFwlog, ConfigurationsAreCheckedBeforeAnyCommand)
{
    auto hw = std::make_unique<sivo_hw>();
    sivo_fwlog_cfg cfg = {};
    for (uint16_t i = 0; i < SIVO_AQC_FW_LOG_ID_MAX; i++) {
        cfg.module_entries[i].module_id = i;
    }
    struct Case {
        uint16_t resolution;
        uint16_t module_id;
        uint8_t level;
        bool valid;
    } cases[] = {
        {0, 31, 4, false}, {129, 31, 4, false}, {1, 31, 4, true},
        {128, 31, 4, true}, {10, 32, 0, false}, {10, 31, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resolution * 1000 + c.module_id * 10 + c.level);
        cfg.log_resolution = c.resolution;
        cfg.module_entries[31].module_id = c.module_id;
        cfg.module_entries[31].log_level = c.level;
        EXPECT_EQ(c.valid, sivo_fwlog_valid_cfg(hw.get(), &cfg));
        EXPECT_EQ(c.valid ? SIVO_SUCCESS : SIVO_ERR_PARAM, sivo_fwlog_init(hw.get(), &cfg));
    }
    // Without firmware support every operation that would send refuses.
    uint8_t buf[16];
    uint16_t size = sizeof(buf);
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_fwlog_set(hw.get(), &cfg));
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_fwlog_register(hw.get()));
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_fwlog_unregister(hw.get()));
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_fwlog_get_logs(hw.get(), 0, buf, &size, nullptr));
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_fwlog_clear(hw.get(), 0));
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_fwlog_update_modules(hw.get(), cfg.module_entries, 1));
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_fwlog_query_cfg(hw.get(), &cfg));
}

TEST_F(SivoNvmTest, BringUpGoesOnWithoutOptionRomOrNetlistVersions)
{
    constexpr uint32_t kOromCivd = 0x420000 + 0x400;
    constexpr uint32_t kNetlist = 0x620000;
    struct Case {
        const char *name;
        uint32_t offset;
        std::vector<uint8_t> bytes;
        const char *message;
        const char *failure;
    } cases[] = {
        {"no CIVD", kOromCivd, {'X'}, "Unable to locate CIVD data within the Option ROM", "Failed to read Option ROM info."},
        {"bad CIVD sum", kOromCivd + 20, {0x01}, "Found CIVD data with invalid checksum of 1",
         "Failed to locate valid Option ROM CIVD data"},
        {"foreign netlist", kNetlist, {0x00, 0x00}, "Expected netlist module_id ID of 0x011b, but got 0x0000",
         "Failed to read netlist info."},
        {"short netlist", kNetlist + 4, {47, 0}, "Expected at least 48 words, but got 47 words.",
         "Failed to read netlist info."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Open(0x1592, std::string(), [&](SimDevice *device) {
            ASSERT_TRUE(SimDeviceWriteNvm(device, c.offset, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
        });
        EXPECT_NE(std::string::npos, Debug().find(c.message));
        EXPECT_NE(std::string::npos, Debug().find(c.failure));
        EXPECT_EQ(40u, hw_->flash.nvm.minor);
        TearDown();
    }
}

TEST_F(SivoNvmTest, SwitchModeBringUpMakesARecordPerPortIndex)
{
    struct Case {
        uint16_t device;
        bool bmsm;
    } cases[] = {{0x1896, false}, {0x188F, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        Open(c.device);
        EXPECT_TRUE(hw_->switch_mode);
        EXPECT_EQ(c.bmsm, hw_->bmsm_mode != 0);
        EXPECT_EQ(c.bmsm ? 1u : 0u, hw_->skip_link_info);
        EXPECT_EQ(1u, hw_->num_lports);
        EXPECT_EQ(2u, hw_->num_ports);
        EXPECT_EQ(0x1u | (1u << SIVO_INTERNAL_PORT_INDEX), hw_->ena_lports);
        ASSERT_NE(nullptr, hw_->port_info);
        EXPECT_EQ(hw_, hw_->port_info[SIVO_MAX_PORT_INDEX].hw);
        // The switch's address comes only from its own entry (logical port 20).
        EXPECT_EQ(1u, SimFwCommandCount(Device(), kManageMacRead));
        // In BMSM mode every enabled port index has its switch record.
        ASSERT_NE(nullptr, hw_->switch_info);
        EXPECT_NE(nullptr, hw_->switch_info[0].recipe_table);
        if (c.bmsm) {
            EXPECT_NE(nullptr, hw_->switch_info[SIVO_MAX_PORT_INDEX].recipe_table);
            EXPECT_EQ(nullptr, hw_->switch_info[1].recipe_table);
        }
        TearDown();
    }
}
