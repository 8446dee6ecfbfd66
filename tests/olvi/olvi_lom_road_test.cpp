// The LOM chipsets (module MAC ids 50-62) through the access layer on a
// simulated host: each opens with the update tool's flags and reaches its
// NVM's size; the PHY parameters of the operation table the module installed
// bring the PHY up; the shared-code reset then resets the chipset; and the
// software flag the chipset's firmware shares is never left taken.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "fumo_api.h"
#include "fumo_lom_mac.h"
#include "fumo_phy.h"
#include "kepeeprom.h"
#include "module0.h"
#include "olvi_devids.h"
#include "olvi_i.h"
#include "olvi_sim_open.h"
#include "sim_device.h"
#include "sim_fw1_lom.h"
#include "sim_fw1_phy.h"
#include "sim_host.h"

namespace {

constexpr uint32_t kBus = 0x40;
constexpr uint32_t kUpdateFlags = 0x68001020u;

uint16_t FirstDeviceIdOf(uint32_t macType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == macType &&
            olvi_identify_device_id(olvi_device_id_table[i].DeviceId) == olvi_device_id_table[i].DeviceId) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

class OlviLomRoad : public ::testing::Test {
protected:
    void TearDown() override
    {
        Close();
        SimClockUseVirtual(false);
        m_host.reset();
    }
    void MakeHost(uint32_t macType)
    {
        // The chipset's flash controller is mapped through the maker's own
        // kernel access driver.
        std::string text = OlviSimHostText(kBus, FirstDeviceIdOf(macType), "bar0 = 0xF0000000\n");
        text.insert(text.find("[adapter"), "drivers = revazoza64e\n");
        m_host = std::make_unique<TempSimHost>(text);
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        std::ofstream(m_host->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
    }
    void Open(uint32_t flags)
    {
        Close();
        bool found = false;
        OlviSimOpenOnBus(kBus, flags, &m_osUp, &m_handle, &found);
        ASSERT_TRUE(found);
        ASSERT_NE(nullptr, m_handle);
    }
    void Close() { OlviSimRelease(&m_handle, &m_osUp); }
    fumo_hw &Hw() const { return _KepOlviInterface(_KepOlviAdapter(m_handle))->Hw; }
    static SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
    bool m_osUp = false;
};

TEST_F(OlviLomRoad, EveryLomMacIdOpensBringsItsPhyUpAndResets)
{
    for (uint32_t macType = fumo_rux8lan; macType <= fumo_vog_30; macType++) {
        const uint8_t macId = _KepOlviMacIdFromSharedMacType(macType);
        SCOPED_TRACE("MAC id " + std::to_string(macId));
        ASSERT_NO_FATAL_FAILURE(MakeHost(macType));

        ASSERT_NO_FATAL_FAILURE(Open(kUpdateFlags));
        EXPECT_EQ(macId, _KepOlviAdapter(m_handle)->MacType);
        EXPECT_GE(macId, 50u);
        EXPECT_LE(macId, 62u);
        EXPECT_EQ(fumo_reset_hw_rux8lan, Hw().mac.ops.reset_hw);
        uint32_t words = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetEepromSize(m_handle, &words));
        EXPECT_NE(0u, words);

        // The PHY parameters of the installed table bring the PHY up.
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_phy_params(&Hw()));
        EXPECT_EQ(SimFw1PhyId(Device()), Hw().phy.id);
        EXPECT_NE(FUMO_PHY_TYPE_UNKNOWN, fumo_phy_type_for_id(Hw().phy.id));
        EXPECT_EQ(fumo_phy_type_for_id(Hw().phy.id), Hw().phy.type);
        EXPECT_FALSE(SimFw1LomFlagHeld(Device()));
        if (macType != fumo_voglan) {
            // (The VOG reset reads its K1 word from the NVM, which this
            // road reaches only from MAC type 25 on.)
            const uint32_t resets = SimFw1LomCountsOf(Device()).resets;
            EXPECT_EQ(FUMO_SUCCESS, fumo_reset_hw(&Hw()));
            EXPECT_EQ(resets + 1, SimFw1LomCountsOf(Device()).resets);
            EXPECT_FALSE(SimFw1LomFlagHeld(Device()));
        }
        Close();
        TearDown();
    }
}

} // namespace
