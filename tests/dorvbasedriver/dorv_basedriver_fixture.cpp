/*
 * Builds a simulated host with one 40-gigabit adapter, opens that adapter through the module and
 * lets tests look at the device behind it. A start method must run before Open, since it creates
 * the host and initializes the OS layer that Open relies on. The query helpers ask the simulated
 * device directly, without the adapter handle.
 */
#include "dorv_basedriver_fixture.h"
#include "kepos_system.h"

#include <fstream>

#include "device_i.h"
#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "kepbringup.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw40.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_moxdriver.h"

namespace {
KEP_DEVICE_LOCATION AdapterLocation()
{
    KEP_DEVICE_LOCATION location = {};
    // Must match the bus in the hosts' "location = 0000:3b:00.0" lines.
    location.Bus = 0x3B;
    return location;
}

// Looked up on each call, because every start replaces the host.
SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
} // namespace

void DorvBaseDriverTest::StartHost(const std::string &Faults, const std::string &Adapter)
{
    // The handle is released while the host it was opened on still exists.
    Close();
    m_host.reset();
    std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                       "[adapter port0]\nfamily = 40g\nlocation = 0000:3b:00.0\ndriver = dorvn\n" +
                       Adapter;
    if (!Faults.empty()) {
        text += "[faults]\n" + Faults;
    }
    m_host = std::make_unique<TempSimHost>(text);
    ASSERT_TRUE(m_host->Ok()) << m_host->Error();
    KepResetLayerStateForTest();
    SimShellClearAnswers();
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    ASSERT_TRUE(KepIsDriverlessMode());
}

void DorvBaseDriverTest::StartOwnDriverHost(const std::string &Adapter)
{
    Close();
    m_host.reset();
    m_host = std::make_unique<TempSimHost>("[host]\nuid = 0\nvirtual_clock = yes\ndrivers = revazoza64e\n"
                                           "[adapter port0]\nfamily = 40g\nlocation = 0000:3b:00.0\n"
                                           "driver = dorvn\nproc_listed = yes\n" +
                                           Adapter);
    ASSERT_TRUE(m_host->Ok()) << m_host->Error();
    ExitOsStateForTest();
    SimMoxReset();
    SimShellClearAnswers();
    // The literal is split because E is a hex digit and would otherwise join the \x7F escape. The
    // temporary stream closes at the end of this statement, so the file is complete before the OS
    // layer initializes.
    std::ofstream(m_host->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
    ASSERT_FALSE(KepIsDriverlessMode());
}

void DorvBaseDriverTest::TearDown()
{
    Close();
    ExitOsStateForTest();
    SimMoxReset();
    m_host.reset();
}

KEP_STATUS DorvBaseDriverTest::Open(uint32_t InitFlags)
{
    Close();
    return KepInitializeAdapter(AdapterLocation(), nullptr, &m_handle, InitFlags);
}

void DorvBaseDriverTest::Close()
{
    if (m_handle != nullptr) {
        (void)KepReleaseAdapter(m_handle);
        // Makes a repeated Close harmless.
        m_handle = nullptr;
    }
}

uint16_t DorvBaseDriverTest::DeviceWord(uint32_t Word)
{
    uint8_t bytes[2] = {};
    (void)SimDeviceReadNvm(Device(), Word * 2, bytes, 2);
    // Low byte first: word 0x18 starts at byte 0x30, and bytes 34 12 there give 0x1234.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t DorvBaseDriverTest::Commands(uint16_t Opcode)
{
    return static_cast<uint32_t>(SimFwCommandCount(Device(), Opcode));
}

uint64_t DorvBaseDriverTest::NvmRequests() { return Device()->nvmRequests; }

uint8_t DorvBaseDriverTest::LastUpdateFlags() { return SimFw40LastUpdateFlags(Device()); }
