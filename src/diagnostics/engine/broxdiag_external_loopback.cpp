// The external loopback of one speed, shared by the families.
#include "broxdiag_external_loopback.h"

#include <cstdio>
#include <cstring>

#include "broxdiag_engine.h"
#include "broxeng_lockstep.h"
#include "broxsupport.h"
#include "broxtests.h"
#include "devicegen_i.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_string.h"
#include "keptxrx.h"

namespace {

constexpr uint32_t kAttempts = 5;
constexpr size_t kTextBytes = 80;
constexpr uint32_t kPacketBytes = 1008;

void Append(char *Text, const char *Format, uint32_t Mbps)
{
    if (Text == nullptr) {
        return;
    }
    char line[kTextBytes] = {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(line, sizeof line, Format, Mbps);
#pragma GCC diagnostic pop
    (void)KepStringConcatenateSafe(Text, kTextBytes, line, std::strlen(line));
}

} // namespace

bool _BroxExternalLoopbackCountsAllZero(const BROX_EXTERNAL_LOOPBACK_SETTINGS *Settings,
                                        const BROX_EXTERNAL_LOOPBACK_SPEED *Speeds, uint32_t SpeedCount)
{
    for (uint32_t i = 0; i < SpeedCount; i++) {
        if (Settings->PacketCounts[Speeds[i]] != 0) {
            return false;
        }
    }
    return true;
}

KEP_STATUS _BroxExternalLoopbackAtSpeed(const BROX_EXTERNAL_LOOPBACK_FAMILY &Family, BROX_ADAPTER_NODE *Node,
                                        uint32_t Mbps, uint32_t SpeedCode, uint32_t Count, char *Text,
                                        int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "Performing Ext. Loopback @ %dMbps ...\n", Mbps);
    (void)BroxClearStatistics(Node);
    KEP_LINK_SETTINGS saved = {};
    (void)KepGetLinkSettings(handle, &saved);
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketsToSend = Count;
    parameters.PacketsToReceive = Count;
    parameters.PacketSize = kPacketBytes;
    parameters.ClearStatsCounts = 1;
    parameters.ConfirmEveryTransmit = 1;
    parameters.VerifyReceiveData = 1;
    parameters.PacketFormat = Family.PacketFormat(Node);
    if (Family.Prepare != nullptr) {
        Family.Prepare(Node, &parameters);
    }

    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t attempt = 0; attempt < kAttempts; attempt++) {
        (void)KepResetAdapter(handle);
        KEP_LINK_SETTINGS settings = {};
        settings.Size = sizeof settings;
        settings.AutoNegEnabled = 1;
        settings.LoopbackMode = KEP_LOOPBACK_EXTERNAL;
        (Family.Forced ? settings.ForcedSpeedDuplex : settings.AutoNegAdvertisedSpeedDuplex) = SpeedCode;
        (void)KepResetLink(handle, &settings, nullptr);
        (void)KepSetTransmitUnit(handle, true);
        (void)KepSetReceiveUnit(handle, true);
        status = _BroxGenericTestTransmitAndReceiveLockStepWithMngTolerance(Node, &parameters, Node->MacAddress, 0,
                                                                            nullptr, StopFlag);
        if (status != BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED && status != KEP_STATUS_NO_LINK) {
            break;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxGenericTestTransmitAndReceiveLockStep returns 0x%08x, attempt %d of 5\n",
                      status, Family.FirstAttemptShown + attempt);
    }
    const uint64_t failures = Node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_ERRORS];
    const uint64_t successes = Node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES];
    if (status == KEP_SUCCESS && !BroxStopRequested(StopFlag) && failures == 0 && successes != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "External Loopback success - %llu data verify failure, %llu data successes\n",
                      0ull, static_cast<unsigned long long>(successes));
    } else if (status == KEP_SUCCESS || !Family.KeepsFailingStatus) {
        status = BROX_STATUS_EXTERNAL_LOOPBACK_FAILED;
    }
    saved.LoopbackMode = KEP_LOOPBACK_NONE;
    (void)KepResetLink(handle, &saved, nullptr);
    (void)KepStopAdapter(handle);
    if (BroxStopRequested(StopFlag)) {
        Append(Text, "External Loopback Test cancelled by user during %dMbps test.\n", Mbps);
        KepDebugPrint(BROX_DEBUG_ENGINE, "ExternalLoopback @ %dMbps cancelled by user.\n", Mbps);
        return BROX_STATUS_OPERATOR_TERMINATION;
    }
    if (status != KEP_SUCCESS) {
        Append(Text, "External Loopback Test failed loopback at %dMbps.\n", Mbps);
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ExternalLoopback - %dMbps loopback failed. %08X\n", Mbps, status);
    }
    return status;
}

KEP_STATUS _BroxExternalLoopbackWalk(const BROX_EXTERNAL_LOOPBACK_FAMILY &Family, BROX_ADAPTER_NODE *Node,
                                     const BROX_EXTERNAL_LOOPBACK_SETTINGS *Settings,
                                     const BROX_EXTERNAL_LOOPBACK_STEP *Steps, uint32_t StepCount, uint32_t Tried,
                                     char *Text, int32_t *StopFlag)
{
    if (Text != nullptr) {
        Text[0] = '\0';
    }
    for (uint32_t i = 0; i < StepCount; i++) {
        const BROX_EXTERNAL_LOOPBACK_STEP &step = Steps[i];
        const uint32_t count = Settings->PacketCounts[step.Count];
        if ((Tried & step.Capability) == 0 || count == 0) {
            continue;
        }
        const KEP_STATUS status =
            _BroxExternalLoopbackAtSpeed(Family, Node, step.Mbps, step.SpeedCode, count, Text, StopFlag);
        if (status != KEP_SUCCESS) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, Family.FailureFormat, BroxGetStatusText(status, nullptr));
#pragma GCC diagnostic pop
            return status;
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "ExternalLoopback test - successful.\n");
    return KEP_SUCCESS;
}
