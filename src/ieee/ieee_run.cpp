// The IEEE test runners and the transmit/receive loop.
#include <cstring>

#include "broxsupport.h"
#include "ieee.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {

constexpr uint32_t kEntryCategory = 0x10000u;
constexpr uint32_t kRunnerPollUs = 1;
constexpr uint32_t kSendPauseUs = 100;
constexpr uint32_t kSendTries = 20;
constexpr uint32_t kEndPollMs = 1;
constexpr int kStopped = 1;

void WaitMicroseconds(const int *Stop, uint32_t Step)
{
    while (*Stop != kStopped) {
        KepDelayMicroseconds(Step);
    }
}

// Sends the record's packets until the stop flag is set: the status of the last send.
KEP_STATUS SendPackets(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, int *Stop)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    (void)KepSetTransmitUnit(handle, true);
    auto *packet = static_cast<uint8_t *>(KEP_ALLOCATE(Record->PacketSize));
    if (packet == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    auto build = [&]() {
        Record->PacketSize = BroxBuildCustomPacket(Node, nullptr, Record->PacketKind, Record->DataPattern,
                                                   Record->PacketSize, Record->Pattern, Record->PatternLength, packet);
    };
    build();
    KEP_STATUS status = KEP_SUCCESS;
    while (*Stop != kStopped) {
        KepDelayMicroseconds(kSendPauseUs);
        for (uint32_t attempt = 0; attempt < kSendTries; attempt++) {
            status = KepTransmitData(handle, packet, Record->PacketSize, nullptr);
            if (status == KEP_SUCCESS) {
                break;
            }
            KepDelayMicroseconds(kSendPauseUs);
        }
        if (status == KEP_SUCCESS && Record->DataPattern == IEEE_PATTERN_NEW_EACH_PACKET) {
            build();
        }
    }
    KEP_FREE(packet);
    return status;
}

} // namespace

KEP_STATUS IeeeTransmitReceive(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, int *Stop)
{
    KepDebugPrint(kEntryCategory, "Entering IeeeTransmitReceive\n");
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    KEP_STATUS status = KEP_SUCCESS;
    switch (Record->TxRxMode) {
    case IEEE_TXRX_SEND_PACKETS: status = SendPackets(Node, Record, Stop); break;
    case IEEE_TXRX_RECEIVE_UNIT: status = KepSetReceiveUnit(handle, true); break;
    case IEEE_TXRX_TRANSMIT_UNIT: status = KepSetTransmitUnit(handle, true); break;
    default: break;
    }
    while (*Stop != kStopped) {
        KepDelayMilliseconds(kEndPollMs);
    }
    return status;
}

KEP_STATUS IeeeRunTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, int *Stop)
{
    KepDebugPrint(kEntryCategory, "Entering IeeeRunTest\n");
    IEEE_TEST_RECORD record;
    std::memset(&record, 0, sizeof record);
    (void)BroxClearStatistics(Node);
    if (IeeeSetupTest(Node, TestNumber, &record) == KEP_SUCCESS) {
        (void)IeeeTransmitReceive(Node, &record, Stop);
    }
    WaitMicroseconds(Stop, kRunnerPollUs);
    return IeeeStopTest(Node);
}

KEP_STATUS _IeeeRunPatternTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, uint32_t PatternWord1,
                               uint32_t PatternWord2, int *Stop)
{
    IEEE_TEST_RECORD record;
    std::memset(&record, 0, sizeof record);
    record.PatternWords[0] = PatternWord1;
    record.PatternWords[1] = PatternWord2;
    if (IeeeSetupTest(Node, TestNumber, &record) == KEP_SUCCESS) {
        WaitMicroseconds(Stop, kRunnerPollUs);
    }
    return IeeeStopTest(Node);
}
