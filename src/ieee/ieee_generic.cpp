// The generic link set-up of an IEEE test: the record's settings and the
// adapter's link settings of the test number.
#include "ieee.h"
#include "ieee_olvi.h"
#include "kepadapter.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {

constexpr uint32_t kExitCategory = 0x8000u;
constexpr uint32_t kSettleMs = 250;
constexpr uint32_t kNoForcedSpeed = 0xFFFFFFFFu;
constexpr uint32_t kKeep = 0xFFFFFFFFu;  // "-": the record keeps its value

// Speed/duplex bits of the link settings.
constexpr uint32_t k10Half = 0x1;
constexpr uint32_t k10Full = 0x2;
constexpr uint32_t k100Half = 0x4;
constexpr uint32_t k100Full = 0x8;
constexpr uint32_t k1000Full = 0x20;
constexpr uint32_t k10GFull = 0x80;

struct GenericRow {
    uint32_t First;
    uint32_t Last;
    uint32_t Speed;
    uint32_t PacketSize;
    uint32_t PacketKind;
    uint32_t DataPattern;
    uint32_t Options[4];
    uint32_t AutonegMode;
    uint32_t TxRxMode;
};

constexpr uint32_t K = kKeep;
// clang-format off
constexpr GenericRow kRows[] = {
    {1, 1,   k10Half,  1500, 0, 6,  {1, 2, 2, 2}, 1, 3},
    {2, 2,   k10Half,  512,  1, 1,  {1, 2, 2, 2}, 1, 3},
    {3, 3,   k10Half,  1500, 0, 5,  {1, 2, 2, 2}, 1, 3},
    {4, 4,   k10Half,  K,    K, K,  {1, 2, 2, 2}, 1, 2},
    {5, 5,   k10Half,  1500, 0, 1,  {1, 2, 2, 2}, 1, 3},
    {6, 6,   k10Half,  K,    K, K,  {2, 2, 2, 2}, 1, 4},
    {7, 7,   k10Half,  1500, 1, 1,  {2, 2, 2, 2}, 1, 3},
    {8, 8,   k10Half,  K,    K, K,  {2, 2, 2, 2}, 2, 1},
    {9, 9,   k10Half,  1500, 0, 11, {1, 2, 2, 2}, 1, 3},
    {10, 10, k100Full, 512,  0, 10, {1, 1, 1, 2}, K, 3},
    {11, 11, k100Full, K,    K, K,  {1, 1, 1, 2}, K, 2},
    {12, 12, k100Full, 64,   K, K,  {1, 1, 2, 1}, K, 3},
    {13, 13, k100Full, K,    K, K,  {1, 2, 2, 2}, K, 2},
    {14, 14, k100Full, K,    K, K,  {2, 2, 2, 2}, K, 4},
    {15, 19, k1000Full, K,   K, K,  {K, K, K, K}, K, K},
};
// clang-format on

// Every other test: the record's speed, the options cleared, no transmit/receive.
constexpr GenericRow kOtherTests = {0, 0, K, K, K, K, {2, 2, 2, 2}, K, 1};

const GenericRow &RowOf(uint32_t TestNumber)
{
    for (const GenericRow &row : kRows) {
        if (TestNumber >= row.First && TestNumber <= row.Last) {
            return row;
        }
    }
    return kOtherTests;
}

void Take(uint32_t Value, uint32_t *Field)
{
    if (Value != kKeep) {
        *Field = Value;
    }
}

bool Autonegotiated(uint32_t Speed) { return Speed == k1000Full || Speed == k10GFull; }
bool Forced(uint32_t Speed) { return Speed == k10Half || Speed == k10Full || Speed == k100Half || Speed == k100Full; }

} // namespace

KEP_STATUS GenericSetupIeeeTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    const GenericRow &row = RowOf(TestNumber);
    Take(row.Speed, &Record->Speed);
    Take(row.PacketSize, &Record->PacketSize);
    Take(row.PacketKind, &Record->PacketKind);
    Take(row.DataPattern, &Record->DataPattern);
    Take(row.Options[0], &Record->OptionA);
    Take(row.Options[1], &Record->OptionB);
    Take(row.Options[2], &Record->OptionC);
    Take(row.Options[3], &Record->OptionD);
    Take(row.AutonegMode, &Record->AutonegMode);
    Take(row.TxRxMode, &Record->TxRxMode);

    KEP_LINK_SETTINGS settings = {};
    settings.Size = sizeof settings;
    (void)KepGetLinkSettings(handle, &settings);
    if (Autonegotiated(Record->Speed)) {
        settings.AutoNegEnabled = 1;
        settings.AutoNegAdvertisedSpeedDuplex = Record->Speed;
        settings.ForcedSpeedDuplex = kNoForcedSpeed;
    } else if (Forced(Record->Speed)) {
        settings.AutoNegEnabled = 0;
        settings.AutoNegAdvertisedSpeedDuplex = Record->Speed;
        settings.ForcedSpeedDuplex = Record->Speed;
    }
    uint16_t control = 0;
    (void)KepReadPhyRegister16(handle, IEEE_PHY_CONTROL, &control);
    (void)KepResetLink(handle, &settings, nullptr);
    KepDelayMilliseconds(kSettleMs);
    (void)KepReadPhyRegister16(handle, IEEE_PHY_CONTROL, &control);
    KepDebugPrint(kExitCategory, "GenericSetupIeeeTest exit status is %x!\n", 0u);
    return KEP_SUCCESS;
}
