// The memory-mapped PCI Express configuration route: the function's 4 KB
// page is found from the firmware tables, mapped for each access, copied
// through the OS memory-copy routines and unmapped again.
#include <cstring>

#include "kepbios.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "keposspec.h"
#include "pciexp_i.h"

namespace {

// Finds and maps the function's page. The status of the look-up (or
// KEP_STATUS_INVALID_PCI_SLOT for an address of 0), else the mapping's.
KEP_STATUS MapPage(const KEP_DEVICE_LOCATION *Location, uint64_t *Physical, uint8_t **Page)
{
    KEP_STATUS status = _KepGetPciExpressConfigAddress(Location, Physical);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (*Physical == 0) {
        return KEP_STATUS_INVALID_PCI_SLOT;
    }
    uint32_t length = KEP_PCI_EX_SPACE_BYTES;
    void *mapped = nullptr;
    status = KepMmapAddress(&mapped, *Physical, &length);
    if (status == KEP_SUCCESS && mapped == nullptr) {
        status = KEP_STATUS_INVALID_PCI_SLOT;
    }
    *Page = static_cast<uint8_t *>(mapped);
    return status;
}

KEP_STATUS CopyOut(const KEP_DEVICE_LOCATION *Location, uint32_t Offset, uint32_t Length, void *Out)
{
    uint64_t physical = 0;
    uint8_t *page = nullptr;
    KEP_STATUS status = MapPage(Location, &physical, &page);
    if (status != KEP_SUCCESS) {
        return status;
    }
    auto *out = static_cast<uint8_t *>(Out);
    if (Offset % 4 == 0 && Length % 4 == 0) {
        for (uint32_t i = 0; i < Length; i += 4) {
            KepKtoUMemcpy(out + i, page + Offset + i, 4);
        }
    } else {
        KepKtoUMemcpy(out, page + Offset, Length);
    }
    return KepUnmapAddress(page, physical, KEP_PCI_EX_SPACE_BYTES);
}

KEP_STATUS CopyIn(const KEP_DEVICE_LOCATION *Location, uint32_t Offset, uint32_t Length, const void *Data)
{
    uint64_t physical = 0;
    uint8_t *page = nullptr;
    KEP_STATUS status = MapPage(Location, &physical, &page);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepUtoKMemcpy(page + Offset, Data, Length);
    return KepUnmapAddress(page, physical, KEP_PCI_EX_SPACE_BYTES);
}

bool RangeValid(uint32_t Offset, uint32_t Length)
{
    return Offset < KEP_PCI_EX_SPACE_BYTES && Length <= KEP_PCI_EX_SPACE_BYTES - Offset;
}
} // namespace

KEP_STATUS KepGetPciExpressBaseAddress(uint32_t *Base)
{
    if (Base == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_DEVICE_LOCATION root = {};
    uint64_t address = 0;
    KEP_STATUS status = _KepGetPciExpressConfigAddress(&root, &address);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (address > 0xFFFFFFFFull) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    *Base = static_cast<uint32_t>(address);
    return KEP_SUCCESS;
}

KEP_STATUS KepReadPciExConfig32(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t *Value)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "KepReadPciExConfig32\n");
    if (Value == nullptr || Index >= KEP_PCI_EX_SPACE_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    return CopyOut(&Location, Index * 4, 4, Value);
}

KEP_STATUS KepWritePciExConfig32(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t Value)
{
    if (Index >= KEP_PCI_EX_SPACE_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    uint64_t physical = 0;
    // The address only feeds the debug line below.
    (void)_KepGetPciExpressConfigAddress(&Location, &physical);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                  "PCI-E write 0x%08x to DWORD 0x%04x, Phys: 0x%08llx - PCI-E Base: 0x%08llx, PCI-E Byte Offset: "
                  "0x%08x\n",
                  Value, Index, static_cast<unsigned long long>(physical + Index * 4),
                  static_cast<unsigned long long>(physical), Index * 4);
    return CopyIn(&Location, Index * 4, 4, &Value);
}

KEP_STATUS KepReadPciExConfigspace(const KEP_DEVICE_LOCATION *Location, uint32_t Offset, uint32_t Length, void *Out)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: KepReadPciExConfigspace\n");
    if (Location == nullptr || Out == nullptr || !RangeValid(Offset, Length)) {
        return KEP_INVALID_PARAMETER;
    }
    return CopyOut(Location, Offset, Length, Out);
}

KEP_STATUS KepWritePCiExConfigSpace(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint32_t Length, const void *Data)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "KepWritePCiExConfigSpace\n");
    if (Data == nullptr || !RangeValid(Offset, Length)) {
        return KEP_INVALID_PARAMETER;
    }
    return CopyIn(&Location, Offset, Length, Data);
}

KEP_STATUS _KepOsSpecReadPciExConfigRange(const KEP_DEVICE_LOCATION *Location, uint32_t Offset, uint32_t Length,
                                          void *Buffer)
{
    if (_KepOsSpecIsDriverlessMode()) {
        return KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE;
    }
    return KepReadPciExConfigspace(Location, Offset, Length, Buffer);
}

KEP_STATUS _KepOsSpecWritePciExConfigRange(const KEP_DEVICE_LOCATION *Location, uint32_t Offset, uint32_t Length,
                                           const void *Buffer)
{
    if (_KepOsSpecIsDriverlessMode()) {
        return KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE;
    }
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return KepWritePCiExConfigSpace(*Location, Offset, Length, Buffer);
}
