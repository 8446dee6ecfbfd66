// The statistics record of the 10-gigabit module: 200 counters kept in the
// adapter interface; each read adds the clear-on-read hardware counters to
// them and copies the whole record out. The register of each counter is a
// table row; the J21 differs in a few rows and in its corrections.
#include <cstring>

#include "kepfunctiontable.h"
#include "tesk_api.h"
#include "tesk_diag.h"
#include "tesk_diag_regs.h"

using namespace tesk_diag;

namespace {

// A run of Count counters from First, counter First + i reading Base + Step * i.
// Wide rows read a 64-bit pair (low at Base, high at Base + 4).
struct COUNTER_RUN {
    uint32_t First;
    uint32_t Count;
    uint32_t Base;
    uint32_t Step;
    bool Wide;
};

constexpr COUNTER_RUN kCommonRuns[] = {
    {1, 1, 0x4004, 0, false},   {2, 1, 0x4008, 0, false},   {3, 1, 0x4010, 0, false},
    {5, 8, 0x3FA0, 4, false},   {13, 1, 0x4034, 0, false},  {14, 1, 0x4038, 0, false},
    {15, 1, 0x4040, 0, false},  {16, 1, 0x3F60, 0, false},  {18, 1, 0x3F68, 0, false},
    {20, 8, 0x3F00, 4, false},  {36, 8, 0x3F20, 4, false},  {64, 8, 0x3FC0, 4, false},
    {72, 6, 0x40A4, 4, false},  {78, 1, 0xCF90, 0, false},  {82, 8, 0x40D8, 4, false},
    {90, 1, 0x4120, 0, false},  {91, 16, 0x1030, 0x40, false}, {107, 16, 0x6030, 0x40, false},
    {123, 16, 0x1034, 0x40, false},
};

// J23 and later.
constexpr COUNTER_RUN kLaterRuns[] = {
    {17, 1, 0x41A4, 0, false}, {19, 1, 0x41A8, 0, false}, {28, 8, 0x4140, 4, false},
    {44, 8, 0x4160, 4, false}, {52, 10, 0x405C, 4, false}, {62, 1, 0x4088, 0, true},
    {63, 1, 0x4090, 0, true},  {79, 1, 0x40C0, 0, true},   {139, 16, 0x8700, 8, false},
};

// The J21: its own rows, the 32-bit high halves, and the corrections below.
constexpr COUNTER_RUN kJ21Runs[] = {
    {17, 1, 0x3F60, 0, false}, {19, 1, 0xCF68, 0, false}, {28, 8, 0xCF00, 4, false},
    {44, 8, 0xCF20, 4, false}, {52, 6, 0x405C, 4, false}, {59, 1, 0x4078, 0, false},
    {61, 1, 0x4080, 0, false}, {62, 1, 0x408C, 0, false}, {63, 1, 0x4094, 0, false},
    {79, 1, 0x40C4, 0, false}, {139, 16, 0x6034, 0x40, false},
};

constexpr uint32_t kJ21MissedSum = 4, kJ21MissedFirst = 5, kJ21MissedCount = 8;
constexpr uint32_t kJ21Counter58 = 58, kJ21Register58 = 0x4074;
constexpr uint32_t kJ21Counter60 = 60, kJ21Register60 = 0x407C;
// J46 PHY counters (MMD 3), high word shifted by 16.
constexpr uint32_t kPhyCounterA = 194, kPhyCounterB = 195;
constexpr uint32_t kPhyMmd = 3;
constexpr uint32_t kPhyCounterALow = 59424, kPhyCounterAHigh = 59425;
constexpr uint32_t kPhyCounterBLow = 59408, kPhyCounterBHigh = 59409, kPhyCounterBHighBits = 0x1F;

template <size_t N>
void AddRuns(KEP_ADAPTER_HANDLE Handle, uint64_t *Counters, const COUNTER_RUN (&Runs)[N])
{
    for (const COUNTER_RUN &run : Runs) {
        for (uint32_t i = 0; i < run.Count; i++) {
            const uint32_t offset = run.Base + run.Step * i;
            uint64_t value = Read(Handle, offset);
            if (run.Wide) {
                value |= static_cast<uint64_t>(Read(Handle, offset + 4)) << 32;
            }
            Counters[run.First + i] += value;
        }
    }
}

uint32_t PhyWord(tesk_hw *Hw, uint32_t Register)
{
    uint16_t value = 0;
    (void)tesk_read_phy_reg(Hw, Register, kPhyMmd, &value);
    return value;
}

void AddJ46PhyCounters(KEP_ADAPTER_HANDLE Handle, uint64_t *Counters)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (MacTypeOf(Handle) != KEP_MAC_TYPE_10G_J46 || hw == nullptr || hw->mac.fpga_platform) {
        return;
    }
    Counters[kPhyCounterA] += PhyWord(hw, kPhyCounterALow) | (PhyWord(hw, kPhyCounterAHigh) << 16);
    Counters[kPhyCounterB] += PhyWord(hw, kPhyCounterBLow) | ((PhyWord(hw, kPhyCounterBHigh) & kPhyCounterBHighBits) << 16);
}

// The J21's corrections: the missed-packet sum, and the two counters that
// lose an overlapping register's value.
void AddJ21Corrections(KEP_ADAPTER_HANDLE Handle, uint64_t *Counters, const uint64_t *Before)
{
    uint64_t missed = 0;
    for (uint32_t i = 0; i < kJ21MissedCount; i++) {
        missed += Counters[kJ21MissedFirst + i] - Before[kJ21MissedFirst + i];
    }
    Counters[kJ21MissedSum] += missed;
    Counters[kJ21Counter58] += Read(Handle, kJ21Register58);
    if (Counters[kJ21Counter58] >= missed) {
        Counters[kJ21Counter58] -= missed;
    }
    const uint64_t value59 = Counters[kJ21Counter58 + 1] - Before[kJ21Counter58 + 1];
    Counters[kJ21Counter60] += Read(Handle, kJ21Register60);
    if (Counters[kJ21Counter60] >= value59) {
        Counters[kJ21Counter60] -= value59;
    }
}

KEP_STATUS Statistics(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size, bool J21Form)
{
    if (Size < TESK_STATISTICS_BYTES) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)KepUpdatePacketCounters(Handle, true, true);
    (void)KepGetReceiveErrorCount(Handle);
    uint64_t *counters = interface->Statistics;
    uint64_t before[TESK_STATISTICS_COUNTERS];
    std::memcpy(before, counters, sizeof(before));
    AddRuns(Handle, counters, kCommonRuns);
    if (J21Form) {
        AddRuns(Handle, counters, kJ21Runs);
        AddJ21Corrections(Handle, counters, before);
    } else {
        AddRuns(Handle, counters, kLaterRuns);
        AddJ46PhyCounters(Handle, counters);
    }
    std::memcpy(Buffer, counters, TESK_STATISTICS_BYTES);
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepTeskGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size)
{
    return Statistics(Handle, Buffer, Size, false);
}

KEP_STATUS _KepTeskGetAdapterStatisticsJ21(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size)
{
    // A J21 of PCI revision 0 counts as the later generations do.
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    return Statistics(Handle, Buffer, Size, adapter == nullptr || adapter->RevisionId != 0);
}
