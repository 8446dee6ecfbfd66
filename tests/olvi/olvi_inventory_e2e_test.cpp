// flashwright -i end to end on a simulated host with one 1-gigabit adapter
// of each generation: the run ends on its own without a sanitizer report,
// every adapter the update library keeps a device record for is listed
// under its branding string with its PCI IDs, and every other one is named
// as an unsupported device. In process, an adapter of each of those
// generations opens through the access layer with the update tool's flags,
// and its release leaves nothing mapped or allocated.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "device_priv_i.h"
#include "fumo_hw.h"
#include "kepbringup.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "module0.h"
#include "olvi_devids.h"
#include "olvi_i.h"
#include "olvi_sim_open.h"
#include "program_runner.h"
#include "sim_host_fixture.h"
#include "vud_device_list.h"

namespace {

// One generation per shared-code family the module serves.
constexpr uint32_t kGenerations[] = {
    fumo_Q17, fumo_Q19, fumo_Q13, fumo_Q16, fumo_Q36, fumo_Q66lan, fumo_rux8lan, fumo_vog_kaw,
    fumo_Q60, fumo_Q61, fumo_Q64, fumo_Q73, fumo_Q74, fumo_Q70,    fumo_Q70_flashless, fumo_Q71,
};

struct Generation {
    uint16_t DeviceId;
    uint8_t MacId;
    uint32_t Bus;
};

// The first listed device ID of each generation, on bus 0x40 + its index.
std::vector<Generation> Generations()
{
    std::vector<Generation> result;
    uint32_t bus = 0x40;
    for (uint32_t type : kGenerations) {
        for (uint32_t i = 0; i < olvi_device_id_count; i++) {
            if (olvi_device_id_table[i].MacType == type) {
                result.push_back({olvi_device_id_table[i].DeviceId, _KepOlviMacIdFromSharedMacType(type), bus++});
                break;
            }
        }
    }
    return result;
}

std::string HostDescription(const std::vector<Generation> &Adapters)
{
    std::ostringstream text;
    text << "[host]\nuid = 0\nvirtual_clock = yes\n";
    for (const Generation &adapter : Adapters) {
        char section[200];
        std::snprintf(section, sizeof(section),
                      "[adapter gen%04X]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\n",
                      adapter.DeviceId, adapter.Bus, adapter.DeviceId);
        text << section;
    }
    return text.str();
}

std::string BrandingOf(uint16_t DeviceId)
{
    for (uint32_t i = 0; i < _KepOlviBrandingTableRowCount; i++) {
        if (_KepOlviBrandingTable[i].DeviceId == DeviceId && _KepOlviBrandingTable[i].Name != nullptr) {
            return _KepOlviBrandingTable[i].Name;
        }
    }
    return "";
}

std::string Hex4(uint32_t Value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04X", Value);
    return text;
}

TEST(OlviInventoryRun, EveryGenerationIsListedOrNamedUnsupported)
{
    const std::vector<Generation> adapters = Generations();
    ASSERT_EQ(sizeof(kGenerations) / sizeof(kGenerations[0]), adapters.size());
    TempSimHost host(HostDescription(adapters));
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "run.log"}, FlashwrightOptions(work.Path()));
    ASSERT_NE(-1, run.ExitCode) << "the run did not end on its own\n" << run.Err;
    for (const char *report : {"AddressSanitizer", "LeakSanitizer", "runtime error"}) {
        EXPECT_EQ(std::string::npos, run.Err.find(report)) << run.Err;
    }
    const std::string log = work.Read("run.log");
    uint32_t listed = 0;
    for (const Generation &adapter : adapters) {
        SCOPED_TRACE("device " + Hex4(adapter.DeviceId) + " MAC id " + std::to_string(adapter.MacId));
        if (!_VudHasDeviceConfigurationRecord(adapter.MacId)) {
            EXPECT_NE(std::string::npos, log.find("Unsupported device found - DeviceId: " + Hex4(adapter.DeviceId) + ".\n"))
                << log;
            continue;
        }
        listed++;
        const std::string branding = BrandingOf(adapter.DeviceId);
        ASSERT_FALSE(branding.empty());
        char place[32];
        std::snprintf(place, sizeof(place), "[00:%03u:00:00]: ", adapter.Bus);
        const std::string header = std::string(place) + branding + "\n";
        const size_t at = log.rfind(header);
        ASSERT_NE(std::string::npos, at) << log;
        const std::string block = log.substr(at, log.find("\n[", at + 1) - at);
        EXPECT_NE(std::string::npos, block.find("\tVendor                 : 8086\n")) << block;
        EXPECT_NE(std::string::npos, block.find("\tDevice                 : " + Hex4(adapter.DeviceId) + "\n")) << block;
        EXPECT_NE(std::string::npos, block.find("\tSubvendor              : 8086\n")) << block;
    }
    EXPECT_GT(listed, 0u) << "no generation reached the inventory";
}

