// Versions of the base drivers (VIB descriptions, the native drivers'
// information callback, esxcli and esxcfg-module listings) and bringing an
// adapter's network interface up and down.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "esxinbasedriver_i.h"
#include "esxindrivernames_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepos_memory.h"
#include "kepos_shell.h"
#include "kepos_string.h"

namespace {

constexpr size_t kWordSize = 256;
constexpr size_t kVibReadSize = 1000;
constexpr size_t kCommandSize = 512;

const KEP_BASE_DRIVER_ID_ENTRY *FindId(uint32_t id)
{
    uint32_t count = 0;
    const KEP_BASE_DRIVER_ID_ENTRY *table = _KepOsSpecGetBaseDriverIdTable(&count);
    for (uint32_t i = 0; i < count; i++) {
        if (table[i].Id == id) {
            return &table[i];
        }
    }
    return nullptr;
}

// Copies a version into the caller's buffer: 0, or
// KEP_STATUS_NOT_ENOUGH_SPACE with what fits.
KEP_STATUS CopyVersion(char *buffer, size_t size, const char *version)
{
    const size_t length = std::strlen(version);
    if (length + 1 > size) {
        std::memcpy(buffer, version, size - 1);
        buffer[size - 1] = '\0';
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memcpy(buffer, version, length + 1);
    return KEP_SUCCESS;
}

// Scans one word of a command's output; an empty word counts as failure.
KEP_STATUS ScanWord(const char *command, KEP_STATUS failure, const char *format, char *word)
{
    word[0] = '\0';
    KEP_STATUS status = _KepScanResponseOfCommand(command, failure, format, word);
    if (status == KEP_SUCCESS && word[0] == '\0') {
        status = failure;
    }
    return status;
}

KEP_STATUS RunInterfaceCommand(KEP_ADAPTER_STRUCTURE *adapter, const char *verb, KEP_STATUS failure)
{
    if (!KEP_IS_ADAPTER_VALID(adapter)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    char name[KEP_INTERFACE_NAME_SIZE] = {};
    KEP_STATUS status = _KepOsSpecFindInterfaceName(&adapter->DeviceLocation, name, sizeof(name));
    if (status != KEP_SUCCESS) {
        KEP_LOG_CALL_ERROR(KEP_DEBUG_OS, "_KepOsSpecFindInterfaceName", status);
        return status;
    }
    char *command = static_cast<char *>(KEP_ALLOCATE(kCommandSize));
    if (command == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KepPrintStringFormattedSafe(command, kCommandSize, "esxcli network nic %s -n %s", verb, name);
    errno = 0;
    status = _KepSilentCommand(command, failure);
    const int error = errno;
    if (status != KEP_SUCCESS && error == ENOENT) {
        KepDebugPrint(KEP_DEBUG_OS, "Base driver is not present - '%s' skipped\n", command);
        status = KEP_SUCCESS;
    } else if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "Cannot run '%s': status 0x%X, errno %d\n", command, status, error);
    }
    KEP_FREE(command);
    return status;
}

} // namespace

KEP_STATUS _KepOsSpecGetBaseDriverVersionFromSysFs(const char *Name, char *Buffer, uint32_t Size)
{
    if (Name == nullptr || Buffer == nullptr || Size == 0 || Name[0] == '\0') {
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepOsSpecIsSafeName(Name)) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecGetBaseDriverVersionFromSysFs: Refusing driver name '%s'\n", Name);
        return KEP_INVALID_PARAMETER;
    }
    std::memset(Buffer, 0, Size);
    char command[kCommandSize];
    KepPrintStringFormattedSafe(command, sizeof(command), "ls /var/db/esximg/vibs/%s*.xml 2>/dev/null", Name);
    char path[kWordSize];
    KEP_STATUS status = ScanWord(command, KEP_STATUS_BASE_DRIVER_NOT_FOUND, "%255s", path);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "Cannot find XML for %s driver vib\n", Name);
        return status;
    }
    FILE *file = KepOpenFile(path, "r");
    if (file == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "Cannot open VIB XML '%s'\n", path);
        return KEP_STATUS_BASE_DRIVER_NOT_FOUND;
    }
    char text[kVibReadSize + 1] = {};
    const size_t read = std::fread(text, 1, kVibReadSize, file);
    text[read] = '\0';
    KepCloseFile(file);
    static const char kStartTag[] = "<version>";
    const char *start = std::strstr(text, kStartTag);
    if (start == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "Version tag inside the VIB XML of '%s' base driver not found\n", Name);
        return KEP_STATUS_BASE_DRIVER_NOT_FOUND;
    }
    start += sizeof(kStartTag) - 1;
    const char *end = std::strstr(start, "</version>");
    if (end == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "Version end tag inside the VIB XML of '%s' base driver not found\n", Name);
        return KEP_STATUS_BASE_DRIVER_NOT_FOUND;
    }
    size_t length = static_cast<size_t>(end - start);
    if (length > Size - 1) {
        length = Size - 1;
    }
    std::memcpy(Buffer, start, length);
    return KEP_SUCCESS;
}

