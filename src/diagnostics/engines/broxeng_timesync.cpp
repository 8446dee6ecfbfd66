// The IEEE 1588 time-sync engines (broxeng_timesync.h).
#include "broxeng_timesync.h"

#include <cstring>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxpacket.h"
#include "broxpacket_types.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "keptimesync.h"
#include "keptxrx.h"

namespace {

constexpr uint32_t kPtpHeaderLength = 34;
constexpr uint32_t kPtpSequenceOffset = 30;
constexpr uint8_t kPtpMessageTypeMask = 0x0F;
constexpr uint32_t kTcpLength = 20;
constexpr uint32_t kDescriptorBytes = 32;
constexpr uint64_t kPatternMask = 0xFFFFull;
// An idle pass (nothing received) lets this much time go by before the
// next, so that the loop neither spins the processor nor stops the clock.
constexpr uint32_t kIdleWaitMicroseconds = 10;
// The frequency trim is skipped when the mean correction reaches 64 ns.
constexpr uint64_t kAdjustLimitValue = 64;
constexpr uint32_t kAdjustLimitExponent = 3;

uint16_t Be16(const uint8_t *At) { return static_cast<uint16_t>(At[0] << 8 | At[1]); }
uint32_t High(uint64_t Value) { return static_cast<uint32_t>(Value >> 32); }
uint32_t Low(uint64_t Value) { return static_cast<uint32_t>(Value); }

void RefreshSdp(BROX_ADAPTER_NODE *Node, const BROX_TIMESYNC_PARAMETERS *Parameters)
{
    if (Parameters->SdpOutput != 0) {
        (void)KepRefreshSdpClockOutput(Node->AdapterHandle);
    }
}

// A PTP message of a received frame.
struct PtpMessage {
    uint8_t Type = 0;
    uint16_t SequenceId = 0;
    uint64_t Value = 0;  // the 8 bytes after the frame's headers; 0 when short
};

// The frame's PTP message, plain or VLAN-tagged; false for another frame.
bool ParsePtp(const uint8_t *Frame, uint32_t Length, PtpMessage *Message)
{
    uint32_t kind = 0;
    const uint32_t at = _BroxGetPtpMessageOffset(Frame, Length, &kind);
    if ((kind != BROX_PACKET_PTP && kind != BROX_PACKET_VLAN_PTP) || Length < at + kPtpHeaderLength) {
        return false;
    }
    Message->Type = Frame[at] & kPtpMessageTypeMask;
    Message->SequenceId = Be16(Frame + at + kPtpSequenceOffset);
    // The IPv4 and TCP headers behind the message, then the value.
    uint32_t payload = at + kPtpHeaderLength;
    if (Length > payload) {
        payload += static_cast<uint32_t>(Frame[payload] & 0x0F) * 4;
    }
    if (Length > payload + 12) {
        payload += static_cast<uint32_t>(Frame[payload + 12] >> 4) * 4;
    } else {
        payload += kTcpLength;
    }
    if (Length >= payload + sizeof(uint64_t)) {
        std::memcpy(&Message->Value, Frame + payload, sizeof(uint64_t));
    }
    return true;
}

// Sends a message up to BROX_TIMESYNC_SEND_TRIES times until its transmit
// time stamp is captured; true with the stamp in LastTxTimestamp.
bool SendStamped(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, BROX_TIMESYNC_RUN *Run,
                 uint8_t MessageType, bool NewSequence, uint32_t SentCounter)
{
    for (uint32_t i = 0; i < BROX_TIMESYNC_SEND_TRIES; i++) {
        if (NewSequence) {
            Parameters->SequenceId++;
        }
        Run->Status = _BroxSendTimesyncPacket(Node, Parameters, MessageType, Parameters->SequenceId, 0);
        Parameters->Counters[SentCounter]++;
        if (Parameters->LastTxTimestamp != 0) {
            return true;
        }
    }
    return false;
}

void PrintIntroduction(const char *Name, const char *const *Lines, uint32_t Count)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", Name);
    for (uint32_t i = 0; i < Count; i++) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s", Lines[i]);
    }
}

