// The diagnostics library's adapter list: one adapter node per PCI function
// that a family module supports, chained in PCI order, with the opening of a
// node through the access layer, its family hook table and the library's
// table of adapters for multi-adapter tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "broxcable.h"
#include "broxtimesync_parameters.h"
#include "broxtxrx_parameters.h"
#include "device_i.h"
#include "kepadapter.h"
#include "kepdevicelocation.h"
#include "kephandle.h"
#include "keplinkstate.h"
#include "kepstatus.h"

// ---- Scan filters and open flags --------------------------------------------------

#define BROX_FILTER_ALL_DEVICES 1u
#define BROX_FILTER_NETWORK_CONTROLLERS 2u
#define BROX_FILTER_SUPPORTED_DEVICES 3u
#define BROX_FILTER_MODULE_CLASS_DEVICES 10u
#define BROX_FILTER_40G_AND_100G_DEVICES 11u

// Bit 31: read the MAC address and set up the test resources.
#define BROX_INIT_TEST_RESOURCES 0x80000000u
// Bit 29: read the MAC address.
#define BROX_INIT_READ_MAC_ADDRESS 0x20000000u

// ---- Records ----------------------------------------------------------------------

typedef struct _BROX_ADAPTER_NODE BROX_ADAPTER_NODE;

// The family hooks: slots 2 to 109 of a node, all from the one hook list,
// broxslots.inc.
typedef struct {
#define BROX_SLOT(Index, Member, Result, Empty, ...) \
    Result (*Member)(BROX_ADAPTER_NODE *Node __VA_OPT__(, ) __VA_ARGS__);
#include "broxslots.inc"
#undef BROX_SLOT
} BROX_FUNCTION_TABLE;

// Slot numbers by member name (BROX_SLOT_FuncInitialize == 13, ...).
enum BROX_SLOT_INDEX : uint32_t {
#define BROX_SLOT(Index, Member, Result, Empty, ...) BROX_SLOT_##Member = Index,
#include "broxslots.inc"
#undef BROX_SLOT
};

// The library's answer where it finds a hook empty
// (BROX_EMPTY_FuncTestEeprom == KEP_STATUS_NOT_IMPLEMENTED, ...).
#define BROX_SLOT(Index, Member, Result, Empty, ...) inline constexpr Result BROX_EMPTY_##Member = Empty;
#include "broxslots.inc"
#undef BROX_SLOT

#define BROX_FUNCTION_TABLE_SLOT_COUNT 108u
#define BROX_FUNCTION_TABLE_FIRST_SLOT 2u
static_assert(sizeof(BROX_FUNCTION_TABLE) == BROX_FUNCTION_TABLE_SLOT_COUNT * sizeof(void *),
              "every hook slot is one pointer");

// The 29 test counters of a node.
#define BROX_TEST_STATISTICS_COUNT 29u
#define BROX_STATISTIC_PACKETS_RECEIVED 16u
#define BROX_STATISTIC_PACKETS_SENT 19u
#define BROX_STATISTIC_VERIFICATION_ERRORS 23u
typedef struct {
    uint64_t Counters[BROX_TEST_STATISTICS_COUNT];
} BROX_TEST_STATISTICS;

// The periodic test callback of a node.
typedef void (*BROX_TXRX_CALLBACK_FUNCTION)(void *Argument);
typedef struct {
    uint32_t IntervalMilliseconds;  // 0: none registered
    BROX_TXRX_CALLBACK_FUNCTION Function;
    uint64_t LastRun;
    void *Argument;
} BROX_TXRX_CALLBACK;

// One receive queue's entry of a node's per-queue statistics (16 bytes).
typedef struct {
    uint64_t PacketsReceived;
    uint8_t InUse;
} BROX_PER_QUEUE_STATISTICS;
static_assert(sizeof(BROX_PER_QUEUE_STATISTICS) == 16);

#define BROX_CORRUPT_PACKET_STORE_SIZE 32780u
#define BROX_RANDOM_PERMUTATION_SIZE 256u

typedef struct _BROX_PACKET_HEADER_LIST BROX_PACKET_HEADER_LIST;
typedef struct _BROX_REGISTER_SCRIPT_LINE BROX_REGISTER_SCRIPT_LINE;

