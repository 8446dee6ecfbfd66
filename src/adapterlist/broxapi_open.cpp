// Opening an adapter node through the access layer (with its family hooks
// and test resources) and releasing it again.
#include <cstring>

#include "broxapi.h"
#include "broxdiag_script.h"
#include "broxpacket_list.h"
#include "devicegen_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_string.h"
#include "kepusercontext.h"

namespace {

// The access layer's open; tests put a stand-in in front of it.
BROX_KEP_INITIALIZE_ADAPTER g_initializeAdapter = KepInitializeAdapter;

// How a failing KepInitializeAdapter reaches the caller.
enum class FailureMapping { Library, PassThrough };

bool IsEmptyLocation(const KEP_DEVICE_LOCATION &Location)
{
    uint8_t head[8];
    std::memcpy(head, &Location, sizeof(head));
    for (uint8_t byte : head) {
        if (byte != 0) {
            return false;
        }
    }
    return true;
}

// Takes the caller's record into the node; returns the copy the open uses.
void *StoreRecord(BROX_ADAPTER_NODE *Node, const void *Record, size_t RecordSize)
{
    if (Record != nullptr) {
        if (KepIsKepDevice(Record)) {
            KepMemoryCopySafe(&Node->KepDevice, sizeof(Node->KepDevice), Record, RecordSize);
            (void)KepGetPciDeviceFromKepDevice(&Node->KepDevice, &Node->PciDevice);
            return &Node->KepDevice;
        }
        KepMemoryCopySafe(&Node->PciDevice, sizeof(Node->PciDevice), Record, RecordSize);
        return &Node->PciDevice;
    }
    if (KepIsKepDeviceLocation(&Node->DeviceLocation)) {
        return &Node->KepDevice;
    }
    return &Node->PciDevice;
}

// The buffers each open allocates anew: the family's statistics buffer,
// the packet-header list and the per-queue statistics.
void FreeOpenBuffers(BROX_ADAPTER_NODE *Node)
{
    KEP_FREE(Node->HwStatistics);
    Node->HwStatistics = nullptr;
    _BroxFreePacketHeaderList(Node);
    KEP_FREE(Node->PerQueueStatistics);
    Node->PerQueueStatistics = nullptr;
}

void SetUpTestResources(BROX_ADAPTER_NODE *Node)
{
    _BroxShuffleRandomPermutation(Node, 1);
    // The packet-header list is a test resource: on exhaustion PacketHeaders
    // stays null, the open still succeeds, and the release frees only what
    // was allocated.
    (void)_BroxAllocatePacketHeaderList(Node);
    uint32_t queues = KepGetRxQueueCount(Node->AdapterHandle);
    size_t size = static_cast<size_t>(queues) * sizeof(BROX_PER_QUEUE_STATISTICS);
    Node->PerQueueStatistics = static_cast<BROX_PER_QUEUE_STATISTICS *>(size != 0 ? KEP_ALLOCATE(size) : nullptr);
}

KEP_STATUS OpenNode(KEP_DEVICE_LOCATION Location, const void *Record, size_t RecordSize, uint8_t Initialize,
                    uint32_t Flags, BROX_ADAPTER_NODE *Node, FailureMapping Mapping)
{
    Node->InitFlags = Flags;
    if (!IsEmptyLocation(Location)) {
        Node->DeviceLocation = Location;
    }
    void *openRecord = StoreRecord(Node, Record, RecordSize);
    if (!Initialize) {
        return KEP_SUCCESS;
    }

    KepDebugPrint(KEP_DEBUG_INIT, "BROX Initializing adapter\n");
    if (Node->AdapterHandle != nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "Adapter needs to be released first\n");
        (void)KepReleaseAdapter(Node->AdapterHandle);
        Node->AdapterHandle = nullptr;
        // The open allocates these again; the earlier ones would be lost.
        FreeOpenBuffers(Node);
    }
    KEP_STATUS status = g_initializeAdapter(Node->DeviceLocation, openRecord, &Node->AdapterHandle, Flags);
    KepDebugPrint(KEP_DEBUG_INIT, "KepInitializeAdapter returns %x\n", status);
    if (status != KEP_SUCCESS) {
        Node->AdapterHandle = nullptr;
        if (Mapping == FailureMapping::PassThrough || status == KEP_STATUS_PCI_MEMORY_EXCLUSIVE ||
            status == KEP_STATUS_ADMINQ_API_NOT_SUPPORTED) {
            return status;
        }
        return BROX_STATUS_KEP_INITIALIZE_FAILED;
    }

