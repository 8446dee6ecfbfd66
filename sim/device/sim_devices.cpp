// Character devices of the legacy drivers: /dev/char/vmkdriver/<vmnic> of an
// adapter whose loaded driver is a legacy one, answering the private
// register ioctl and the ethtool EEPROM ioctl.
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "kep_platform.h"
#include "kepbytes.h"
#include "sim_device.h"
#include "sim_drivers.h"

namespace {
const unsigned long kRegisterIoctl = 0x89F8;
const unsigned long kEthtoolIoctl = 0x8946;
const char kDevicePrefix[] = "/dev/char/vmkdriver/";
const int kFirstDescriptor = 1000;

// Holding the name instead of an adapter pointer means each ioctl looks the adapter up afresh; a
// name the host no longer finds gives EBADF.
std::map<int, std::string> g_open; // descriptor -> vmnic
int g_nextDescriptor = kFirstDescriptor;

// The record an interface request points at (bytes 16-23).
uint8_t *RequestData(void *argument)
{
    // Copied out bytewise, so the request needs no alignment. A stored zero becomes a null
    // pointer, which KepPlatDeviceIoctl answers with EFAULT.
    uint8_t pointer[8];
    std::memcpy(pointer, static_cast<uint8_t *>(argument) + 16, sizeof pointer);
    return reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(KepGetLe64(pointer)));
}

// The record is three little-endian dwords: command, register offset and value. Command 9 fills in
// the value only when the read succeeds; 10 writes it.
int32_t RegisterIoctl(SimDevice *device, uint8_t *record)
{
    uint32_t command = KepGetLe32(record);
    uint32_t offset = KepGetLe32(record + 4);
    if (command == 9) {
        uint32_t value = 0;
        if (!SimDeviceReadRegister(device, offset, &value)) {
            return -EIO;
        }
        KepPutLe32(record + 8, value);
        return 0;
    }
    if (command == 10) {
        return SimDeviceWriteRegister(device, offset, KepGetLe32(record + 8)) ? 0 : -EIO;
    }
    return -EINVAL;
}

// The whole NVM request at once: {cmd, configuration, offset, length, data}.
int32_t EthtoolIoctl(SimDevice *device, uint8_t *request)
{
    // The header takes 16 bytes and the data follows directly, so the caller's buffer must hold 16
    // + length bytes.
    SimNvmRequest nvm{KepGetLe32(request), KepGetLe32(request + 4), KepGetLe32(request + 8)};
    uint32_t length = KepGetLe32(request + 12);
    int32_t status = SimNvmServe(device, nvm, request + 16, &length);
    // This status is positive (4096), while the caller negates whatever it gets into errno, so it
    // has to become a negative errno here.
    if (status == SIM_NVM_RECONFIGURING) {
        return -EAGAIN;
    }
    if (status == 0) {
        KepPutLe32(request + 12, length);
    }
    return status;
}
} // namespace

void SimLegacyReset(void)
{
    g_open.clear();
    g_nextDescriptor = kFirstDescriptor;
}

int KepPlatOpenDevice(const char *path, int)
{
    // sizeof counts the terminating NUL: 21 - 1 leaves the 20 prefix characters to compare, and
    // the vmnic name starts at path + 20.
    if (path == nullptr || std::strncmp(path, kDevicePrefix, sizeof kDevicePrefix - 1) != 0) {
        errno = ENOENT;
        return -1;
    }
    const SimAdapter *adapter = SimHostFindVmnic(path + sizeof kDevicePrefix - 1);
    if (adapter == nullptr || !adapter->legacy || !SimHostDriverLoaded(adapter->driver)) {
        errno = ENOENT;
        return -1;
    }
    // The first open after a reset returns 1000, the next 1001; closing one does not free its
    // number for reuse.
    g_open[g_nextDescriptor] = adapter->vmnic;
    return g_nextDescriptor++;
}

int KepPlatDeviceIoctl(int descriptor, unsigned long request, void *argument)
{
    auto found = g_open.find(descriptor);
    const SimAdapter *adapter = found == g_open.end() ? nullptr : SimHostFindVmnic(found->second);
    if (adapter == nullptr) {
        errno = EBADF;
        return -1;
    }
    uint8_t *data = argument == nullptr ? nullptr : RequestData(argument);
    if (data == nullptr) {
        errno = EFAULT;
        return -1;
    }
    // Stands for a request that matches neither ioctl below.
    int32_t status = -ENOTTY;
    if (request == kRegisterIoctl) {
        status = RegisterIoctl(SimDeviceOf(*adapter), data);
    } else if (request == kEthtoolIoctl) {
        status = EthtoolIoctl(SimDeviceOf(*adapter), data);
    }
    if (status != 0) {
        errno = -status;
        return -1;
    }
    return 0;
}

int KepPlatCloseDevice(int descriptor)
{
    // Closing a descriptor twice fails the second time, as its entry is gone.
    if (g_open.erase(descriptor) == 0) {
        errno = EBADF;
        return -1;
    }
    return 0;
}
