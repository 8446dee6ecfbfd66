// The 1-gigabit external loopback tests: frames sent through a loopback
// plug at each asked speed, a few attempts per speed, and the outcome of
// each speed appended to the caller's text.

#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "devicegen_i.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "olvi_d_loopback.h"

namespace {

constexpr uint32_t kForced10 = 0x2;
constexpr uint32_t kForced100 = 0x8;
constexpr uint32_t kForced1000 = 0x20;
constexpr uint32_t kForcedTopSpeed = 0x80000000u;
constexpr uint64_t kFormatLom = 0xFF030004ull;
constexpr uint64_t kFormatOther = 0xFF020000ull;
constexpr uint32_t kExternalFailureCategory = BROX_EXTERNAL_LOOPBACK_NO_COUNT_CATEGORY;

// The packet counts of the test's argument, by speed.
enum SpeedIndex : uint32_t { kAt10 = 0, kAt100 = 1, kAt1000 = 2, kAt2500 = 3 };
constexpr uint32_t kSpeeds[] = {10, 100, 1000, 2500};

uint32_t ForcedCode(uint64_t MacId, uint32_t Speed)
{
    switch (Speed) {
    case 10: return kForced10;
    case 100: return kForced100;
    case 1000: return MacId == KEP_MAC_TYPE_1G_72 ? kForced1000 : kForcedTopSpeed;
    default: return kForcedTopSpeed;
    }
}

uint64_t PacketFormat(BROX_ADAPTER_NODE *Node)
{
    const uint64_t macId = KepGetMacType(Node->AdapterHandle);
    return macId >= KEP_MAC_TYPE_1G_53 && macId <= KEP_MAC_TYPE_1G_62 ? kFormatLom : kFormatOther;
}

// The speed goes to the forced speed; a failed run keeps its status.
constexpr BROX_EXTERNAL_LOOPBACK_FAMILY kOlviExternal = {true, 1, PacketFormat, nullptr, true, nullptr};

KEP_STATUS _BroxOlviRunExternalLoopbackAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t Speed, uint32_t Count, char *Text,
                                               int32_t *StopFlag)
{
    const uint32_t code = ForcedCode(KepGetMacType(Node->AdapterHandle), Speed);
    return _BroxExternalLoopbackAtSpeed(kOlviExternal, Node, Speed, code, Count, Text, StopFlag);
}

// The speeds in order, each run or skipped by its count; the first failure ends the test.
KEP_STATUS RunSpeeds(BROX_ADAPTER_NODE *Node, uint32_t *Counts, uint32_t SpeedCount, char *Text, int32_t *StopFlag)
{
    for (uint32_t index = 0; index < SpeedCount; index++) {
        const uint32_t speed = kSpeeds[index];
        if (Counts[index] == 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "External loopback at %umbit requested 0 packets - skipping.\n", speed);
            continue;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "External loopback at %umbit running.\n", speed);
        const KEP_STATUS status = _BroxOlviRunExternalLoopbackAtSpeed(Node, speed, Counts[index], Text, StopFlag);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(index == kAt100 ? BROX_DEBUG_ENGINE : BROX_DEBUG_ENGINE_FAILURE,
                          "External loopback at %umbit failed. Quitting\n", speed);
            return status;
        }
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _BroxOlviTestExternalLoopback(BROX_ADAPTER_NODE *Node, void *Parameters, char *ResultText,
                                         int32_t *StopFlag)
{
    auto *counts = static_cast<uint32_t *>(Parameters);
    if (counts == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (counts[kAt10] == 0 && counts[kAt100] == 0 && counts[kAt1000] == 0) {
        KepDebugPrint(kExternalFailureCategory, "Incorrect number of packets set for all supported speeds");
        return KEP_INVALID_PARAMETER;
    }
    if (ResultText != nullptr) {
        ResultText[0] = '\0';
    }
    if (KepGetMacType(Node->AdapterHandle) < KEP_MAC_TYPE_1G_11) {
        KepDebugPrint(BROX_DEBUG_ENGINE,
                      "Adapter does not support 1gb external loopback. Setting 1gb packet count to 0\n");
        counts[kAt1000] = 0;
    }
    return RunSpeeds(Node, counts, kAt1000 + 1, ResultText, StopFlag);
}

KEP_STATUS _BroxQ71TestExternalLoopback(BROX_ADAPTER_NODE *Node, void *Parameters, char *ResultText,
                                        int32_t *StopFlag)
{
    auto *counts = static_cast<uint32_t *>(Parameters);
    if (counts == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (counts[kAt10] == 0 && counts[kAt100] == 0 && counts[kAt1000] == 0 && counts[kAt2500] == 0) {
        KepDebugPrint(kExternalFailureCategory, "Incorrect number of packets set for all supported speeds");
        return KEP_INVALID_PARAMETER;
    }
    if (ResultText != nullptr) {
        ResultText[0] = '\0';
    }
    return RunSpeeds(Node, counts, kAt2500 + 1, ResultText, StopFlag);
}