// The end of a set of samples: the frequency trimmed by the mean
// correction over the time the set spans, unless the mean is too large.
void CloseSampleSet(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters)
{
    RefreshSdp(Node, Parameters);
    const uint32_t count = Parameters->SamplesTaken;
    const uint64_t limit = KepDivideTimeValues(Parameters->ClockPeriodValue,
                                               static_cast<uint32_t>(Parameters->ClockPeriodExponent),
                                               kAdjustLimitValue, kAdjustLimitExponent);
    int64_t sum = 0;
    for (uint32_t i = 0; i < count; i++) {
        sum += Parameters->Samples[i].Correction;
    }
    const int64_t mean = sum / static_cast<int64_t>(count);
    const uint64_t span = Parameters->Samples[count - 1].T1 - Parameters->Samples[0].T1;
    const uint64_t magnitude = mean < 0 ? 0 - static_cast<uint64_t>(mean) : static_cast<uint64_t>(mean);
    if (magnitude < limit && Parameters->NoAdjust == 0) {
        (void)KepAdjustTimesyncFrequency(Node->AdapterHandle, span / count, mean);
    }
    KepDebugPrint(KEP_DEBUG_TIMESYNC_SV, "Adjustment Buffer, %d,%u,%d,%u\n", static_cast<int32_t>(High(span)),
                  Low(span), static_cast<int32_t>(High(static_cast<uint64_t>(sum))), Low(static_cast<uint64_t>(sum)));
    Parameters->SamplesTaken = 0;
}

// The four stamps of an exchange: the path delay, the correction and the
// clock shifted by it, one sample more.
void TakeSample(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const int64_t delay =
        (static_cast<int64_t>(Parameters->T4 - Parameters->T3) + static_cast<int64_t>(Parameters->T2 - Parameters->T1)) /
        2;
    Parameters->MeanPathDelay = delay;
    (void)KepReadTimesyncSystemTime(handle, &Parameters->LastSystemTime);
    const int64_t correction = delay + static_cast<int64_t>(Parameters->T1 - Parameters->T2);
    if (Parameters->NoAdjust == 0) {
        (void)KepAdjustTimesyncSystemTime(handle, correction);
    }
    if (Parameters->Samples != nullptr && Parameters->SamplesTaken < Parameters->AdjustmentSampleCount) {
        Parameters->Samples[Parameters->SamplesTaken++] = {correction, Parameters->T1};
    }
    KepDebugPrint(KEP_DEBUG_TIMESYNC_SV, "Timesync, %d,%u,%d,%u,%d,%u,%d,%u,%d\n",
                  static_cast<int32_t>(High(Parameters->T1)), Low(Parameters->T1),
                  static_cast<int32_t>(High(Parameters->T2)), Low(Parameters->T2),
                  static_cast<int32_t>(High(Parameters->T3)), Low(Parameters->T3),
                  static_cast<int32_t>(High(Parameters->T4)), Low(Parameters->T4), static_cast<int32_t>(delay));
    if (Parameters->Samples != nullptr && Parameters->AdjustmentSampleCount != 0 &&
        Parameters->SamplesTaken >= Parameters->AdjustmentSampleCount) {
        CloseSampleSet(Node, Parameters);
    }
}

// The sequence id of the last stamped message (the message's own when the
// adapter latches none).
uint16_t LatchedSequence(KEP_ADAPTER_HANDLE Handle, const PtpMessage &Message)
{
    uint16_t latched = 0;
    return KepReadRxTimestampSequenceId(Handle, &latched) != KEP_STATUS_NOT_IMPLEMENTED ? latched
                                                                                         : Message.SequenceId;
}

using Pass = bool (*)(BROX_ADAPTER_NODE *, BROX_TIMESYNC_PARAMETERS *, BROX_TIMESYNC_RUN *);

