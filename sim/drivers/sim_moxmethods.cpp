// Methods of the own kernel access driver's stand-in. Physical memory is the
// image a test gives, else the host's BIOS area with its firmware tables;
// kernel memory is that image plus the blocks the driver allocated; PCI
// functions and their configuration space are the host's /proc/bus/pci
// files, reached by the configuration methods and through the ECAM window
// the host's MCFG table announces. The functions' memory BARs and the
// register methods are in sim_moxregisters.cpp.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <vector>

#include "kep_platform.h"
#include "kepbytes.h"
#include "kepstatus.h"
#include "sim_device.h"
#include "sim_firmware_tables.h"
#include "sim_host.h"
#include "sim_moxdriver.h"
#include "sim_moxstate.h"
#include "sim_sriov.h"
#include "sim_byte_text.h"

namespace {
uint64_t g_memoryBase = 0;
std::vector<uint8_t> g_memory;
bool g_memoryLoaded = false; // the host's saved image was looked for

const char kMemoryFile[] = "state/revazoza64e-memory.bin";

// Physical memory a test saved in the host for programs it starts, else
// the host's BIOS area.
void LoadSavedMemory(void)
{
    if (g_memoryLoaded) {
        return;
    }
    g_memoryLoaded = true;
    std::string bytes;
    std::string base = SimMoxStateValue("memory_base");
    if (g_memory.empty() && !base.empty() && SimReadFile(SimHostFile(kMemoryFile), &bytes)) {
        g_memoryBase = std::strtoull(base.c_str(), nullptr, 0);
        g_memory.assign(bytes.begin(), bytes.end());
    } else if (g_memory.empty()) {
        g_memoryBase = SIM_BIOS_AREA_BASE;
        g_memory = SimFirmwareBiosArea(SimHostCurrent());
    }
}
std::map<uint64_t, std::vector<uint8_t>> g_blocks; // allocated kernel blocks
uint32_t g_largestBlock = 0;                        // 0: any size
uint64_t g_nextBlock = 0x7F0000000000ull;
std::vector<std::pair<uint32_t, uint64_t>> g_log;
std::map<std::string, bool> g_inUse;

constexpr uint32_t kConfigSize = 256;
// The single-dword methods reach the whole PCI Express configuration space
// (the extended capabilities from 0x100 on), as the kernel's access does.
constexpr uint32_t kExtendedConfigSize = SIM_CONFIG_SPACE_SIZE;

// Kernel bytes at address .. address + length, or null.
uint8_t *Resolve(uint64_t address, uint64_t length)
{
    LoadSavedMemory();
    if (!g_memory.empty() && address >= g_memoryBase && length <= g_memory.size() &&
        address - g_memoryBase <= g_memory.size() - length) {
        return g_memory.data() + (address - g_memoryBase);
    }
    // The blocks never overlap: only the last one starting at or below the
    // address can hold it (a DMA test resolves every descriptor and buffer).
    auto block = g_blocks.upper_bound(address);
    if (block == g_blocks.begin()) {
        return nullptr;
    }
    --block;
    const uint64_t base = block->first;
    std::vector<uint8_t> &bytes = block->second;
    if (length <= bytes.size() && address - base <= bytes.size() - length) {
        return bytes.data() + (address - base);
    }
    return nullptr;
}

std::string ConfigPath(const uint8_t *location)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/bus/pci/%02x/%02x.%x", location[0], location[1] & 0x1F,
                  location[1] >> 5);
    return KepPlatHostPath(path);
}

bool ReadConfig(const uint8_t *location, uint8_t *bytes, uint32_t size = kConfigSize)
{
    std::memset(bytes, 0xFF, size);
    FILE *file = std::fopen(ConfigPath(location).c_str(), "rb");
    if (file == nullptr) {
        // A function the host does not list may be an enabled VF of a PF.
        return SimSriovVirtualFunctionConfig(location[0], location[1], bytes, size);
    }
    size_t read = std::fread(bytes, 1, size, file);
    std::fclose(file);
    return read >= 64;
}

// The simulated device at a location (bus, device/function byte), or null
// for a function the host has no adapter for.
SimDevice *DeviceAt(const uint8_t *location)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bus == location[0] &&
            static_cast<uint8_t>((adapter.device & 0x1F) | (adapter.function << 5)) == location[1]) {
            return SimDeviceOf(adapter);
        }
    }
    return nullptr;
}

