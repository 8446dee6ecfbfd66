// Native base-driver interfaces: the table of management interfaces, their
// signatures, the device lists of callback 18, and the connection of an
// adapter to its native or legacy base driver.
#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "esxinbasedriver_i.h"
#include "esxinbasedriverrecord_i.h"
#include "esxindrivernames_i.h"
#include "kep_platform.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_string.h"

namespace {

constexpr uint32_t kSignatureVersion = 0x01000904u;
constexpr const char *kSignatureVendor = "Tarvo Corporation";

struct SlotDescription {
    const char *driverName;
    const char *signatureName;
};

// One row per slot, in slot order.
constexpr SlotDescription kSlots[KEP_BASE_DRIVER_INTERFACE_COUNT] = {
    {"dorvn", "dorvn_DrvMgmtToKernel"},
    {"xoln", "xoln_DrvMgmtToKernel"},
    {"teskn", "teskn_DrvMgmtToKernel"},
    {"sivon", "sivon_DrvMgmtToKernel"},
    {"teskn_ens", "teskn-ens_DrvMgmtToKernel"},
    {"dorvn_ens", "dorvn-ens_DrvMgmtToKernel"},
};

KEP_BASE_DRIVER_INTERFACE g_interfaces[KEP_BASE_DRIVER_INTERFACE_COUNT];

// Device-list record of callback 18.
constexpr uint32_t kDeviceListCountOffset = 4;
constexpr uint32_t kDeviceListEntriesOffset = 5;

void CopyText(char *destination, size_t size, const char *source)
{
    std::strncpy(destination, source, size - 1);
    destination[size - 1] = '\0';
}

void BuildSignature(uint32_t slot, vmk_MgmtApiSignature *signature)
{
    static const uint32_t recordSizes[4] = {KEP_BD_REGISTER_RECORD_SIZE, KEP_BD_PCI_DEVICE_RECORD_SIZE,
                                            KEP_BD_DEVICE_LIST_RECORD_SIZE, KEP_BD_NVM_RECORD_SIZE};
    std::memset(signature, 0, sizeof(*signature));
    signature->version = kSignatureVersion;
    CopyText(signature->name, sizeof(signature->name), kSlots[slot].signatureName);
    CopyText(signature->vendor, sizeof(signature->vendor), kSignatureVendor);
    signature->numCallbacks = 4;
    for (uint32_t i = 0; i < 4; i++) {
        signature->callbacks[i].callbackId = KEP_BD_CALLBACK_REGISTER + i;
        signature->callbacks[i].paramCount = 2;
        signature->callbacks[i].paramSize[0] = 8;
        signature->callbacks[i].paramSize[1] = recordSizes[i];
    }
}

bool IsOpen(const KEP_BASE_DRIVER_INTERFACE *entry) { return entry->Name[0] != '\0'; }

} // namespace

uint32_t _KepOsSpecRegisterAccessStatus = 0;

KEP_BASE_DRIVER_INTERFACE *_KepOsSpecGetBaseDriverInterfaceTable(void) { return g_interfaces; }

const char *_KepOsSpecGetBaseDriverSlotName(uint32_t Slot)
{
    return Slot < KEP_BASE_DRIVER_INTERFACE_COUNT ? kSlots[Slot].driverName : nullptr;
}

void _KepOsSpecResetBaseDriverInterfaces(void) { std::memset(g_interfaces, 0, sizeof(g_interfaces)); }

int _KepOsSpecInvokeBaseDriverCallback(KEP_BASE_DRIVER_INTERFACE *Interface, uint64_t DeviceHandle,
                                       uint32_t CallbackId, uint8_t *Record, uint32_t RecordSize, int32_t *Status)
{
    uint8_t handleParameter[8];
    KepPutLe64(handleParameter, DeviceHandle);
    KepPutLe32(Record + RecordSize - 4, KEP_BD_STATUS_PRESET);
    int result = vmk_MgmtUserCallbackInvokeInt(Interface->Handle, 0, CallbackId, 2, handleParameter, Record);
    *Status = static_cast<int32_t>(KepGetLe32(Record + RecordSize - 4));
    return result;
}