    KepSetUserContext(Node->AdapterHandle, Node);
    // An adapter that no family takes is open with an empty hook table.
    (void)_BroxInitializeFunctionTable(&Node->DeviceLocation, Node);
    if (Node->Functions.FuncPostInitialize != nullptr) {
        Node->Functions.FuncPostInitialize(Node);
    }
    if ((Flags & (BROX_INIT_READ_MAC_ADDRESS | BROX_INIT_TEST_RESOURCES)) != 0) {
        KepDebugPrint(KEP_DEBUG_INIT, "Reading MAC address\n");
        // A failed read leaves MacAddress as it was and does not fail the
        // open; the tests that need the address read it again themselves.
        (void)KepReadAdapterMacAddress(Node->AdapterHandle, Node->MacAddress);
    }
    (void)BroxClearTxRxCallback(Node);
    std::memset(Node->CorruptPacketStore, 0, sizeof(Node->CorruptPacketStore));
    if ((Flags & BROX_INIT_TEST_RESOURCES) != 0) {
        SetUpTestResources(Node);
    }
    std::memset(&Node->LinkState, 0, sizeof(Node->LinkState));
    if (Node->Functions.FuncInitialize != nullptr) {
        return Node->Functions.FuncInitialize(Node, Flags);
    }
    return BROX_EMPTY_FuncInitialize;
}

}  // namespace

KEP_STATUS BroxInitializeAdapterNodeSafe(KEP_DEVICE_LOCATION Location, const void *Record, uint32_t RecordSize,
                                         uint8_t Initialize, uint32_t Flags, BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "Adapter needs to be not NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    return OpenNode(Location, Record, RecordSize, Initialize, Flags, Node, FailureMapping::Library);
}

KEP_STATUS BroxInitializeAdapter(uint32_t Flags, BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return BroxInitializeAdapterNodeSafe(Node->DeviceLocation, nullptr, 0, 1, Flags, Node);
}

KEP_STATUS BroxInitializeAdapterNode(KEP_DEVICE_LOCATION Location, const void *Record, uint8_t Initialize,
                                     uint32_t Flags, BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    size_t size = KepIsKepDevice(Record) ? sizeof(KEP_DEVICE) : sizeof(PCI_DEVICE);
    return OpenNode(Location, Record, size, Initialize, Flags, Node, FailureMapping::PassThrough);
}

void BroxInitializeAdapterNodeFromLocation(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    if (Location == nullptr || Node == nullptr) {
        return;
    }
    BROX_ADAPTER_NODE *next = Node->Next;
    std::memset(Node, 0, sizeof(*Node));
    Node->Next = next;
    Node->DeviceLocation = *Location;
}

KEP_STATUS BroxReleaseAdapter(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_FREE(Node->HwStatistics);
    Node->HwStatistics = nullptr;
    bool releaseFailed = KepReleaseAdapter(Node->AdapterHandle) != KEP_SUCCESS;
    Node->AdapterHandle = nullptr;
    FreeOpenBuffers(Node);
    (void)_BroxFreeRegisterScript(Node);
    return releaseFailed ? KEP_INVALID_PARAMETER : KEP_SUCCESS;
}

void _BroxSetKepInitializeAdapterForTest(BROX_KEP_INITIALIZE_ADAPTER Function)
{
    g_initializeAdapter = Function != nullptr ? Function : KepInitializeAdapter;
}
