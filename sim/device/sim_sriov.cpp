// SR-IOV of the simulated PFs (sim_sriov.h): the capability, the VFs'
// configuration space and their register windows. What the PF's
// configuration space says now decides: the /proc/bus/pci image the kernel
// access driver reads and writes where the host lists the PF, else the
// state's config.bin, so that VFs enabled or moved by a configuration write
// answer where the write put them.
#include "sim_sriov.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unordered_map>

#include "kep_platform.h"
#include "kepbytes.h"
#include "sim_device.h"
#include "sim_family.h"

namespace {
constexpr uint32_t kSriovHeader = 0x00010010u; // capability 0x10, version 1, last
constexpr uint32_t kInitialVfs = 0x0C;
constexpr uint32_t kTotalVfs = 0x0E;
constexpr uint32_t kVfStride = 0x16;
constexpr uint32_t kSupportedPageSizes = 0x1C;
constexpr uint16_t kControlEnabled = 0x0009; // VF enable and VF memory space enable
constexpr uint32_t kPageSizes = 0x553;       // 4 KB, 8 KB, 64 KB, 256 KB, 1 MB, 4 MB
constexpr uint32_t kSmallestPage = 1;        // 4 KB
constexpr uint64_t kBarFlags = 0xF;
constexpr uint32_t kPageShift = 12;
constexpr uint32_t kSpaceBytes = SIM_SRIOV_CAPABILITY + 0x40;

uint8_t DeviceFunction(const SimAdapter &adapter)
{
    return static_cast<uint8_t>((adapter.device & 0x1F) | (adapter.function << 5));
}

// The families whose PFs may carry the capability: those whose row takes
// virtual functions in the host description.
bool MayHaveVfs(const SimAdapter &adapter)
{
    return SimFamilyEntry(adapter.family, &SimFamilyModel::takesVirtualFunctions) != nullptr;
}

// What was last read of a PF's /proc/bus/pci image, with the file's identity
// and stamp at that read. The image is written by other processes too (the
// kernel access driver of any run on the same host), so the bytes are used
// again only while a stat of the file shows the same device, inode, size,
// modification and change times, and only when the read came well after
// the file's last change: a write after the read then always moves a time
// stamp, however coarse the file system's clock.
struct ImageCache {
    std::string path; // the host path of the image (mapped once)
    struct stat stamp {};
    bool trusted = false;
    uint8_t space[kSpaceBytes] = {};
};
// A read this long after the file's last change is sure to be seen older
// than any later write, on any file system's time stamp granularity.
constexpr int64_t kSettledNanoseconds = 2'000'000'000;

struct ImageCaches {
    std::mutex lock;
    std::string directory; // the host the entries were made for
    std::unordered_map<uint32_t, ImageCache> byLocation; // bus, device, function
};
ImageCaches &Caches()
{
    static auto *caches = new ImageCaches();
    return *caches;
}

int64_t Nanoseconds(const struct timespec &time)
{
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool SameStamp(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           Nanoseconds(a.st_mtim) == Nanoseconds(b.st_mtim) && Nanoseconds(a.st_ctim) == Nanoseconds(b.st_ctim);
}

// Reads the image at the entry's path afresh; false when there is none of
// the full length. The bytes are kept for later look-ups when the file did
// not change during the read and had settled before it.
bool ReadImage(ImageCache *entry, uint8_t *space)
{
    struct timespec now {};
    struct stat before {};
    clock_gettime(CLOCK_REALTIME, &now);
    entry->trusted = false;
    if (stat(entry->path.c_str(), &before) != 0) {
        return false;
    }
    FILE *file = std::fopen(entry->path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    const size_t read = std::fread(space, 1, kSpaceBytes, file);
    struct stat after {};
    const bool stable = fstat(fileno(file), &after) == 0 && SameStamp(before, after);
    std::fclose(file);
    if (read != kSpaceBytes) {
        return false;
    }
    const int64_t changed = std::max(Nanoseconds(after.st_mtim), Nanoseconds(after.st_ctim));
    if (stable && Nanoseconds(now) - changed > kSettledNanoseconds) {
        entry->stamp = after;
        entry->trusted = true;
        std::memcpy(entry->space, space, kSpaceBytes);
    }
    return true;
}

// The PF's /proc/bus/pci image as the host has it now, up to the end of the
// capability; false when the host does not list the PF there.
bool ReadProcImage(const SimAdapter &adapter, uint8_t *space)
{
    const std::string &directory = SimHostCurrent().directory;
    ImageCaches &caches = Caches();
    std::lock_guard<std::mutex> hold(caches.lock);
    if (caches.directory != directory) {
        caches.byLocation.clear();
        caches.directory = directory;
    }
    const uint32_t location =
        static_cast<uint32_t>(adapter.bus) << 16 | static_cast<uint32_t>(adapter.device & 0x1F) << 8 | adapter.function;
    ImageCache &entry = caches.byLocation[location];
    if (entry.path.empty()) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/bus/pci/%02x/%02x.%x", adapter.bus, adapter.device & 0x1F,
                      adapter.function);
        entry.path = KepPlatHostPath(path);
    }
    if (entry.trusted) {
        struct stat now {};
        if (stat(entry.path.c_str(), &now) == 0 && SameStamp(now, entry.stamp)) {
            std::memcpy(space, entry.space, kSpaceBytes);
            return true;
        }
    }
    return ReadImage(&entry, space);
}

// The PF's configuration space as the host has it now, up to the end of
// the capability.
bool ReadPfSpace(const SimAdapter &adapter, uint8_t *space)
{
    if (ReadProcImage(adapter, space)) {
        return true;
    }
    SimDevice *device = SimDeviceOf(adapter);
    return device != nullptr && SimDeviceReadConfig(device, 0, space, kSpaceBytes);
}

// The enabled capability of a PF: its bytes, NumVFs and the routing dword.
struct Capability {
    uint8_t space[kSpaceBytes];
    const uint8_t *cap = nullptr;
    uint32_t count = 0;
};

bool EnabledCapability(const SimAdapter &adapter, Capability *found)
{
    if (!MayHaveVfs(adapter) || !ReadPfSpace(adapter, found->space)) {
        return false;
    }
    found->cap = found->space + SIM_SRIOV_CAPABILITY;
    if (KepGetLe32(found->cap) != kSriovHeader ||
        (KepGetLe16(found->cap + SIM_SRIOV_CONTROL) & SIM_SRIOV_VF_ENABLE) == 0) {
        return false;
    }
    found->count = KepGetLe16(found->cap + SIM_SRIOV_NUM_VFS);
    const uint32_t total = KepGetLe16(found->cap + kTotalVfs);
    found->count = found->count < total ? found->count : total;
    return true;
}

uint8_t VfDeviceFunction(const SimAdapter &parent, const uint8_t *cap, uint32_t index)
{
    const uint32_t offsetStride = KepGetLe32(cap + SIM_SRIOV_FIRST_VF_OFFSET);
    const uint32_t stride = KepGetLe16(cap + kVfStride);
    return static_cast<uint8_t>(((index * stride + offsetStride / 8) & 0x7Fu) |
                                ((DeviceFunction(parent) & 0x20u) << 2));
}

SimSriovVf VfOf(const SimAdapter &parent, const uint8_t *cap, uint32_t index)
{
    SimSriovVf vf;
    vf.parent = &parent;
    vf.index = index;
    vf.deviceFunction = VfDeviceFunction(parent, cap, index);
    vf.deviceId = KepGetLe16(cap + SIM_SRIOV_VF_DEVICE_ID);
    return vf;
}

uint64_t WindowSize(const uint8_t *cap)
{
    const uint64_t size = static_cast<uint64_t>(KepGetLe32(cap + SIM_SRIOV_PAGE_SIZE)) << kPageShift;
    return size > SIM_SRIOV_MIN_VF_WINDOW ? size : SIM_SRIOV_MIN_VF_WINDOW;
}

// The VFs' own records, kept apart from the host's adapters (the host does
// not list VFs). They are never destroyed with the process's statics: the
// devices made on them are released at exit and may still look at them.
struct VfRecord {
    SimAdapter adapter;
    std::string parent;
    uint32_t index = 0;
};
std::map<std::string, std::unique_ptr<VfRecord>> &Records()
{
    static auto *records = new std::map<std::string, std::unique_ptr<VfRecord>>();
    return *records;
}

// A VF's record: its location and identity from the PF, a name of its own.
const SimAdapter &RecordOf(const SimSriovVf &vf)
{
    const SimAdapter &parent = *vf.parent;
    const std::string name = parent.name + ".vf" + std::to_string(vf.index);
    std::unique_ptr<VfRecord> &slot = Records()[name];
    if (slot == nullptr) {
        slot = std::make_unique<VfRecord>();
        SimAdapter &a = slot->adapter;
        a.name = name;
        a.segment = parent.segment;
        a.bus = parent.bus;
        a.device = vf.deviceFunction & 0x1F;
        a.function = vf.deviceFunction >> 5;
        a.vendorId = parent.vendorId;
        a.deviceId = vf.deviceId;
        a.subsystemVendorId = parent.subsystemVendorId;
        a.subsystemId = parent.subsystemId;
        a.revision = parent.revision;
        a.family = parent.family;
        a.serialNumber = parent.serialNumber;
        a.linkStatus = parent.linkStatus;
        a.linkSpeed = parent.linkSpeed;
        a.registerWriteLog = parent.registerWriteLog;
        slot->parent = parent.name;
        slot->index = vf.index;
    }
    return slot->adapter;
}
} // namespace

