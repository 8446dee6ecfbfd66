// The diagnostics library's smaller services on an adapter node, for its
// callers and its own tests: the test statistics, parameter records, test
// packets built from a parameter record, the link wait, the corrupt-packet
// store, the interrupt tests' memory, register scripts, random offload
// tables, the EEE tests' callback, repeated resets and the thin entries of
// the remaining family hooks.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "broxtxrx_parameters.h"
#include "kepadapterrecords.h"
#include "kepstatus.h"

// The packet format of a preset parameter record: type 2 with pattern 0.
#define BROX_PRESET_PACKET_FORMAT 0xFF020000ull
// Every custom packet format carries these bits above its type and variant.
#define BROX_CUSTOM_PACKET_FORMAT_BITS 0xFF000000ull
// The most user payload a built test packet takes.
#define BROX_MAX_TEST_PAYLOAD 16384u

// Zeroes the node's test counters, the adapter's statistics and the per-queue
// received counts (their in-use marks stay); 1 for a null node.
KEP_STATUS BroxClearStatistics(BROX_ADAPTER_NODE *Node);

// A zero-filled parameter record, or null; a preset record clears the
// statistics at start and sends type-2 packets. Freed with KepFreeMemory.
BROX_TXRX_PARAMETERS *BroxAllocateTxrxParameters(uint8_t Preset);

// Builds the test packet the parameters describe into Buffer and returns its
// length; 0 when the node, the parameters or the buffer is null. A null
// destination is the broadcast address; the payload is capped at 16,384 bytes.
uint32_t BroxBuildTransmitPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 const uint8_t *Destination, uint32_t PayloadSize, const uint8_t *Payload,
                                 uint8_t *Buffer);

// Builds a packet of one type and variant of the given size into Buffer with
// a preset record of its own; 0 when the node or the buffer is null or no
// record can be had.
uint32_t BroxBuildCustomPacket(BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t PacketType,
                               uint32_t PacketVariant, uint32_t PacketSize, const uint8_t *Payload,
                               uint32_t PayloadSize, uint8_t *Buffer);

// True when the node's link became valid within the time-out; false for a
// null node.
bool BroxPollForValidLinkState(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds);

// The packet-by-type builders' name for BroxBuildCustomPacket, with the
// variant called the payload pattern.
uint32_t _BroxBuildCustomPacket(BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t PacketType,
                                uint32_t Pattern, uint32_t PacketSize, const uint8_t *UserData,
                                uint32_t UserDataLength, uint8_t *Buffer);

// ---- The corrupt-packet store -------------------------------------------------------

// The node's record of the last failed packet compare, or null when no
// failed compare is stored (or for a null node).
BROX_CORRUPT_PACKET_STORE *BroxGetCorruptPacketStore(BROX_ADAPTER_NODE *Node);

// ---- MSI and MSI-X test memory --------------------------------------------------------

// One enabled MSI-X vector (24 bytes), in MsixVectors of the node.
typedef struct {
    uint64_t MessageAddress;  // physical address of the vector's slot in the message page
    uint32_t *Slot;           // the slot in the page
    uint32_t ClearMask;       // the cause bit inverted
    uint32_t CauseBit;
} BROX_MSIX_VECTOR;
static_assert(sizeof(BROX_MSIX_VECTOR) == 24);
// The node's MSI-X vectors, and the message word a vector's slot holds (read
// from the kernel driver's memory through its copy routine).
BROX_MSIX_VECTOR *_BroxMsixVectorsOf(const BROX_ADAPTER_NODE *Node);
uint32_t _BroxMsixMessageOf(const BROX_MSIX_VECTOR &Vector);

// The size and alignment of each message page.
#define BROX_MSI_MESSAGE_PAGE_SIZE 4096u

// One vector record per set bit of the adapter's MSI-X cause mask with a
// DMA page its messages land in, and an MSI message page when the adapter
// has MSI. What cannot be had stays empty (a count of 0, a null page).
void BroxAllocateMsiTestMemory(BROX_ADAPTER_NODE *Node);
// Frees what BroxAllocateMsiTestMemory set up and empties the fields; the
// interrupt tests call it when they finish.
void _BroxFreeMsiTestMemory(BROX_ADAPTER_NODE *Node);

