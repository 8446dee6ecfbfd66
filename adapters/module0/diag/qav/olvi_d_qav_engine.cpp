// The QAV tests of MAC ids 70 and 72 (slot 103): the bandwidth of one or two
// shaped queues, strict priority and the constant fetch time. The engine
// loads each enabled ring with one broadcast test packet, keeps the rings
// topped up and measures the queues' bandwidth at regular packet counts.
#include <vector>

#include "broxdiag_engine.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "broxtestids.h"
#include "broxtxrx_parameters.h"
#include "broxdiag_msi.h"
#include "kepoffload.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "olvi_d_qav.h"
#include "olvi_d_qav_i.h"

namespace {
using namespace olvi_qav;
constexpr uint32_t kPacketKind = 2;
constexpr uint32_t kDataPattern = 0;
constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint32_t kMeasurements = 10;
constexpr uint32_t kFirstCheck = 1000;
constexpr uint64_t kSecondNs = 1000000000ull;
constexpr uint64_t kLaunchLeadNs = 50000000ull;
constexpr uint64_t kLaunchStepNs = 1000000ull;
constexpr uint64_t kLaunchUnitNs = 32;
constexpr uint32_t kFetchWaitUs = 7000;
constexpr uint32_t kWaitUs = 20;
constexpr uint32_t kLastWait = 999;
constexpr uint32_t kContextMask = 0xDF0FFFFFu;
constexpr uint32_t kLaunchCommand = 0x20200000u;  // bits 29 and 21
constexpr uint32_t kNanosecondLaunch = 0x3FFFFFFFu;
constexpr uint32_t kUnitLaunch = 0x01FFFFFFu;
constexpr KEP_STATUS kNoMemory = 0xC86A2013u;

bool QavTest(uint32_t TestId) { return TestId >= BROX_TEST_QAV_BANDWIDTH_1Q && TestId <= BROX_TEST_QAV_FETCH_CONST_TIME; }

// The launch clock: nanoseconds within the second on MAC id 72, 32-ns units otherwise.
struct Launch {
    bool Nanoseconds = false;
    uint64_t Time = 0;
    void Advance()
    {
        Time = Nanoseconds ? (Time + kLaunchStepNs) % kSecondNs
                           : (Time + kLaunchStepNs / kLaunchUnitNs) % (kSecondNs / kLaunchUnitNs);
    }
};

// Sends one loaded packet on the queue, after a launch-time descriptor when a timer is on.
void SendOne(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, const BROX_QAV_CONFIGURATION &Configuration, Launch *Clock)
{
    if (Configuration.FetchTimerEnabled != 0 || Configuration.LaunchTimerEnabled != 0) {
        uint32_t descriptor[4] = {};
        descriptor[0] = static_cast<uint32_t>(Clock->Time) & (Clock->Nanoseconds ? kNanosecondLaunch : kUnitLaunch);
        descriptor[2] = (descriptor[2] & kContextMask) | kLaunchCommand;
        (void)KepTransmitDataAndDescriptorOnQueue(Handle, Queue, nullptr, 0, descriptor, nullptr);
        Clock->Advance();
    }
    uint32_t count = 1;
    (void)KepTransmitPackets(Handle, Queue, nullptr, 0, kPacketSize, &count);
}

// The bandwidth tests' traffic loop: true when all measurements passed.
bool RunBandwidth(BROX_ADAPTER_NODE *Node, uint32_t TestId, const BROX_QAV_TEST_SETUP &Setup, uint32_t TxControl,
                  uint32_t *Underruns)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    Launch clock;
    clock.Nanoseconds = KepGetMacType(handle) == KEP_MAC_TYPE_1G_72;
    const uint64_t start = (NowNs(Node) + kLaunchLeadNs) % kSecondNs;
    clock.Time = clock.Nanoseconds ? start : start / kLaunchUnitNs;
    uint64_t check = kFirstCheck;
    uint64_t count = 0;
    uint64_t startNs = 0;
    uint32_t index = 0;
    uint32_t waits = 0;
    while (index < kMeasurements) {
        const uint32_t queue = _BroxOlviPickQavQueue(Node, TestId, index, Underruns);
        if (index == 0) {
            if (queue != BROX_QAV_NO_QUEUE) {
                SendOne(handle, queue, Setup.Configuration, &clock);
                continue;
            }
            (void)KepWriteMacRegister32(handle, kTxControl, TxControl | kTxEnable);
            (void)_BroxOlviMeasureQavBandwidth(Node, TestId, 0, &Setup.LinkSettings);
            startNs = NowNs(Node);
            index = 1;
            continue;
        }
        if (queue == BROX_QAV_NO_QUEUE) {
            if (waits == kLastWait) {
                return false;
            }
            waits++;
            KepDelayMicroseconds(TestId == BROX_TEST_QAV_FETCH_CONST_TIME ? kFetchWaitUs : kWaitUs);
            continue;
        }
        SendOne(handle, queue, Setup.Configuration, &clock);
        waits = 1;
        count++;
        if (count == kFirstCheck && check == kFirstCheck) {
            const uint64_t elapsed = NowNs(Node) - startNs;
            check = elapsed != 0 ? count * 5 * kSecondNs / (elapsed * 10) : kFirstCheck;
            check = check != 0 ? check : 1;
            KepDebugPrint(kBenchCategory, "\nTraffic parameters checked each %d packets.\n", static_cast<int>(check));
        }
        if (count % check == 0) {
            if (_BroxOlviMeasureQavBandwidth(Node, TestId, index, &Setup.LinkSettings) == 0) {
                return false;
            }
            index++;
        }
    }
    return true;
}
} // namespace

