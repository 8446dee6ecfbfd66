/*
 * Builds a simulated host with a 40-gigabit adapter and prepares the family record and the dorv_hw
 * that the shared code works on. Construction goes from the host to the OS layer, the memory
 * regions and the register window; the first step that fails leaves its text in m_error and
 * returns, so callers check Ok() before using the rest. Tests read and write registers straight on
 * the simulated device, while the record's function table holds the register methods for driver
 * code. The OS layer and the simulated driver are process-wide state, reset both on construction
 * and on destruction.
 */
#include "dorv_sim_adapter.h"

#include <fstream>

#include <gtest/gtest.h>

#include "device_i.h"
#include "dorv_adminq.h"
#include "dorv_common.h"
#include "dorv_i.h"
#include "dorv_osdep.h"
#include "esxinmemoryaccess_i.h"
#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kepbringup.h"
#include "kepvendorid.h"
#include "sim_device.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint16_t kRingEntries = 32;
constexpr uint16_t kBufferSize = 4096;
} // namespace

DorvSimAdapter::DorvSimAdapter(uint16_t DeviceId, const std::string &Faults)
{
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::Record;
    setup.DeviceId = DeviceId;
    setup.AdapterLines = "nvm_size = 0x800000\nproc_listed = yes\n";
    setup.MoreSections = "[host]\ndrivers = revazoza64e\n";
    if (!Faults.empty()) {
        setup.MoreSections += "[faults]\n" + Faults;
    }
    m_family = std::make_unique<FamilyAdapter>(TestFamily::Gigabit40, setup);
    if (!m_family->Ok()) {
        m_error = m_family->Error();
        return;
    }
    (void)KepExitOs();
    _KepResetOsLayerStateForTest();
    SimMoxReset();
    // The literal is split because a hex escape takes in every hex digit that follows, so
    // "\x7FELF" would read the E as part of the number.
    std::ofstream(m_family->Host().RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
    // A zero result is not enough: initialization that ends in driverless mode also counts as a
    // failure here.
    if (KepInitializeOsEx(0x01000000u) != 0 || KepIsDriverlessMode()) {
        m_error = "own driver not connected";
        return;
    }
    KEP_ADAPTER_STRUCTURE *record = m_family->Record();
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x3B; // the host's adapter at 0000:3b:00.0
    KEP_DEVICE device = {};
    if (KepGetDeviceInformation(location, &device) != 0 ||
        _KepMoxDriverRequestMemoryRegions(&m_context, &location, &device) != 0) {
        m_error = "no device memory regions";
        return;
    }
    // The record now points into this object, so the destructor has to clear the pointer before
    // the context goes away.
    record->OsContext = &m_context;
    // The module's register window and register slots, as its bring-up
    // gives them to the record.
    void *mapped = nullptr;
    uint64_t physical = 0;
    _KepDorvGetMemoryAddress(&device, &mapped, &physical);
    if (mapped == nullptr) {
        m_error = "register BAR not mapped";
        return;
    }
    record->MappedRegisterBase = static_cast<uint8_t *>(mapped);
    record->RegisterPhysicalAddress = physical;
    record->DriverlessConnection = KEP_ROUTE_MOX_DRIVER;
    record->FunctionTable.ReadMacRegister32 = _KepDorvReadRegister32;
    record->FunctionTable.WriteMacRegister32 = _KepDorvWriteRegister32;
    m_hw.back = record;
    m_hw.vendor_id = KEP_VENDOR_ID;
    m_hw.device_id = DeviceId;
    m_hw.debug_mask = DORV_DEBUG_ALL;
    m_hw.aq.num_arq_entries = kRingEntries;
    m_hw.aq.num_asq_entries = kRingEntries;
    m_hw.aq.arq_buf_size = kBufferSize;
    m_hw.aq.asq_buf_size = kBufferSize;
}

DorvSimAdapter::~DorvSimAdapter()
{
    if (m_family && m_family->Record() != nullptr) {
        m_family->Record()->OsContext = nullptr;
    }
    (void)KepExitOs();
    _KepResetOsLayerStateForTest();
    SimMoxReset();
    m_family.reset();
}

uint32_t DorvSimAdapter::Register(uint32_t Offset)
{
    // The read's status is dropped, so a failed read shows as 0.
    uint32_t value = 0;
    (void)SimDeviceReadRegister(m_family->Device(), Offset, &value);
    return value;
}

void DorvSimAdapter::WriteRegister(uint32_t Offset, uint32_t Value)
{
    (void)SimDeviceWriteRegister(m_family->Device(), Offset, Value);
}

void DorvBringUp(DorvSimAdapter &Adapter)
{
    // A failed ASSERT returns from this function only; the calling test runs on unless it checks
    // for a fatal failure itself.
    ASSERT_TRUE(Adapter.Ok()) << Adapter.Error();
    ASSERT_EQ(dorv_init_shared_code(&Adapter.Hw()), DORV_SUCCESS);
    ASSERT_EQ(dorv_init_adminq(&Adapter.Hw()), DORV_SUCCESS);
    // The queue's registers were written through the driver's dword write method.
    bool written = false;
    for (const auto &[callback, method] : SimMoxMethodLog()) {
        written = written || (callback == KEP_MOX_CALLBACK_DEVICE && method == 21);
    }
    ASSERT_TRUE(written);
}
