// Device and function capabilities of the simulated 100-gigabit firmware:
// lists of 32-byte elements {ID, major, minor, number, logical ID,
// physical ID}. The pending-update elements (73, 75, 77) stand in for
// their plain forms (72, 74, 76) while an activation waits for its reset.
#include "sim_device.h"
#include "sim_fw100_i.h"
#include "sim_fw100_layout.h"
#include "sim_fw100_topology.h"

namespace {
// Stride of the answer list; ListCaps fills the first 16 bytes of each element.
const uint32_t kElementSize = 32;

// Working form of one element, not its wire layout: ListCaps writes each field at its own offset.
struct Element {
    uint16_t id;
    uint32_t number, logical, physical;
};

enum : uint16_t {
    kCapValidFunctions = 5,
    kCapDcb = 24,
    kCapRxQueues = 65,
    kCapTxQueues = 66,
    kCapMsix = 67,
    kCapMaxMtu = 71,
    kCapNvmWords = 72,
    kCapNvmPending = 73,
    kCapOromVersion = 74,
    kCapOromPending = 75,
    kCapNetlist = 76,
    kCapNetlistPending = 77,
    kCapLogicalPorts = 114,
    kCapResetRestrict = 119,
    kCapSecurity = 128,
    kCapTopologyImage0 = 129,
    kCapTxSchedTopology = 133,
    kCapOromRecovery = 144,
    kCapNextCluster = 150,
    kCapLockdown = 242,
};

const uint32_t kSecurityUnifiedUpdate = 0x8;
const uint32_t kSecurityNetlistAuthentication = 0x20;
const uint32_t kNetlistType = 0x15;
const uint32_t kNetlistIana = 0x157;

// Builds the list afresh for each command, so it follows the banks pending at that moment.
// Thirteen elements are always present; logical ports, topology image, DCB and transmit scheduling
// are added on conditions.
std::vector<Element> Elements(SimFw100 *firmware, bool device)
{
    uint32_t pending = firmware->pendingBanks;
    uint32_t function = firmware->device->adapter->function & 7u;
    // A pending bit swaps an ID and does not add an element: with the NVM bank pending, 73 appears
    // in place of 72 and the count stays the same. The function bitmap has a single bit, 4 for
    // function 2.
    std::vector<Element> elements = {
        {kCapValidFunctions, 1u << function, 0, 0},
        {kCapRxQueues, 64, 0, 0},
        {kCapTxQueues, 64, 0, 0},
        {kCapMsix, 64, 0, 0},
        {kCapMaxMtu, 9728, 0, 0},
        {(pending & SIM_FW100_BANK_NVM) != 0 ? kCapNvmPending : kCapNvmWords, 0, 0, 0},
        {(pending & SIM_FW100_BANK_OROM) != 0 ? kCapOromPending : kCapOromVersion, SIM_FW100_OROM_CIVD, 0, 0},
        {(pending & SIM_FW100_BANK_NETLIST) != 0 ? kCapNetlistPending : kCapNetlist, 4, kNetlistType, kNetlistIana},
        {kCapResetRestrict, 1, 0, 0},
        {kCapSecurity,
         kSecurityUnifiedUpdate |
             (SimFw100AuthenticatesNetlist(firmware->device->adapter->deviceId) ? kSecurityNetlistAuthentication : 0u),
         0, 0},
        {kCapOromRecovery, firmware->device->adapter->oromRecoveryUpdate ? 1u : 0u, 0, 0},
        {kCapNextCluster, firmware->device->adapter->fullDebugDump ? 1u : 0u, 0, 0},
        {kCapLockdown, 0, 0x1, 0},
    };
    if (device) {
        elements.push_back({kCapLogicalPorts, 1, 0x1, 0});
    }
    // The helper fills the three values and its result decides whether the element is listed at
    // all.
    Element image = {kCapTopologyImage0, 0, 0, 0};
    if (SimFw100TopologyImageElement(firmware, &image.number, &image.logical, &image.physical)) {
        elements.push_back(image);
    }
    if (firmware->device->adapter->dcb) {
        elements.push_back({kCapDcb, 1, 0, 0});
    }
    if (firmware->device->adapter->txSchedTopology) {
        elements.push_back({kCapTxSchedTopology, 1, 0, 0});
    }
    return elements;
}

uint16_t ListCaps(SimFw100Command *command, bool device)
{
    std::vector<Element> elements = Elements(command->firmware, device);
    uint32_t needed = static_cast<uint32_t>(elements.size()) * kElementSize;
    // The count is written before the size check, so a caller whose buffer is too small still
    // learns it, along with the bytes to bring next time: 13 elements need 416.
    SimFwPut32(command->descriptor, 20, static_cast<uint32_t>(elements.size()));
    if (command->buffer.size() < needed) {
        SimFwDescSetDataLength(command->descriptor, static_cast<uint16_t>(needed));
        return SIM_FW_RC_ENOSPC;
    }
    for (size_t i = 0; i < elements.size(); i++) {
        uint8_t *element = command->buffer.data() + i * kElementSize;
        SimFwPut16(element, 0, elements[i].id);
        SimFwPut8(element, 2, 1);
        SimFwPut8(element, 3, 0);
        SimFwPut32(element, 4, elements[i].number);
        SimFwPut32(element, 8, elements[i].logical);
        SimFwPut32(element, 12, elements[i].physical);
    }
    // Set only on success; the CSR road copies this many bytes back into its data buffer.
    command->answerLength = needed;
    return SIM_FW_RC_OK;
}
} // namespace

// The function and device lists differ only in the logical-ports element, which the device list
// adds.
uint16_t SimFw100ListFunctionCaps(SimFw100Command *command) { return ListCaps(command, false); }

uint16_t SimFw100ListDeviceCaps(SimFw100Command *command) { return ListCaps(command, true); }
