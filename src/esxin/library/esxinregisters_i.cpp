// Mapping of physical addresses and routed register access: through the Mox
// driver (route 0) or the adapter's base driver (route 1).
#include "esxinbasedriver_i.h"
#include "esxinmemoryaccess_i.h"
#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"


namespace {

uint64_t DevicePointer(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    return Adapter != nullptr && Adapter->OsContext != nullptr ? Adapter->OsContext->OwnDriverDevicePointer : 0;
}

// The log lines of a routed access that cannot be made, out of line: every
// register access of the tools passes the routes' checks.
[[gnu::cold, gnu::noinline]] void LogRouteFault(const char *Format, const char *Name)
{
    KepDebugPrint(KEP_DEBUG_OS, Format, Name);
}

constexpr char kMoxNotConnected[] = "%s: Mox Driver is not connected!\n";
constexpr char kBaseNotConnected[] = "%s: Base Driver is not connected!\n";
constexpr char kNoDrivers[] = "%s: Read/Write register is not possible without drivers in the system!\n";

// Reads Width bytes (1, 2 or 4) along the adapter's route; 0 on failure. A
// dword through the base driver is its read's own answer (a tail call).
template <uint32_t Width>
inline uint32_t ReadRouted(const char *Name, KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address)
{
    uint32_t route = Adapter != nullptr ? Adapter->DriverlessConnection : 0xFFFFFFFFu;
    if (route == KEP_ROUTE_BASE_DRIVER) {
        if (Adapter->BaseDriverDescriptor <= 0) {
            LogRouteFault(kBaseNotConnected, Name);
            return 0;
        }
        uint32_t value = _KepOsSpecReadRegisterViaBaseDriver(Adapter, Address, Width);
        return Width == 1 ? (value & 0xFFu) : (Width == 2 ? (value & 0xFFFFu) : value);
    }
    if (route == KEP_ROUTE_MOX_DRIVER) {
        if (!_KepIsMoxDriverConnected()) {
            LogRouteFault(kMoxNotConnected, Name);
            return 0;
        }
        return _KepMoxReadRegister(DevicePointer(Adapter), reinterpret_cast<uintptr_t>(Address), Width);
    }
    LogRouteFault(kNoDrivers, Name);
    return 0;
}

// Writes Width bytes along the adapter's route. The base driver always
// writes a dword, so narrower writes merge into the dword read first.
template <uint32_t Width>
inline bool WriteRouted(const char *Name, KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value)
{
    uint32_t route = Adapter != nullptr ? Adapter->DriverlessConnection : 0xFFFFFFFFu;
    if (route == KEP_ROUTE_BASE_DRIVER) {
        if (Adapter->BaseDriverDescriptor <= 0) {
            LogRouteFault(kBaseNotConnected, Name);
            return false;
        }
        uint32_t value = Value;
        if constexpr (Width < 4) {
            uint32_t mask = Width == 1 ? 0xFFu : 0xFFFFu;
            uint32_t old = _KepOsSpecReadRegisterViaBaseDriver(Adapter, Address, Width);
            value = (Value & mask) | (old & ~mask);
        }
        return _KepOsSpecWriteRegisterViaBaseDriver(Adapter, Address, value, Width);
    }
    if (route == KEP_ROUTE_MOX_DRIVER) {
        if (!_KepIsMoxDriverConnected()) {
            LogRouteFault(kMoxNotConnected, Name);
            return false;
        }
        return _KepMoxWriteRegister(DevicePointer(Adapter), reinterpret_cast<uintptr_t>(Address), Value, Width) != 0;
    }
    LogRouteFault(kNoDrivers, Name);
    return false;
}

uint32_t Unusable(const char *Name)
{
    KepDebugPrint(KEP_DEBUG_OS, "%s: Function should not be used - it exist only to resolve linking errors!\n", Name);
    return 0;
}
} // namespace