KEP_STATUS KepGetBaseDriverVersionById(uint32_t Id, char *Buffer, uint32_t Size)
{
    const KEP_BASE_DRIVER_ID_ENTRY *entry = FindId(Id);
    if (entry == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Base driver ID is not correct\n", "KepGetBaseDriverVersionById");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepOsSpecGetBaseDriverVersionFromSysFs(entry->Name, Buffer, Size);
    if (status == KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    if (!entry->Native) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepOsSpecInvokeBaseDriverInfoMethod(&_KepOsSpecGetBaseDriverInterfaceTable()[entry->Slot], Buffer,
                                                Size);
}

KEP_STATUS KepGetNativeBaseDriverVersionByLocation(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t Size)
{
    static const char *const kName = "KepGetNativeBaseDriverVersionByLocation";
    if (Location == nullptr || Buffer == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    char driverName[KEP_BASE_DRIVER_NAME_SIZE] = {};
    if (_KepOsSpecFindBaseDriverName(Location, driverName, sizeof(driverName)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Cannot find base driver name for %d/%d/%d\n", kName, Location->Bus,
                      KepLocationDevice(Location), KepLocationFunction(Location));
        return KEP_STATUS_BASE_DRIVER_NOT_FOUND;
    }
    KEP_BASE_DRIVER_INTERFACE *entry = _KepOsSpecFindBaseDriverInterface(driverName);
    if (entry == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Cannot find base driver interface for %d/%d/%d\n", kName, Location->Bus,
                      KepLocationDevice(Location), KepLocationFunction(Location));
        return KEP_STATUS_BASE_DRIVER_NOT_FOUND;
    }
    KEP_STATUS status = _KepOsSpecInvokeBaseDriverInfoMethod(entry, Buffer, Size);
    if (status == KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    KEP_LOG_CALL_ERROR(KEP_DEBUG_OS, "_KepOsSpecInvokeBaseDriverInfoMethod", status);
    char interfaceName[KEP_INTERFACE_NAME_SIZE] = {};
    status = _KepOsSpecFindInterfaceName(Location, interfaceName, sizeof(interfaceName));
    if (status != KEP_SUCCESS) {
        KEP_LOG_CALL_ERROR(KEP_DEBUG_OS, "_KepOsSpecFindInterfaceName", status);
        return status;
    }
    char command[kCommandSize];
    KepPrintStringFormattedSafe(command, sizeof(command), "esxcli software vib list | grep %s", driverName);
    char version[kWordSize];
    status = ScanWord(command, KEP_STATUS_BASE_DRIVER_NOT_FOUND, "%*s %255s", version);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return CopyVersion(Buffer, Size, version);
}

KEP_STATUS KepGetLegacyBaseDriverVersionByLocation(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t Size)
{
    if (Location == nullptr || Buffer == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    char driverName[KEP_BASE_DRIVER_NAME_SIZE] = {};
    KEP_STATUS status = _KepOsSpecFindBaseDriverName(Location, driverName, sizeof(driverName));
    if (status != KEP_SUCCESS) {
        KEP_LOG_CALL_ERROR(KEP_DEBUG_OS, "_KepOsSpecFindBaseDriverName", status);
        return status;
    }
    uint32_t id = 0;
    status = _KepOsSpecGetBaseDriverId(driverName, &id);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "Cannot convert base driver name (%s) to base driver ID: %s\n", driverName,
                      KepGetStatusCodeTextOrEmpty(status));
        return status;
    }
    return KepGetBaseDriverVersionById(id, Buffer, Size);
}

KEP_STATUS KepGetBaseDriverVersionByLocation(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t Size)
{
    if (Location == nullptr || Buffer == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (Location->Bus == 0 && Location->DeviceFunction == 0 && Location->Reserved0 == 0 && Location->Segment == 0) {
        return KEP_STATUS_INVALID_PCI_SLOT;
    }
    return KepLocationIsNative(Location) ? KepGetNativeBaseDriverVersionByLocation(Location, Buffer, Size)
                                         : KepGetLegacyBaseDriverVersionByLocation(Location, Buffer, Size);
}

KEP_STATUS KepGetBaseDriverVersion(KEP_ADAPTER_HANDLE Adapter, char *Buffer, uint32_t Size)
{
    KEP_ADAPTER_STRUCTURE *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(Adapter);
    if (!KEP_IS_ADAPTER_VALID(adapter)) {
        KepDebugPrint(KEP_DEBUG_OS, "KepGetBaseDriverVersion: Adapter Handle is not valid\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->OsContext == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "KepGetBaseDriverVersion: OS context is NULL\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return KepGetBaseDriverVersionByLocation(&adapter->DeviceLocation, Buffer, Size);
}

KEP_STATUS _KepOsSpecGetBaseDriverVersionViaCommand(const char *Name, char *Buffer, uint32_t Size)
{
    if (Name == nullptr || Buffer == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepOsSpecIsSafeName(Name)) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecGetBaseDriverVersionViaCommand: Refusing driver name '%s'\n", Name);
        return KEP_INVALID_PARAMETER;
    }
    char command[kCommandSize];
    char version[31] = {};
    KepPrintStringFormattedSafe(command, sizeof(command), "esxcfg-module -i %s 2>/dev/null | grep Version", Name);
    KEP_STATUS status = _KepScanResponseOfCommand(command, KEP_STATUS_IOCTL_FAILED, "%*s %*[^0123456789]%30s", version);
    if (status != KEP_SUCCESS && _KepIsEsxcliCheckEnabled()) {
        KepPrintStringFormattedSafe(command, sizeof(command), "esxcli software vib list | grep %s", Name);
        version[0] = '\0';
        status = _KepScanResponseOfCommand(command, KEP_STATUS_IOCTL_FAILED, "%*[^ ]%*[^0123456789]%30s", version);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (version[0] == '\0') {
        return KEP_STATUS_IOCTL_FAILED;
    }
    return CopyVersion(Buffer, Size, version);
}

KEP_STATUS KepGetBaseDriverCapabilities(KEP_ADAPTER_HANDLE, uint32_t *)
{
    KepDebugPrint(KEP_DEBUG_OS, "%s: Function not implemented\n", "KepGetBaseDriverCapabilities");
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS KepGetMoxDriverVersionFromService(char *, uint32_t)
{
    KepDebugPrint(KEP_DEBUG_OS, "%s: Function not implemented\n", "KepGetMoxDriverVersionFromService");
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepStartBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter)
{
    return RunInterfaceCommand(Adapter, "up", KEP_STATUS_BASE_DRIVER_CANNOT_BE_LOADED);
}

KEP_STATUS _KepStopBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter)
{
    return RunInterfaceCommand(Adapter, "down", KEP_STATUS_BASE_DRIVER_CANNOT_BE_UNLOADED);
}

bool _KepIsBaseDriverStopped(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter)) {
        return false;
    }
    char name[KEP_INTERFACE_NAME_SIZE] = {};
    if (_KepOsSpecFindInterfaceName(&Adapter->DeviceLocation, name, sizeof(name)) != KEP_SUCCESS) {
        return false;
    }
    char command[kCommandSize];
    KepPrintStringFormattedSafe(command, sizeof(command), "esxcli network nic list | grep %s", name);
    char link[kWordSize];
    if (ScanWord(command, KEP_STATUS_INTERFACE_NAME_NOT_FOUND, "%*s %*s %*s %*s %255s", link) != KEP_SUCCESS) {
        return false;
    }
    return std::strcmp(link, "Up") != 0;
}