bool WriteConfigDword(const uint8_t *location, uint32_t index, uint32_t value, uint8_t mask)
{
    uint8_t bytes[kExtendedConfigSize];
    if (index >= kExtendedConfigSize / 4 || !ReadConfig(location, bytes, kExtendedConfigSize)) {
        return false;
    }
    FILE *file = std::fopen(ConfigPath(location).c_str(), "r+b");
    if (file == nullptr) {
        return false;
    }
    uint8_t dword[4];
    KepPutLe32(dword, value);
    const uint32_t previous = KepGetLe32(bytes + index * 4);
    for (uint32_t i = 0; i < 4; i++) {
        if ((mask >> i) & 1u) {
            bytes[index * 4 + i] = dword[i];
        }
    }
    // The device sees the write and may keep bits of its own (a power state
    // it cannot leave) or take it as a register access.
    if (SimDevice *device = DeviceAt(location)) {
        KepPutLe32(bytes + index * 4, SimDeviceConfigWrite(device, index, previous, KepGetLe32(bytes + index * 4)));
    }
    bool ok = std::fseek(file, static_cast<long>(index * 4), SEEK_SET) == 0 &&
              std::fwrite(bytes + index * 4, 1, 4, file) == 4;
    std::fclose(file);
    return ok;
}

// Length bytes at Offset of a function's configuration space through the
// ECAM window: each dword as the single-dword method reads it (the device's
// live answer where it has one); a function the host does not have reads
// all ones.
void ReadEcam(const uint8_t *location, uint32_t Offset, uint32_t Length, uint8_t *out)
{
    uint8_t space[kExtendedConfigSize];
    const bool present = ReadConfig(location, space, kExtendedConfigSize);
    if (SimDevice *device = present ? DeviceAt(location) : nullptr) {
        for (uint32_t index = Offset / 4; index <= (Offset + Length - 1) / 4; index++) {
            uint32_t answer = 0;
            if (SimDeviceConfigRead(device, index, &answer)) {
                KepPutLe32(space + index * 4, answer);
            }
        }
    }
    std::memcpy(out, space + Offset, Length);
}

// Length bytes written at Offset through the ECAM window: dword by dword,
// with the byte enables of the bytes the write covers.
bool WriteEcam(const uint8_t *location, uint32_t Offset, uint32_t Length, const uint8_t *bytes)
{
    for (uint32_t index = Offset / 4; index <= (Offset + Length - 1) / 4; index++) {
        uint8_t dword[4] = {};
        uint8_t mask = 0;
        for (uint32_t i = 0; i < 4; i++) {
            const uint32_t at = index * 4 + i;
            if (at >= Offset && at < Offset + Length) {
                dword[i] = bytes[at - Offset];
                mask = static_cast<uint8_t>(mask | 1u << i);
            }
        }
        if (!WriteConfigDword(location, index, KepGetLe32(dword), mask)) {
            return false;
        }
    }
    return true;
}

// The function and offset of an ECAM access of the host's window.
bool EcamTarget(uint64_t address, uint64_t length, uint8_t *location, uint32_t *offset)
{
    return SimEcamDecode(SimHostCurrent(), address, length, &location[0], &location[1], offset);
}

// The host's PCI functions as 16-byte locations (route 0, no native flag).
std::vector<std::vector<uint8_t>> Functions(void)
{
    std::vector<std::vector<uint8_t>> found;
    DIR *top = opendir(KepPlatHostPath("/proc/bus/pci").c_str());
    if (top == nullptr) {
        return found;
    }
    while (struct dirent *busEntry = readdir(top)) {
        unsigned bus = 0;
        if (busEntry->d_name[0] == '.' || std::sscanf(busEntry->d_name, "%02x", &bus) != 1) {
            continue;
        }
        std::string busPath = "/proc/bus/pci/" + std::string(busEntry->d_name);
        DIR *busDirectory = opendir(KepPlatHostPath(busPath.c_str()).c_str());
        while (busDirectory != nullptr) {
            struct dirent *entry = readdir(busDirectory);
            if (entry == nullptr) {
                break;
            }
            unsigned device = 0;
            unsigned function = 0;
            if (entry->d_name[0] != '.' && std::sscanf(entry->d_name, "%02x.%x", &device, &function) == 2) {
                std::vector<uint8_t> location(16, 0);
                location[0] = static_cast<uint8_t>(bus);
                location[1] = static_cast<uint8_t>((device & 0x1F) | ((function & 7) << 5));
                found.push_back(location);
            }
        }
        if (busDirectory != nullptr) {
            closedir(busDirectory);
        }
    }
    closedir(top);
    return found;
}

std::string LocationKey(const uint8_t *location) { return std::string(reinterpret_cast<const char *>(location), 4); }

uint64_t Allocate(uint32_t size, uint32_t alignment)
{
    if (g_largestBlock != 0 && size > g_largestBlock) {
        return 0; // the kernel has no contiguous block that large
    }
    uint64_t align = alignment > 1 ? alignment : 16;
    g_nextBlock = (g_nextBlock + align - 1) / align * align;
    uint64_t address = g_nextBlock;
    g_blocks[address] = std::vector<uint8_t>(size, 0);
    g_nextBlock += size + 0x1000;
    return address;
}

