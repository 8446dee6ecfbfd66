#include "flash_driver_adapter.h"

#include "esxinbasedriver_i.h"
#include "sim_control.h"
#include "sim_host.h"

namespace {
uint32_t g_acquired = 0;
uint32_t g_released = 0;

KEP_STATUS Acquire(KEP_ADAPTER_HANDLE, bool)
{
    g_acquired++;
    return KEP_SUCCESS;
}

KEP_STATUS Release(KEP_ADAPTER_HANDLE)
{
    g_released++;
    return KEP_SUCCESS;
}
} // namespace

DriverTestAdapter::DriverTestAdapter(const std::string &description, uint16_t deviceId)
    : m_host(std::make_unique<TempSimHost>(description))
{
    if (!m_host->Ok()) {
        m_error = m_host->Error();
        return;
    }
    _KepResetBaseDriverChannelForTest();
    SimClockUseVirtual(true);
    g_acquired = g_released = 0;
    KEP_DEVICE_LOCATION locations[4] = {};
    uint16_t count = 4;
    if (_KepOsSpecOpenBaseDriverInterfaces() != 0 ||
        _KepOsSpecReadDeviceLocationsFromBaseDrivers(locations, &count) != 0 || count < 1) {
        m_error = "no base-driver device";
        return;
    }
    if (_KepCreateAdapterHandle(&locations[0], &m_record) != KEP_SUCCESS) {
        m_record = nullptr;
        m_error = "no adapter record";
        return;
    }
    m_record->Marker = _KepGetAdapterMarker(m_record);
    m_record->OsContext = &m_context;
    m_record->DeviceLocation = locations[0];
    m_record->DeviceId = deviceId;
    m_record->DriverlessConnection = 1;
    m_record->MappedRegisterBase = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(0xF0000000u));
    if (_KepConnectToBaseDriver(m_record) != 0) {
        m_error = "base driver not connected";
        return;
    }
    m_record->FunctionTable.AcquireFlashOwnership = Acquire;
    m_record->FunctionTable.ReleaseFlashOwnership = Release;
}

DriverTestAdapter::~DriverTestAdapter()
{
    if (m_record != nullptr) {
        (void)_KepDisconnectFromBaseDriver(m_record);
        _KepDestroyAdapterHandle(m_record);
    }
    _KepResetBaseDriverChannelForTest();
    SimClockUseVirtual(false);
}

SimDevice *DriverTestAdapter::Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

void DriverTestAdapter::FillNvm(uint32_t offset, const std::vector<uint8_t> &bytes) const
{
    SimDeviceWriteNvm(Device(), offset, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::vector<uint8_t> DriverTestAdapter::Nvm(uint32_t offset, uint32_t length) const
{
    std::vector<uint8_t> bytes(length);
    SimDeviceReadNvm(Device(), offset, bytes.data(), length);
    return bytes;
}

uint32_t DriverTestAdapter::Acquired() const { return g_acquired; }
uint32_t DriverTestAdapter::Released() const { return g_released; }