// ---- Register scripts ------------------------------------------------------------------

// Replaces the node's script with the one parsed from the file; 0 for a null
// node or path, 0xC86B8016 when the file cannot be opened, else the parse
// status (a syntax error's line through Line when given).
KEP_STATUS BroxLoadRegisterScript(BROX_ADAPTER_NODE *Node, const char *Path, uint32_t *Line);
// Runs the node's script; 1 for a null node.
KEP_STATUS BroxRunRegisterScript(BROX_ADAPTER_NODE *Node, uint32_t *FailingOffset, uint32_t *ValueRead,
                                 uint32_t *FailingLine);
// Loads the script and runs it when it parsed; a parse failure's line goes
// to FailingLine.
KEP_STATUS BroxLoadAndRunRegisterScript(BROX_ADAPTER_NODE *Node, const char *Path, uint32_t *FailingOffset,
                                        uint32_t *ValueRead, uint32_t *FailingLine);
// The register-table test over Count rows; the node and table are required
// (else 1). ResultWord may be null.
KEP_STATUS BroxRegisterTableTest(BROX_ADAPTER_NODE *Node, BROX_REGISTER_TEST_ENTRY *Table, uint32_t Count,
                                 int32_t *ResultWord);

// ---- Control packets and frames ------------------------------------------------------

// A control packet with Command and DataSize bytes of Data to Destination;
// 1 without node or destination.
KEP_STATUS BroxSendCommandPacket(BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t Command,
                                 const void *Data, uint32_t DataSize);
// Waits for a bridge control frame on the adapter (the engine's wait):
// *Found tells whether one came.
KEP_STATUS BroxWaitForControlFrame(KEP_ADAPTER_HANDLE *Handle, uint32_t TimeoutMilliseconds, uint8_t *Found,
                                   int32_t *StopFlag);

// ---- IEEE test modes --------------------------------------------------------------------

// The IEEE test of TestId run until *Done reads 1 (the three further
// values are accepted for the callers that pass them), or set up with two
// pattern values; 1 without node or done flag.
KEP_STATUS BroxRunIeeeTest(BROX_ADAPTER_NODE *Node, uint32_t TestId, int *Done, uint32_t First = 0,
                           uint32_t Second = 0, uint32_t Third = 0);
KEP_STATUS BroxRunIeeeTestWithValues(BROX_ADAPTER_NODE *Node, uint32_t TestId, uint32_t First, uint32_t Second,
                                     int *Done);
// The 10-gigabit adapter's four test bits as flag bytes, read or set (a
// non-zero byte of Bits sets its bit); 1 for a null handle pointer.
KEP_STATUS BroxGetIeeeTestBits(KEP_ADAPTER_HANDLE *Handle, uint8_t *Bits);
KEP_STATUS BroxSetIeeeTestBits(KEP_ADAPTER_HANDLE *Handle, uint32_t Bits);

// ---- Random offload tables ------------------------------------------------------------

// Fills the SA entries added since the table installed last at random,
// zeroes the ones dropped since, and installs the table; 1 when the table
// or its entries are null.
KEP_STATUS BroxFillIpSecSaTable(KEP_ADAPTER_HANDLE *Handle, KEP_IPSEC_SA_TABLE *Table);
// The same for the five-tuple filters; a configuration without an entry
// array gets a zeroed one of the adapter's filter count (the caller frees
// it with KepFreeMemory). 1 when the handle pointer or configuration is null.
KEP_STATUS BroxFillTupleFilterTable(KEP_ADAPTER_HANDLE *Handle, KEP_TUPLE_FILTER_CONFIGURATION *Configuration);

// ---- EEE test callback and resets -----------------------------------------------------

// The argument of BroxEeeTestCallback.
typedef struct {
    BROX_ADAPTER_NODE *Node;
    int32_t *StopFlag;
    KEP_STATUS *Status;
    uint64_t ElapsedMilliseconds;
    uint8_t Finished;
} BROX_EEE_CALLBACK_CONTEXT;

