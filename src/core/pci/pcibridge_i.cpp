// The bridge above a device, the PCI Express register set of a function and
// the Max Payload alignment between a device and its bridge.
#include <vector>

#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "pci_i.h"
#include "pciexp_i.h"
#include "pcislot_i.h"

namespace {
constexpr uint8_t kBridgeClass = 0x06;

KEP_DEVICE_LOCATION BusLocation(uint8_t Bus, uint8_t DeviceFunction)
{
    KEP_DEVICE_LOCATION location = {};
    location.Bus = Bus;
    location.DeviceFunction = DeviceFunction;
    return location;
}

// The header of a function as bytes.
KEP_STATUS ReadHeader(KEP_DEVICE_LOCATION Location, uint8_t Image[KEP_PCI_HEADER_BYTES])
{
    uint32_t dwords[KEP_PCI_HEADER_DWORDS] = {};
    KEP_STATUS status = KepReadPciConfigSpace(Location, dwords, KEP_PCI_HEADER_DWORDS);
    for (uint32_t i = 0; i < KEP_PCI_HEADER_DWORDS; i++) {
        KepPutLe32(Image + 4 * i, dwords[i]);
    }
    return status;
}

uint32_t MaxPayloadCode(const uint8_t *Image, uint32_t Capability)
{
    return (KepGetLe16(Image + Capability + KEP_PCIE_DEVICE_CONTROL) >> 5) & 0x7;
}
} // namespace

KEP_STATUS _KepReadPciExpressRegisterSet(KEP_DEVICE_LOCATION Location, uint32_t Offset,
                                         uint8_t RegisterSet[KEP_PCIE_REGISTER_SET_SIZE])
{
    uint8_t image[KEP_PCI_HEADER_BYTES];
    KEP_STATUS status = ReadHeader(Location, image);
    if (status == KEP_SUCCESS) {
        if (Offset + KEP_PCIE_REGISTER_SET_SIZE > KEP_PCI_HEADER_BYTES) {
            return KEP_INVALID_PARAMETER;
        }
        for (uint32_t i = 0; i < KEP_PCIE_REGISTER_SET_SIZE; i++) {
            RegisterSet[i] = image[Offset + i];
        }
    }
    return status;
}

KEP_STATUS _KepWritePciExpressRegisterSet(KEP_DEVICE_LOCATION Location, uint32_t Offset,
                                          const uint8_t RegisterSet[KEP_PCIE_REGISTER_SET_SIZE])
{
    if (Offset % 4 != 0 || Offset + KEP_PCIE_REGISTER_SET_SIZE > KEP_PCI_HEADER_BYTES) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < KEP_PCIE_REGISTER_SET_SIZE && status == KEP_SUCCESS; i += 4) {
        status = KepWritePciConfigDword(Location, (Offset + i) / 4, KepGetLe32(RegisterSet + i));
    }
    return status;
}

KEP_STATUS _KepFindUpstreamBridge(KEP_DEVICE_LOCATION Location, KEP_DEVICE_LOCATION *Bridge)
{
    KEP_DEVICE_LOCATION *locations = nullptr;
    uint32_t count = 0;
    KEP_STATUS status = _KepGetEnumeratedLocations(&locations, &count);
    if (status == KEP_STATUS_RESOURCE_ALLOCATION_FAILED) {
        return status;
    }
    status = KEP_STATUS_INVALID_PCI_SLOT;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t image[KEP_PCI_HEADER_BYTES];
        if (ReadHeader(locations[i], image) != KEP_SUCCESS || image[0x0B] != kBridgeClass) {
            continue;
        }
        uint32_t capability = 0;
        if (!_KepFindPciCapabilityInImage(image, sizeof(image), KEP_PCI_CAPABILITY_PCI_EXPRESS, &capability)) {
            continue;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%d.%d.%d has PCI Express Capability\n", locations[i].Bus,
                      KepLocationDevice(&locations[i]), KepLocationFunction(&locations[i]));
        if (image[0x19] == Location.Bus) {
            *Bridge = locations[i];
            status = KEP_SUCCESS;
            break;
        }
    }
    KEP_FREE(locations);
    return status;
}