// Opens an adapter of the host in this process with the update tool's flags.
class OlviOpen : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override
    {
        for (uint32_t i = 0; i < olvi_device_id_count && m_generation.DeviceId == 0; i++) {
            if (olvi_device_id_table[i].MacType == GetParam()) {
                m_generation = {olvi_device_id_table[i].DeviceId, _KepOlviMacIdFromSharedMacType(GetParam()), 0x40};
            }
        }
        ASSERT_NE(0u, m_generation.DeviceId);
        m_host = std::make_unique<TempSimHost>(HostDescription({m_generation}));
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        ASSERT_NO_FATAL_FAILURE(OlviSimStartOs(&m_osUp));
        std::vector<KEP_DEVICE_LOCATION> locations;
        ASSERT_NO_FATAL_FAILURE(OlviSimScan(&locations));
        for (size_t i = 0; i < locations.size(); i++) {
            if (locations[i].Bus == m_generation.Bus) {
                m_location = locations[i];
                m_found = true;
            }
        }
        ASSERT_TRUE(m_found);
    }
    void TearDown() override
    {
        if (m_osUp) {
            ExitOsStateForTest();
        }
        SimClockUseVirtual(false);
        m_host.reset();
    }

    Generation m_generation = {};
    std::unique_ptr<TempSimHost> m_host;
    KEP_DEVICE_LOCATION m_location = {};
    bool m_found = false;
    bool m_osUp = false;
};

TEST_P(OlviOpen, OpensWithTheUpdateFlagsAndReleaseGivesEverythingBack)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(m_location, nullptr, &handle, 0x68001020u));
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(handle);
    EXPECT_EQ(m_generation.MacId, KepGetMacType(handle));
    EXPECT_EQ(KEP_MODULE_ID_1G, KepGetAdapterModuleId(handle));
    EXPECT_NE(nullptr, adapter->MappedRegisterBase) << "the register window is mapped";
    EXPECT_NE(0u, adapter->RegisterPhysicalAddress);
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    ASSERT_NE(nullptr, interface);
    EXPECT_EQ(adapter, interface->Hw.back);
    EXPECT_EQ(adapter->MappedRegisterBase, interface->Hw.hw_addr);
    EXPECT_EQ(GetParam(), interface->Hw.mac.type);
    EXPECT_EQ(1u, interface->AdapterStopped);
    EXPECT_NE(nullptr, interface->TxQueues);
    EXPECT_NE(nullptr, interface->RxQueues);
    // The status register reads through the installed route.
    uint32_t status = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, OLVI_REGISTER_STATUS, &status));
    EXPECT_NE(0xFFFFFFFFu, status);
    const bool msix = adapter->MacType == KEP_MAC_TYPE_1G_31 || adapter->MacType >= KEP_MAC_TYPE_1G_63;
    if (!msix) {
        EXPECT_EQ(nullptr, adapter->MsixTableMapping);
    }

    // The family's release, then the access layer's own.
    ASSERT_NE(nullptr, adapter->FunctionTable.ReleaseAdapter);
    EXPECT_EQ(KEP_SUCCESS, adapter->FunctionTable.ReleaseAdapter(handle));
    EXPECT_EQ(nullptr, adapter->AdapterInterface);
    EXPECT_EQ(nullptr, adapter->MappedRegisterBase);
    EXPECT_EQ(nullptr, adapter->MsixTableMapping);
    EXPECT_EQ(nullptr, adapter->FlashInfo.WindowBase);
    EXPECT_EQ(KEP_SUCCESS, KepReleaseAdapter(handle));
}

std::string GenerationName(const ::testing::TestParamInfo<uint32_t> &Info)
{
    return "MacType" + std::to_string(Info.param);
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviOpen, ::testing::ValuesIn(kGenerations), GenerationName);

} // namespace