// The most time an EEE test waits for low-power idle.
#define BROX_EEE_TEST_TIME_LIMIT_MS 30000u
// The EEE parameters the tests read and set (KepGetEeeParameter): the three
// whose conjunction tells whether EEE is on, the forced EEE
// autonegotiation, and the one that reads 0 once low-power idle was seen.
#define BROX_EEE_PARAMETER_TRANSMIT 1u
#define BROX_EEE_PARAMETER_RECEIVE 2u
#define BROX_EEE_PARAMETER_FLOW_CONTROL 3u
#define BROX_EEE_PARAMETER_FORCE_AUTONEG 5u
#define BROX_EEE_PARAMETER_LPI_PENDING 7u

// The EEE tests' periodic callback (a BROX_EEE_CALLBACK_CONTEXT argument):
// counts the time, ends the test with 0xC86B8022 past 30 s, and ends it
// when the adapter's EEE parameter 7 reads 0.
void BroxEeeTestCallback(void *Context);

// Resets the adapter again and again, counting, until another party sets
// the done flag; 1 when the handle pointer or the done flag is null.
KEP_STATUS BroxResetAdapterUntilDone(KEP_ADAPTER_HANDLE *Handle, volatile uint8_t *Done, uint32_t *ResetCount);

// ---- Thin hook entries ----------------------------------------------------------------
// Each hands its arguments to the node's hook: 1 for a null node and
// 0xC86A0003 for an empty slot unless said otherwise.

// The throughput hook samples the byte counts itself: it takes the node
// alone, and the five values are not handed on.
KEP_STATUS BroxUpdateThroughput(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                                uint64_t Fourth, uint64_t Fifth);
KEP_STATUS BroxGetTransmittedBytes(BROX_ADAPTER_NODE *Node, uint64_t *Bytes);
KEP_STATUS BroxGetReceivedBytes(BROX_ADAPTER_NODE *Node, uint64_t *Bytes);
// A null summary returns 1.
KEP_STATUS BroxGetHwStatisticsSummary(BROX_ADAPTER_NODE *Node, uint64_t *Summary);
// A null output returns 1.
KEP_STATUS BroxGetHwStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Statistics);
// A null quality returns 1.
KEP_STATUS BroxGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
// Any null pointer returns 1; without an answer from the hook (an empty
// slot or "not implemented") the outputs are 0, 1 and 0 and the entry
// answers 0xC86A0003.
KEP_STATUS BroxGetXrqStatus(BROX_ADAPTER_NODE *Node, uint32_t *First, uint32_t *Second, uint32_t *Third,
                            uint32_t FirstValue, uint32_t SecondValue);
// Prints "Setting Qorvix for test" first.
KEP_STATUS BroxSetupQorvixForTest(BROX_ADAPTER_NODE *Node, uint32_t *AddressCount, uint32_t *PoolCount,
                                  uint32_t *QueueStride, bool *StrideFlag, uint8_t Enable);
// Both print "Setting device filters for cloud traffic" first.
KEP_STATUS BroxConfigureCloudFilters(BROX_ADAPTER_NODE *Node, uint8_t Mode, void *Data);
KEP_STATUS BroxConfigureCloudFiltersAlt(BROX_ADAPTER_NODE *Node, uint8_t Mode, void *Data);
KEP_STATUS BroxCallSpareHookA(BROX_ADAPTER_NODE *Node, uint64_t First, uint8_t Second, uint64_t Third,
                              uint64_t Fourth, uint64_t Fifth);
// A null node or an empty slot returns 0.
KEP_STATUS BroxCallSpareHookB(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                              uint64_t Fourth, uint64_t Fifth);
KEP_STATUS BroxCallLaterMacTest(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                                uint64_t Fourth, uint64_t Fifth);
KEP_STATUS BroxCallHardwareAlarmHook(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                                     uint64_t Fourth, uint64_t Fifth);
// What every entry answers that the library does not offer.
KEP_STATUS _BroxNotImplemented(void);
