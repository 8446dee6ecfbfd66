// Register access and PCI data through the base drivers: callback 16
// (registers, PCI data) and 17 (PCI device, driver information) of the
// native drivers, and the private register ioctl of the legacy drivers.
#include <cerrno>
#include <cstring>

#include "esxinbasedriver_i.h"
#include "esxinbasedriverrecord_i.h"
#include "kep_platform.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {


// Callback 16 register record.
constexpr uint32_t kRegisterOperationOffset = 4;
constexpr uint32_t kRegisterAddressOffset = 8;
constexpr uint32_t kRegisterValueOffset = 12;
// Callback 16 PCI data record.
constexpr uint32_t kPciDataOffsetOffset = 4;
constexpr uint32_t kPciDataCountOffset = 6;
constexpr uint32_t kPciDataValuesOffset = 7;
// Callback 17 records.
constexpr uint32_t kPciDeviceCommand = 1;
constexpr uint32_t kPciDeviceSpaceOffset = 4;
constexpr uint32_t kPciDeviceMaxDwords = 64;
constexpr uint32_t kDriverInfoCommand = 3;
constexpr uint32_t kDriverInfoVersionOffset = 36;
// Legacy interface request: data pointer at bytes 16-23.
constexpr uint32_t kIfreqDataOffset = 16;

// Where an access lands once the flash-window tail rule is applied: an
// address with only 1 to 3 bytes of the mapped flash window left is served
// by the window's last dword, shifted so the addressed bytes come first.
struct TailAccess {
    uint8_t *address;
    uint32_t shift;
    bool inTail;
};

[[gnu::always_inline]] inline TailAccess ApplyFlashWindowTail(const KEP_ADAPTER_STRUCTURE *adapter,
                                                               uint8_t *address)
{
    TailAccess access = {address, 0, false};
    const uintptr_t base = reinterpret_cast<uintptr_t>(adapter->FlashInfo.WindowBase);
    const uintptr_t length = adapter->FlashInfo.WindowSize;
    const uintptr_t target = reinterpret_cast<uintptr_t>(address);
    if (base == 0 || length < 4 || target < base || target >= base + length) {
        return access;
    }
    const uintptr_t remaining = base + length - target;
    if (remaining >= 4) {
        return access;
    }
    access.address = adapter->FlashInfo.WindowBase + (length - 4);
    access.shift = static_cast<uint32_t>(4 - remaining) * 8;
    access.inTail = true;
    return access;
}

uint32_t RegisterOffset(const KEP_ADAPTER_STRUCTURE *adapter, const uint8_t *address)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                                 reinterpret_cast<uintptr_t>(adapter->MappedRegisterBase));
}

// The log line of a native access refused before it was sent, out of line:
// every register access passes these checks.
[[gnu::cold, gnu::noinline]] void LogRefused(const char *format, const char *operation)
{
    KepDebugPrint(KEP_DEBUG_OS, format, operation);
}

// Checks shared by the native register accesses of an adapter record
// already found valid; logs and fails when it cannot reach a native driver.
[[gnu::always_inline]] inline KEP_OS_CONTEXT *NativeContextOfValid(KEP_ADAPTER_STRUCTURE *adapter,
                                                                   const uint8_t *address, const char *operation)
{
    if (address == nullptr) {
        LogRefused("%s: Invalid parameter\n", operation);
        return nullptr;
    }
    KEP_OS_CONTEXT *context = adapter->OsContext;
    if (context == nullptr || context->BaseDriverInterface == nullptr) {
        LogRefused("%s: Base driver interface is not bound\n", operation);
        return nullptr;
    }
    return context;
}

[[gnu::always_inline]] inline KEP_OS_CONTEXT *NativeContext(KEP_ADAPTER_STRUCTURE *adapter, const uint8_t *address,
                                                            const char *operation)
{
    if (!KEP_IS_ADAPTER_VALID(adapter)) {
        LogRefused("%s: Invalid parameter\n", operation);
        return nullptr;
    }
    return NativeContextOfValid(adapter, address, operation);
}

int InvokeRegisterRecord(KEP_OS_CONTEXT *context, uint32_t operation, uint32_t offset, uint32_t *value,
                         int32_t *requestStatus)
{
    uint8_t record[KEP_BD_REGISTER_RECORD_SIZE] = {};
    KepPutLe32(record, KEP_BD_REGISTER_COMMAND);
    KepPutLe32(record + kRegisterOperationOffset, operation);
    KepPutLe32(record + kRegisterAddressOffset, offset);
    KepPutLe32(record + kRegisterValueOffset, *value);
    int result = _KepOsSpecInvokeBaseDriverCallback(context->BaseDriverInterface, context->NativeDeviceHandle,
                                                    KEP_BD_CALLBACK_REGISTER, record, sizeof(record), requestStatus);
    *value = KepGetLe32(record + kRegisterValueOffset);
    return result;
}