void ServeMemory(vmk_MgmtUserHandle caller, uint64_t method, uint8_t *r)
{
    switch (method) {
    case 5:
        KepPutLe32(r + 16, static_cast<uint32_t>(SimMoxReferenceCounter(caller)));
        break;
    case 25: { // identity mapping of physical memory the host has and of device BARs
        uint64_t physical = KepGetLe64(r + 32);
        uint32_t length = KepGetLe32(r + 40);
        uint8_t location[2];
        uint32_t offset = 0;
        if (Resolve(physical, length) != nullptr || SimMoxIsDeviceMemory(physical, length) ||
            EcamTarget(physical, length, location, &offset)) {
            KepPutLe64(r + 24, physical);
            KepPutLe32(r + 16, 0);
        }
        break;
    }
    case 26:
        KepPutLe32(r + 16, 0);
        break;
    case 36: {
        uint64_t now = 0;
        KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
        KepPlatWaitUntil(now + static_cast<uint64_t>(KepGetLe32(r + 16)) * 1000u);
        break;
    }
    case 37:
        KepPutLe64(r + 16, KepGetLe64(r + 24));
        break;
    case 38: {
        uint64_t address = Allocate(KepGetLe32(r + 24), KepGetLe32(r + 28));
        KepPutLe64(r + 16, address);
        KepPutLe64(r + 32, address);
        break;
    }
    case 39:
        g_blocks.erase(KepGetLe64(r + 16));
        break;
    case 48: {
        uint8_t *target = Resolve(KepGetLe64(r + 24), KepGetLe64(r + 32));
        if (target == nullptr) {
            KepPutLe64(r + 24, 0);
        } else {
            std::memset(target, static_cast<int>(KepGetLe32(r + 16) & 0xFF), KepGetLe64(r + 32));
        }
        break;
    }
    case 49:
    case 50:
    case 51: {
        uint64_t length = KepGetLe64(r + 32);
        uint64_t source = KepGetLe64(r + 16);
        uint64_t destination = KepGetLe64(r + 24);
        // The caller's buffers are this process's memory.
        const uint8_t *from = method == 51 ? reinterpret_cast<const uint8_t *>(static_cast<uintptr_t>(source))
                                           : Resolve(source, length);
        uint8_t *to = method == 49 ? reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(destination))
                                   : Resolve(destination, length);
        // Configuration space through the ECAM window, to or from the caller.
        uint8_t location[2];
        uint32_t offset = 0;
        if (method == 49 && to != nullptr && EcamTarget(source, length, location, &offset)) {
            ReadEcam(location, offset, static_cast<uint32_t>(length), to);
            break;
        }
        if (method != 49 && from != nullptr && EcamTarget(destination, length, location, &offset)) {
            if (!WriteEcam(location, offset, static_cast<uint32_t>(length), from)) {
                KepPutLe64(r + 24, 0);
            }
            break;
        }
        if (from != nullptr && to == nullptr && method != 49 && SimMoxWriteDeviceMemory(destination, from, length)) {
            break;
        }
        if (from == nullptr || to == nullptr) {
            KepPutLe64(r + 24, 0);
        } else {
            std::memmove(to, from, length);
        }
        break;
    }
    default:
        break;
    }
}

void ServePci(uint64_t method, uint8_t *r)
{
    uint8_t config[kConfigSize];
    switch (method) {
    case 1:
        KepPutLe16(r + 16, static_cast<uint16_t>(Functions().size()));
        break;
    case 2: {
        auto functions = Functions();
        uint32_t capacity = KepGetLe16(r + 20);
        uint32_t count = 0;
        for (; count < functions.size() && count < capacity && count < 255; count++) {
            std::memcpy(r + 24 + 16 * count, functions[count].data(), 16);
        }
        KepPutLe16(r + 20, static_cast<uint16_t>(count));
        KepPutLe32(r + 16, 0);
        break;
    }
    case 3:
        if (ReadConfig(r + 24, config)) {
            std::memcpy(r + 44, config, kConfigSize);
            KepPutLe32(r + 16, 0);
        } else {
            KepPutLe32(r + 16, KEP_STATUS_INVALID_PCI_SLOT);
        }
        break;
    case 4: {
        uint32_t index = KepGetLe32(r + 40);
        uint8_t extended[kExtendedConfigSize];
        bool ok = index < kExtendedConfigSize / 4 && ReadConfig(r + 24, extended, kExtendedConfigSize);
        KepPutLe32(r + 16, ok ? 0 : KEP_STATUS_INVALID_PCI_SLOT);
        if (ok) {
            std::memcpy(r + 44, extended + index * 4, 4);
            SimDevice *device = DeviceAt(r + 24);
            uint32_t answer = 0;
            if (device != nullptr && SimDeviceConfigRead(device, index, &answer)) {
                KepPutLe32(r + 44, answer);
            }
        }
        break;
    }
    case 5:
    case 6: {
        uint32_t value = KepGetLe32(r + (method == 5 ? 44 : 48));
        uint8_t mask = method == 5 ? 0xF : r[44];
        bool ok = WriteConfigDword(r + 24, KepGetLe32(r + 40), value, mask);
        KepPutLe32(r + 16, ok ? 0 : KEP_STATUS_INVALID_PCI_SLOT);
        break;
    }
    default:
        break;
    }
}