KEP_STATUS _BroxQ70QavTestsEngine(BROX_ADAPTER_NODE *Node, uint32_t TestId, uint32_t, int32_t *)
{
    KepDebugPrint(kConfigCategory, "Entering _BroxQ70QavTestsEngine function .....\n");
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const KEP_STATUS failure = QavTest(TestId) ? BROX_QAV_STATUS_BASE + TestId : KEP_SUCCESS;
    const uint32_t queueCount = KepGetTxQueueCount(handle);
    std::vector<BROX_QAV_QUEUE_CONFIGURATION> queues(queueCount);
    BROX_QAV_TEST_SETUP setup = {};
    setup.Configuration.Queues = queues.data();
    setup.Configuration.QueueCount = static_cast<uint8_t>(queueCount);
    uint32_t underruns = 0;
    KEP_STATUS status = queueCount == 0 ? (failure != KEP_SUCCESS ? failure : kNoMemory) : KEP_SUCCESS;
    if (status == KEP_SUCCESS) {
        status = _BroxConfigureQavTest(Node, TestId, &setup.LinkSettings, &setup.Configuration);
        if (status != KEP_SUCCESS && failure != KEP_SUCCESS) {
            status = failure;
        }
    }
    std::vector<uint8_t> packet;
    if (status == KEP_SUCCESS) {
        packet.assign(kPacketSize * 4, 0);
        const uint32_t txControl = _BroxReadTestRegister(handle, kTxControl) & ~kTxEnable;
        (void)KepWriteMacRegister32(handle, kTxControl, txControl);
        (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
        const uint32_t length =
            BroxBuildCustomPacket(Node, kBroadcast, kPacketKind, kDataPattern, kPacketSize, nullptr, 0, packet.data());
        for (uint32_t q = 0; q < queueCount; q++) {
            if (queues[q].Enabled != 0) {
                uint32_t loaded = 0xFFFFFFFFu;
                (void)KepLoadPackets(handle, q, packet.data(), length != 0 ? length : kPacketSize,
                                     length != 0 ? length : kPacketSize, &loaded);
            }
        }
        if (TestId == BROX_TEST_QAV_PRIORITY) {
            status = _BroxQ70QavPriorityTest(Node);
        } else if (!RunBandwidth(Node, TestId, setup, txControl, &underruns)) {
            status = failure;
        }
    }
    KepDebugPrint(kBenchCategory, "\nUnderruns detected:\t%d\n", static_cast<int>(underruns));
    _BroxOlviSaveQavRegisters(Node, BROX_QAV_RESTORE);
    return status;
}