// Reads the raw dword at an address (no tail rule) through the adapter's route.
bool ReadRawDword(KEP_ADAPTER_STRUCTURE *adapter, uint8_t *address, uint32_t *value)
{
    if (KepLocationIsNative(&adapter->DeviceLocation)) {
        uint32_t saved = _KepOsSpecRegisterAccessStatus;
        _KepOsSpecRegisterAccessStatus = 0;
        *value = _KepOsSpecReadRegisterViaNativeBaseDriver(adapter, address);
        bool ok = _KepOsSpecRegisterAccessStatus == 0;
        if (ok) {
            _KepOsSpecRegisterAccessStatus = saved;
        }
        return ok;
    }
    return _KepOsSpecAccessRegisterViaLegacyBaseDriver(adapter, address, 4, KEP_BD_REGISTER_READ, value);
}

// Sends a record to the native base driver that serves a location: the
// lookup's status when none does, otherwise KEP_SUCCESS with the call's result
// and request status, which the caller checks and reports.
KEP_STATUS SendToNativeTarget(const KEP_DEVICE_LOCATION *location, uint32_t callback, uint8_t *record, uint32_t size,
                              int *result, int32_t *requestStatus)
{
    KEP_BASE_DRIVER_INTERFACE *entry = nullptr;
    uint64_t handle = 0;
    KEP_STATUS status = _KepOsSpecFindNativeTarget(location, &entry, &handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *result = _KepOsSpecInvokeBaseDriverCallback(entry, handle, callback, record, size, requestStatus);
    return KEP_SUCCESS;
}

// A native read the driver did not serve: noted for the caller and logged;
// the read gives 0.
[[gnu::cold, gnu::noinline]] uint32_t ReadFailed(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, int result,
                                                 int32_t requestStatus)
{
    _KepOsSpecRegisterAccessStatus = KEP_STATUS_CANNOT_ACCESS_REGISTERS;
    const KEP_DEVICE_LOCATION *location = &Adapter->DeviceLocation;
    KepDebugPrint(KEP_DEBUG_OS,
                  "%s: Cannot read from %p address from the adapter %d/%d/%d. VMK Result = %d, Req Status = %d\n",
                  "_KepOsSpecReadRegisterViaNativeBaseDriver", static_cast<void *>(Address), location->Bus,
                  KepLocationDevice(location), KepLocationFunction(location), result, requestStatus);
    return 0;
}

} // namespace

namespace {
// A native read through the adapter's context once its checks passed.
[[gnu::always_inline]] inline uint32_t ReadNative(KEP_ADAPTER_STRUCTURE *Adapter, KEP_OS_CONTEXT *context,
                                                  uint8_t *Address)
{
    TailAccess access = ApplyFlashWindowTail(Adapter, Address);
    const uint32_t mask = 0xFFFFFFFFu << access.shift;
    uint32_t value = 0;
    int32_t requestStatus = 0;
    int result = InvokeRegisterRecord(context, KEP_BD_REGISTER_READ, RegisterOffset(Adapter, access.address), &value,
                                      &requestStatus);
    if (result != 0 || requestStatus != 0) {
        return ReadFailed(Adapter, Address, result, requestStatus);
    }
    return (value & mask) >> access.shift;
}
} // namespace

uint32_t _KepOsSpecReadRegisterViaNativeBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address)
{
    KEP_OS_CONTEXT *context = NativeContext(Adapter, Address, "_KepOsSpecReadRegisterViaNativeBaseDriver");
    return context == nullptr ? 0 : ReadNative(Adapter, context, Address);
}

bool _KepOsSpecWriteRegisterViaNativeBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value)
{
    KEP_OS_CONTEXT *context = NativeContext(Adapter, Address, "_KepOsSpecWriteRegisterViaNativeBaseDriver");
    if (context == nullptr) {
        return false;
    }
    const KEP_DEVICE_LOCATION *location = &Adapter->DeviceLocation;
    TailAccess access = ApplyFlashWindowTail(Adapter, Address);
    uint32_t value = Value;
    if (access.inTail) {
        uint32_t old = 0;
        if (!ReadRawDword(Adapter, access.address, &old)) {
            // Without the old dword the bytes before the address would be lost.
            return false;
        }
        KepDebugPrint(KEP_DEBUG_OS,
                      "_KepOsSpecWriteRegisterViaBaseDriver: Reading last DWORD (Value = 0x%X) to write not aligned "
                      "bytes to the adapter %d/%d/%d\n",
                      old, location->Bus, KepLocationDevice(location), KepLocationFunction(location));
        value = (Value << access.shift) | (old & ~(0xFFFFFFFFu << access.shift));
    }
    int32_t requestStatus = 0;
    int result = InvokeRegisterRecord(context, KEP_BD_REGISTER_WRITE, RegisterOffset(Adapter, access.address), &value,
                                      &requestStatus);
    if (result != 0 || requestStatus != 0) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "_KepOsSpecWriteRegisterViaBaseDriver: Cannot write %p address with value 0x%X to the adapter "
                      "%d/%d/%d. VMK Result = %d Req status = %d\n",
                      static_cast<void *>(Address), Value, location->Bus, KepLocationDevice(location),
                      KepLocationFunction(location), result, requestStatus);
        return false;
    }
    return true;
}

