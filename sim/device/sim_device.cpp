// Devices of the simulated host and their persistent state.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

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
    const std::string readFail = SimHostFault(adapter.name, "register_read_fail");
    if (readFail == "all") {
        device->readFail = SimDevice::ReadFail::All;
    } else if (!readFail.empty()) {
        device->readFail = SimDevice::ReadFail::One;
        device->readFailOffset = static_cast<uint32_t>(std::strtoul(readFail.c_str(), nullptr, 0));
    }
    const std::string stuck = SimHostFault(adapter.name, "stuck_register_bit");
    device->stuckBitOffset = static_cast<uint32_t>(std::strtoul(stuck.c_str(), nullptr, 0));
    device->state = SimDeviceStateCreate(device);
    return device;
}

void CloseDescriptor(int *descriptor)
{
    if (*descriptor >= 0) {
        close(*descriptor);
        *descriptor = -1;
    }
}

void ReleaseDevice(SimDevice *device)
{
    // The state goes first: releasing a family's record may still write its
    // flash through the open NVM file.
    SimDeviceStateRelease(device->state);
    SimRegisterStoreRelease(device->registers);
    if (device->nvmMap != nullptr) {
        munmap(const_cast<uint8_t *>(device->nvmMap), device->nvmMapped);
    }
    CloseDescriptor(&device->nvmDescriptor);
    CloseDescriptor(&device->configDescriptor);
    delete device;
}

// The devices of the current host by adapter name; those left at the end of
// the process are released with the table, which is made on first use so
// that it goes before the host description its devices point into. The
// indexes by position in the host's adapter list and by native device
// handle belong to the host loaded when they were first needed and are
// dropped with the devices (SimHostReload drops them before the host).
struct DeviceTable {
    std::map<std::string, SimDevice *> devices;
    std::vector<SimDevice *> byPosition;
    std::unordered_multimap<uint64_t, const SimAdapter *> byHandle;
    bool handlesIndexed = false;
    const SimAdapter *lastFound = nullptr; // the adapter the last handle lookup found
    const char *lastDriver = nullptr;      // the driver name that lookup was given
    SimDevice *lastDevice = nullptr;       // the device the last lookup by record found
    // The device the last lookup by driver and native handle found.
    const char *lastHandleDriver = nullptr;
    uint64_t lastHandle = 0;
    SimDevice *lastHandleDevice = nullptr;
    void Clear()
    {
        for (auto &[name, device] : devices) {
            ReleaseDevice(device);
        }
        devices.clear();
        byPosition.clear();
        byHandle.clear();
        handlesIndexed = false;
        lastFound = nullptr;
        lastDriver = nullptr;
        lastDevice = nullptr;
        lastHandleDriver = nullptr;
        lastHandle = 0;
        lastHandleDevice = nullptr;
    }
    ~DeviceTable() { Clear(); }
};
// Every register access looks the table up (twice): after the first call
// the pointer to it answers without the guard of the local static.
DeviceTable *g_devices = nullptr;
DeviceTable &MakeDevices()
{
    static DeviceTable table;
    g_devices = &table;
    return table;
}
inline DeviceTable &Devices() { return g_devices != nullptr ? *g_devices : MakeDevices(); }

// The position of an adapter record in the loaded host's list, or -1 for a
// record that is not one of them.
long PositionInHost(const SimAdapter &adapter)
{
    const SimHost *host = SimHostIfLoaded();
    if (host == nullptr || host->adapters.empty()) {
        return -1;
    }
    const SimAdapter *first = host->adapters.data();
    const std::less<const SimAdapter *> before;
    if (before(&adapter, first) || !before(&adapter, first + host->adapters.size())) {
        return -1;
    }
    return static_cast<long>(&adapter - first);
}

