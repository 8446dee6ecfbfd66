// The cable quality an external copper PHY's firmware measures: the
// library's external-PHY test gives each pair's length and whether the
// cable is good, and the PHY's cable status register (device 30, 0xC800)
// tells a bad cable's faults, three bits a pair, four bits apart from pair
// A in bits 2-0: 4 is a short, 7 an open, 1 to 3 a pair the PHY could not
// measure.
#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kTdrDevice = 30;
constexpr uint32_t kTdrStatus = 0xC800;
constexpr uint32_t kBitsPerPair = 4;
constexpr uint16_t kPairStatusMask = 0x7;
constexpr uint16_t kPairShort = 4;
constexpr uint16_t kPairOpen = 7;
constexpr uint16_t kPairFirstError = 1;
constexpr uint16_t kPairLastError = 3;
// The nearest fault this test reports lies within 100 m.
constexpr uint32_t kNoFaultDistance = 100;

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
}  // namespace

KEP_STATUS _BroxExternalPhyCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    *Details = {};
    Details->WorstDistance = kNoFaultDistance;
    *Quality = BROX_CABLE_QUALITY_FAULT;
    uint32_t lengths[BROX_TDR_PAIRS] = {};
    uint8_t good = 0;
    if (_BroxRunExternalPhyTdr(Node, lengths, &good) == 0) {
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    if (good != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Final Result: Channel Good\n");
        *Quality = BROX_CABLE_QUALITY_GOOD;
        *Details = {};
        return KEP_SUCCESS;
    }
    return ReadFaults(Node->AdapterHandle, lengths, Quality, Details);
}
