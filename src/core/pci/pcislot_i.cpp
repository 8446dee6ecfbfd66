// Hot-plug slot operations: presence and hot-plug capability of the slot
// above a device, its power indicator, and slot power with the saving and
// restoring of the configuration spaces of the functions below it.
#include <vector>

#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "pci_i.h"
#include "pcislot_i.h"

namespace {
constexpr uint32_t kSlotPowerControllerPresent = 1u << 1;
constexpr uint32_t kSlotPowerIndicatorPresent = 1u << 4;
constexpr uint32_t kSlotHotPlugCapable = 1u << 6;
constexpr uint16_t kSlotHotPlugInterruptEnable = 1u << 5;
constexpr uint16_t kSlotPowerIndicatorMask = 3u << 8;
constexpr uint16_t kSlotPowerIndicatorBlink = 2u << 8;
constexpr uint16_t kSlotPowerIndicatorOff = 3u << 8;
constexpr uint16_t kSlotPowerControllerOff = 1u << 10;
constexpr uint16_t kSlotPresenceDetect = 1u << 6;
// Bridges climbed at most (a PCI hierarchy has no more buses).
constexpr uint32_t kMaxBridgeHops = 256;

// The locations whose configuration spaces a slot power-off saved.
std::vector<KEP_DEVICE_LOCATION> g_slotPath;

uint32_t SlotCapabilities(const uint8_t *Set) { return KepGetLe32(Set + KEP_PCIE_SLOT_CAPABILITIES); }
uint16_t SlotControl(const uint8_t *Set) { return KepGetLe16(Set + KEP_PCIE_SLOT_CONTROL); }
void SetSlotControl(uint8_t *Set, uint16_t Value) { KepPutLe16(Set + KEP_PCIE_SLOT_CONTROL, Value); }

// The register set of a bridge's PCI Express capability.
KEP_STATUS BridgeRegisterSet(KEP_DEVICE_LOCATION Bridge, uint32_t *Offset, uint8_t *Set)
{
    KEP_STATUS status = _KepFindPciCapabilityThroughReads(Bridge, KEP_PCI_CAPABILITY_PCI_EXPRESS, Offset);
    return status == KEP_SUCCESS ? _KepReadPciExpressRegisterSet(Bridge, *Offset, Set) : status;
}
} // namespace

void _KepClearSlotPath(void) { g_slotPath.clear(); }

uint32_t _KepGetSlotPathCountForTest(void) { return static_cast<uint32_t>(g_slotPath.size()); }

KEP_STATUS _KepFindHotPlugSlot(KEP_DEVICE_LOCATION Location, bool Save, KEP_DEVICE_LOCATION *Bridge,
                               uint32_t *CapabilityOffset, uint8_t RegisterSet[KEP_PCIE_REGISTER_SET_SIZE])
{
    KEP_DEVICE_LOCATION current = Location;
    for (uint32_t hop = 0; hop < kMaxBridgeHops; hop++) {
        KEP_STATUS status = KEP_SUCCESS;
        if (Save) {
            status = _KepStoreConfigSpace(current);
            if (status == KEP_SUCCESS) {
                g_slotPath.push_back(current);
            }
        }
        KEP_DEVICE_LOCATION bridge = {};
        if (status == KEP_SUCCESS) {
            status = _KepFindUpstreamBridge(current, &bridge);
        }
        if (status != KEP_SUCCESS) {
            g_slotPath.clear();
            return status;
        }
        uint32_t offset = 0;
        uint8_t set[KEP_PCIE_REGISTER_SET_SIZE] = {};
        if (BridgeRegisterSet(bridge, &offset, set) == KEP_SUCCESS && (SlotCapabilities(set) & kSlotHotPlugCapable) != 0) {
            *Bridge = bridge;
            *CapabilityOffset = offset;
            for (uint32_t i = 0; i < KEP_PCIE_REGISTER_SET_SIZE; i++) {
                RegisterSet[i] = set[i];
            }
            return KEP_SUCCESS;
        }
        current = bridge;
    }
    g_slotPath.clear();
    return KEP_STATUS_INVALID_PCI_SLOT;
}

bool KepIsCardPresent(KEP_DEVICE_LOCATION Location)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: KepIsCardPresent \n");
    uint8_t set[KEP_PCIE_REGISTER_SET_SIZE] = {};
    KEP_DEVICE_LOCATION bridge = {};
    uint32_t offset = 0;
    if (KepGetPciExpCapRegSetOfVBridge(Location, false, set, &bridge, &offset) != KEP_SUCCESS) {
        return false;
    }
    return (KepGetLe16(set + KEP_PCIE_SLOT_STATUS) & kSlotPresenceDetect) != 0;
}

bool KepIsHotplugCapable(KEP_DEVICE_LOCATION Location, KEP_DEVICE_LOCATION *Bridge)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: KepIsHotplugCapable \n");
    KEP_DEVICE_LOCATION current = Location;
    for (uint32_t hop = 0; hop < kMaxBridgeHops; hop++) {
        KEP_DEVICE_LOCATION bridge = {};
        if (_KepFindUpstreamBridge(current, &bridge) != KEP_SUCCESS) {
            return false;
        }
        uint32_t offset = 0;
        uint8_t set[KEP_PCIE_REGISTER_SET_SIZE] = {};
        if (BridgeRegisterSet(bridge, &offset, set) == KEP_SUCCESS && (SlotCapabilities(set) & kSlotHotPlugCapable) != 0) {
            if (Bridge != nullptr) {
                *Bridge = bridge;
            }
            return true;
        }
        if (bridge.Bus == 0) {
            return false;
        }
        current = bridge;
    }
    return false;
}