void SimSriovPutCapability(const SimAdapter &adapter, const SimSriovOffer &offer, uint8_t *space)
{
    uint8_t *cap = space + SIM_SRIOV_CAPABILITY;
    KepPutLe32(cap, kSriovHeader);
    KepPutLe16(cap + SIM_SRIOV_CONTROL, adapter.virtualFunctions != 0 ? kControlEnabled : 0);
    KepPutLe16(cap + kInitialVfs, offer.totalVfs);
    KepPutLe16(cap + kTotalVfs, offer.totalVfs);
    KepPutLe16(cap + SIM_SRIOV_NUM_VFS, static_cast<uint16_t>(adapter.virtualFunctions));
    KepPutLe16(cap + SIM_SRIOV_FIRST_VF_OFFSET, offer.firstVfOffset);
    KepPutLe16(cap + kVfStride, offer.vfStride);
    KepPutLe16(cap + SIM_SRIOV_VF_DEVICE_ID, offer.vfDeviceId);
    KepPutLe32(cap + kSupportedPageSizes, kPageSizes);
    KepPutLe32(cap + SIM_SRIOV_PAGE_SIZE, kSmallestPage);
    KepPutLe32(cap + SIM_SRIOV_VF_BAR0, offer.vfBar0);
    KepPutLe32(cap + SIM_SRIOV_VF_BAR3, offer.vfBar3);
}

