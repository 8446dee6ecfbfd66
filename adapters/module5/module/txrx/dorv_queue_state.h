// The state side of the 40-gigabit diagnostic queues: enabling and
// disabling a queue with its status polls, the enable state, the queue
// counts and current indexes, storing bad packets, and the transmit and
// receive units (nothing to do on this family).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define DORV_QTX_ENA(q) (0x100000u + 4u * (q))
#define DORV_QRX_ENA(q) (0x120000u + 4u * (q))
#define DORV_QTX_PRE_DISABLE(g) (0xE6500u + 4u * ((g) / 128u))
#define DORV_QUEUE_ENABLE_REQUEST 0x1u
#define DORV_QUEUE_ENABLE_STATUS 0x4u
#define DORV_PRE_DISABLE_SET 0x40000000u
#define DORV_PRE_DISABLE_CLEAR 0x80000000u
#define DORV_STORE_BAD_PACKETS 0x256BE0u
#define DORV_STORE_BAD_PACKETS_ENABLE 0x80000000u

KEP_STATUS _KepDorvEnableQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Transmit);
KEP_STATUS _KepDorvDisableQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Transmit);
bool _KepDorvIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit);
uint32_t _KepDorvGetTxQueueCount(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepDorvGetRxQueueCount(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepDorvGetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepDorvGetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepDorvSetStoreBadPackets(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepDorvSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepDorvSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
