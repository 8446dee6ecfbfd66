// What the QAV test's parts share: their message categories, the transmit
// control and per-queue packet counter registers, and the time source.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxdiag_msi.h"
#include "kepregister.h"
#include "keptxrx.h"

namespace olvi_qav {
inline constexpr uint32_t kBenchCategory = 1u;
inline constexpr uint32_t kConfigCategory = 0x100000u;
inline constexpr uint32_t kTxControl = 0x400;
inline constexpr uint32_t kTxEnable = 0x2u;
inline constexpr uint32_t kPacketSize = 1024;
inline constexpr uint32_t kCounterBase = 0x10014;
inline constexpr uint32_t kCounterStride = 0x100;

// A queue's transmitted-packet counter (a read clears it).
inline uint32_t ReadCounter(BROX_ADAPTER_NODE *Node, uint32_t Queue)
{
    return _BroxReadTestRegister(Node->AdapterHandle, kCounterBase + kCounterStride * Queue);
}

// The adapter's time in nanoseconds.
inline uint64_t NowNs(BROX_ADAPTER_NODE *Node)
{
    uint64_t time = 0;
    (void)KepReadTimesyncSystemTime(Node->AdapterHandle, &time);
    return time;
}
} // namespace olvi_qav
