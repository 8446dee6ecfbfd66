// The on-chip packet buffer (FIFO) of the 1-gigabit MACs: the receive /
// transmit split, the FIFO size and region boundaries, dword access to the
// buffer through the direct or the indirect window, the per-queue internal
// memory, and the largest frame the adapter takes.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// Packet-buffer allocation modes.
#define OLVI_PBA_MODE_DEFAULT 0u
#define OLVI_PBA_MODE_RX_MIN 1u
#define OLVI_PBA_MODE_RX_MAX 2u

// Regions of the region read and the split.
#define OLVI_PB_REGION_RX 0u
#define OLVI_PB_REGION_TX 1u
#define OLVI_PB_REGION_THIRD 2u
#define OLVI_PB_REGION_Q70_3 3u
#define OLVI_PB_REGION_RAW 4u


[[nodiscard]] KEP_STATUS _KepOlviSetPacketBufferAllocation(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
[[nodiscard]] KEP_STATUS _KepOlviGetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);

uint32_t _KepOlviGetFifoSize(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetFifoSizeQ61(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetFifoSizeQ64(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetFifoSizeQ70(KEP_ADAPTER_HANDLE Handle);

[[nodiscard]] KEP_STATUS _KepOlviReadFifo32(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteFifo32(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOlviReadFifo32Q61(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteFifo32Q61(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOlviReadFifo32Q64(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteFifo32Q64(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOlviReadFifo32Q70(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteFifo32Q70(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOlviReadPacketBufferQ64(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Region,
                                                     uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviReadPacketBufferQ70(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Region,
                                                     uint32_t *Value);

// Region boundaries in dwords, [*Start, *End). The slot forms take the
// transmit flag (region 1 when set, else region 0).
[[nodiscard]] KEP_STATUS _KepOlviGetPacketBufferRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Region, uint32_t *Start,
                                                       uint32_t *End);
[[nodiscard]] KEP_STATUS _KepOlviGetPacketBufferSplit(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start,
                                                      uint32_t *End);
[[nodiscard]] KEP_STATUS _KepOlviGetPacketBufferSplitQ61(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start,
                                                         uint32_t *End);
[[nodiscard]] KEP_STATUS _KepOlviGetPacketBufferSplitQ64(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start,
                                                         uint32_t *End);
[[nodiscard]] KEP_STATUS _KepOlviGetPacketBufferSplitQ70(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start,
                                                         uint32_t *End);

uint32_t _KepOlviGetQueueMemorySize(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviGetQueueMemoryRange(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start,
                                                     uint32_t *End);
[[nodiscard]] KEP_STATUS _KepOlviReadQueueMemory(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value);
