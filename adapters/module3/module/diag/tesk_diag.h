// The 10-gigabit module's diagnostic operations: IEEE 1588 time stamps and
// the system clock, wake-up filters, tag parsing, the offload word, FCoE
// receive filtering, the statistics record, packet-buffer regions, the
// packet-context record, the EtherType filter and DCE mode; the offload
// mode switch and the set-ups it runs (time sync, MAC security, IPsec and
// the receive filters); and the bypass controller.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"


// ---- Time stamps and the system clock ---------------------------------------------
KEP_STATUS _KepTeskCheckTimesyncTimestamps(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskReadTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, uint64_t *Time);
KEP_STATUS _KepTeskReadTxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp);
KEP_STATUS _KepTeskClearTxTimestamp(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskReadRxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp);
KEP_STATUS _KepTeskClearRxTimestamp(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskReadRxTimestampSequenceId(KEP_ADAPTER_HANDLE Handle, uint16_t *SequenceId);
KEP_STATUS _KepTeskAdjustTimesyncFrequency(KEP_ADAPTER_HANDLE Handle, uint64_t Base, int64_t Adjustment);

// ---- Time-synchronization set-up --------------------------------------------------
KEP_STATUS _KepTeskSetDefaultTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskSetupTimesync(KEP_ADAPTER_HANDLE Handle, bool LoadDefaults, bool Enable);
KEP_STATUS _KepTeskSetTimesyncIncrement(KEP_ADAPTER_HANDLE Handle, uint64_t PeriodValue, uint64_t PeriodExponent);
KEP_STATUS _KepTeskWriteTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, uint64_t Time);
KEP_STATUS _KepTeskAdjustTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, int64_t Offset);

// ---- Small diagnostic operations --------------------------------------------------
uint32_t _KepTeskGetRssRedirectionEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Entry);
KEP_STATUS _KepTeskSetWakeUpFilters(KEP_ADAPTER_HANDLE Handle, uint32_t Filters);
KEP_STATUS _KepTeskClearWakeUpStatus(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskGetWakeUpStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Status);
// Kind 0x10000000, 0x20000000 or 0x40000000; the three numbers are optional.
KEP_STATUS _KepTeskGetTagParserConfig(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *First, void *Second,
                                      void *Number0, void *Number1, void *Number2);
KEP_STATUS _KepTeskSetDoubleVlan(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepTeskSetSiaTagParserConfig(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint32_t Second);
KEP_STATUS _KepTeskSetVxlanUdpPort(KEP_ADAPTER_HANDLE Handle, uint16_t Port);
KEP_STATUS _KepTeskInitOffloadCapabilities(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS KepTeskEnableRxFcoeFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepTeskSetFcoeLegacyMode(KEP_ADAPTER_HANDLE Handle, bool Legacy);
KEP_STATUS _KepTeskGetPacketBufferRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t *Start, uint32_t *End);
// The table's form: the receive region (kind 0) or the one after it.
KEP_STATUS _KepTeskGetPacketBufferRange(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start, uint32_t *End);
KEP_STATUS _KepTeskGetQueueMemoryRange(KEP_ADAPTER_HANDLE Handle, bool TransmitPart, uint32_t *Start, uint32_t *End);
KEP_STATUS _KepTeskUpdatePacketContextInfo(KEP_ADAPTER_HANDLE Handle, char *Context);
uint32_t _KepTeskGetIpsecSaCount(KEP_ADAPTER_HANDLE Handle, void *Unused);
KEP_STATUS _KepTeskSetupEthertypeFilter(KEP_ADAPTER_HANDLE Handle, uint8_t Queue, uint8_t Filter, uint16_t Ethertype,
                                        uint8_t Enable);

// Multi-class DCE: FIFO layouts, the class-to-queue maps and a queue per
// class selected; the class count (8) out.
KEP_STATUS _KepTeskEnableDceMode(KEP_ADAPTER_HANDLE Handle, bool Enable, uint32_t *QueueCount);
KEP_STATUS _KepTeskEnableDceModeJ21(KEP_ADAPTER_HANDLE Handle, bool Enable, uint32_t *QueueCount);

// ---- Packet and queue memory ------------------------------------------------------
// Dword Dword of the queue memory (receive part first, then transmit);
// 1 beyond it. J21 through its line windows, the later generations
// through the indexed window and the transmit line window.
KEP_STATUS _KepTeskReadPacketBufferDword(KEP_ADAPTER_HANDLE Handle, uint32_t Dword, uint32_t *Value);
KEP_STATUS _KepTeskReadQueueMemoryDword(KEP_ADAPTER_HANDLE Handle, uint32_t Dword, uint32_t *Value);
// The indexed window: a selector naming region, line and dword within the
// line, then the data register after 10 µs.
#define TESK_INDEXED_WINDOW_SELECT 0x2F30u
#define TESK_INDEXED_WINDOW_DATA 0x2F34u
#define TESK_INDEXED_WINDOW_SETTLE_US 10u
#define TESK_INDEXED_WINDOW_REGIONS 11u
#define TESK_INDEXED_WINDOW_RECEIVE_REGION 1u
#define TESK_INDEXED_WINDOW_DWORD_SHIFT 9u   // dword within the line, bits 12..9
#define TESK_INDEXED_WINDOW_REGION_SHIFT 13u // region, bits 16..13 (line in bits 8..0)
struct TESK_INDEXED_WINDOW_REGION {
    uint32_t Dwords;
    uint32_t DwordsPerLine;
};
extern const TESK_INDEXED_WINDOW_REGION _KepTeskIndexedWindowRegions[TESK_INDEXED_WINDOW_REGIONS];
uint32_t _KepTeskIndexedWindowSelector(uint32_t Region, uint32_t Index);
// Dword Index of region Region (1-11); 0 beyond the region.
uint32_t _KepTeskReadIndexedWindowDword(KEP_ADAPTER_HANDLE Handle, uint32_t Region, uint32_t Index);

// ---- Fuse word --------------------------------------------------------------------
// The fuse word cut into its fields; valid (status 0) only when field 1
// is 6 to 12, otherwise and for a zero word 0xC86A0003.
struct TESK_FUSE_WORD {
    uint64_t Raw;
    uint32_t Field[8];
    bool Field4Flag;
    bool Field5Flag;
    bool WordFlag;
    bool Valid;
};
KEP_STATUS _KepTeskDecodeFuseWord(KEP_ADAPTER_HANDLE Handle, TESK_FUSE_WORD *Decoded);
KEP_STATUS _KepTeskDecodeFuseWordJ21(KEP_ADAPTER_HANDLE Handle, TESK_FUSE_WORD *Decoded);

// ---- Statistics -------------------------------------------------------------------
#define TESK_STATISTICS_COUNTERS 200u
#define TESK_STATISTICS_BYTES (TESK_STATISTICS_COUNTERS * 8u)
KEP_STATUS _KepTeskGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size);
KEP_STATUS _KepTeskGetAdapterStatisticsJ21(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size);