bool _KepOsSpecAccessRegisterViaLegacyBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Width,
                                                 uint32_t Command, uint32_t *Value)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter) || Address == nullptr || Value == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecAccessRegisterViaLegacyBaseDriver: Invalid parameter\n");
        return false;
    }
    const KEP_DEVICE_LOCATION *location = &Adapter->DeviceLocation;
    if (KepLocationIsNative(location)) {
        KepDebugPrint(KEP_DEBUG_OS, "The given adapter (%d/%d/%d) is connected to the native base driver!",
                      location->Bus, KepLocationDevice(location), KepLocationFunction(location));
        return false;
    }
    if (Adapter->BaseDriverDescriptor <= 0) {
        KepDebugPrint(KEP_DEBUG_OS, "The given adapter (%d/%d/%d) is not connected to the base driver", location->Bus,
                      KepLocationDevice(location), KepLocationFunction(location));
        return false;
    }
    TailAccess access = {Address, 0, false};
    if (Width <= 3) {
        access = ApplyFlashWindowTail(Adapter, Address);
    }
    uint32_t value = *Value;
    if (Command == KEP_BD_REGISTER_WRITE && access.inTail) {
        uint32_t old = 0;
        if (!_KepOsSpecAccessRegisterViaLegacyBaseDriver(Adapter, access.address, 4, KEP_BD_REGISTER_READ, &old)) {
            return false;
        }
        value = (value << access.shift) | (old & ~(0xFFFFFFFFu << access.shift));
    }
    uint8_t request[12];
    KepPutLe32(request, Command);
    KepPutLe32(request + 4, RegisterOffset(Adapter, access.address));
    KepPutLe32(request + 8, value);
    uint8_t ifreq[KEP_BD_LEGACY_IFREQ_SIZE] = {};
    KepPutLe64(ifreq + kIfreqDataOffset, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(request)));
    errno = 0;
    if (KepPlatDeviceIoctl(Adapter->BaseDriverDescriptor, KEP_BD_LEGACY_REGISTER_IOCTL, ifreq) < 0) {
        KepDebugPrint(KEP_DEBUG_OS, "Ioctl failed, errno = %d\n", errno);
        if (Command == KEP_BD_REGISTER_READ) {
            *Value = 0;
        }
        return false;
    }
    if (Command == KEP_BD_REGISTER_READ) {
        const uint32_t raw = KepGetLe32(request + 8);
        *Value = (raw & (0xFFFFFFFFu << access.shift)) >> access.shift;
    }
    return true;
}

uint32_t _KepOsSpecReadRegisterViaBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Width)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter)) {
        return 0;
    }
    if (KepLocationIsNative(&Adapter->DeviceLocation)) {
        // The record was found valid above: the native road's own checks
        // of it would answer the same.
        KEP_OS_CONTEXT *context =
            NativeContextOfValid(Adapter, Address, "_KepOsSpecReadRegisterViaNativeBaseDriver");
        return context == nullptr ? 0 : ReadNative(Adapter, context, Address);
    }
    uint32_t value = 0;
    return _KepOsSpecAccessRegisterViaLegacyBaseDriver(Adapter, Address, Width, KEP_BD_REGISTER_READ, &value) ? value
                                                                                                                : 0;
}

bool _KepOsSpecWriteRegisterViaBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value,
                                          uint32_t Width)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter)) {
        return false;
    }
    if (KepLocationIsNative(&Adapter->DeviceLocation)) {
        return _KepOsSpecWriteRegisterViaNativeBaseDriver(Adapter, Address, Value);
    }
    uint32_t value = Value;
    return _KepOsSpecAccessRegisterViaLegacyBaseDriver(Adapter, Address, Width, KEP_BD_REGISTER_WRITE, &value);
}

// ---- PCI ------------------------------------------------------------------------