// An engine's loop until the stop flag: the callback, the SDP output, a pass.
void RunUntilStopped(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, BROX_TIMESYNC_RUN *Run,
                     int32_t *StopFlag, Pass OnePass)
{
    while (!BroxStopRequested(StopFlag)) {
        _BroxDetermineAndRunTxRxCallback(Node);
        RefreshSdp(Node, Parameters);
        if (BroxStopRequested(StopFlag)) {
            break;
        }
        if (!OnePass(Node, Parameters, Run)) {
            KepDelayMicroseconds(kIdleWaitMicroseconds);
        }
    }
}

bool PrimaryPass(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, BROX_TIMESYNC_RUN *Run)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t length = BROX_TIMESYNC_BUFFER_SIZE;
    uint8_t descriptor[kDescriptorBytes] = {};
    const bool received = KepReceiveDataAndDescriptor(handle, Run->Buffer, &length, descriptor, nullptr) == KEP_SUCCESS;
    if (received && _BroxValidateReceivedPacket(Node, &Parameters->TxRx, Run->Buffer, length, nullptr, 0)) {
        PtpMessage message;
        if (ParsePtp(Run->Buffer, length, &message)) {
            const uint16_t latched = LatchedSequence(handle, message);
            uint64_t stamp = 0;
            (void)KepReadRxTimestamp(handle, &stamp);
            Parameters->LastRxTimestamp = stamp;
            if (message.Type == BROX_PTP_DELAY_REQ && message.SequenceId == latched) {
                Parameters->Counters[BROX_TIMESYNC_DELAY_REQ_RECEIVED]++;
                if (stamp != 0) {
                    Run->Status = _BroxSendTimesyncPacket(Node, Parameters, BROX_PTP_DELAY_RESP,
                                                          Parameters->SequenceId, stamp);
                    Parameters->Counters[BROX_TIMESYNC_DELAY_RESP_SENT]++;
                }
            }
        }
    }
    uint64_t now = 0;
    (void)KepReadTimesyncSystemTime(handle, &now);
    Parameters->LastSystemTime = now;
    if (now - Run->LastSyncTime > Run->SyncInterval) {
        if (SendStamped(Node, Parameters, Run, BROX_PTP_SYNC, true, BROX_TIMESYNC_SYNC_SENT)) {
            Run->Status = _BroxSendTimesyncPacket(Node, Parameters, BROX_PTP_FOLLOW_UP, Parameters->SequenceId,
                                                  Parameters->LastTxTimestamp);
            Parameters->Counters[BROX_TIMESYNC_FOLLOW_UP_SENT]++;
        }
        Run->LastSyncTime = now;
    }
    return received;
}

bool SecondaryPass(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, BROX_TIMESYNC_RUN *Run)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t length = BROX_TIMESYNC_BUFFER_SIZE;
    if (KepReceiveData(handle, Run->Buffer, &length, nullptr) != KEP_SUCCESS) {
        return false;
    }
    PtpMessage message;
    if (!_BroxValidateReceivedPacket(Node, &Parameters->TxRx, Run->Buffer, length, nullptr, 0) ||
        !ParsePtp(Run->Buffer, length, &message)) {
        return true;
    }
    const uint16_t latched = LatchedSequence(handle, message);
    uint64_t stamp = 0;
    (void)KepReadRxTimestamp(handle, &stamp);
    Parameters->LastRxTimestamp = stamp;
    switch (message.Type) {
    case BROX_PTP_SYNC:
        if (message.SequenceId == latched) {
            Parameters->Counters[BROX_TIMESYNC_SYNC_RECEIVED]++;
            Parameters->SequenceId = message.SequenceId;
            Parameters->T2 = stamp;
            Parameters->T1 = 0;
        }
        break;
    case BROX_PTP_FOLLOW_UP:
        if (message.SequenceId == Parameters->SequenceId) {
            Parameters->Counters[BROX_TIMESYNC_FOLLOW_UP_RECEIVED]++;
            Parameters->T1 = message.Value;
            Parameters->T4 = 0;
            if (SendStamped(Node, Parameters, Run, BROX_PTP_DELAY_REQ, false, BROX_TIMESYNC_DELAY_REQ_SENT)) {
                Parameters->T3 = Parameters->LastTxTimestamp;
            }
        }
        break;
    case BROX_PTP_DELAY_RESP:
        if (message.SequenceId == Parameters->SequenceId && message.SequenceId == latched) {
            Parameters->Counters[BROX_TIMESYNC_DELAY_RESP_RECEIVED]++;
            Parameters->T4 = message.Value;
            if (Parameters->T1 != 0 && Parameters->T2 != 0 && Parameters->T3 != 0 && Parameters->T4 != 0) {
                TakeSample(Node, Parameters);
            }
        }
        break;
    default:
        break;
    }
    return true;
}

