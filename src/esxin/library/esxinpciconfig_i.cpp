// PCI configuration space of the ESXi OS layer, by route: the Mox driver's
// PCI methods in own-driver mode; in driverless mode the native base driver
// for the functions it reports, else the /proc/bus/pci file of the function.
#include <cerrno>
#include <cstdio>

#include "esxinbasedriver_i.h"
#include "esxindevice_i.h"
#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepos_string.h"


KEP_STATUS _KepFillPciConfigSpec(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords, uint32_t DwordCount)
{
    if (Location == nullptr || Dwords == nullptr || DwordCount == 0) {
        KepDebugPrintRaw("%s(%s,%s,%d): ERROR - Invalid parameters\n", "_KepFillPciConfigSpec",
                         Location == nullptr ? "NULL" : "NotNULL", Dwords == nullptr ? "NULL" : "NotNULL",
                         static_cast<int>(DwordCount));
        return KEP_INVALID_PARAMETER;
    }
    return _KepOsSpecReadPciDevice(Location, Dwords, DwordCount);
}

KEP_STATUS _KepOsSpecReadPciDevice(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords, uint32_t DwordCount)
{
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepOsSpecIsDriverlessMode()) {
        return _KepMoxReadPciDevice(Location, Dwords, DwordCount);
    }
    if (KepLocationIsNative(Location)) {
        return _KepOsSpecReadPciDeviceFromBaseDriver(Location, Dwords, DwordCount);
    }
    return _KepOsSpecReadPciDeviceFromSysFs(Location, Dwords, DwordCount);
}

KEP_STATUS _KepOsSpecReadPciDeviceFromSysFs(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords,
                                            uint32_t DwordCount)
{
    if (Location == nullptr || Dwords == nullptr || DwordCount == 0 || KepLocationIsNative(Location)) {
        KepDebugPrint(KEP_DEBUG_OS, "Parameter is invalid: %p, %d (BD Type: %s)\n", static_cast<void *>(Dwords),
                      static_cast<int>(DwordCount),
                      Location != nullptr && KepLocationIsNative(Location) ? "Native" : "Legacy");
        return KEP_INVALID_PARAMETER;
    }
    char path[64];
    KepPrintStringFormattedSafe(path, sizeof(path), "/proc/bus/pci/%02x/%02x.%x", Location->Bus,
                                KepLocationDevice(Location), KepLocationFunction(Location));
    FILE *file = KepOpenFile(path, "rb");
    if (file == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "Cannot open PCI config file '%s' (errno = %d)\n", path, errno);
        return KEP_STATUS_INVALID_PCI_SLOT;
    }
    KEP_STATUS status = KEP_SUCCESS;
    uint32_t read = 0;
    uint8_t bytes[4];
    while (read < DwordCount && std::fread(bytes, 1, sizeof(bytes), file) == sizeof(bytes)) {
        Dwords[read++] = KepGetLe32(bytes);
    }
    if (read < DwordCount) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "Cannot read full config space from '%s' - Number of read DWords = %d (required %d)\n", path,
                      static_cast<int>(read), static_cast<int>(DwordCount));
        status = KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    KepCloseFile(file);
    return status;
}

KEP_STATUS _KepOsSpecReadPciConfigDword(const KEP_DEVICE_LOCATION *Location, uint32_t DwordIndex, uint32_t *Value)
{
    if (Location == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepOsSpecIsDriverlessMode()) {
        return _KepMoxReadPciConfigDword(Location, DwordIndex, Value);
    }
    return _KepOsSpecReadPciConfigFromNativeBaseDriver(Location, DwordIndex, Value);
}

KEP_STATUS _KepOsSpecReadPciExConfigDword(KEP_DEVICE_LOCATION Location, uint32_t DwordIndex, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepOsSpecIsDriverlessMode()) {
        return _KepMoxReadPciConfigDword(&Location, DwordIndex, Value);
    }
    return _KepOsSpecReadPciDataFromNativeBaseDriver(&Location, static_cast<uint16_t>(DwordIndex * 4), 1, Value);
}

KEP_STATUS _KepOsSpecWritePciConfigDword(const KEP_DEVICE_LOCATION *Location, uint32_t DwordIndex, uint32_t Value)
{
    if (_KepOsSpecIsDriverlessMode()) {
        return KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE;
    }
    return _KepMoxWritePciConfigDword(Location, DwordIndex, Value);
}

KEP_STATUS _KepOsSpecWritePciConfigDwordByValue(KEP_DEVICE_LOCATION Location, uint32_t DwordIndex, uint32_t Value)
{
    return _KepOsSpecWritePciConfigDword(&Location, DwordIndex, Value);
}

KEP_STATUS _KepOsSpecWritePciConfigMasked(const KEP_DEVICE_LOCATION *Location, uint32_t DwordIndex,
                                          uint8_t ByteEnableMask, uint32_t Value)
{
    if (_KepOsSpecIsDriverlessMode()) {
        return KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE;
    }
    return _KepMoxWritePciConfigMasked(Location, DwordIndex, ByteEnableMask, Value);
}