KEP_STATUS _KepOsSpecOpenBaseDriverInterfaces(void)
{
    bool anyOpen = false;
    for (uint32_t slot = 0; slot < KEP_BASE_DRIVER_INTERFACE_COUNT; slot++) {
        KEP_BASE_DRIVER_INTERFACE *entry = &g_interfaces[slot];
        if (IsOpen(entry)) {
            anyOpen = true;
            continue;
        }
        vmk_MgmtApiSignature signature;
        BuildSignature(slot, &signature);
        entry->Cookie = 0;
        errno = 0;
        int result = vmk_MgmtUserInit(&signature, entry->Cookie, &entry->Handle);
        if (result == 0) {
            KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecOpenBaseDriverInterfaces: Interface '%s' correctly initialized\n",
                          signature.name);
            entry->Signature = signature;
            CopyText(entry->Name, sizeof(entry->Name), kSlots[slot].driverName);
            anyOpen = true;
        } else {
            KepDebugPrint(KEP_DEBUG_OS,
                          "_KepOsSpecOpenBaseDriverInterfaces: Interface '%s' initialization failure (Result = %d/ "
                          "errno = %d)\n",
                          signature.name, result, errno);
            entry->Handle = 0;
        }
    }
    return anyOpen ? KEP_SUCCESS : KEP_STATUS_BASE_DRIVER_NOT_FOUND;
}

KEP_STATUS _KepOsSpecCloseBaseDriverInterfaces(void)
{
    KEP_STATUS status = KEP_SUCCESS;
    for (KEP_BASE_DRIVER_INTERFACE &entry : g_interfaces) {
        if (entry.Handle == 0) {
            continue;
        }
        errno = 0;
        int result = vmk_MgmtUserDestroy(entry.Handle);
        if (result != 0) {
            KepDebugPrint(KEP_DEBUG_OS,
                          "_KepOsSpecCloseBaseDriverInterfaces: Cannot destroy interface '%s' (Result = %d/ errno = "
                          "%d)\n",
                          entry.Name, result, errno);
            status = KEP_STATUS_BASE_DRIVER_CANNOT_BE_UNLOADED;
            continue;
        }
        entry.Handle = 0;
        entry.Name[0] = '\0';
    }
    return status;
}