// Reads or writes a byte range of a state file in place through the
// descriptor kept in *descriptor: opened read-write on first use (read-only
// where writing is refused, so that a write then fails as its open would),
// and tried again at the next access when the open failed.
bool AccessFile(int *descriptor, const SimAdapter &adapter, const char *name, bool write, uint32_t offset,
                uint8_t *data, uint32_t length)
{
    if (*descriptor < 0) {
        // The path is made only to open the file: every later access goes
        // through the descriptor.
        const std::string path = SimDeviceStateFile(adapter, name);
        *descriptor = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (*descriptor < 0 && !write && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            *descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (*descriptor < 0) {
            return false;
        }
    }
    ssize_t done = write ? pwrite(*descriptor, data, length, offset) : pread(*descriptor, data, length, offset);
    return done == static_cast<ssize_t>(length);
}

// The family model of a device, found once when its state was made.
const SimFamilyModel *ModelOf(const SimDevice *device)
{
    return device->state != nullptr ? device->state->model : SimFamilyFind(device->adapter->family.c_str());
}

// The device's register store, opened by its first register access.
[[gnu::noinline]] SimRegisterStore *OpenRegisters(SimDevice *device)
{
    device->registers = SimRegisterStoreOpen(*device->adapter);
    return device->registers;
}

inline SimRegisterStore *RegistersOf(SimDevice *device)
{
    return device->registers != nullptr ? device->registers : OpenRegisters(device);
}

// The bit of the stuck_register_bit switch's register that stays set.
constexpr uint32_t kStuckBit = 0x1u;

// The register_read_fail switch, asked at every register read: read once
// as the device was made.
inline bool RegisterReadFails(const SimDevice *device, uint32_t offset)
{
    switch (device->readFail) {
    case SimDevice::ReadFail::Off:
        return false; // the common case
    case SimDevice::ReadFail::All:
        return true;
    case SimDevice::ReadFail::One:
        break;
    }
    return device->readFailOffset == offset;
}

[[gnu::noinline]] bool OutsideModelSpace(const SimDevice *device, uint32_t offset)
{
    const SimFamilyModel *model = ModelOf(device);
    return model != nullptr && model->registerSpace != 0 && offset >= model->registerSpace;
}

// An offset beyond the register map the device's family decodes.
inline bool OutsideRegisterSpace(const SimDevice *device, uint32_t offset)
{
    const SimDeviceState *state = device->state;
    if (state == nullptr) {
        return OutsideModelSpace(device, offset);
    }
    uint32_t space = state->registerSpace;
    if (space == 0 && state->model != nullptr) {
        space = state->model->registerSpace;
    }
    return space != 0 && offset >= space;
}
} // namespace

namespace {
// Records the run statistics of the devices still in use when the process
// ends; registered after the host was loaded, so it runs while the host's
// records still exist.
void RecordRunStats(void)
{
    for (auto &[name, device] : Devices().devices) {
        SimRunStatsRecord(device);
    }
    SimRunStatsRecordWaits();
    SimRunStatsRecordOpens();
}
} // namespace

namespace {
// The lookups below answer nearly every access from the entry the access
// before found; these are their slow paths, kept out of line so that the
// quick answers stay small.
[[gnu::noinline]] SimDevice *FindDevice(DeviceTable &table, const SimAdapter &adapter)
{
    // An adapter of the loaded host finds its device by its position in the
    // list; another record, and the first access, by name.
    const long position = PositionInHost(adapter);
    const size_t index = static_cast<size_t>(position);
    if (position >= 0 && index < table.byPosition.size() && table.byPosition[index] != nullptr) {
        table.lastDevice = table.byPosition[index];
        return table.lastDevice;
    }
    SimDevice *&slot = table.devices[adapter.name];
    if (slot == nullptr) {
        static const bool watched = SimRunStatsWanted() && std::atexit(RecordRunStats) == 0;
        (void)watched;
        slot = CreateDevice(adapter);
    }
    slot->adapter = &adapter;
    if (position >= 0) {
        if (table.byPosition.size() <= index) {
            table.byPosition.resize(SimHostIfLoaded()->adapters.size(), nullptr);
        }
        table.byPosition[index] = slot;
    }
    // Only a record of the host stays where it is: another one may be gone
    // (and its place reused) by the next access.
    table.lastDevice = position >= 0 ? slot : nullptr;
    return slot;
}

[[gnu::noinline]] const SimAdapter *FindAdapterByHandle(DeviceTable &table, const char *driver, uint64_t handle)
{
    if (!table.handlesIndexed) {
        for (const auto &adapter : SimHostCurrent().adapters) {
            table.byHandle.emplace(adapter.deviceHandle, &adapter);
        }
        table.handlesIndexed = true;
    }
    auto [first, last] = table.byHandle.equal_range(handle);
    for (auto found = first; driver != nullptr && found != last; ++found) {
        if (found->second->driver == driver) {
            table.lastFound = found->second;
            table.lastDriver = driver;
            return found->second;
        }
    }
    return nullptr;
}
} // namespace

