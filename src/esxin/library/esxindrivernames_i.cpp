// Which network interface (vmnic) and which base driver own a PCI function:
// the driver-ID table, the esxcli network listing, and the interface names
// of /etc/vmware/esx.conf.
#include <cstdio>
#include <cstring>

#include "esxinbasedriver_i.h"
#include "esxindrivernames_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepos_shell.h"
#include "kepos_string.h"

namespace {

constexpr const char *kEsxConfPath = "/etc/vmware/esx.conf";
// Longest word read from a listing; longer words are not taken as names.
constexpr size_t kWordSize = 256;
constexpr size_t kEsxConfLineSize = 128;
constexpr size_t kEsxConfNameLength = 15;

// One row per driver, in ID order.
constexpr KEP_BASE_DRIVER_ID_ENTRY kDriverIds[] = {
    {KEP_BASE_DRIVER_ID_XOLN, "xoln", true, 1},
    {KEP_BASE_DRIVER_ID_TESKN, "teskn", true, 2},
    {KEP_BASE_DRIVER_ID_TESKN_ENS, "teskn_ens", true, 4},
    {KEP_BASE_DRIVER_ID_DORVN, "dorvn", true, 0},
    {KEP_BASE_DRIVER_ID_DORVN_ENS, "dorvn_ens", true, 5},
    {KEP_BASE_DRIVER_ID_SIVON, "sivon", true, 3},
    {KEP_BASE_DRIVER_ID_NET_XOL, "net-xol", false, KEP_BASE_DRIVER_NO_SLOT},
    {KEP_BASE_DRIVER_ID_NET_TESK, "net-tesk", false, KEP_BASE_DRIVER_NO_SLOT},
    {KEP_BASE_DRIVER_ID_NET_DORV, "net-dorv", false, KEP_BASE_DRIVER_NO_SLOT},
    {KEP_BASE_DRIVER_ID_NET_SIVO, "net-sivo", false, KEP_BASE_DRIVER_NO_SLOT},
};

// "esxcli network nic list | grep <segment:bus:device.function>"
void BuildNicListCommand(const KEP_DEVICE_LOCATION *location, char *command, size_t size)
{
    KepPrintStringFormattedSafe(command, size, "esxcli network nic list | grep %04x:%02x:%02x.%x", location->Segment,
                                location->Bus, KepLocationDevice(location), KepLocationFunction(location));
}

// Copies a name whole into a caller's buffer; false when it does not fit.
bool CopyWhole(char *destination, size_t size, const char *name)
{
    const size_t length = std::strlen(name);
    if (length + 1 > size) {
        return false;
    }
    std::memcpy(destination, name, length + 1);
    return true;
}

// Reads one column of the esxcli listing line of a location into word.
KEP_STATUS ScanNicListColumn(const KEP_DEVICE_LOCATION *location, const char *format, KEP_STATUS failure,
                             char *word)
{
    char command[128];
    BuildNicListCommand(location, command, sizeof(command));
    word[0] = '\0';
    KEP_STATUS status = _KepScanResponseOfCommand(command, failure, format, word);
    if (status == KEP_SUCCESS && word[0] == '\0') {
        status = failure;
    }
    return status;
}

} // namespace

const KEP_BASE_DRIVER_ID_ENTRY *_KepOsSpecGetBaseDriverIdTable(uint32_t *Count)
{
    if (Count != nullptr) {
        *Count = static_cast<uint32_t>(sizeof(kDriverIds) / sizeof(kDriverIds[0]));
    }
    return kDriverIds;
}

KEP_STATUS _KepOsSpecGetBaseDriverId(const char *Name, uint32_t *Id)
{
    if (Name == nullptr || Id == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    for (const KEP_BASE_DRIVER_ID_ENTRY &entry : kDriverIds) {
        if (std::strcmp(entry.Name, Name) == 0) {
            *Id = entry.Id;
            return KEP_SUCCESS;
        }
    }
    return KEP_STATUS_BASE_DRIVER_NOT_FOUND;
}

bool _KepOsSpecIsSafeName(const char *Name)
{
    if (Name == nullptr || Name[0] == '\0') {
        return false;
    }
    for (const char *c = Name; *c != '\0'; c++) {
        const bool alphanumeric = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (c == Name && !alphanumeric) {
            return false;
        }
        if (!alphanumeric && *c != '_' && *c != '-' && *c != '.' && *c != ':') {
            return false;
        }
    }
    return true;
}

KEP_STATUS _KepOsSpecFindInterfaceNameInEsxConf(const KEP_DEVICE_LOCATION *Location, char *Name, size_t Size)
{
    if (Location == nullptr || Name == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    char pattern[32];
    KepPrintStringFormattedSafe(pattern, sizeof(pattern), "%02d:%02d.%01d", Location->Bus,
                                KepLocationDevice(Location), KepLocationFunction(Location));
    FILE *file = KepOpenFile(kEsxConfPath, "r");
    if (file == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "Could not open /etc/vmware/esx.conf file for reading");
        return KEP_STATUS_INTERFACE_NAME_NOT_FOUND;
    }
    KEP_STATUS status = KEP_STATUS_INTERFACE_NAME_NOT_FOUND;
    char line[kEsxConfLineSize + 1];
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        if (std::strstr(line, pattern) == nullptr) {
            continue;
        }
        const char *start = std::strstr(line, "vmnic");
        if (start == nullptr) {
            break;
        }
        char name[kEsxConfNameLength + 1] = {};
        for (size_t i = 0; i < kEsxConfNameLength && start[i] != '\0' && start[i] != '"'; i++) {
            name[i] = start[i];
        }
        if (!_KepOsSpecIsSafeName(name)) {
            KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecFindInterfaceNameInEsxConf: Refusing interface name '%s'\n", name);
        } else if (!CopyWhole(Name, Size, name)) {
            status = KEP_STATUS_NOT_ENOUGH_SPACE;
        } else {
            status = KEP_SUCCESS;
        }
        break;
    }
    KepCloseFile(file);
    return status;
}