const char *const kPrimaryLines[] = {
    "This routine performs timesync in primary mode.  This means\n",
    "that we transmit sync and follow_up packets at a specified\n",
    "interval.  We also respond to delay request packets\n",
};
const char *const kSecondaryLines[] = {
    "This routine performs timesync in secondary mode.  This means\n",
    "that we transmit delay request packets periodically, and \n",
    "respond to sync events.\n",
};

// Either engine after its introduction: the run's buffers, the link, the
// loop until the stop flag; the last send's status.
KEP_STATUS RunEngine(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, int32_t *StopFlag, bool Secondary)
{
    if (Node == nullptr || Parameters == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Invalid adapter node so test cannot be run\n");
        return 1;
    }
    if (Secondary) {
        KepDebugPrint(KEP_DEBUG_TIMESYNC_SV,
                      "Timesync, T1 Hi, T1 Lo, T2 Hi, T2 Lo, T3 Hi, T3 Lo, T4 Hi, T4 Lo, Delay\n");
        KepDebugPrint(KEP_DEBUG_TIMESYNC_SV, "Adjustment Buffer, Hi Time, Lo Time, Hi Adj, Lo Adj\n");
    }
    // The primary re-arms the SDP output before each step of its start too.
    const bool primary = !Secondary;
    _BroxDetermineAndRunTxRxCallback(Node);
    if (primary) {
        RefreshSdp(Node, Parameters);
    }
    Node->TestProgress = BROX_TIMESYNC_PROGRESS;
    BROX_TIMESYNC_RUN *run = _BroxCreateTimesyncRun(Parameters, Secondary);
    if (run == nullptr) {
        return KEP_SUCCESS;
    }
    if (primary) {
        RefreshSdp(Node, Parameters);
    }
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->TxRx.IgnoreLinkStatus != 0);
    RunUntilStopped(Node, Parameters, run, StopFlag, Secondary ? SecondaryPass : PrimaryPass);
    const KEP_STATUS status = run->Status;
    _BroxReleaseTimesyncRun(run, Parameters);
    return status;
}

} // namespace

KEP_STATUS _BroxSendTimesyncPacket(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, uint8_t MessageType,
                                   uint16_t SequenceId, uint64_t Value)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepClearTxTimestamp(handle);
    Parameters->LastTxTimestamp = 0;
    (void)BroxClearPacketHeaders(Node);
    (void)BroxAddPacketHeader(Node, BROX_PACKET_TCP);
    (void)BroxAddPacketHeader(Node, BROX_PACKET_IPV4);
    (void)BroxAddPtpHeader(Node, MessageType, SequenceId);
    (void)BroxAddPacketHeader(Node, BROX_PACKET_ETHERNET);
    // The value is the payload: the user-data pattern repeats it, so that
    // it stands right after the headers.
    BROX_TXRX_PARAMETERS build = Parameters->TxRx;
    build.PacketFormat = (build.PacketFormat & ~kPatternMask) | BROX_PATTERN_USER_DATA;
    std::vector<uint8_t> packet(BROX_TIMESYNC_BUFFER_SIZE);
    uint8_t value[sizeof(uint64_t)];
    std::memcpy(value, &Value, sizeof(value));
    const uint32_t length = BroxBuildPacketFromHeaders(Node, &build, value, sizeof(value), packet.data());
    _BroxSelectTestQueue(Node, &Parameters->TxRx, true);
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    const KEP_STATUS status =
        _BroxSendOnePacket(Node, &Parameters->TxRx, KepGetCurrentTxQueue(handle), packet.data(), length, &options);
    for (uint32_t read = 1;; read++) {
        if (KepReadTxTimestamp(handle, &Parameters->LastTxTimestamp) != KEP_STATUS_NO_TIMESTAMP ||
            read == BROX_TIMESYNC_STAMP_READS) {
            break;
        }
        KepDelayMicroseconds(BROX_TIMESYNC_STAMP_WAIT_US);
    }
    return status;
}