SimDevice *SimDeviceOf(const SimAdapter &adapter)
{
    // Every register access comes here.
    DeviceTable &table = Devices();
    if (table.lastDevice != nullptr && table.lastDevice->adapter == &adapter) {
        return table.lastDevice; // the same device as at the access before
    }
    return FindDevice(table, adapter);
}

namespace {
// The same handle as at the access before, with the driver's name from
// another place: the name's text decides.
[[gnu::noinline]] const SimAdapter *FindByNameText(DeviceTable &table, const char *driver, uint64_t handle)
{
    if (table.lastFound != nullptr && table.lastFound->deviceHandle == handle && driver != nullptr &&
        std::strcmp(table.lastFound->driver.c_str(), driver) == 0) {
        table.lastDriver = driver;
        return table.lastFound;
    }
    return FindAdapterByHandle(table, driver, handle);
}
} // namespace

const SimAdapter *SimDeviceFindByHandle(const char *driver, uint64_t handle)
{
    // Every register access of a native driver comes here. The same driver
    // name as at the access before is nearly always the same text in the
    // same place (a registration's): only another place is compared.
    DeviceTable &table = Devices();
    if (table.lastFound != nullptr && table.lastFound->deviceHandle == handle && driver != nullptr &&
        driver == table.lastDriver) {
        return table.lastFound; // the same adapter as at the access before
    }
    return FindByNameText(table, driver, handle);
}

namespace {
[[gnu::noinline]] SimDevice *FindDeviceOfHandle(DeviceTable &table, const char *driver, uint64_t handle)
{
    const SimAdapter *adapter = SimDeviceFindByHandle(driver, handle);
    if (adapter == nullptr) {
        return nullptr;
    }
    SimDevice *device = SimDeviceOf(*adapter);
    // A handle names an adapter of the loaded host, whose device stays until
    // the devices are released.
    table.lastHandleDriver = driver;
    table.lastHandle = handle;
    table.lastHandleDevice = device;
    return device;
}
} // namespace

SimDevice *SimDeviceOfHandle(const char *driver, uint64_t handle)
{
    // Every register access of a native driver comes here: the same driver
    // name (at the same place) and handle as at the access before name the
    // same device.
    DeviceTable &table = Devices();
    if (table.lastHandleDevice != nullptr && table.lastHandle == handle && table.lastHandleDriver == driver &&
        driver != nullptr) {
        return table.lastHandleDevice;
    }
    return FindDeviceOfHandle(table, driver, handle);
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
    return AccessFile(&device->configDescriptor, *device->adapter, "config.bin", false, offset, data, length);
}

uint32_t SimDeviceStoredRegister(SimDevice *device, uint32_t offset)
{
    uint32_t value = 0;
    return SimRegisterStoreFind(RegistersOf(device), offset, &value) ? value : 0;
}

bool SimDeviceHasStoredRegister(SimDevice *device, uint32_t offset)
{
    uint32_t value = 0;
    return SimRegisterStoreFind(RegistersOf(device), offset, &value);
}

bool SimDeviceStoreRegister(SimDevice *device, uint32_t offset, uint32_t value)
{
    return SimRegisterStorePut(RegistersOf(device), offset, value);
}