KEP_STATUS _KepOsSpecFindInterfaceName(const KEP_DEVICE_LOCATION *Location, char *Name, size_t Size)
{
    if (Location == nullptr || Name == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    char word[kWordSize];
    KEP_STATUS status = ScanNicListColumn(Location, "%255s", KEP_STATUS_INTERFACE_NAME_NOT_FOUND, word);
    if (status != KEP_SUCCESS) {
        char command[128];
        BuildNicListCommand(Location, command, sizeof(command));
        KepDebugPrint(KEP_DEBUG_OS, "Cannot read interface name by using esxcli command: '%s', trying to use SysFS\n",
                      command);
        return _KepOsSpecFindInterfaceNameInEsxConf(Location, Name, Size);
    }
    if (!_KepOsSpecIsSafeName(word)) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecFindInterfaceName: Refusing interface name '%s'\n", word);
        return KEP_STATUS_INTERFACE_NAME_NOT_FOUND;
    }
    return CopyWhole(Name, Size, word) ? KEP_SUCCESS : KEP_STATUS_NOT_ENOUGH_SPACE;
}

KEP_STATUS KepGetDeviceConnectionName(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length)
{
    if (Location == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    char name[KEP_INTERFACE_NAME_SIZE] = {};
    KEP_STATUS status = _KepOsSpecFindInterfaceName(Location, name, sizeof(name));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "KepGetDeviceConnectionName: Cannot read interface name - %s\n",
                      KepGetStatusCodeTextOrEmpty(status));
        return status;
    }
    const uint32_t needed = static_cast<uint32_t>(std::strlen(name) + 1);
    if (*Length < needed) {
        if (Buffer != nullptr && *Length > 0) {
            std::memcpy(Buffer, name, *Length - 1);
            Buffer[*Length - 1] = '\0';
        }
        *Length = needed;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Buffer, name, needed);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOsSpecFindBaseDriverName(const KEP_DEVICE_LOCATION *Location, char *Buffer, size_t Size)
{
    if (Location == nullptr || Buffer == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    char word[kWordSize];
    KEP_STATUS status = ScanNicListColumn(Location, "%*s %*s %255s", KEP_STATUS_BASE_DRIVER_NOT_FOUND, word);
    if (status == KEP_SUCCESS && !_KepOsSpecIsSafeName(word)) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecFindBaseDriverName: Refusing driver name '%s'\n", word);
        return KEP_STATUS_BASE_DRIVER_NOT_FOUND;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecFindBaseDriverName: Cannot read driver name by using esxcli - taking "
                                "the name from the location's slot\n");
        if (Location->AccessRoute >= KEP_BASE_DRIVER_INTERFACE_COUNT) {
            return KEP_STATUS_BASE_DRIVER_NOT_FOUND;
        }
        const char *slotName = _KepOsSpecGetBaseDriverInterfaceTable()[Location->AccessRoute].Name;
        if (slotName[0] == '\0') {
            return KEP_STATUS_BASE_DRIVER_NOT_FOUND;
        }
        KepStringCopySafe(word, sizeof(word), slotName, sizeof(word));
        word[sizeof(word) - 1] = '\0';
    }
    char name[kWordSize + 4];
    if (KepLocationIsNative(Location)) {
        KepPrintStringFormattedSafe(name, sizeof(name), "%s", word);
    } else {
        KepPrintStringFormattedSafe(name, sizeof(name), "net-%s", word);
    }
    const size_t length = std::strlen(name);
    if (length + 1 > Size) {
        KepDebugPrint(KEP_DEBUG_OS, "Buffer is too small (%d < %d)!", static_cast<int>(Size),
                      static_cast<int>(length + 1));
        std::memcpy(Buffer, name, Size - 1);
        Buffer[Size - 1] = '\0';
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memcpy(Buffer, name, length + 1);
    return KEP_SUCCESS;
}