KEP_STATUS KepInitHotPlug(KEP_DEVICE_LOCATION Location)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: KepInitHotPlug \n");
    uint32_t offset = 0;
    uint8_t set[KEP_PCIE_REGISTER_SET_SIZE] = {};
    KEP_STATUS status = BridgeRegisterSet(Location, &offset, set);
    if (status != KEP_SUCCESS) {
        return status;
    }
    SetSlotControl(set, static_cast<uint16_t>(SlotControl(set) & ~kSlotHotPlugInterruptEnable));
    status = _KepWritePciExpressRegisterSet(Location, offset, set);
    KepDelayMilliseconds(500);
    return status;
}

KEP_STATUS KepFlashSlotLeds(KEP_DEVICE_LOCATION Location)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: KepFlashSlotLeds \n");
    uint8_t set[KEP_PCIE_REGISTER_SET_SIZE] = {};
    KEP_DEVICE_LOCATION bridge = {};
    uint32_t offset = 0;
    KEP_STATUS status = KepGetPciExpCapRegSetOfVBridge(Location, false, set, &bridge, &offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((SlotCapabilities(set) & kSlotPowerIndicatorPresent) == 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    SetSlotControl(set, static_cast<uint16_t>((SlotControl(set) & ~kSlotPowerIndicatorMask) | kSlotPowerIndicatorBlink));
    (void)_KepWritePciExpressRegisterSet(bridge, offset, set);
    KepDelayMilliseconds(10000);
    SetSlotControl(set, static_cast<uint16_t>((SlotControl(set) & ~kSlotPowerIndicatorMask) | kSlotPowerIndicatorOff));
    (void)_KepWritePciExpressRegisterSet(bridge, offset, set);
    return KEP_SUCCESS;
}

KEP_STATUS KepPowerOffSlot(KEP_DEVICE_LOCATION Location, bool SaveConfigSpaces)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: KepPowerOffSlot \n");
    KEP_DEVICE_LOCATION bridge = {};
    uint32_t offset = 0;
    uint8_t set[KEP_PCIE_REGISTER_SET_SIZE] = {};
    KEP_STATUS status = _KepFindHotPlugSlot(Location, SaveConfigSpaces, &bridge, &offset, set);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "we need to turn off Hotplug interrupt, since the card is Hotplug capable\n");
    // Best effort: the power-off below goes on without the interrupt turned off.
    (void)KepInitHotPlug(bridge);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Found Virtual bridge\n");
    if ((SlotCapabilities(set) & kSlotPowerControllerPresent) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "The slot does not have Power controller present, cannot switch off power\n");
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    // A failed read keeps the register set found with the slot.
    (void)_KepReadPciExpressRegisterSet(bridge, offset, set);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, (SlotControl(set) & kSlotPowerControllerOff) != 0 ? "power is already off\n"
                                                                                : "power is on!!!!!\n");
    SetSlotControl(set, static_cast<uint16_t>(SlotControl(set) | kSlotPowerControllerOff));
    (void)_KepWritePciExpressRegisterSet(bridge, offset, set);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Wrote 1 to turn off power\n");
    KepDelayMilliseconds(200);
    status = _KepReadPciExpressRegisterSet(bridge, offset, set);
    if (status == KEP_SUCCESS && (SlotControl(set) & kSlotPowerControllerOff) != 0) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "power is still on!!!!!\n");
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS KepPowerOnSlot(KEP_DEVICE_LOCATION Location, bool RestoreConfigSpaces)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FUNC: KepPowerOnSlot \n");
    KEP_DEVICE_LOCATION bridge = {};
    uint32_t offset = 0;
    uint8_t set[KEP_PCIE_REGISTER_SET_SIZE] = {};
    KEP_STATUS status = _KepFindHotPlugSlot(Location, false, &bridge, &offset, set);
    if (status != KEP_SUCCESS) {
        return status;
    }
    SetSlotControl(set, static_cast<uint16_t>(SlotControl(set) & ~kSlotPowerControllerOff));
    (void)_KepWritePciExpressRegisterSet(bridge, offset, set);
    KepDelayMilliseconds(1000);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Wrote 0 to turn on power\n");
    status = _KepReadPciExpressRegisterSet(bridge, offset, set);
    if (status != KEP_SUCCESS || (SlotControl(set) & kSlotPowerControllerOff) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "power is still off!!!!!\n");
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "power is back and on\n");
    if (!RestoreConfigSpaces) {
        return KEP_SUCCESS;
    }
    KEP_STATUS first = KEP_SUCCESS;
    while (!g_slotPath.empty()) {
        const KEP_DEVICE_LOCATION saved = g_slotPath.back();
        g_slotPath.pop_back();
        status = _KepRestoreConfigSpace(saved);
        KepDelayMilliseconds(1000);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Status from restore config space %d\n", status);
        if (status != KEP_SUCCESS && first == KEP_SUCCESS) {
            first = status;
        }
    }
    return first;
}