bool SimDeviceReadRegister(SimDevice *device, uint32_t offset, uint32_t *value)
{
    device->registerAccesses++;
    if (RegisterReadFails(device, offset) || OutsideRegisterSpace(device, offset)) {
        return false;
    }
    const SimFamilyModel *model = ModelOf(device);
    if (model != nullptr && model->admitRegisterAccess != nullptr &&
        !model->admitRegisterAccess(device, offset, nullptr)) {
        *value = 0xFFFFFFFFu; // the read completes with all ones, as on the bus
        return true;
    }
    if (SimFlashReadRegister(device, offset, value)) {
        return true;
    }
    if (model != nullptr && model->readRegister != nullptr && model->readRegister(device, offset, value)) {
        return true;
    }
    *value = SimDeviceStoredRegister(device, offset);
    return true;
}

bool SimDeviceWriteRegister(SimDevice *device, uint32_t offset, uint32_t value)
{
    device->registerAccesses++;
    if (OutsideRegisterSpace(device, offset)) {
        return false;
    }
    if (device->stuckBitOffset != 0 && offset == device->stuckBitOffset) {
        value |= kStuckBit;
    }
    const SimFamilyModel *model = ModelOf(device);
    if (model != nullptr && model->admitRegisterAccess != nullptr &&
        !model->admitRegisterAccess(device, offset, &value)) {
        return true; // a posted write the device does not take is lost
    }
    if (SimFlashWriteRegister(device, offset, value)) {
        return true;
    }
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
    if (length == 0) {
        return true;
    }
    if (device->nvmMap != nullptr && offset + length <= device->nvmMapped) {
        std::memcpy(data, device->nvmMap + offset, length);
        return true;
    }
    if (!AccessFile(&device->nvmDescriptor, *device->adapter, "nvm.bin", false, offset, data, length)) {
        return false;
    }
    // Mapped once the file is open, over what the file holds of the image
    // then: a part the file lacks stays a pread (which fails short).
    struct stat file = {};
    if (!device->nvmMapTried && fstat(device->nvmDescriptor, &file) == 0) {
        device->nvmMapTried = true;
        const size_t mapped = std::min<size_t>(static_cast<size_t>(file.st_size), size);
        void *map = mapped != 0 ? mmap(nullptr, mapped, PROT_READ, MAP_SHARED, device->nvmDescriptor, 0) : MAP_FAILED;
        if (map != MAP_FAILED) {
            device->nvmMap = static_cast<const uint8_t *>(map);
            device->nvmMapped = mapped;
        }
    }
    return true;
}

bool SimDeviceWriteNvm(SimDevice *device, uint32_t offset, const uint8_t *data, uint32_t length)
{
    uint32_t size = device->adapter->nvmSize;
    if (offset > size || length > size - offset) {
        return false;
    }
    device->nvmGeneration++;
    return length == 0 || AccessFile(&device->nvmDescriptor, *device->adapter, "nvm.bin", true, offset,
                                     const_cast<uint8_t *>(data), length);
}

void SimDeviceStampNvm(SimDevice *device, SimNvmStamp *stamp)
{
    stamp->generation = device->nvmGeneration;
    // The file is opened by the first access; until then nothing is stamped.
    if (!SimStampDescriptor(device->nvmDescriptor, &stamp->file)) {
        stamp->file = SimFileStamp();
    }
}

bool SimDeviceNvmUnchanged(const SimDevice *device, const SimNvmStamp &stamp)
{
    return stamp.generation == device->nvmGeneration && SimDescriptorUnchanged(device->nvmDescriptor, stamp.file);
}

bool SimDeviceConfigRead(SimDevice *device, uint32_t index, uint32_t *value)
{
    const SimFamilyModel *model = ModelOf(device);
    return model != nullptr && model->readConfig != nullptr && model->readConfig(device, index, value);
}

uint32_t SimDeviceConfigWrite(SimDevice *device, uint32_t index, uint32_t previous, uint32_t value)
{
    const SimFamilyModel *model = ModelOf(device);
    if (model != nullptr && model->writeConfig != nullptr) {
        model->writeConfig(device, index, previous, &value);
    }
    return value;
}
