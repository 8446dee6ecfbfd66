// The cable test of the external copper PHYs whose firmware measures the
// cable: the library's external-PHY test gives each pair's length and
// whether the cable is good, and the PHY's status register (device 30,
// 0xC800, 3 bits a pair four bits apart) tells a bad cable's faults.
#include "broxfeatures.h"
#include "devicegen_i.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_d_tdr.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;
constexpr uint32_t kTdrDevice = 30;
constexpr uint32_t kTdrStatus = 0xC800;
constexpr uint32_t kBitsPerPair = 4;
constexpr uint16_t kPairStatusMask = 0x7;
constexpr uint16_t kPairShort = 4;
constexpr uint16_t kPairOpen = 7;
// Statuses 1 to 3: the PHY could not measure the pair.
constexpr uint16_t kPairFirstError = 1;
constexpr uint16_t kPairLastError = 3;
// The nearest fault this test reports lies within 100 m.
constexpr uint32_t kNoFaultDistance = 100;

// The MAC's link reset (register 0 bit 3) that the J46 takes around the
// test, then an adapter reset.
constexpr uint32_t kMacControl = 0x0;
constexpr uint32_t kMacLinkReset = 0x8;
constexpr uint32_t kLinkResetPolls = 10;
constexpr uint32_t kLinkResetPollMs = 1;
constexpr uint32_t kLinkResetSettleMs = 50;

void ResetLink(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t control = 0;
    (void)KepReadMacRegister32(Handle, kMacControl, &control);
    (void)KepWriteMacRegister32(Handle, kMacControl, control | kMacLinkReset);
    for (uint32_t poll = 0; poll < kLinkResetPolls; poll++) {
        KepDelayMilliseconds(kLinkResetPollMs);
        if (KepReadMacRegister32(Handle, kMacControl, &control) != KEP_SUCCESS || (control & kMacLinkReset) == 0) {
            break;
        }
    }
    KepDelayMilliseconds(kLinkResetSettleMs);
    (void)KepResetAdapter(Handle);
}

// The faults of a bad cable from the PHY's status register; the length of
// pair p is Lengths[3 - p] (the external-PHY test stores pair A last).
KEP_STATUS ReadFaults(KEP_ADAPTER_HANDLE Handle, const uint32_t *Lengths, uint32_t *Quality,
                      BROX_CABLE_QUALITY *Details)
{
    uint16_t status = 0;
    (void)KepReadPhyRegister16Ex(Handle, kTdrDevice, kTdrStatus, &status);
    bool fault = false;
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        const uint16_t code = static_cast<uint16_t>((status >> (kBitsPerPair * pair)) & kPairStatusMask);
        const uint32_t length = Lengths[BROX_TDR_PAIRS - 1 - pair];
        uint32_t kind = BROX_CABLE_FAULT_NONE;
        if (code == kPairShort) {
            kind = BROX_CABLE_FAULT_SHORT;
        } else if (code == kPairOpen) {
            kind = BROX_CABLE_FAULT_OPEN;
        } else if (code >= kPairFirstError && code <= kPairLastError) {
            kind = BROX_CABLE_FAULT_TEST_ERROR;
        }
        if (kind == BROX_CABLE_FAULT_NONE) {
            continue;
        }
        Details->Pairs[pair] = {kind, length};
        if (kind == BROX_CABLE_FAULT_TEST_ERROR) {
            if (fault) {
                continue;
            }
            // A pair the PHY could not measure before any fault ends the test.
            Details->WorstFault = kind;
            Details->WorstDistance = length;
            Details->FaultyPairs = 1;
            *Quality = BROX_CABLE_QUALITY_FAULT;
            return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
        }
        fault = true;
        Details->FaultyPairs++;
        *Quality = BROX_CABLE_QUALITY_FAULT;
        if (length < Details->WorstDistance) {
            Details->WorstFault = kind;
            Details->WorstDistance = length;
        }
    }
    if (!fault) {
        *Quality = BROX_CABLE_QUALITY_GOOD;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _BroxTeskGetCableQualityAq(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    KepDebugPrint(kCategory, "Entering function _BroxTeskGetCableQualityAq ...");
    if (Node == nullptr || Quality == nullptr || Details == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const bool resetsLink = KepGetMacType(handle) == KEP_MAC_TYPE_10G_J46;
    if (resetsLink) {
        ResetLink(handle);
    }
    *Details = {};
    Details->WorstDistance = kNoFaultDistance;
    *Quality = BROX_CABLE_QUALITY_FAULT;
    uint32_t lengths[BROX_TDR_PAIRS] = {};
    uint8_t good = 0;
    KEP_STATUS status = KEP_SUCCESS;
    if (_BroxRunExternalPhyTdr(Node, lengths, &good) == 0) {
        status = BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    } else if (good != 0) {
        KepDebugPrint(kCategory, "Final Result: Channel Good\n");
        *Quality = BROX_CABLE_QUALITY_GOOD;
        *Details = {};
    } else {
        status = ReadFaults(handle, lengths, Quality, Details);
    }
    _BroxTeskResetCablePhy(Node);
    if (resetsLink) {
        ResetLink(handle);
    }
    return status;
}