BROX_TIMESYNC_RUN *_BroxCreateTimesyncRun(BROX_TIMESYNC_PARAMETERS *Parameters, bool Secondary)
{
    if (Parameters == nullptr) {
        return nullptr;
    }
    auto *run = static_cast<BROX_TIMESYNC_RUN *>(KEP_ALLOCATE(sizeof(BROX_TIMESYNC_RUN)));
    if (run == nullptr) {
        return nullptr;
    }
    *run = {};
    run->Buffer = static_cast<uint8_t *>(KEP_ALLOCATE(BROX_TIMESYNC_BUFFER_SIZE));
    run->SyncInterval = KepDivideTimeValues(Parameters->ClockPeriodValue,
                                            static_cast<uint32_t>(Parameters->ClockPeriodExponent),
                                            Parameters->SyncIntervalValue,
                                            static_cast<uint32_t>(Parameters->SyncIntervalExponent));
    Parameters->Samples = nullptr;
    Parameters->SamplesTaken = 0;
    if (Secondary && Parameters->AdjustmentSampleCount != 0) {
        Parameters->Samples = static_cast<BROX_TIMESYNC_SAMPLE *>(
            KEP_ALLOCATE(sizeof(BROX_TIMESYNC_SAMPLE) * Parameters->AdjustmentSampleCount));
    }
    if (run->Buffer == nullptr || (Secondary && Parameters->AdjustmentSampleCount != 0 && Parameters->Samples == nullptr)) {
        _BroxReleaseTimesyncRun(run, Parameters);
        return nullptr;
    }
    return run;
}

void _BroxReleaseTimesyncRun(BROX_TIMESYNC_RUN *Run, BROX_TIMESYNC_PARAMETERS *Parameters)
{
    if (Parameters != nullptr && Parameters->Samples != nullptr) {
        KEP_FREE(Parameters->Samples);
        Parameters->Samples = nullptr;
    }
    if (Run == nullptr) {
        return;
    }
    if (Run->Buffer != nullptr) {
        KEP_FREE(Run->Buffer);
    }
    KEP_FREE(Run);
}

void _BroxTimesyncPrimaryPass(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, BROX_TIMESYNC_RUN *Run)
{
    if (Node != nullptr && Parameters != nullptr && Run != nullptr) {
        (void)PrimaryPass(Node, Parameters, Run);
    }
}

void _BroxTimesyncSecondaryPass(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, BROX_TIMESYNC_RUN *Run)
{
    if (Node != nullptr && Parameters != nullptr && Run != nullptr) {
        (void)SecondaryPass(Node, Parameters, Run);
    }
}

KEP_STATUS _BroxGenericTestTimesyncPrimaryMode(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters,
                                               int32_t *StopFlag)
{
    PrintIntroduction("_BroxGenericTestTimesyncPrimaryMode", kPrimaryLines, 3);
    return RunEngine(Node, Parameters, StopFlag, false);
}

KEP_STATUS _BroxGenericTestTimesyncSecondaryMode(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters,
                                                 int32_t *StopFlag)
{
    PrintIntroduction("_BroxGenericTestTimesyncSecondaryMode", kSecondaryLines, 3);
    return RunEngine(Node, Parameters, StopFlag, true);
}