KEP_STATUS KepFindVirtualBridgeAssociatedWithTheSlot(KEP_DEVICE_LOCATION Location, uint8_t *Bus,
                                                     uint8_t *DeviceFunction)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: KepFindVirtualBridgeAssociatedWithTheSlot \n");
    if (Bus == nullptr || DeviceFunction == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_DEVICE_LOCATION *locations = nullptr;
    uint32_t count = 0;
    KEP_STATUS status = _KepGetEnumeratedLocations(&locations, &count);
    if (status == KEP_STATUS_RESOURCE_ALLOCATION_FAILED) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unable to allocate memory for scanning the bus\n");
        return KEP_STATUS_DEVICE_NOT_FOUND;
    }
    if (locations == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unable to scan the bus\n");
        return KEP_STATUS_DEVICE_NOT_FOUND;
    }
    status = KEP_STATUS_DEVICE_NOT_FOUND;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t identity = 0;
        uint32_t header = 0;
        uint32_t buses = 0;
        if (KepReadPciExConfigDword(locations[i], 0, &identity) != KEP_SUCCESS ||
            KepReadPciExConfigDword(locations[i], 3, &header) != KEP_SUCCESS ||
            KepReadPciExConfigDword(locations[i], 6, &buses) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: PciEx header reading failed!\n");
            continue;
        }
        if ((identity & 0xFFFF) != 0xFFFF && (identity >> 16) != 0xFFFF && ((header >> 16) & 0xF) == 1 &&
            ((buses >> 8) & 0xFF) == Location.Bus) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "The Virtual Bridge  Bus %x, Dev %x and Function %x\n", locations[i].Bus,
                          KepLocationDevice(&locations[i]), KepLocationFunction(&locations[i]));
            *Bus = locations[i].Bus;
            *DeviceFunction = locations[i].DeviceFunction;
            status = KEP_SUCCESS;
            break;
        }
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Bridge was not found\n");
    }
    KEP_FREE(locations);
    return status;
}

KEP_STATUS KepGetPciExpCapRegSetOfVBridge(KEP_DEVICE_LOCATION Location, bool SkipOwnCheck,
                                          uint8_t RegisterSet[KEP_PCIE_REGISTER_SET_SIZE],
                                          KEP_DEVICE_LOCATION *Bridge, uint32_t *CapabilityOffset)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: KepGetPciExpCapRegSetOfVBridge \n");
    if (RegisterSet == nullptr || Bridge == nullptr || CapabilityOffset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (!SkipOwnCheck) {
        status = KepCheckPciExpressCapability(Location);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Adapter at %d.%d.%d not PCI Express Capable\n", Location.Bus,
                          KepLocationDevice(&Location), KepLocationFunction(&Location));
            return status;
        }
    }
    uint8_t bus = 0;
    uint8_t deviceFunction = 0;
    status = KepFindVirtualBridgeAssociatedWithTheSlot(Location, &bus, &deviceFunction);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Could not find Virtual Bridge associated with slot\n");
        return status;
    }
    *Bridge = BusLocation(bus, deviceFunction);
    status = _KepFindPciCapabilityThroughReads(*Bridge, KEP_PCI_CAPABILITY_PCI_EXPRESS, CapabilityOffset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepReadPciExpressRegisterSet(*Bridge, *CapabilityOffset, RegisterSet);
}

KEP_STATUS KepAlignMaxPayloadSize(KEP_DEVICE_LOCATION Location)
{
    KEP_DEVICE_LOCATION bridge = {};
    KEP_STATUS status = _KepFindUpstreamBridge(Location, &bridge);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t device[KEP_PCI_HEADER_BYTES];
    uint8_t upstream[KEP_PCI_HEADER_BYTES];
    status = ReadHeader(Location, device);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PCIe Init Error: cannot get PCI device information\n");
        return status;
    }
    status = ReadHeader(bridge, upstream);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PCIe Init Error: cannot get Bridge device information\n");
        return status;
    }
    uint32_t deviceCap = 0;
    uint32_t bridgeCap = 0;
    if (!_KepFindPciCapabilityInImage(device, sizeof(device), KEP_PCI_CAPABILITY_PCI_EXPRESS, &deviceCap)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PCIe Init Error: cannot get PCI capability structure\n");
        return KEP_SUCCESS;
    }
    if (!_KepFindPciCapabilityInImage(upstream, sizeof(upstream), KEP_PCI_CAPABILITY_PCI_EXPRESS, &bridgeCap)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PCIe Init Error: cannot get Bridge capability structure\n");
        return KEP_SUCCESS;
    }
    const uint32_t deviceCode = MaxPayloadCode(device, deviceCap);
    const uint32_t bridgeCode = MaxPayloadCode(upstream, bridgeCap);
    if (deviceCode == bridgeCode) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PCIe Init: MAX Payload misalignment found (Bridge: 0x%X, NIC: 0x%X). Align to lower value.\n",
                  bridgeCode, deviceCode);
    const bool rewriteDevice = deviceCode > bridgeCode;
    const uint8_t *image = rewriteDevice ? device : upstream;
    const uint32_t control = (rewriteDevice ? deviceCap : bridgeCap) + KEP_PCIE_DEVICE_CONTROL;
    const uint32_t smaller = rewriteDevice ? bridgeCode : deviceCode;
    const uint32_t dword = (KepGetLe32(image + (control & ~0x3u)) & ~(0x7u << (5 + 8 * (control & 0x3)))) |
                           (smaller << (5 + 8 * (control & 0x3)));
    return KepWritePciConfigDword(rewriteDevice ? Location : bridge, control / 4, dword);
}