void ServeDevice(uint64_t method, uint8_t *r)
{
    uint8_t config[kConfigSize];
    switch (method) {
    case 1:
        r[32] = g_inUse[LocationKey(r + 16)] ? 1 : 0;
        break;
    case 2:
        g_inUse[LocationKey(r + 16)] = r[33] != 0;
        r[32] = 1;
        break;
    case 3: { // the BARs the function decodes, and a device pointer
        if (!ReadConfig(r + 24, config)) {
            break;
        }
        uint32_t entry = 0;
        for (uint32_t bar = 0; bar < 6 && entry < 6; bar++) {
            uint32_t value = KepGetLe32(config + 0x10 + 4 * bar);
            if (value == 0) {
                continue;
            }
            uint64_t address = value & ~0xFull;
            if ((value & 0x7) == 0x4 && bar < 5) {
                address |= static_cast<uint64_t>(KepGetLe32(config + 0x14 + 4 * bar)) << 32;
                bar++;
            }
            KepPutLe32(r + 40 + 12 * entry, (value & 1) != 0 ? 1 : 2);
            KepPutLe64(r + 44 + 12 * entry, address);
            entry++;
        }
        KepPutLe64(r + 112, SIM_MOX_DEVICE_POINTER_TAG | (static_cast<uint64_t>(r[24]) << 8) | r[25]);
        KepPutLe32(r + 16, 0);
        break;
    }
    case 4:
        KepPutLe32(r + 16, 0);
        break;
    case 9: {
        std::string version = SimMoxVersion();
        std::memset(r + 16, 0, 32);
        std::memcpy(r + 16, version.data(), version.size() < 32 ? version.size() : 32);
        break;
    }
    case 10: {
        uint64_t address = Allocate(KepGetLe32(r + 32), KepGetLe32(r + 36));
        KepPutLe64(r + 24, address);
        KepPutLe64(r + 40, address);
        break;
    }
    case 11:
        g_blocks.erase(KepGetLe64(r + 24));
        break;
    default:
        (void)SimMoxServeRegisterMethod(method, r);
        break;
    }
}
} // namespace

int SimMoxServeMethod(vmk_MgmtUserHandle caller, uint32_t callbackId, uint8_t *record)
{
    uint64_t method = KepGetLe64(record);
    g_log.emplace_back(callbackId, method);
    switch (callbackId) {
    case 16:
        ServeMemory(caller, method, record);
        return 0;
    case 17:
        ServePci(method, record);
        return 0;
    case 19:
        ServeDevice(method, record);
        return 0;
    default:
        return -1;
    }
}

uint8_t *SimMoxResolveMemory(uint64_t address, uint64_t length) { return Resolve(address, length); }

void SimMoxSetPhysicalMemory(uint64_t base, const std::vector<uint8_t> &bytes)
{
    g_memoryBase = base;
    g_memory = bytes;
    g_memoryLoaded = true;
}

bool SimMoxSavePhysicalMemory(uint64_t base, const std::vector<uint8_t> &bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(base));
    SimMoxSetStateValue("memory_base", text);
    return SimWriteFile(SimHostFile(kMemoryFile), SimBytesText(bytes));
}

std::vector<std::pair<uint32_t, uint64_t>> SimMoxMethodLog(void) { return g_log; }

uint64_t SimMoxAllocateKernelMemory(uint32_t size, uint32_t alignment) { return Allocate(size, alignment); }

void SimMoxLimitBlockSize(uint32_t bytes) { g_largestBlock = bytes; }

size_t SimMoxLiveBlockCount(void) { return g_blocks.size(); }

void SimMoxResetMethods(void)
{
    g_memoryBase = 0;
    g_memory.clear();
    g_memoryLoaded = false;
    g_blocks.clear();
    g_largestBlock = 0;
    g_log.clear();
    g_inUse.clear();
}
