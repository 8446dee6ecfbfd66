// The packet counters of a 40-gigabit port for the diagnostics: 88 of the
// statistics record's 107 totals follow port registers (+ 8 x port) and the
// main VSI's registers (+ 8 x VSI number), each 32 or 40 bits wide; a total
// takes in what its register moved since it was last read, wrapping at the
// register's width.
#include <cstring>

#include "devicegen_ops_i.h"
#include "dorv_i.h"
#include "dorv_txrx.h"
#include "kepregister.h"

namespace {
enum Group : uint8_t { kOther = 0, kTransmit = 1, kReceive = 2 };
enum Base : uint8_t { kPort = 0, kVsi = 1 };

// A run of counters: the first total, how many, the first register and the
// step between registers.
struct CounterRun {
    uint8_t first;
    uint8_t count;
    uint32_t offset;
    uint32_t step;
    uint8_t width;
    Group group;
    Base base;
};

constexpr CounterRun kCounters[] = {
    {0, 1, 0x300000, 0, 40, kReceive, kPort},
    {1, 3, 0x3005A0, 0x20, 40, kReceive, kPort},
    {4, 1, 0x300600, 0, 32, kReceive, kPort},
    {6, 1, 0x300680, 0, 40, kTransmit, kPort},
    {7, 3, 0x3009C0, 0x20, 40, kTransmit, kPort},
    {10, 1, 0x348000, 0, 32, kTransmit, kPort},
    {14, 1, 0x300080, 0, 32, kOther, kPort},
    {15, 1, 0x3000E0, 0, 32, kOther, kPort},
    {16, 1, 0x3000C0, 0, 32, kOther, kPort},
    {17, 1, 0x300020, 0, 32, kOther, kPort},
    {18, 1, 0x300040, 0, 32, kOther, kPort},
    {19, 1, 0x3000A0, 0, 32, kOther, kPort},
    {20, 1, 0x300140, 0, 32, kOther, kPort},
    {21, 1, 0x300160, 0, 32, kOther, kPort},
    {22, 8, 0x300180, 0x20, 32, kOther, kPort},
    {30, 8, 0x300280, 0x20, 32, kOther, kPort},
    {38, 1, 0x300980, 0, 32, kOther, kPort},
    {39, 1, 0x3009A0, 0, 32, kOther, kPort},
    {40, 8, 0x300780, 0x20, 32, kOther, kPort},
    {48, 8, 0x300880, 0x20, 32, kOther, kPort},
    {56, 8, 0x300380, 0x20, 32, kOther, kPort},
    {64, 5, 0x300480, 0x20, 40, kReceive, kPort},
    {70, 1, 0x300520, 0, 40, kReceive, kPort},
    {71, 1, 0x300100, 0, 32, kOther, kPort},
    {72, 1, 0x300560, 0, 32, kOther, kPort},
    {73, 1, 0x300120, 0, 32, kOther, kPort},
    {75, 1, 0x300580, 0, 32, kOther, kPort},
    {76, 5, 0x3006A0, 0x20, 40, kTransmit, kPort},
    {82, 1, 0x300740, 0, 40, kTransmit, kPort},
    {83, 1, 0x300060, 0, 32, kOther, kPort},
    {94, 1, 0x358000, 0, 40, kReceive, kVsi},
    {95, 3, 0x36C000, 0xC00, 40, kReceive, kVsi},
    {98, 1, 0x310000, 0, 32, kReceive, kVsi},
    {99, 1, 0x36E400, 0, 32, kReceive, kVsi},
    {100, 1, 0x328000, 0, 40, kTransmit, kVsi},
    {101, 3, 0x33C000, 0xC00, 40, kTransmit, kVsi},
    {105, 1, 0x344000, 0, 32, kTransmit, kVsi},
};
constexpr uint32_t kReceiveErrors = 14;
constexpr uint32_t kReceiveErrorRegister = 0x300080;
constexpr uint32_t kRegisterStride = 8;

uint64_t ReadCounter(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Width)
{
    uint64_t value = KepReadMacRegister32Value(Handle, Offset);
    if (Width > 32) {
        value |= static_cast<uint64_t>(KepReadMacRegister32Value(Handle, Offset + 4)) << 32;
    }
    return value & ((1ull << Width) - 1);
}

void Update(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive, bool All)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    for (const CounterRun &run : kCounters) {
        const bool wanted = All || (Transmit && run.group == kTransmit) || (Receive && run.group == kReceive);
        if (!wanted) {
            continue;
        }
        const uint32_t index = run.base == kVsi ? hw->vsi_info.vsi_number : hw->port;
        for (uint32_t k = 0; k < run.count; k++) {
            const uint32_t total = run.first + k;
            const uint64_t raw = ReadCounter(Handle, run.offset + run.step * k + kRegisterStride * index, run.width);
            hw->stats[total] += (raw - hw->stats_last[total]) & ((1ull << run.width) - 1);
            hw->stats_last[total] = raw;
        }
    }
}
} // namespace

KEP_STATUS _KepDorvUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive)
{
    Update(Handle, Transmit, Receive, false);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvClearAdapterStatistics(KEP_ADAPTER_HANDLE Handle)
{
    Update(Handle, false, false, true);
    std::memset(_KepDorvHw(Handle)->stats, 0, sizeof(_KepDorvHw(Handle)->stats));
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Size < sizeof(hw->stats)) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    Update(Handle, false, false, true);
    std::memcpy(Buffer, hw->stats, sizeof(hw->stats));
    return KEP_SUCCESS;
}

uint64_t _KepDorvGetReceiveErrorCount(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    hw->stats[kReceiveErrors] = KepReadMacRegister32Value(Handle, kReceiveErrorRegister + kRegisterStride * hw->port);
    return hw->stats[kReceiveErrors] - hw->stats_last[kReceiveErrors];
}
