// The cable test of an external copper PHY (time-domain reflectometry in
// its device 30): started after an adapter reset, polled until it
// finishes, then each pair's worst reflection and the status that tells a
// good cable from a bad one.
#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kTdrDevice = 30;
constexpr uint32_t kTdrControl = 0xC470;
constexpr uint16_t kTdrStart = 0x0010;
constexpr uint16_t kTdrRunning = 0x0010;
constexpr uint32_t kTdrStatus = 0xC800;
constexpr uint16_t kTdrBadPairs = 0x7777;
// Pairs A to D, each pair's distance in meters in the high byte.
constexpr uint32_t kTdrDistances[BROX_TDR_PAIRS] = {0xC801, 0xC803, 0xC805, 0xC807};
constexpr const char kPairNames[BROX_TDR_PAIRS] = {'A', 'B', 'C', 'D'};
constexpr uint32_t kAfterResetMs = 50;
constexpr uint32_t kAfterStartMs = 10;
constexpr uint32_t kPollMs = 100;
constexpr uint32_t kPolls = 200;

uint16_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Register)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16Ex(Handle, kTdrDevice, Register, &value);
    return value;
}
} // namespace

uint32_t _BroxRunExternalPhyTdr(BROX_ADAPTER_NODE *Node, uint32_t *Distances, uint8_t *CableGood)
{
    if (Node == nullptr || Distances == nullptr || CableGood == nullptr) {
        return 0;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    *CableGood = 0;
    for (uint32_t pair = 0; pair < BROX_TDR_PAIRS; pair++) {
        Distances[pair] = 0;
    }
    (void)KepResetAdapter(handle);
    KepDelayMilliseconds(kAfterResetMs);
    (void)KepWritePhyRegister16Ex(handle, kTdrDevice, kTdrControl, kTdrStart);
    KepDelayMilliseconds(kAfterStartMs);
    uint32_t busy = 0;
    while ((Read(handle, kTdrControl) & kTdrRunning) != 0) {
        if (++busy == kPolls) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "TDR function did not complete in 20 sec.\n");
            return 0;
        }
        KepDelayMilliseconds(kPollMs);
    }
    // Pair A goes into the last word, pair D into the first.
    for (uint32_t pair = 0; pair < BROX_TDR_PAIRS; pair++) {
        Distances[BROX_TDR_PAIRS - 1 - pair] = Read(handle, kTdrDistances[pair]) >> 8;
    }
    for (uint32_t pair = 0; pair < BROX_TDR_PAIRS; pair++) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Distance for Pair %c worst Reflection - %d meters\n", kPairNames[pair],
                      static_cast<int>(Distances[BROX_TDR_PAIRS - 1 - pair]));
    }
    if ((Read(handle, kTdrStatus) & kTdrBadPairs) != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "TDR results indicate bad cable\n");
    } else {
        *CableGood = 1;
    }
    return 1;
}
