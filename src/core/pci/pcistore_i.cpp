// The configuration-space store: 32 process-wide entries of a location and
// its 4 KB PCI Express configuration image, used to save the functions of a
// slot before its power goes off and to restore them afterwards. An entry
// is free while the first dword of its image is 0.
#include <cstring>

#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "pci_i.h"
#include "pciexp_i.h"
#include "pcislot_i.h"

namespace {

struct StoreEntry {
    KEP_DEVICE_LOCATION Location;
    uint32_t Image[KEP_PCI_EX_SPACE_DWORDS];
};

StoreEntry g_store[KEP_CONFIG_STORE_ENTRIES];

bool SameFunction(const KEP_DEVICE_LOCATION &First, const KEP_DEVICE_LOCATION &Second)
{
    return First.Bus == Second.Bus && First.DeviceFunction == Second.DeviceFunction;
}

KEP_DEVICE_LOCATION WithFunction(KEP_DEVICE_LOCATION Location, uint32_t Function)
{
    Location.DeviceFunction = KepMakeDeviceFunction(KepLocationDevice(&Location), Function);
    return Location;
}

// The stored entry of a function, or -1.
int32_t FindStored(const KEP_DEVICE_LOCATION &Location)
{
    for (uint32_t i = 0; i < KEP_CONFIG_STORE_ENTRIES; i++) {
        if (g_store[i].Image[0] != 0 && SameFunction(g_store[i].Location, Location)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Stores one function; KEP_STATUS_NOT_ENOUGH_SPACE when no entry is left.
KEP_STATUS StoreFunction(KEP_DEVICE_LOCATION Location)
{
    uint8_t isNew = 0;
    const int32_t index = KepFindStorageForConfigSpace(Location, &isNew);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Index returned from KepFindStorageForConfigSpace %d\n", index);
    if (index < 0) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    KEP_STATUS status = KepReadPciExConfigSpace(Location, g_store[index].Image, KEP_PCI_EX_SPACE_DWORDS);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Status returned from kepgetPciExdevInfo %d\n", status);
    g_store[index].Location = Location;
    return status;
}

KEP_STATUS WriteBack(const StoreEntry &Entry)
{
    uint8_t bytes[KEP_PCI_EX_SPACE_BYTES];
    for (uint32_t i = 0; i < KEP_PCI_EX_SPACE_DWORDS; i++) {
        KepPutLe32(bytes + 4 * i, Entry.Image[i]);
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "about to write vendor id %x%x, device id %x%x\n", bytes[1], bytes[0], bytes[3],
                  bytes[2]);
    return KepWritePciExConfigRange(Entry.Location, 0, sizeof(bytes), bytes);
}
} // namespace

int32_t KepFindStorageForConfigSpace(KEP_DEVICE_LOCATION Location, uint8_t *IsNew)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: KepFindStorageForConfigSpace \n");
    uint32_t index = 0;
    for (; index < KEP_CONFIG_STORE_ENTRIES; index++) {
        if (g_store[index].Image[0] != 0 && SameFunction(g_store[index].Location, Location)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "found a match in PciExpConfigStore\n");
            if (IsNew != nullptr) {
                *IsNew = 0;
            }
            break;
        }
    }
    if (index == KEP_CONFIG_STORE_ENTRIES) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Now we will try to find an empty spot in PciExpConfigStore\n");
        for (index = 0; index < KEP_CONFIG_STORE_ENTRIES; index++) {
            if (g_store[index].Image[0] == 0) {
                if (IsNew != nullptr) {
                    *IsNew = 1;
                }
                break;
            }
        }
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Index at the end of KepfindStorageForConfigSpace %d\n", index);
    return index < KEP_CONFIG_STORE_ENTRIES ? static_cast<int32_t>(index) : -1;
}

KEP_STATUS _KepStoreConfigSpace(KEP_DEVICE_LOCATION Location)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: _KepStoreConfigSpace \n");
    if (!_KepIsMultiFunctionDevice(Location)) {
        return StoreFunction(Location);
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Multiport adapter\n");
    KEP_STATUS status = KEP_STATUS_NOT_ENOUGH_SPACE;
    for (uint32_t function = 0; function < 8; function++) {
        const KEP_DEVICE_LOCATION target = WithFunction(Location, function);
        uint32_t dword = 0;
        if (KepReadPciExConfigDword(target, 0, &dword) != KEP_SUCCESS || dword == 0xFFFFFFFFu) {
            continue;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Function %d is implemented\n", function);
        status = StoreFunction(target);
    }
    return status;
}

KEP_STATUS _KepRestoreConfigSpace(KEP_DEVICE_LOCATION Location)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: _KepRestoreConfigSpace \n");
    const int32_t index = FindStored(Location);
    if (index < 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "The Config space is missing in the store, cannot be restored\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = WriteBack(g_store[index]);
    if (!_KepIsMultiFunctionDevice(Location)) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Multiport device, need to write back config for all other functions !!\n");
    for (uint32_t function = 0; function < 8; function++) {
        if (function == KepLocationFunction(&Location)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "skipping the original function this time");
            continue;
        }
        const int32_t other = FindStored(WithFunction(Location, function));
        if (other >= 0) {
            status = WriteBack(g_store[other]);
        }
    }
    return status;
}

void _KepResetConfigSpaceStoreStateForTest(void)
{
    std::memset(g_store, 0, sizeof(g_store));
    _KepClearSlotPath();
}
