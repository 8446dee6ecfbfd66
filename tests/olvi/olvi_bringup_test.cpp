// Bring-up of a simulated 1-gigabit adapter through the access layer with
// the update tool's flags, for the cases the device itself decides: the
// power state (moved to D0, refused in D3, stuck in D3) and a register
// window that reads all ones (the route falls back to the PCI I/O
// configuration window where the MAC has one). Both driver modes are run:
// the own kernel access driver, which writes configuration space, and
// driverless mode, where configuration writes are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device_i.h"
#include "device_priv_i.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "esxinosstate_i.h"
#include "fumo_generic.h"
#include "fumo_hw.h"
#include "fumo_phy.h"
#include "fumo_q60.h"
#include "fumo_q60_phy.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepos_system.h"
#include "kepregister.h"
#include "module0.h"
#include "olvi_devids.h"
#include "olvi_i.h"
#include "os_state_fixture.h"
#include "pci_i.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"

namespace {

constexpr uint32_t kUpdateFlags = 0x68001020u;

uint16_t DeviceOfType(uint32_t SharedMacType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == SharedMacType) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

struct Case {
    const char *Name;
    uint32_t SharedMacType;
    bool OwnDriver;            // the own kernel access driver, else driverless
    const char *AdapterLines;  // more lines of the adapter's section
    const char *Faults;        // lines of the [faults] section
    KEP_STATUS Expected;
    uint32_t PowerStateAfter;  // power-state bits after the open
    bool ConfigWindowRoute;    // registers reached through the PCI I/O configuration window
};

class OlviBringUp : public ::testing::Test {
protected:
    void Start(const Case &C)
    {
        char device[8];
        std::snprintf(device, sizeof(device), "0x%04X", DeviceOfType(C.SharedMacType));
        std::string description = "[host]\nsysname = VMkernel\n";
        if (C.OwnDriver) {
            description += "drivers = revazoza64e\n";
        }
        description += "\n[adapter a0]\nfamily = 1g\nlocation = 0000:40:00.0\ndriver = xoln\nproc_listed = yes\n"
                       "device = " + std::string(device) + "\n" + C.AdapterLines;
        if (C.Faults[0] != '\0') {
            description += "\n[faults]\n" + std::string(C.Faults);
        }
        m_host = std::make_unique<TempSimHost>(description);
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        KepResetLayerStateForTest();
        SimMoxReset();
        SimClockUseVirtual(true);
        if (C.OwnDriver) {
            // The driver's module file, so that the driver counts as installed.
            std::ofstream(m_host->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
            ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
            ASSERT_FALSE(KepIsDriverlessMode());
        } else {
            ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
            ASSERT_TRUE(KepIsDriverlessMode());
        }
        m_osUp = true;
        uint32_t count = KepGetDeviceCount();
        std::vector<KEP_DEVICE_LOCATION> locations(count != 0 ? count : 1);
        ASSERT_EQ(KEP_SUCCESS, KepScanForDevices(locations.data(), &count));
        bool found = false;
        for (uint32_t i = 0; i < count; i++) {
            if (locations[i].Bus == 0x40) {
                m_location = locations[i];
                found = true;
            }
        }
        ASSERT_TRUE(found);
    }

    void TearDown() override
    {
        if (m_osUp) {
            ExitOsStateForTest();
        }
        SimMoxReset();
        SimClockUseVirtual(false);
        m_host.reset();
    }

    std::unique_ptr<TempSimHost> m_host;
    KEP_DEVICE_LOCATION m_location = {};
    bool m_osUp = false;
};

const Case kCases[] = {
    {"Q71 in D3 is moved to D0", fumo_Q71, true, "power_state = d3\n", "", KEP_SUCCESS, 0, false},
    {"Q71 stuck in D3", fumo_Q71, true, "power_state = d3\n", "a0.d3_stuck = yes\n", KEP_STATUS_PCI_DEVICE_IN_D3,
     OLVI_PM_STATE_MASK, false},
    {"LOM 57 in D3 is moved to D0", fumo_vog_kaw, true, "power_state = d3\n", "", KEP_SUCCESS, 0, false},
    {"LOM 55 is never moved out of D3", fumo_vog_dro, true, "power_state = d3\n", "", KEP_STATUS_PCI_DEVICE_IN_D3,
     OLVI_PM_STATE_MASK, false},
    {"LOM 55 in D0 opens", fumo_vog_dro, true, "", "", KEP_SUCCESS, 0, false},
    {"Q71 in D3 without configuration writes", fumo_Q71, false, "power_state = d3\n", "",
     KEP_STATUS_PCI_DEVICE_IN_D3, OLVI_PM_STATE_MASK, false},
    {"Q60 with a dead window has no route", fumo_Q60, true, "dead_window = yes\n", "",
     KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, 0, false},
    {"Q64 with a dead window uses the configuration window", fumo_Q64, true, "dead_window = yes\n", "", KEP_SUCCESS,
     0, true},
};

TEST_F(OlviBringUp, PowerStateAndRegisterRouteByDevice)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.Name);
        Start(c);
        if (HasFatalFailure()) {
            return;
        }
        const uint64_t macId = _KepOlviMacIdFromSharedMacType(c.SharedMacType);
        const uint32_t pmDword = macId == KEP_MAC_TYPE_1G_72 ? OLVI_PM_CSR_DWORD_Q71 : OLVI_PM_CSR_DWORD;
        KEP_ADAPTER_HANDLE handle = nullptr;
        EXPECT_EQ(c.Expected, KepInitializeAdapter(m_location, nullptr, &handle, kUpdateFlags));
        uint32_t pm = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadPciConfigDword(m_location, pmDword, &pm));
        EXPECT_EQ(c.PowerStateAfter, pm & OLVI_PM_STATE_MASK);
        if (c.Expected != KEP_SUCCESS) {
            EXPECT_EQ(nullptr, handle) << "a failed open leaves no handle";
        } else {
            auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(handle);
            EXPECT_EQ(macId, adapter->MacType);
            if (c.ConfigWindowRoute) {
                EXPECT_EQ(nullptr, adapter->MappedRegisterBase) << "the dead window is not kept";
                EXPECT_EQ(0u, adapter->RegisterPhysicalAddress);
                EXPECT_EQ(OLVI_INIT_ROUTE_PCI_IO, adapter->InitFlags & OLVI_INIT_ROUTE_MASK);
                EXPECT_EQ(_KepReadMacRegister32ThroughConfigSpace, adapter->FunctionTable.ReadMacRegister32);
                EXPECT_EQ(_KepOlviIsCsrAccessViaPciIoAllowed, adapter->FunctionTable.IsCsrAccessViaPciIoAllowed);
            } else {
                EXPECT_NE(nullptr, adapter->MappedRegisterBase);
                EXPECT_EQ(_KepOlviReadMacRegister, adapter->FunctionTable.ReadMacRegister32);
            }
            uint32_t status = 0;
            EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, OLVI_REGISTER_STATUS, &status));
            EXPECT_NE(0u, status);
            EXPECT_NE(0xFFFFFFFFu, status);
            ASSERT_NE(nullptr, adapter->FunctionTable.ReleaseAdapter);
            EXPECT_EQ(KEP_SUCCESS, adapter->FunctionTable.ReleaseAdapter(handle));
            EXPECT_EQ(nullptr, adapter->AdapterInterface);
            EXPECT_EQ(nullptr, adapter->MappedRegisterBase);
            EXPECT_EQ(nullptr, adapter->MsixTableMapping);
            EXPECT_EQ(KEP_SUCCESS, KepReleaseAdapter(handle));
        }
        TearDown();
        m_osUp = false;
    }
}

} // namespace

