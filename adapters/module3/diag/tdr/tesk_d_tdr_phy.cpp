// The cable test of the copper PHY with its own TDR registers in device
// 30: register 0 bit 12 starts the test and stays set while it runs,
// register 17 holds a 4-bit result a pair and registers 18 to 21 the pairs'
// lengths in tenths of a meter.
#include "devicegen_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_api.h"
#include "tesk_d_tdr.h"
#include "tesk_i.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;
constexpr uint32_t kTdrDevice = 30;
constexpr uint32_t kTdrControl = 0;
constexpr uint16_t kTdrStart = 0x1000;
constexpr uint32_t kTdrResults = 17;
constexpr uint32_t kTdrFirstLength = 18;
// Bit 1 of a pair's result: a fault; bit 0 with it: a short, else an open.
constexpr uint16_t kTdrFaultBits = 0x2222;
constexpr uint16_t kPairFault = 0x2;
constexpr uint16_t kPairShort = 0x1;
constexpr uint32_t kBitsPerPair = 4;
constexpr uint32_t kLengthsPerMeter = 10;
constexpr uint32_t kStartMs = 10;
constexpr uint32_t kPollMs = 100;
constexpr uint32_t kPolls = 130;
constexpr uint32_t kResetSettleMs = 500;
constexpr uint32_t kRuns = 5;

uint16_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Register)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16Ex(Handle, kTdrDevice, Register, &value);
    return value;
}

} // namespace

void _BroxTeskResetCablePhy(BROX_ADAPTER_NODE *Node)
{
    tesk_hw *hw = _KepTeskGetHw(Node->AdapterHandle);
    if (hw != nullptr) {
        (void)tesk_reset_phy(hw);
    }
}

KEP_STATUS _BroxTeskPerformTdr(BROX_ADAPTER_NODE *Node, uint16_t *Lengths, bool *CableGood)
{
    if (Node == nullptr || Lengths == nullptr || CableGood == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    *CableGood = false;
    (void)KepWritePhyRegister16Ex(handle, kTdrDevice, kTdrControl, kTdrStart);
    KepDelayMilliseconds(kStartMs);
    uint32_t poll = 0;
    while ((Read(handle, kTdrControl) & kTdrStart) != 0) {
        if (++poll == kPolls) {
            return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
        }
        KepDelayMilliseconds(kPollMs);
    }
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        Lengths[pair] = Read(handle, kTdrFirstLength + pair);
        KepDebugPrint(kCategory, "TDR Pair %c cable length - %04X\n", static_cast<char>('A' + pair), Lengths[pair]);
    }
    *CableGood = (Read(handle, kTdrResults) & kTdrFaultBits) == 0;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxTeskGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    KepDebugPrint(kCategory, "Entering function _BroxTeskGetCableQuality ...");
    if (Node == nullptr || Quality == nullptr || Details == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    *Details = {};
    Details->WorstDistance = BROX_CABLE_NO_FAULT_DISTANCE;
    *Quality = BROX_CABLE_QUALITY_FAULT;
    (void)KepResetAdapter(handle);
    KepDelayMilliseconds(kResetSettleMs);
    uint16_t lengths[BROX_CABLE_PAIRS] = {};
    bool good = false;
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t run = 0; run < kRuns; run++) {
        status = _BroxTeskPerformTdr(Node, lengths, &good);
        if (status == KEP_SUCCESS && good) {
            break;
        }
    }
    if (status != KEP_SUCCESS) {
        _BroxTeskResetCablePhy(Node);
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    if (good) {
        KepDebugPrint(kCategory, "Final Result: Channel Good\n");
        *Quality = BROX_CABLE_QUALITY_GOOD;
        *Details = {};
        _BroxTeskResetCablePhy(Node);
        return KEP_SUCCESS;
    }
    KepDebugPrint(kCategory, "TDR results indicate bad cable\n");
    const uint16_t results = Read(handle, kTdrResults);
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        const uint16_t result = static_cast<uint16_t>(results >> (kBitsPerPair * pair));
        if ((result & kPairFault) == 0) {
            continue;
        }
        const uint32_t kind = (result & kPairShort) != 0 ? BROX_CABLE_FAULT_SHORT : BROX_CABLE_FAULT_OPEN;
        const uint32_t distance = lengths[pair] / kLengthsPerMeter;
        Details->Pairs[pair] = {kind, distance};
        Details->FaultyPairs++;
        if (distance < Details->WorstDistance) {
            Details->WorstFault = kind;
            Details->WorstDistance = distance;
        }
    }
    _BroxTeskResetCablePhy(Node);
    return KEP_SUCCESS;
}