bool SimSriovFindVf(uint8_t bus, uint8_t deviceFunction, SimSriovVf *vf)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        Capability found;
        if (adapter.bus != bus || !EnabledCapability(adapter, &found)) {
            continue;
        }
        for (uint32_t i = 0; i < found.count; i++) {
            if (VfDeviceFunction(adapter, found.cap, i) == deviceFunction) {
                *vf = VfOf(adapter, found.cap, i);
                return true;
            }
        }
    }
    return false;
}

bool SimSriovVirtualFunctionConfig(uint8_t bus, uint8_t deviceFunction, uint8_t *bytes, uint32_t size)
{
    SimSriovVf vf;
    if (size < 0x30 || !SimSriovFindVf(bus, deviceFunction, &vf)) {
        return false;
    }
    const SimAdapter &parent = *vf.parent;
    std::memset(bytes, 0, size);
    KepPutLe16(bytes + 0x00, parent.vendorId);
    KepPutLe16(bytes + 0x02, vf.deviceId);
    KepPutLe16(bytes + 0x04, 0x0006);
    bytes[0x08] = parent.revision;
    bytes[0x0B] = 0x02;
    KepPutLe16(bytes + 0x2C, parent.subsystemVendorId);
    KepPutLe16(bytes + 0x2E, parent.subsystemId);
    return true;
}

bool SimSriovFindWindow(uint64_t Address, uint64_t Length, SimSriovVf *vf, uint32_t *offset)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        Capability found;
        if (!EnabledCapability(adapter, &found)) {
            continue;
        }
        const uint64_t base = KepGetLe32(found.cap + SIM_SRIOV_VF_BAR0) & ~kBarFlags;
        const uint64_t size = WindowSize(found.cap);
        if (base == 0 || Address < base || Length > size) {
            continue;
        }
        const uint64_t index = (Address - base) / size;
        const uint64_t within = (Address - base) % size;
        if (index < found.count && within <= size - Length) {
            *vf = VfOf(adapter, found.cap, static_cast<uint32_t>(index));
            *offset = static_cast<uint32_t>(within);
            return true;
        }
    }
    return false;
}

SimDevice *SimSriovVfDevice(const SimSriovVf &vf)
{
    return vf.parent != nullptr ? SimDeviceOf(RecordOf(vf)) : nullptr;
}

const SimAdapter *SimSriovParentOf(const SimAdapter &adapter, uint32_t *index)
{
    auto found = Records().find(adapter.name);
    if (found == Records().end() || &found->second->adapter != &adapter) {
        return nullptr;
    }
    for (const SimAdapter &parent : SimHostCurrent().adapters) {
        if (parent.name == found->second->parent) {
            if (index != nullptr) {
                *index = found->second->index;
            }
            return &parent;
        }
    }
    return nullptr;
}

void SimSriovReset(void)
{
    Records().clear();
    std::lock_guard<std::mutex> hold(Caches().lock);
    Caches().byLocation.clear();
}
