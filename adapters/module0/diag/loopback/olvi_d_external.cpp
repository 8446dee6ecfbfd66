// The 1-gigabit external loopback tests: frames sent through a loopback
// plug at each asked speed, a few attempts per speed, and the outcome of
// each speed appended to the caller's text.
#include <cstdio>
#include <cstring>

#include "broxdiag_engine.h"
#include "broxeng_lockstep.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_string.h"
#include "keptxrx.h"
#include "olvi_d_loopback.h"

namespace {

constexpr uint32_t kAttempts = 5;
constexpr size_t kTextBytes = 80;
constexpr uint32_t kForced10 = 0x2;
constexpr uint32_t kForced100 = 0x8;
constexpr uint32_t kForced1000 = 0x20;
constexpr uint32_t kForcedTopSpeed = 0x80000000u;
constexpr uint64_t kFormatLom = 0xFF030004ull;
constexpr uint64_t kFormatOther = 0xFF020000ull;
constexpr uint32_t kExternalFailureCategory = 0x810000u;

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

void Append(char *Text, const char *Format, uint32_t Speed)
{
    if (Text == nullptr) {
        return;
    }
    char line[kTextBytes] = {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(line, sizeof line, Format, Speed);
#pragma GCC diagnostic pop
    (void)KepStringConcatenateSafe(Text, kTextBytes, line, std::strlen(line));
}

KEP_STATUS RunAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t Speed, uint32_t Count, char *Text, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t macId = KepGetMacType(handle);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Performing Ext. Loopback @ %dMbps ...\n", Speed);
    KEP_LINK_SETTINGS saved = {};
    (void)KepGetLinkSettings(handle, &saved);
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketsToSend = Count;
    parameters.PacketsToReceive = Count;
    parameters.PacketSize = 1008;
    parameters.ClearStatsCounts = 1;
    parameters.ConfirmEveryTransmit = 1;
    parameters.VerifyReceiveData = 1;
    parameters.PacketFormat = macId >= KEP_MAC_TYPE_1G_53 && macId <= KEP_MAC_TYPE_1G_62 ? kFormatLom : kFormatOther;
    (void)BroxClearStatistics(Node);

    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t attempt = 1; attempt <= kAttempts; attempt++) {
        (void)KepResetAdapter(handle);
        KEP_LINK_SETTINGS settings = {};
        settings.Size = sizeof settings;
        settings.AutoNegEnabled = 1;
        settings.LoopbackMode = KEP_LOOPBACK_EXTERNAL;
        settings.ForcedSpeedDuplex = ForcedCode(macId, Speed);
        (void)KepResetLink(handle, &settings, nullptr);
        (void)KepSetTransmitUnit(handle, true);
        (void)KepSetReceiveUnit(handle, true);
        status = _BroxGenericTestTransmitAndReceiveLockStepWithMngTolerance(Node, &parameters, Node->MacAddress, 0,
                                                                            nullptr, StopFlag);
        if (status != BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED && status != KEP_STATUS_NO_LINK) {
            break;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxGenericTestTransmitAndReceiveLockStep returns 0x%08x, attempt %d of 5\n",
                      status, attempt);
    }
    const uint64_t failures = Node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_ERRORS];
    const uint64_t successes = Node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES];
    if (status == KEP_SUCCESS && failures == 0 && successes != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "External Loopback success - %lu data verify failure, %lu data successes\n",
                      0ul, static_cast<unsigned long>(successes));
    } else if (status == KEP_SUCCESS) {
        status = BROX_STATUS_EXTERNAL_LOOPBACK_FAILED;
    }
    saved.LoopbackMode = KEP_LOOPBACK_NONE;
    (void)KepResetLink(handle, &saved, nullptr);
    (void)KepStopAdapter(handle);
    if (*StopFlag == BROX_STOP_NOW) {
        Append(Text, "External Loopback Test cancelled by user during %dMbps test.\n", Speed);
        KepDebugPrint(BROX_DEBUG_ENGINE, "ExternalLoopback @ %dMbps cancelled by user.\n", Speed);
        return BROX_STATUS_OPERATOR_TERMINATION;
    }
    if (status != KEP_SUCCESS) {
        Append(Text, "External Loopback Test failed loopback at %dMbps.\n", Speed);
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ExternalLoopback - %dMbps loopback failed. %08X\n", Speed, status);
    }
    return status;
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
        const KEP_STATUS status = RunAtSpeed(Node, speed, Counts[index], Text, StopFlag);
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