// One PCI function of the adapter list. Created zero-filled; owned by the
// list that holds it.
struct _BROX_ADAPTER_NODE {
    KEP_ADAPTER_HANDLE AdapterHandle;  // null while the node is not opened
    uint8_t MacAddress[6];
    BROX_FUNCTION_TABLE Functions;
    BROX_TEST_STATISTICS Statistics;
    KEP_DEVICE_LOCATION DeviceLocation;
    PCI_DEVICE PciDevice;
    KEP_DEVICE KepDevice;
    void *HwStatistics;
    BROX_REGISTER_SCRIPT_LINE *RegisterScript;
    uint32_t InitFlags;
    BROX_TXRX_CALLBACK TxRxCallback;
    int32_t TestProgress;
    uint8_t CorruptPacketStore[BROX_CORRUPT_PACKET_STORE_SIZE];
    uint32_t MsixVectorCount;
    void *MsixVectors;
    void *MsixMessagePage;
    uint64_t MsixTableAddress;
    uint32_t MsixTableOffset;
    uint32_t MsixCapabilityOffset;
    void *MsiMessagePage;
    uint64_t MsiMessagePagePhysical;
    uint32_t MsiCapabilityOffset;
    KEP_LINK_STATE LinkState;
    uint8_t RandomPermutation[BROX_RANDOM_PERMUTATION_SIZE];
    BROX_PACKET_HEADER_LIST *PacketHeaders;
    void *PerQueueThreadData;
    BROX_PER_QUEUE_STATISTICS *PerQueueStatistics;
    int32_t PreferredLoopbackMode;
    BROX_ADAPTER_NODE *Next;
};

