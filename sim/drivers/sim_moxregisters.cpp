// Device memory of the own kernel access driver's stand-in: the memory BARs
// of the host's simulated functions, which the driver maps one to one, and
// its register methods (13-15 read, 19-21 write a byte, word or dword at a
// mapped address). An address in the register BAR of the function the
// device pointer names reaches that function's device model at the offset
// from the BAR's base; the simulated flash window keeps its own answers. A
// 40g function's BAR0 decodes 16 MB: the flash window its register 0xBE484
// places follows the 8 MB of registers, over the range the other families
// give to BAR3. The register windows of the 1-gigabit PFs' enabled virtual
// functions (sim_sriov.h) are device memory too; a VF is opened without a
// device pointer of its own, so an access with none reaches the VF whose
// window holds the address.
#include "kepbytes.h"
#include "sim_adapter_at.h"
#include "sim_device.h"
#include "sim_family.h"
#include "sim_flash.h"
#include "sim_host.h"
#include "sim_moxstate.h"
#include "sim_sriov.h"

namespace {

// Each memory BAR of a simulated function decodes this many bytes: BAR0
// (the register file) at bar0, BAR3 (flash window and MSI-X table) right
// after it (sim_config_space.cpp).
constexpr uint64_t kBarSize = SIM_FLASH_WINDOW_OFFSET;
constexpr uint64_t kMemoryBarsSize = 2 * kBarSize;
constexpr uint64_t kDevicePointerMask = 0xFFFFull; // bus << 8 | device/function byte

// The function a device pointer of method 3 names, or null.
const SimAdapter *AdapterOfPointer(uint64_t DevicePointer)
{
    if ((DevicePointer & ~kDevicePointerMask) != SIM_MOX_DEVICE_POINTER_TAG) {
        return nullptr;
    }
    return SimAdapterAt(static_cast<uint8_t>(DevicePointer >> 8), static_cast<uint8_t>(DevicePointer));
}

uint64_t Bar0Size(const SimAdapter &Adapter)
{
    const uint64_t bytes = SimFamilyEntry(Adapter.family, &SimFamilyModel::registerBarBytes);
    return bytes != 0 ? bytes : kBarSize;
}

// True when Base .. Base + Size holds Address .. Address + Length.
bool Within(uint64_t Base, uint64_t Size, uint64_t Address, uint64_t Length)
{
    return Address >= Base && Length <= Size && Address - Base <= Size - Length;
}

// A read the device refuses completes with all ones, as on the bus.
uint32_t Read(SimDevice *Device, uint32_t Offset, uint32_t Width)
{
    const uint32_t shift = Width == 4 ? 0 : (Offset & 3u) * 8;
    uint32_t dword = 0xFFFFFFFFu;
    if (!SimDeviceReadRegister(Device, Width == 4 ? Offset : Offset & ~3u, &dword)) {
        dword = 0xFFFFFFFFu;
    }
    dword >>= shift;
    return Width == 4 ? dword : dword & ((1u << (8 * Width)) - 1);
}

// A narrower write merges into the dword the device holds.
bool Write(SimDevice *Device, uint32_t Offset, uint32_t Width, uint32_t Value)
{
    if (Width == 4) {
        return SimDeviceWriteRegister(Device, Offset, Value);
    }
    const uint32_t shift = (Offset & 3u) * 8;
    const uint32_t mask = ((1u << (8 * Width)) - 1) << shift;
    uint32_t dword = 0;
    if (!SimDeviceReadRegister(Device, Offset & ~3u, &dword)) {
        return false;
    }
    return SimDeviceWriteRegister(Device, Offset & ~3u, (dword & ~mask) | ((Value << shift) & mask));
}

// The register access of a method record at an offset of a device.
bool Access(SimDevice *Device, uint32_t Offset, uint32_t Width, bool IsRead, uint8_t *Record)
{
    if (IsRead) {
        KepPutLe32(Record + 16, Read(Device, Offset, Width));
        return true;
    }
    const uint32_t value =
        Width == 1 ? Record[32] : (Width == 2 ? KepGetLe16(Record + 32) : KepGetLe32(Record + 32));
    Record[16] = Write(Device, Offset, Width, value) ? 1 : 0;
    return true;
}

} // namespace

