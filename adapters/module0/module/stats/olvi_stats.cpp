// Statistics of the 1-gigabit module: the hardware counters (clear on read)
// added into the adapter interface's 86 64-bit totals, handed out as one
// 688-byte block, and cleared.
#include <cstring>

#include "fumo_api.h"
#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "olvi_i.h"
#include "olvi_led_stats.h"
#include "olvi_reg_rw.h"

namespace {

// The MAC ids a counter row applies to.
enum Applies : uint8_t {
    kAll,
    kAbove2,
    kAbove2But70And71,
    kFrom3To62,
    kAbove6,
    kFrom63,
};

// One counter: its total, its register (the low one of a pair), the high
// register of a pair (0 for a 32-bit counter) and the MAC ids it applies to.
struct CounterRow {
    uint8_t Counter;
    uint16_t Low;
    uint16_t High;
    Applies When;
};

// In reading order.
constexpr CounterRow kCounters[] = {
    {2, 0x4008, 0, kAll}, {3, 0x400C, 0, kAbove2}, {4, 0x4010, 0, kAll}, {5, 0x4014, 0, kAll},
    {6, 0x4018, 0, kAll}, {7, 0x401C, 0, kAll}, {8, 0x4020, 0, kAll}, {9, 0x4028, 0, kAll},
    {10, 0x4030, 0, kAll}, {11, 0x4034, 0, kAbove2But70And71}, {12, 0x4038, 0, kAll},
    {13, 0x403C, 0, kFrom3To62},
    {14, 0x4040, 0, kAll}, {15, 0x4048, 0, kAll}, {16, 0x404C, 0, kAll}, {17, 0x4050, 0, kAll},
    {18, 0x4054, 0, kAll}, {19, 0x4058, 0, kAll},
    {20, 0x405C, 0, kAll}, {21, 0x4060, 0, kAll}, {22, 0x4064, 0, kAll}, {23, 0x4068, 0, kAll},
    {24, 0x406C, 0, kAll}, {25, 0x4070, 0, kAll},
    {26, 0x4074, 0, kAll}, {27, 0x4078, 0, kAll}, {28, 0x407C, 0, kAll}, {29, 0x4080, 0, kAll},
    {30, 0x4088, 0x408C, kAll}, {31, 0x4090, 0x4094, kAll},
    {32, 0x40A0, 0, kAll}, {33, 0x40A4, 0, kAll}, {34, 0x40A8, 0, kAll}, {35, 0x40AC, 0, kAll},
    {36, 0x40B0, 0, kAll},
    {37, 0x40B4, 0, kAbove6}, {38, 0x40B8, 0, kAbove6}, {39, 0x40BC, 0, kAbove6},
    {40, 0x40C0, 0x40C4, kAll}, {41, 0x40C8, 0x40CC, kAll},
    {44, 0x40D8, 0, kAll}, {45, 0x40DC, 0, kAll}, {46, 0x40E0, 0, kAll}, {47, 0x40E4, 0, kAll},
    {48, 0x40E8, 0, kAll}, {49, 0x40EC, 0, kAll}, {50, 0x40F0, 0, kAll}, {51, 0x40F4, 0, kAll},
    {52, 0x40F8, 0, kAbove2}, {53, 0x40FC, 0, kAbove2},
    {63, 0x402C, 0, kFrom63}, {64, 0x403C, 0, kFrom63}, {65, 0x4044, 0, kFrom63},
    // Counter 66 reads 0x40FC a second time, not 0x4100.
    {66, 0x40FC, 0, kFrom63},
    {67, 0x4104, 0, kFrom63}, {68, 0x4108, 0, kFrom63}, {69, 0x410C, 0, kFrom63}, {70, 0x4110, 0, kFrom63},
    {71, 0x411C, 0, kFrom63}, {72, 0x4118, 0, kFrom63},
    {73, 0x4124, 0, kFrom63}, {74, 0x4128, 0x412C, kFrom63}, {75, 0x4130, 0x4134, kFrom63},
    {76, 0x4138, 0, kFrom63},
};

bool AppliesTo(Applies When, uint64_t MacId)
{
    switch (When) {
    case kAll: return true;
    case kAbove2: return MacId >= KEP_MAC_TYPE_1G_3;
    case kAbove2But70And71: return MacId >= KEP_MAC_TYPE_1G_3 && MacId != KEP_MAC_TYPE_1G_70 && MacId != KEP_MAC_TYPE_1G_71;
    case kFrom3To62: return MacId >= KEP_MAC_TYPE_1G_3 && MacId <= KEP_MAC_TYPE_1G_62;
    case kAbove6: return MacId > KEP_MAC_TYPE_1G_6;
    case kFrom63: return MacId >= KEP_MAC_TYPE_1G_63;
    }
    return false;
}

} // namespace

KEP_STATUS _KepOlviGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Destination, uint32_t Size)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // The packet counters (42, 43) and the receive error counters (0, 1)
    // belong to the transmit/receive code, which adds them to the totals.
    (void)KepUpdatePacketCounters(Handle, true, true);
    (void)KepGetReceiveErrorCount(Handle);
    for (const CounterRow &row : kCounters) {
        if (!AppliesTo(row.When, adapter->MacType)) {
            continue;
        }
        const uint64_t value = row.High != 0 ? OlviRead64(Handle, row.Low, row.High) : OlviRead32(Handle, row.Low);
        interface->StatisticsTotals[row.Counter] += value;
    }
    if (Destination == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Size < OLVI_STATISTICS_BYTES) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memcpy(Destination, interface->StatisticsTotals, OLVI_STATISTICS_BYTES);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviClearAdapterStatistics(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    fumo_clear_hw_cntrs(&interface->Hw);
    std::memset(interface->StatisticsTotals, 0, sizeof interface->StatisticsTotals);
    return KEP_SUCCESS;
}