// Hook slot n lies n pointers into the node (slot 0 the handle, 1 the MAC):
// each line's number is its hook's position.
static_assert(offsetof(BROX_ADAPTER_NODE, Functions) == BROX_FUNCTION_TABLE_FIRST_SLOT * sizeof(void *));
#define BROX_SLOT(Index, Member, Result, Empty, ...)                                                        \
    static_assert(offsetof(BROX_ADAPTER_NODE, Functions) + offsetof(BROX_FUNCTION_TABLE, Member) ==         \
                      (Index) * sizeof(void *),                                                             \
                  #Member " is not at its slot number");
#include "broxslots.inc"
#undef BROX_SLOT

// The first node of a list, or null for an empty list.
typedef BROX_ADAPTER_NODE *BROX_ADAPTER_LIST;

// A row of the PCI-ID filter; 0xFFFF in a field matches any value.
typedef struct {
    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t SubVendorId;
    uint16_t SubDeviceId;
} BROX_ADAPTER_ID_FILTER;

#define BROX_ID_FILTER_ANY 0xFFFFu

// A row of the multi-adapter table.
#define BROX_MULTI_ADAPTER_ENTRIES 16u
typedef struct {
    BROX_ADAPTER_NODE *Node;
    uint8_t DestinationMacAddress[6];
    uint32_t Role;     // 1 receive then send, 2 send only, 3 receive only, 0 skip
    uint32_t NoLink;   // 0 when added
} BROX_MULTI_ADAPTER_ENTRY;

// ---- List construction and access -------------------------------------------------

[[nodiscard]] KEP_STATUS BroxGenerateAdapterList(uint32_t Filter, uint8_t Initialize, BROX_ADAPTER_LIST *List);
void _BroxScanForAdapters(uint32_t Filter, uint8_t Initialize, BROX_ADAPTER_LIST *List);
// Stable insertion sort by segment, bus, device and function.
void _BroxSortAdapterList(BROX_ADAPTER_LIST *List);
// 1 when First is lower, 2 when higher, 0 when both locations are equal.
uint32_t _BroxCompareAdapterLocations(const BROX_ADAPTER_NODE *First, const BROX_ADAPTER_NODE *Second);
BROX_ADAPTER_NODE *BroxGetNthAdapter(BROX_ADAPTER_LIST List, int32_t N);
uint32_t BroxGetAdapterCount(BROX_ADAPTER_LIST List);
void BroxFreeAdapterList(BROX_ADAPTER_LIST *List);
// Appends a full copy of a node image (all but Next); null when the copy
// cannot be allocated. The image stays with its creator.
BROX_ADAPTER_NODE *_BroxAppendAdapterNode(BROX_ADAPTER_LIST *List, const BROX_ADAPTER_NODE *Image);
BROX_ADAPTER_NODE *BroxAddPciLocationToList(BROX_ADAPTER_LIST *List, KEP_DEVICE_LOCATION Location,
                                            const PCI_DEVICE *Image, uint8_t Initialize, uint32_t Flags);
BROX_ADAPTER_NODE *BroxAddDeviceLocationToList(BROX_ADAPTER_LIST *List, KEP_DEVICE_LOCATION Location,
                                               const KEP_DEVICE *Device, uint8_t Initialize, uint32_t Flags);
BROX_ADAPTER_NODE *BroxFindAdapterByHandle(KEP_ADAPTER_HANDLE Handle, BROX_ADAPTER_LIST List);

// ---- PCI-ID filter ------------------------------------------------------------------

[[nodiscard]] KEP_STATUS BroxSetAdapterIdFilter(const BROX_ADAPTER_ID_FILTER *Rows, uint32_t Count);
[[nodiscard]] KEP_STATUS BroxClearAdapterIdFilter(void);
// True when no filter is set or some row matches the device record.
bool _BroxIsAdmittedByIdFilter(const KEP_DEVICE *Device);

// ---- Node accessors -----------------------------------------------------------------

KEP_ADAPTER_HANDLE VudGetKepAdapterHandle(const BROX_ADAPTER_NODE *Node);
KEP_DEVICE_LOCATION *BroxGetDeviceLocation(BROX_ADAPTER_NODE *Node);
PCI_DEVICE *BroxGetPciDevice(BROX_ADAPTER_NODE *Node);
uint8_t *BroxGetMacAddress(BROX_ADAPTER_NODE *Node);
BROX_TEST_STATISTICS *BroxGetTestStatistics(BROX_ADAPTER_NODE *Node);
void *BroxGetHwStatisticsBuffer(BROX_ADAPTER_NODE *Node);
uint32_t BroxGetInitFlags(const BROX_ADAPTER_NODE *Node);
int32_t BroxGetTestProgress(const BROX_ADAPTER_NODE *Node);
KEP_LINK_STATE *BroxGetLinkState(BROX_ADAPTER_NODE *Node);

// ---- Periodic test callback and random values ---------------------------------------

[[nodiscard]] KEP_STATUS BroxSetTxRxCallback(BROX_ADAPTER_NODE *Node, BROX_TXRX_CALLBACK_FUNCTION Callback, uint32_t Interval,
                               void *Argument);
[[nodiscard]] KEP_STATUS BroxClearTxRxCallback(BROX_ADAPTER_NODE *Node);
void _BroxShuffleRandomPermutation(BROX_ADAPTER_NODE *Node, uint8_t Reset);
void _BroxSeedRandom(void);
uint32_t _BroxRandom(void);

// ---- Multi-adapter table ------------------------------------------------------------

[[nodiscard]] KEP_STATUS BroxAddMultipleAdapterEntry(BROX_ADAPTER_NODE *Node, const uint8_t *MacAddress, uint32_t Role);
BROX_MULTI_ADAPTER_ENTRY *BroxGetMultipleAdapterTable(void);
uint32_t BroxGetMultipleAdapterCount(void);
[[nodiscard]] KEP_STATUS BroxClearMultipleAdapterTable(void);

// ---- Open and release ---------------------------------------------------------------

[[nodiscard]] KEP_STATUS BroxInitializeAdapterNodeSafe(KEP_DEVICE_LOCATION Location, const void *Record, uint32_t RecordSize,
                                         uint8_t Initialize, uint32_t Flags, BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS BroxInitializeAdapter(uint32_t Flags, BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS BroxInitializeAdapterNode(KEP_DEVICE_LOCATION Location, const void *Record, uint8_t Initialize,
                                     uint32_t Flags, BROX_ADAPTER_NODE *Node);
void BroxInitializeAdapterNodeFromLocation(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS BroxReleaseAdapter(BROX_ADAPTER_NODE *Node);

// ---- Family hooks -------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _BroxInitializeFunctionTable(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node);
void _BroxClearFunctionTable(BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS _BroxInstallOlviHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS _BroxInstallTeskHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS _BroxInstallDorvHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS _BroxInstallSivoHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node);

// ---- Virtual functions --------------------------------------------------------------

[[nodiscard]] KEP_STATUS BroxGenerateVirtualAdapterList(KEP_ADAPTER_HANDLE Handle, BROX_ADAPTER_LIST *List);
void _BroxScanForVirtualAdapters(KEP_ADAPTER_HANDLE Handle, BROX_ADAPTER_LIST *List);
BROX_ADAPTER_LIST BroxInitializeVirtualAdapters(BROX_ADAPTER_NODE *Node, uint32_t Maximum);

// ---- Test support -------------------------------------------------------------------

// Clears the ID filter and the multi-adapter table as in a new process.
void BroxResetLayerStateForTest(void);
// Puts a stand-in in front of the access layer's KepInitializeAdapter for
// the opens of this library (null restores the access layer's own).
typedef KEP_STATUS (*BROX_KEP_INITIALIZE_ADAPTER)(KEP_DEVICE_LOCATION Location, void *Device,
                                                  KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);
void _BroxSetKepInitializeAdapterForTest(BROX_KEP_INITIALIZE_ADAPTER Function);