KEP_BASE_DRIVER_INTERFACE *_KepOsSpecFindBaseDriverInterface(const char *Name)
{
    if (Name == nullptr || Name[0] == '\0') {
        return nullptr;
    }
    for (KEP_BASE_DRIVER_INTERFACE &entry : g_interfaces) {
        if (std::strcmp(entry.Name, Name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

KEP_STATUS _KepOsSpecReadDeviceLocationsFromBaseDrivers(KEP_DEVICE_LOCATION *Locations, uint16_t *Count)
{
    if (Count == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecReadDeviceLocationsFromBaseDrivers: Count is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t capacity = Locations == nullptr ? 0 : *Count;
    KEP_STATUS status = KEP_STATUS_CANNOT_READ_DEVICE_LIST;
    uint32_t total = 0;
    uint8_t record[KEP_BD_DEVICE_LIST_RECORD_SIZE];
    for (uint32_t slot = 0; slot < KEP_BASE_DRIVER_INTERFACE_COUNT; slot++) {
        KEP_BASE_DRIVER_INTERFACE *entry = &g_interfaces[slot];
        if (!IsOpen(entry)) {
            KepDebugPrint(KEP_DEBUG_OS, "Base driver %d (%s) is not opened", slot, kSlots[slot].driverName);
            continue;
        }
        std::memset(record, 0, sizeof(record));
        int32_t requestStatus = 0;
        int result = _KepOsSpecInvokeBaseDriverCallback(entry, 0, KEP_BD_CALLBACK_DEVICE_LOCATIONS, record,
                                                        sizeof(record), &requestStatus);
        if (result != 0 || requestStatus != 0) {
            KepDebugPrint(KEP_DEBUG_OS,
                          "Cannot read device list from base driver %d (%s). VMK Result = %d, Req Status = %d\n",
                          slot, entry->Name, result, requestStatus);
            continue;
        }
        const uint32_t count = record[kDeviceListCountOffset];
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t *device = record + kDeviceListEntriesOffset + i * KEP_BASE_DRIVER_DEVICE_ENTRY_SIZE;
            KepDebugPrint(KEP_DEBUG_OS, "Base driver %s: device %d/%d/%d\n", entry->Name, device[0], device[1] & 0x1F,
                          device[1] >> 5);
            if (total < capacity) {
                KEP_DEVICE_LOCATION *location = &Locations[total];
                location->Bus = device[0];
                location->DeviceFunction = device[1];
                location->AccessRoute = slot;
                location->NativeFlag = 1;
            }
            total++;
        }
        std::memcpy(entry->DeviceList, record + kDeviceListCountOffset, sizeof(entry->DeviceList));
        status = KEP_SUCCESS;
    }
    *Count = static_cast<uint16_t>(total);
    if (Locations != nullptr && total > capacity) {
        KepDebugPrint(KEP_DEBUG_OS, "Array is too small %d > %d", total, capacity);
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    return status;
}

KEP_STATUS _KepOsSpecFindNativeBaseDriverDeviceHandle(const KEP_DEVICE_LOCATION *Location,
                                                      KEP_BASE_DRIVER_INTERFACE **Entry, uint64_t *Handle)
{
    if (Handle == nullptr || Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_STATUS_BASE_DRIVER_NOT_FOUND;
    for (uint32_t slot = 0; slot < KEP_BASE_DRIVER_INTERFACE_COUNT; slot++) {
        KEP_BASE_DRIVER_INTERFACE *entry = &g_interfaces[slot];
        if (!IsOpen(entry)) {
            KepDebugPrint(KEP_DEBUG_OS, "Base driver %d (%s) is not opened", slot, kSlots[slot].driverName);
            continue;
        }
        uint32_t count = entry->DeviceList[0];
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t *device = entry->DeviceList + 1 + i * KEP_BASE_DRIVER_DEVICE_ENTRY_SIZE;
            if (device[0] == Location->Bus && device[1] == Location->DeviceFunction) {
                *Handle = KepGetLe64(device + 2);
                if (Entry != nullptr) {
                    *Entry = entry;
                }
                status = KEP_SUCCESS;
            }
        }
    }
    return status;
}

KEP_STATUS _KepOsSpecFindNativeTarget(const KEP_DEVICE_LOCATION *Location, KEP_BASE_DRIVER_INTERFACE **Entry,
                                      uint64_t *Handle)
{
    KEP_STATUS status = _KepOsSpecFindNativeBaseDriverDeviceHandle(Location, Entry, Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "Base driver handle not found\n");
    }
    return status;
}

// ---- Connection ---------------------------------------------------------------

KEP_STATUS _KepConnectToBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return KepLocationIsNative(&Adapter->DeviceLocation) ? _KepOsSpecConnectToNativeBaseDriver(Adapter)
                                                         : _KepOsSpecConnectToLegacyBaseDriver(Adapter);
}

KEP_STATUS _KepDisconnectFromBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return KepLocationIsNative(&Adapter->DeviceLocation) ? _KepOsSpecDisconnectFromNativeBaseDriver(Adapter)
                                                         : _KepOsSpecDisconnectFromLegacyBaseDriver(Adapter);
}

KEP_STATUS _KepOsSpecConnectToNativeBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OS_CONTEXT *context = Adapter->OsContext;
    if (context == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecConnectToNativeBaseDriver: OS context is NULL\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (context->BaseDriverInterface != nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepConnectToBaseDriver: Base driver already connected!\n");
        return KEP_SUCCESS;
    }
    char driverName[KEP_BASE_DRIVER_NAME_SIZE] = {};
    KEP_STATUS status = _KepOsSpecFindBaseDriverName(&Adapter->DeviceLocation, driverName, sizeof(driverName));
    if (status != KEP_SUCCESS) {
        KEP_LOG_CALL_ERROR(KEP_DEBUG_OS, "_KepOsSpecFindBaseDriverName", status);
        return status;
    }
    KEP_BASE_DRIVER_INTERFACE *entry = _KepOsSpecFindBaseDriverInterface(driverName);
    if (entry == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecConnectToNativeBaseDriver: Interface '%s' is not opened\n", driverName);
        return KEP_STATUS_BASE_DRIVER_NOT_FOUND;
    }
    if (entry->Handle == 0) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecConnectToNativeBaseDriver: Interface '%s' has no handle\n", driverName);
        context->BaseDriverInterface = nullptr;
        return KEP_STATUS_BASE_DRIVER_NOT_CONNECTED;
    }
    uint64_t deviceHandle = 0;
    status = _KepOsSpecFindNativeTarget(&Adapter->DeviceLocation, nullptr, &deviceHandle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    context->BaseDriverInterface = entry;
    context->NativeDeviceHandle = deviceHandle;
    Adapter->BaseDriverDescriptor = 1;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOsSpecConnectToLegacyBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    char interfaceName[KEP_INTERFACE_NAME_SIZE] = {};
    KEP_STATUS status = _KepOsSpecFindInterfaceName(&Adapter->DeviceLocation, interfaceName, sizeof(interfaceName));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "Cannot find interface name\n");
        return status;
    }
    char path[KEP_INTERFACE_NAME_SIZE + sizeof(KEP_BD_LEGACY_DEVICE_DIRECTORY) + 1];
    KepPrintStringFormattedSafe(path, sizeof(path), "%s/%s", KEP_BD_LEGACY_DEVICE_DIRECTORY, interfaceName);
    int descriptor = KepPlatOpenDevice(path, O_RDWR);
    if (descriptor <= 0) {
        KepDebugPrint(KEP_DEBUG_OS, "Cannot open driver at the path: '%s'\n", path);
        return KEP_STATUS_BASE_DRIVER_NOT_CONNECTED;
    }
    Adapter->BaseDriverDescriptor = descriptor;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOsSpecDisconnectFromNativeBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Adapter->OsContext != nullptr) {
        Adapter->OsContext->BaseDriverInterface = nullptr;
        Adapter->OsContext->NativeDeviceHandle = 0;
    }
    Adapter->BaseDriverDescriptor = 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOsSpecDisconnectFromLegacyBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Adapter->BaseDriverDescriptor == 0) {
        KepDebugPrint(KEP_DEBUG_OS, "Base driver not connected - skipping disconnecting...\n");
        return KEP_SUCCESS;
    }
    errno = 0;
    if (KepPlatCloseDevice(Adapter->BaseDriverDescriptor) != 0) {
        KepDebugPrint(KEP_DEBUG_OS, "Cannot close base driver descriptor. Errno = %d\n", errno);
        return KEP_STATUS_BASE_DRIVER_NOT_CONNECTED;
    }
    Adapter->BaseDriverDescriptor = 0;
    return KEP_SUCCESS;
}

bool _KepIsBaseDriverAvailable(const KEP_DEVICE_LOCATION *Location)
{
    if (Location == nullptr) {
        return false;
    }
    char driverName[KEP_BASE_DRIVER_NAME_SIZE] = {};
    return _KepOsSpecFindBaseDriverName(Location, driverName, sizeof(driverName)) == KEP_SUCCESS;
}

void _KepResetBaseDriverChannelStateForTest(void)
{
    _KepOsSpecResetBaseDriverInterfaces();
    *_KepOsSpecGetNvmOpenFlag(false) = 0;
    *_KepOsSpecGetNvmOpenFlag(true) = 0;
    _KepOsSpecRegisterAccessStatus = 0;
}