KEP_STATUS KepMmapAddress(void **Address, uint64_t PhysicalAddress, uint32_t *Length)
{
    if (Address == nullptr || PhysicalAddress == 0) {
        KepDebugPrint(KEP_DEBUG_OS, "KepMmapAddress: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    if (_KepIsMoxDriverConnected()) {
        KepDebugPrint(KEP_DEBUG_OS, "KepMmapAddress: Mox driver call\n");
        if (Length == nullptr) {
            return KEP_INVALID_PARAMETER;
        }
        uint64_t mapped = 0;
        uint32_t actual = 0;
        KEP_STATUS status = _KepMoxMapAddress(PhysicalAddress, *Length, &mapped, &actual);
        *Address = reinterpret_cast<void *>(static_cast<uintptr_t>(mapped));
        KepDebugPrint(KEP_DEBUG_OS, "Mapped VirtualAddress = %p, PhysAddr = %08X, Req Len: %u, Actual Len: %u\n",
                      *Address, static_cast<unsigned>(PhysicalAddress), *Length, actual);
        return status;
    }
    if (_KepOsState().PassThrough != 0) {
        KepDebugPrint(KEP_DEBUG_OS, "KepMmapAddress: casting pointer\n");
        *Address = reinterpret_cast<void *>(static_cast<uintptr_t>(PhysicalAddress));
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_OS, "KepMmapAddress: ERROR, not connected\n");
    return KEP_STATUS_MOX_NOT_CONNECTED;
}

KEP_STATUS KepUnmapAddress(void *Address, uint64_t PhysicalAddress, uint32_t Length)
{
    if (_KepIsMoxDriverConnected()) {
        return _KepMoxUnmapAddress(reinterpret_cast<uintptr_t>(Address), PhysicalAddress, Length);
    }
    return _KepOsState().PassThrough != 0 ? KEP_SUCCESS : KEP_STATUS_MOX_NOT_LOADED;
}

uint64_t KepGetPhysicalMemoryAddress(void *Address)
{
    if (_KepOsState().PassThrough != 0) {
        return reinterpret_cast<uintptr_t>(Address);
    }
    if (_KepIsMoxDriverConnected()) {
        return _KepMoxGetPhysicalAddress(reinterpret_cast<uintptr_t>(Address));
    }
    KepDebugPrint(KEP_DEBUG_OS,
                  "KepGetPhysicalMemoryAddress: Mapping userspace is disabled, but Mox driver is not connected!\n");
    return 0;
}

uint8_t KepReadRegister8Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address)
{
    return static_cast<uint8_t>(ReadRouted<1>("KepReadRegister8Ex", Adapter, Address));
}

uint16_t KepReadRegister16Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address)
{
    return static_cast<uint16_t>(ReadRouted<2>("KepReadRegister16Ex", Adapter, Address));
}

uint32_t KepReadRegister32Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address)
{
    return ReadRouted<4>("KepReadRegister32Ex", Adapter, Address);
}

bool KepWriteRegister8Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint8_t Value)
{
    return WriteRouted<1>("KepWriteRegister8Ex", Adapter, Address, Value);
}

bool KepWriteRegister16Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint16_t Value)
{
    return WriteRouted<2>("KepWriteRegister16Ex", Adapter, Address, Value);
}

bool KepWriteRegister32Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value)
{
    return WriteRouted<4>("KepWriteRegister32Ex", Adapter, Address, Value);
}

uint8_t KepReadRegister8(uint8_t *) { return static_cast<uint8_t>(Unusable("KepReadRegister8")); }
uint16_t KepReadRegister16(uint8_t *) { return static_cast<uint16_t>(Unusable("KepReadRegister16")); }
uint32_t KepReadRegister32(uint8_t *) { return Unusable("KepReadRegister32"); }
uint8_t KepWriteRegister8(uint8_t *, uint8_t) { return static_cast<uint8_t>(Unusable("KepWriteRegister8")); }
uint8_t KepWriteRegister16(uint8_t *, uint16_t) { return static_cast<uint8_t>(Unusable("KepWriteRegister16")); }
uint8_t KepWriteRegister32(uint8_t *, uint32_t) { return static_cast<uint8_t>(Unusable("KepWriteRegister32")); }

uint8_t KepReadRegister8IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address)
{
    return static_cast<uint8_t>(_KepMoxReadRegister(DevicePointer(Adapter), reinterpret_cast<uintptr_t>(Address), 1));
}

uint16_t KepReadRegister16IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address)
{
    return static_cast<uint16_t>(
        _KepMoxReadRegister(DevicePointer(Adapter), reinterpret_cast<uintptr_t>(Address), 2));
}

uint32_t KepReadRegister32IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address)
{
    return _KepMoxReadRegister(DevicePointer(Adapter), reinterpret_cast<uintptr_t>(Address), 4);
}

uint8_t KepWriteRegister8IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint8_t Value)
{
    return _KepMoxWriteRegister(DevicePointer(Adapter), reinterpret_cast<uintptr_t>(Address), Value, 1);
}

uint8_t KepWriteRegister16IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint16_t Value)
{
    return _KepMoxWriteRegister(DevicePointer(Adapter), reinterpret_cast<uintptr_t>(Address), Value, 2);
}

uint8_t KepWriteRegister32IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value)
{
    return _KepMoxWriteRegister(DevicePointer(Adapter), reinterpret_cast<uintptr_t>(Address), Value, 4);
}

bool KepIsKernelMode(void) { return false; }

void _KepOsSpecPrepareFlashRemap(KEP_ADAPTER_STRUCTURE *) {}