bool SimMoxIsDeviceMemory(uint64_t PhysicalAddress, uint64_t Length)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bar0 != 0 && Within(adapter.bar0, kMemoryBarsSize, PhysicalAddress, Length)) {
            return true;
        }
    }
    SimSriovVf vf;
    uint32_t offset = 0;
    return SimSriovFindWindow(PhysicalAddress, Length, &vf, &offset);
}

bool SimMoxWriteDeviceMemory(uint64_t PhysicalAddress, const uint8_t *Bytes, uint64_t Length)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bar0 == 0 || !Within(adapter.bar0, Bar0Size(adapter), PhysicalAddress, Length)) {
            continue;
        }
        const uint32_t offset = static_cast<uint32_t>(PhysicalAddress - adapter.bar0);
        for (uint64_t at = 0; at < Length;) {
            const uint32_t width = (offset + at) % 4 == 0 && Length - at >= 4 ? 4 : 1;
            uint32_t value = 0;
            for (uint32_t b = 0; b < width; ++b) {
                value |= static_cast<uint32_t>(Bytes[at + b]) << (8 * b);
            }
            (void)Write(SimDeviceOf(adapter), offset + static_cast<uint32_t>(at), width, value);
            at += width;
        }
        return true;
    }
    return false;
}

bool SimMoxServeRegisterMethod(uint64_t Method, uint8_t *Record)
{
    const bool read = Method >= 13 && Method <= 15;
    const bool write = Method >= 19 && Method <= 21;
    if (!read && !write) {
        return false;
    }
    if (SimFlashServeRegisterMethod(Method, Record)) {
        return true;
    }
    const uint32_t width = read ? (1u << (Method - 13)) : (1u << (Method - 19));
    const uint64_t address = KepGetLe64(Record + 24);
    const SimAdapter *adapter = AdapterOfPointer(KepGetLe64(Record + (read ? 32 : 40)));
    // What the family's emulator answers itself (a flash-controller window
    // that takes byte, word and dword accesses as they come, an MSI-X
    // table) goes to it as it comes.
    const auto familyAccess =
        adapter != nullptr ? SimFamilyEntry(adapter->family, &SimFamilyModel::memoryAccess) : nullptr;
    if (familyAccess != nullptr && adapter->bar0 != 0 && Within(adapter->bar0, kMemoryBarsSize, address, width)) {
        uint32_t value = 0;
        if (write) {
            value = width == 1 ? Record[32] : (width == 2 ? KepGetLe16(Record + 32) : KepGetLe32(Record + 32));
        }
        if (familyAccess(SimDeviceOf(*adapter), address - adapter->bar0, width, write, &value)) {
            if (read) {
                KepPutLe32(Record + 16, value);
            } else {
                Record[16] = 1;
            }
            return true;
        }
    }
    // A dword access names its register by its offset; a byte or word
    // access must stay inside one dword.
    if (width < 4 && (address & 3u) + width > 4) {
        return false;
    }
    SimSriovVf vf;
    uint32_t vfOffset = 0;
    if (adapter == nullptr && SimSriovFindWindow(address, width, &vf, &vfOffset)) {
        return Access(SimSriovVfDevice(vf), vfOffset, width, read, Record);
    }
    if (adapter == nullptr || adapter->bar0 == 0 || !Within(adapter->bar0, Bar0Size(*adapter), address, width)) {
        return false;
    }
    return Access(SimDeviceOf(*adapter), static_cast<uint32_t>(address - adapter->bar0), width, read, Record);
}