namespace {

// The PHY road and semaphore the open installs for each generation, and the
// NVM it reaches afterwards: with the
// transmit/receive preparation and the configuration-window route the
// family's pointers are installed a second time, and the NVM must still be
// the generation's, not the null defaults.
TEST_F(OlviBringUp, TheOpenInstallsTheGenerationsPhyRoadAndKeepsItsNvm)
{
    using ReadReg = int32_t (*)(fumo_hw *, uint32_t, uint16_t *);
    struct PhyCase {
        const char *Name;
        uint32_t SharedMacType;
        ReadReg Road;
        uint32_t Flags;
    };
    const PhyCase cases[] = {
        {"Q61 on MDIC", fumo_Q61, fumo_read_phy_reg_mdic, kUpdateFlags},
        {"Q64 on its own pair", fumo_Q64, fumo_read_phy_reg_Q64, kUpdateFlags},
        {"Q74 on the Q64 pair", fumo_Q74, fumo_read_phy_reg_Q64, kUpdateFlags},
        {"Q64 installed again", fumo_Q64, fumo_read_phy_reg_Q64,
         kUpdateFlags | OLVI_INIT_TXRX | OLVI_INIT_ROUTE_PCI_IO},
    };
    for (const PhyCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const Case host = {c.Name, c.SharedMacType, true,
                           "mac_address = 00:aa:bb:cc:dd:01\neeprom = spi\neeprom_words = 256\n", "",
                           KEP_SUCCESS, 0, false};
        Start(host);
        if (HasFatalFailure()) {
            return;
        }
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(m_location, nullptr, &handle, c.Flags));
        auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(handle);
        fumo_hw &hw = _KepOlviInterface(adapter)->Hw;
        if ((c.Flags & OLVI_INIT_TXRX) == 0) {
            EXPECT_EQ(c.Road, hw.phy.ops.read_reg);
            EXPECT_EQ(fumo_acquire_phy_base, hw.phy.ops.acquire);
        }
        EXPECT_NE(fumo_null_read_nvm, hw.nvm.ops.read);
        uint16_t word = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(handle, 0, &word));
        EXPECT_EQ(0xAA00u, word) << "the first two bytes of the port's MAC address";
        EXPECT_EQ(KEP_SUCCESS, adapter->FunctionTable.ReleaseAdapter(handle));
        EXPECT_EQ(KEP_SUCCESS, KepReleaseAdapter(handle));
        TearDown();
        m_osUp = false;
    }
}

} // namespace