// ---- Offload mode -----------------------------------------------------------------
KEP_STATUS _KepTeskSetOffloadMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
// _KepTeskSetDefaultOffloadConfigurations is declared with the bring-up (tesk_i.h).

// ---- Descriptor offloads (advanced descriptors as four words) ---------------------
// The data and context words of a transmit for the active offloads, from
// the adapter's packet-context record; SendContext: whether the context
// descriptor must be sent first.
KEP_STATUS _KepTeskSetupOffloadsInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Data, uint32_t *Ctx,
                                             uint8_t *SendContext);
// The offload-mode bits that the descriptor set-up above acts on: checksums
// (0x1, 0x4, 0x8, 0x20000000), segmentation (0x2000, 0x20000), SCTP CRC,
// MAC security, IPsec, time sync, EtherType 0x8886 and FCoE CRC. The other
// bits (RSS, Gorlance and five-tuple filters, receive filter modes) act on
// the receiver only.
#define TESK_DIAG_DESCRIPTOR_OFFLOADS 0x20ABE00Du
KEP_STATUS SetupSctpCrcOffload(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Ctx);
KEP_STATUS SetupFcoeCrcOffload(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Ctx);
KEP_STATUS SetupMacSecInDesc(KEP_ADAPTER_HANDLE Handle, uint32_t *Data);
KEP_STATUS _KepTeskSetupIpsecInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Ctx);
KEP_STATUS _KepTeskSetupTimesyncInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data);
KEP_STATUS _KepTeskSetupEthertype8886InDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Ctx);
// Receive status of a complete advanced descriptor into the flags; each
// answers 0xC86A0005 when it does not apply.
KEP_STATUS _KepTeskDecodeIpsecReceiveStatus(KEP_ADAPTER_HANDLE Handle, const uint32_t *W, uint32_t *Flags);
KEP_STATUS _KepTeskDecodeCrcReceiveStatus(KEP_ADAPTER_HANDLE Handle, const uint32_t *W, uint32_t *Flags);
KEP_STATUS _KepTeskDecodeRssReceiveStatus(KEP_ADAPTER_HANDLE Handle, const uint32_t *W, uint32_t *Flags);
// The three in their order, and the flow-steering log line.
void _KepTeskDecodeReceiveOffloads(KEP_ADAPTER_HANDLE Handle, const uint32_t *W, uint32_t *Flags);

// ---- Bypass controller ------------------------------------------------------------
// _KepTeskSetupBypassInterface is declared with the bring-up (tesk_i.h).
KEP_STATUS _KepTeskSetBypassState(KEP_ADAPTER_HANDLE Handle, uint32_t Field, uint32_t Index);
KEP_STATUS _KepTeskSetBypassValue(KEP_ADAPTER_HANDLE Handle, uint32_t Value);
KEP_STATUS _KepTeskSetBypassFlag(KEP_ADAPTER_HANDLE Handle, bool On);
KEP_STATUS _KepTeskGetBypassState(KEP_ADAPTER_HANDLE Handle, uint32_t Field, uint32_t *State);
KEP_STATUS _KepTeskGetBypassFlagAndValue(KEP_ADAPTER_HANDLE Handle, uint8_t *Flag, uint32_t *Value);
KEP_STATUS _KepTeskClearBypassLog(KEP_ADAPTER_HANDLE Handle);
