#include "dorv_module_fixture.h"

#include <cstdio>
#include <fstream>

#include "device_i.h"
#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "kepbringup.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_moxdriver.h"

namespace {
KEP_DEVICE_LOCATION AdapterLocation()
{
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x3B;
    return location;
}
} // namespace

void DorvModuleTest::SetUp() { StartHost(DeviceId(), Faults()); }

const std::string &DorvModuleTest::HostDirectory() const { return m_host->Directory(); }

void DorvModuleTest::StartHost(uint16_t DeviceId, const std::string &Faults)
{
    Close();
    delete m_host;
    char device[8];
    std::snprintf(device, sizeof(device), "0x%04X", DeviceId);
    std::string text = std::string("[host]\nuid = 0\nvirtual_clock = yes\ndrivers = revazoza64e\n") +
                       "[adapter port0]\nfamily = 40g\nlocation = 0000:3b:00.0\ndevice = " + device +
                       "\ndriver = dorvn\nnvm_size = 0x800000\nproc_listed = yes\n" + AdapterLines();
    if (!Faults.empty()) {
        text += "[faults]\n" + Faults;
    }
    m_host = new TempSimHost(text);
    ASSERT_TRUE(m_host->Ok()) << m_host->Error();
    (void)KepExitOs();
    _KepResetOsLayerStateForTest();
    SimMoxReset();
    std::ofstream(m_host->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
    ASSERT_FALSE(KepIsDriverlessMode());
}

void DorvModuleTest::TearDown()
{
    Close();
    (void)KepExitOs();
    _KepResetOsLayerStateForTest();
    SimMoxReset();
    delete m_host;
    m_host = nullptr;
}

KEP_STATUS DorvModuleTest::Open(uint32_t InitFlags)
{
    Close();
    return KepInitializeAdapter(AdapterLocation(), nullptr, &m_handle, InitFlags);
}

void DorvModuleTest::Close()
{
    if (m_handle != nullptr) {
        (void)KepReleaseAdapter(m_handle);
        m_handle = nullptr;
    }
}

uint32_t DorvModuleTest::Register(uint32_t Offset)
{
    uint32_t value = 0;
    (void)SimDeviceReadRegister(SimDeviceOf(SimHostCurrent().adapters.at(0)), Offset, &value);
    return value;
}

void DorvModuleTest::SetRegister(uint32_t Offset, uint32_t Value)
{
    (void)SimDeviceWriteRegister(SimDeviceOf(SimHostCurrent().adapters.at(0)), Offset, Value);
}

uint64_t DorvModuleTest::NowMs() const { return SimClockNow() / 1000000u; }