KEP_STATUS _KepOsSpecReadPciDeviceFromBaseDriver(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords,
                                                 uint32_t Count)
{
    if (Location == nullptr || Dwords == nullptr || Count == 0 || Count > kPciDeviceMaxDwords) {
        return KEP_INVALID_PARAMETER;
    }
    if (!KepLocationIsNative(Location)) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "Reading PCI Device from legacy base driver is not implemented. Please use SysFS instead\n");
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    uint8_t record[KEP_BD_PCI_DEVICE_RECORD_SIZE] = {};
    KepPutLe32(record, kPciDeviceCommand);
    int result = 0;
    int32_t requestStatus = 0;
    KEP_STATUS status =
        SendToNativeTarget(Location, KEP_BD_CALLBACK_PCI_DEVICE, record, sizeof(record), &result, &requestStatus);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (result != 0 || requestStatus != 0) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "_KepOsSpecReadPciDeviceFromBaseDriver: Cannot read PCI device %d/%d/%d. VMK Result = %d, Req "
                      "Status = %d\n",
                      Location->Bus, KepLocationDevice(Location), KepLocationFunction(Location), result,
                      requestStatus);
        return KEP_STATUS_IOCTL_FAILED;
    }
    for (uint32_t i = 0; i < Count; i++) {
        Dwords[i] = KepGetLe32(record + kPciDeviceSpaceOffset + 4 * i);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOsSpecReadPciDataFromNativeBaseDriver(const KEP_DEVICE_LOCATION *Location, uint16_t Offset,
                                                     uint8_t Count, uint32_t *Dwords)
{
    if (Location == nullptr || Dwords == nullptr || Count == 0 || Count > KEP_BD_PCI_DATA_MAX_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t record[KEP_BD_REGISTER_RECORD_SIZE] = {};
    KepPutLe32(record, KEP_BD_PCI_DATA_COMMAND);
    KepPutLe16(record + kPciDataOffsetOffset, Offset);
    record[kPciDataCountOffset] = Count;
    int result = 0;
    int32_t requestStatus = 0;
    KEP_STATUS status =
        SendToNativeTarget(Location, KEP_BD_CALLBACK_REGISTER, record, sizeof(record), &result, &requestStatus);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (result != 0 || requestStatus != 0) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "_KepOsSpecReadPciDataFromNativeBaseDriver: Cannot read PCI data at 0x%X of %d/%d/%d. VMK "
                      "Result = %d, Req Status = %d\n",
                      Offset, Location->Bus, KepLocationDevice(Location), KepLocationFunction(Location), result,
                      requestStatus);
        return KEP_STATUS_IOCTL_FAILED;
    }
    for (uint32_t i = 0; i < Count; i++) {
        Dwords[i] = KepGetLe32(record + kPciDataValuesOffset + 4 * i);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOsSpecReadPciConfigFromNativeBaseDriver(const KEP_DEVICE_LOCATION *Location, uint32_t Index,
                                                       uint32_t *Dword)
{
    if (Location == nullptr || Dword == nullptr || Index >= kPciDeviceMaxDwords) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t space[kPciDeviceMaxDwords] = {};
    KEP_STATUS status = _KepOsSpecReadPciDeviceFromBaseDriver(Location, space, kPciDeviceMaxDwords);
    if (status == KEP_SUCCESS) {
        *Dword = space[Index];
    }
    return status;
}

KEP_STATUS _KepOsSpecInvokeBaseDriverInfoMethod(KEP_BASE_DRIVER_INTERFACE *Interface, char *Text, uint32_t Size)
{
    static const char *const kName = "_KepOsSpecInvokeBaseDriverInfoMethod";
    if (Interface == nullptr || Text == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (Interface->Handle == 0) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Interface is not opened\n", kName);
        return KEP_STATUS_BASE_DRIVER_NOT_CONNECTED;
    }
    uint8_t record[KEP_BD_PCI_DEVICE_RECORD_SIZE] = {};
    KepPutLe32(record, kDriverInfoCommand);
    int32_t requestStatus = 0;
    int result = _KepOsSpecInvokeBaseDriverCallback(Interface, 0, KEP_BD_CALLBACK_PCI_DEVICE, record, sizeof(record),
                                                    &requestStatus);
    if (result != 0) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: DRV_INFO function invoke failed! Result = 0x%X\n", kName, result);
        return KEP_STATUS_IOCTL_FAILED;
    }
    // The version text ends at its terminator or at the status word.
    const char *version = reinterpret_cast<const char *>(record + kDriverInfoVersionOffset);
    const size_t room = KEP_BD_PCI_DEVICE_RECORD_SIZE - 4 - kDriverInfoVersionOffset;
    const size_t length = strnlen(version, room);
    if (length == 0) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Version length received from BD is 0!\n", kName);
        return KEP_STATUS_IOCTL_FAILED;
    }
    if (length + 1 > Size) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Version length from base driver is too big! (%d > %d)\n", kName,
                      static_cast<int>(length), static_cast<int>(Size));
        std::memcpy(Text, version, Size - 1);
        Text[Size - 1] = '\0';
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memcpy(Text, version, length);
    Text[length] = '\0';
    return KEP_SUCCESS;
}
