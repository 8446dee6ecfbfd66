// SFP+ and QSFP+ module identification from the ID EEPROM fixtures of the
// simulated cage, read over the bit-banged module I2C bus: module type,
// vendor group (PHY type), multispeed flag, support decision and the
// physical-layer bits, one case per module kind and vendor.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "tesk_J46.h"
#include "tesk_api.h"
#include "tesk_i2c.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"
#include "tesk_phy.h"
#include "tesk_sfp.h"

namespace {

constexpr uint32_t kOwn = 0x001B21;
constexpr uint32_t kOther = 0x00AABB;

struct ModuleCase {
    const char *Name;
    const char *Device;   // 0x10FB J23, 0x10C6 J21
    uint32_t Function;    // the port
    const char *Kind;     // module_eeprom
    uint32_t Oui;
    const char *Bytes;    // module_bytes, or ""
    bool Qsfp;            // the port's media
    bool AllowUntested;
    bool AnyModule;       // device capabilities bit 0
    int32_t Status;
    uint32_t SfpType;
    uint32_t PhyType;
    bool Multispeed;
    uint64_t Layer;
};

constexpr ModuleCase kCases[] = {
    {"da_passive_tyco", "0x10FB", 0, "sfp_da_passive", 0x004076, "", false, false, false, TESK_SUCCESS, 3,
     TESK_PHY_TYPE_SFP_PASSIVE_TYCO, false, 0x8},
    // Both cable bits: passive wins.
    {"da_passive_both_bits", "0x10FB", 1, "sfp_da_passive", kOther, "8=0x0C", false, false, false, TESK_SUCCESS, 4,
     TESK_PHY_TYPE_SFP_PASSIVE_UNKNOWN, false, 0x8},
    {"da_active_limiting", "0x10FB", 0, "sfp_da_active", kOther, "", false, false, false, TESK_SUCCESS, 7,
     TESK_PHY_TYPE_SFP_ACTIVE_UNKNOWN, false, 0x2000},
    {"da_active_ftl", "0x10FB", 1, "sfp_da_active", 0x009065, "", false, false, false, TESK_SUCCESS, 8,
     TESK_PHY_TYPE_SFP_FTL_ACTIVE, false, 0x2000},
    {"da_active_not_limiting", "0x10FB", 0, "sfp_da_active", kOther, "60=0x00", false, false, false, TESK_SUCCESS,
     TESK_SFP_TYPE_UNKNOWN, TESK_PHY_TYPE_SFP_ACTIVE_UNKNOWN, false, 0x2000},
    {"sr_own", "0x10FB", 0, "sfp_sr", kOwn, "", false, false, false, TESK_SUCCESS, 5, TESK_PHY_TYPE_SFP_OWN, false,
     0x40},
    {"sr_other_refused", "0x10FB", 0, "sfp_sr", kOther, "", false, false, false, TESK_ERR_SFP_NOT_SUPPORTED, 5,
     TESK_PHY_TYPE_SFP_UNSUPPORTED, false, 0},
    {"sr_other_untested", "0x10FB", 0, "sfp_sr", kOther, "", false, true, false, TESK_SUCCESS, 5,
     TESK_PHY_TYPE_SFP_UNKNOWN, false, 0x40},
    {"lr_avago_any_module", "0x10FB", 1, "sfp_lr", 0x00176A, "", false, false, true, TESK_SUCCESS, 6,
     TESK_PHY_TYPE_SFP_AVAGO, false, 0x10},
    {"lr_ftl_refused", "0x10FB", 0, "sfp_lr", 0x009065, "", false, false, false, TESK_ERR_SFP_NOT_SUPPORTED, 5,
     TESK_PHY_TYPE_SFP_UNSUPPORTED, false, 0},
    {"er", "0x10FB", 1, "sfp_er", kOther, "", false, false, false, TESK_SUCCESS, 16, TESK_PHY_TYPE_SFP_UNKNOWN, false,
     0},
    {"sr_sx_dual_speed", "0x10FB", 0, "sfp_sr_sx", kOwn, "", false, false, false, TESK_SUCCESS, 5,
     TESK_PHY_TYPE_SFP_OWN, true, 0x40},
    {"lr_lx_dual_speed", "0x10FB", 1, "sfp_lr_lx", kOwn, "", false, false, false, TESK_SUCCESS, 6,
     TESK_PHY_TYPE_SFP_OWN, true, 0x10},
    {"1000base_t", "0x10FB", 0, "sfp_t", kOther, "", false, false, false, TESK_SUCCESS, 9, TESK_PHY_TYPE_SFP_UNKNOWN,
     false, 0x2},
    // A 1000BASE-SX module on port 1 of a J23: accepted without warning.
    {"1000base_sx_port1", "0x10FB", 1, "sfp_sx", kOther, "", false, false, false, TESK_SUCCESS, 12,
     TESK_PHY_TYPE_SFP_UNKNOWN, false, 0x4000},
    {"1000base_lx", "0x10FB", 0, "sfp_lx", kOther, "", false, false, false, TESK_SUCCESS, 13,
     TESK_PHY_TYPE_SFP_UNKNOWN, false, 0},
    {"not_an_sfp", "0x10FB", 0, "sfp_sr", kOwn, "0=0x0D", false, false, false, TESK_ERR_SFP_NOT_SUPPORTED,
     TESK_SFP_TYPE_UNKNOWN, TESK_PHY_TYPE_SFP_UNSUPPORTED, false, 0},
    {"empty_cage", "0x10FB", 0, "none", kOwn, "", false, false, false, TESK_ERR_SFP_NOT_PRESENT,
     TESK_SFP_TYPE_NOT_PRESENT, TESK_PHY_TYPE_UNKNOWN, false, 0},
    // J21 numbering; every module accepted.
    {"j21_da", "0x10C6", 0, "sfp_da_passive", kOther, "", false, false, false, TESK_SUCCESS, 0,
     TESK_PHY_TYPE_SFP_PASSIVE_UNKNOWN, false, 0x8},
    {"j21_sr", "0x10C6", 1, "sfp_sr", kOther, "", false, false, false, TESK_SUCCESS, 1, TESK_PHY_TYPE_SFP_UNKNOWN,
     false, 0x40},
    {"j21_lr", "0x10C6", 0, "sfp_lr", kOther, "", false, false, false, TESK_SUCCESS, 2, TESK_PHY_TYPE_SFP_UNKNOWN,
     false, 0x10},
    {"qsfp_da_passive", "0x10FB", 1, "qsfp_da_passive", kOther, "", true, false, false, TESK_SUCCESS, 4,
     TESK_PHY_TYPE_QSFP_PASSIVE, false, 0x8},
    {"qsfp_da_active", "0x10FB", 0, "qsfp_da_active", kOther, "", true, false, false, TESK_SUCCESS, 7,
     TESK_PHY_TYPE_QSFP_ACTIVE, false, 0x2000},
    {"qsfp_sr_own", "0x10FB", 0, "qsfp_sr", kOwn, "", true, false, false, TESK_SUCCESS, 5, TESK_PHY_TYPE_QSFP_OWN,
     false, 0x40},
    {"qsfp_lr_other_refused", "0x10FB", 1, "qsfp_lr", kOther, "", true, false, false, TESK_ERR_SFP_NOT_SUPPORTED, 6,
     TESK_PHY_TYPE_SFP_UNSUPPORTED, false, 0},
    {"qsfp_lr_other_untested", "0x10FB", 1, "qsfp_lr", kOther, "", true, true, false, TESK_SUCCESS, 6,
     TESK_PHY_TYPE_QSFP_UNKNOWN, false, 0x10},
    {"qsfp_identifier_0c", "0x10FB", 0, "qsfp_sr", kOwn, "0=0x0C", true, false, false, TESK_ERR_SFP_NOT_SUPPORTED,
     TESK_SFP_TYPE_UNKNOWN, TESK_PHY_TYPE_SFP_UNSUPPORTED, false, 0},
    // No compliance bit: a fixed cable with a transmitter technology is
    // refused, one without is an active cable.
    {"qsfp_unflagged_optic", "0x10FB", 0, "qsfp_da_passive", kOther, "131=0x00,130=0x23,146=3,147=0xA0", true, false,
     false, TESK_ERR_SFP_NOT_SUPPORTED, TESK_SFP_TYPE_UNKNOWN, TESK_PHY_TYPE_SFP_UNSUPPORTED, false, 0},
    {"qsfp_unflagged_copper", "0x10FB", 1, "qsfp_da_passive", kOther, "131=0x00,130=0x23,146=3,147=0x00", true, false,
     false, TESK_SUCCESS, 8, TESK_PHY_TYPE_QSFP_ACTIVE, false, 0x2000},
    {"sfp_in_qsfp_port", "0x10FB", 0, "sfp_sr", kOwn, "", true, false, false, TESK_ERR_SFP_NOT_SUPPORTED,
     TESK_SFP_TYPE_UNKNOWN, TESK_PHY_TYPE_SFP_UNSUPPORTED, false, 0},
};

constexpr uint8_t kFirstBus = 0x20;

std::string HostText()
{
    std::ostringstream host;
    host << "[host]\nsysname = VMkernel\nvirtual_clock = yes\n";
    uint8_t bus = kFirstBus;
    for (const ModuleCase &c : kCases) {
        host << "[adapter " << c.Name << "]\nfamily = 10g\nlocation = 0000:" << std::hex << int(bus++) << std::dec
             << ":00." << c.Function << "\ndevice = " << c.Device << "\ndriver = teskn\nmodule_eeprom = " << c.Kind
             << "\nmodule_oui = 0x" << std::hex << c.Oui << std::dec << "\n";
        if (c.Bytes[0] != '\0') {
            host << "module_bytes = " << c.Bytes << "\n";
        }
        if (c.Function != 0) {
            // Port 1 beside its port 0.
            host << "[adapter " << c.Name << "_port0]\nfamily = 10g\nlocation = 0000:" << std::hex << int(bus - 1)
                 << std::dec << ":00.0\ndevice = " << c.Device << "\ndriver = teskn\n";
        }
    }
    return host.str();
}

const std::string &Host()
{
    static const std::string text = HostText();
    return text;
}

uint32_t Fiber(tesk_hw *) { return TESK_MEDIA_TYPE_FIBER; }
uint32_t FiberQsfp(tesk_hw *) { return TESK_MEDIA_TYPE_FIBER_QSFP; }
int32_t NoCaps(tesk_hw *, uint16_t *caps)
{
    *caps = 0;
    return TESK_SUCCESS;
}
int32_t AnyModuleCaps(tesk_hw *, uint16_t *caps)
{
    *caps = TESK_DEVICE_CAPS_ALLOW_ANY_SFP;
    return TESK_SUCCESS;
}

class TeskSfpSim : public TeskOnSimHost {
protected:
    TeskSfpSim() : TeskOnSimHost(Host().c_str()) {}
    // A port of the case with its media and device capabilities.
    static void Prepare(tesk_hw *Hw, const ModuleCase &c)
    {
        Hw->mac.ops.get_media_type = c.Qsfp ? FiberQsfp : Fiber;
        Hw->mac.ops.get_device_caps = c.AnyModule ? AnyModuleCaps : NoCaps;
        Hw->allow_untested_modules = c.AllowUntested;
        Hw->phy.phy_semaphore_mask = Hw->bus.lan_id != 0 ? TESK_GSSR_PHY1_SM : TESK_GSSR_PHY0_SM;
        // The J23 PHY initializer identified the module while the adapter
        // opened: start again from a port whose module is not yet known.
        Hw->phy.sfp_type = TESK_SFP_TYPE_UNKNOWN;
        Hw->phy.type = TESK_PHY_TYPE_UNKNOWN;
        Hw->phy.multispeed_fiber = false;
        // J21 reads its module through the module PHY's I2C master; the
        // simulated boards carry the module on the MAC's I2C lines, which
        // the generic reads reach.
        if (Hw->mac.type == tesk_mac_J21) {
            Hw->phy.ops.read_i2c_eeprom = tesk_read_i2c_eeprom_generic;
            Hw->phy.ops.read_i2c_sff8472 = tesk_read_i2c_sff8472_generic;
        }
    }
};

TEST_F(TeskSfpSim, ModulesAreClassifiedFromTheirIdEeprom)
{
    uint8_t bus = kFirstBus;
    for (const ModuleCase &c : kCases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(bus++, c.Function, kTeskNvmInitFlags);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        Prepare(hw, c);
        hw->phy.sfp_setup_needed = false;
        EXPECT_EQ(c.Status, hw->phy.ops.identify_module(hw));
        EXPECT_EQ(c.SfpType, hw->phy.sfp_type);
        EXPECT_EQ(c.PhyType, hw->phy.type);
        EXPECT_EQ(c.Multispeed, hw->phy.multispeed_fiber);
        EXPECT_EQ(c.Function, hw->bus.lan_id);
        // A module whose type changed from "not yet identified" needs its
        // set-up; an unreadable cage is probed again next time instead.
        EXPECT_EQ(c.SfpType != TESK_SFP_TYPE_UNKNOWN && c.Status != TESK_ERR_SFP_NOT_PRESENT,
                  hw->phy.sfp_setup_needed);
        if (c.Status == TESK_SUCCESS) {
            EXPECT_EQ(c.Qsfp ? TESK_SFF_IDENTIFIER_QSFP_PLUS : TESK_SFF_IDENTIFIER_SFP, hw->phy.id);
        }
        // A second identification finds the same type: no new set-up.
        hw->phy.sfp_setup_needed = false;
        hw->phy.type = TESK_PHY_TYPE_UNKNOWN;
        EXPECT_EQ(c.Layer, tesk_get_supported_phy_sfp_layer_generic(hw));
        EXPECT_FALSE(hw->phy.sfp_setup_needed);
    }
}

TEST_F(TeskSfpSim, CopperMediaHasNoModule)
{
    TeskOpenedAdapter adapter(kFirstBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    hw->mac.ops.get_media_type = [](tesk_hw *) -> uint32_t { return TESK_MEDIA_TYPE_COPPER; };
    for (int32_t (*identify)(tesk_hw *) :
         {tesk_identify_module_generic, tesk_identify_sfp_module_generic, tesk_identify_qsfp_module_generic}) {
        hw->phy.sfp_type = TESK_SFP_TYPE_UNKNOWN;
        EXPECT_EQ(TESK_ERR_SFP_NOT_PRESENT, identify(hw));
        EXPECT_EQ(TESK_SFP_TYPE_NOT_PRESENT, hw->phy.sfp_type);
    }
}

} // namespace
