// Devices of the simulated host and their persistent state.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

#include "sim_device.h"
#include "sim_device_state.h"
#include "sim_family.h"
#include "sim_run_stats.h"
#include "sim_spi_flash.h"

namespace {
SimDevice *CreateDevice(const SimAdapter &adapter)
{
    auto *device = new SimDevice();
    device->adapter = &adapter;
    device->state = SimDeviceStateCreate(device);
    return device;
}

void ReleaseDevice(SimDevice *device)
{
    SimDeviceStateRelease(device->state);
    delete device;
}

// The devices of the current host by adapter name; those left at the end of
// the process are released with the table, which is made on first use so
// that it goes before the host description its devices point into.
struct DeviceTable {
    std::map<std::string, SimDevice *> devices;
    void Clear()
    {
        for (auto &[name, device] : devices) {
            ReleaseDevice(device);
        }
        devices.clear();
    }
    ~DeviceTable() { Clear(); }
};
DeviceTable &Devices()
{
    static DeviceTable table;
    return table;
}

// Reads or writes a byte range of a state file in place.
bool AccessFile(const std::string &path, bool write, uint32_t offset, uint8_t *data, uint32_t length)
{
    int descriptor = open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    ssize_t done = write ? pwrite(descriptor, data, length, offset) : pread(descriptor, data, length, offset);
    close(descriptor);
    return done == static_cast<ssize_t>(length);
}

void LoadRegisters(SimDevice *device)
{
    device->registersLoaded = true;
    std::string text;
    if (!SimReadFile(SimDeviceStateFile(*device->adapter, "registers.txt"), &text)) {
        return;
    }
    SimParseRegisters(text, &device->registers);
}

bool SaveRegisters(SimDevice *device)
{
    std::string text;
    for (const auto &[offset, value] : device->registers) {
        char line[40];
        std::snprintf(line, sizeof line, "0x%08x = 0x%08x\n", offset, value);
        text += line;
    }
    return SimWriteFile(SimDeviceStateFile(*device->adapter, "registers.txt"), text);
}

bool RegisterReadFails(const SimDevice *device, uint32_t offset)
{
    std::string fault = SimHostFault(device->adapter->name, "register_read_fail");
    if (fault.empty()) {
        return false;
    }
    return fault == "all" || std::strtoul(fault.c_str(), nullptr, 0) == offset;
}
// An offset beyond the register map the device's family decodes.
bool OutsideRegisterSpace(const SimDevice *device, uint32_t offset)
{
    const SimFamilyModel *model = SimFamilyFind(device->adapter->family.c_str());
    return model != nullptr && model->registerSpace != 0 && offset >= model->registerSpace;
}
} // namespace

void SimParseRegisters(const std::string &text, std::map<uint32_t, uint32_t> *registers)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned offset = 0, value = 0;
        if (std::sscanf(line.c_str(), "%x = %x", &offset, &value) == 2) {
            (*registers)[offset] = value;
        }
    }
}

namespace {
// Records the run statistics of the devices still in use when the process
// ends; registered after the host was loaded, so it runs while the host's
// records still exist.
void RecordRunStats(void)
{
    for (auto &[name, device] : Devices().devices) {
        SimRunStatsRecord(device);
    }
}
} // namespace

SimDevice *SimDeviceOf(const SimAdapter &adapter)
{
    SimDevice *&slot = Devices().devices[adapter.name];
    if (slot == nullptr) {
        static const bool watched = SimRunStatsWanted() && std::atexit(RecordRunStats) == 0;
        (void)watched;
        slot = CreateDevice(adapter);
    }
    slot->adapter = &adapter;
    return slot;
}

const SimAdapter *SimDeviceFindByHandle(const std::string &driver, uint64_t handle)
{
    // Every register access of a native driver comes here: the handle is
    // compared first, so the other adapters of a large host cost no string
    // comparison.
    for (const auto &adapter : SimHostCurrent().adapters) {
        if (adapter.deviceHandle == handle && adapter.driver == driver) {
            return &adapter;
        }
    }
    return nullptr;
}

void SimDeviceReset(void) { Devices().Clear(); }

std::string SimDeviceStateFile(const SimAdapter &adapter, const char *name)
{
    return SimHostFile("state/" + adapter.name + "/" + name);
}

bool SimDeviceReadConfig(SimDevice *device, uint32_t offset, uint8_t *data, uint32_t length)
{
    if (offset > SIM_CONFIG_SPACE_SIZE || length > SIM_CONFIG_SPACE_SIZE - offset) {
        return false;
    }
    return AccessFile(SimDeviceStateFile(*device->adapter, "config.bin"), false, offset, data, length);
}

uint32_t SimDeviceStoredRegister(SimDevice *device, uint32_t offset)
{
    if (!device->registersLoaded) {
        LoadRegisters(device);
    }
    auto found = device->registers.find(offset);
    return found == device->registers.end() ? 0 : found->second;
}

bool SimDeviceStoreRegister(SimDevice *device, uint32_t offset, uint32_t value)
{
    if (!device->registersLoaded) {
        LoadRegisters(device);
    }
    auto found = device->registers.find(offset);
    if (found != device->registers.end() && found->second == value) {
        return true;
    }
    device->registers[offset] = value;
    return SaveRegisters(device);
}

bool SimDeviceReadRegister(SimDevice *device, uint32_t offset, uint32_t *value)
{
    if (RegisterReadFails(device, offset) || OutsideRegisterSpace(device, offset)) {
        return false;
    }
    if (SimFlashReadRegister(device, offset, value)) {
        return true;
    }
    const SimFamilyModel *model = SimFamilyFind(device->adapter->family.c_str());
    if (model != nullptr && model->readRegister != nullptr && model->readRegister(device, offset, value)) {
        return true;
    }
    *value = SimDeviceStoredRegister(device, offset);
    return true;
}

bool SimDeviceWriteRegister(SimDevice *device, uint32_t offset, uint32_t value)
{
    if (OutsideRegisterSpace(device, offset)) {
        return false;
    }
    if (SimFlashWriteRegister(device, offset, value)) {
        return true;
    }
    const SimFamilyModel *model = SimFamilyFind(device->adapter->family.c_str());
    if (model != nullptr && model->writeRegister != nullptr && model->writeRegister(device, offset, value)) {
        return true;
    }
    return SimDeviceStoreRegister(device, offset, value);
}

bool SimDeviceReadNvm(SimDevice *device, uint32_t offset, uint8_t *data, uint32_t length)
{
    uint32_t size = device->adapter->nvmSize;
    if (offset > size || length > size - offset) {
        return false;
    }
    return length == 0 || AccessFile(SimDeviceStateFile(*device->adapter, "nvm.bin"), false, offset, data, length);
}

bool SimDeviceWriteNvm(SimDevice *device, uint32_t offset, const uint8_t *data, uint32_t length)
{
    uint32_t size = device->adapter->nvmSize;
    if (offset > size || length > size - offset) {
        return false;
    }
    device->nvmGeneration++;
    return length == 0 || AccessFile(SimDeviceStateFile(*device->adapter, "nvm.bin"), true, offset,
                                     const_cast<uint8_t *>(data), length);
}
