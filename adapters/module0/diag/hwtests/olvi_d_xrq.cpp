// The manageability (XRQ) test and status: the firmware's host interface
// answers a null command, then runs its self test, whose result word it
// posts in 0x5B6C; the status reads what the firmware's registers tell
// about a manageability that does not pass.
#include "broxfamilyhooks.h"
#include "broxtestids.h"
#include "broxdiag_msi.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_hwtests.h"
#include "olvi_d_selftest.h"
#include "olvi_eeprom.h"
#include "olvi_fw.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kManageability = 0x34;
constexpr uint32_t kManageabilityPresent = 0x08000000u; // bit 27
constexpr uint32_t kFirmwareState = 0x5B54;
constexpr uint32_t kModeMask = 0xEu;                 // bits 3-1
constexpr uint32_t kModeRunning = 0x6u;              // 011
constexpr uint32_t kResetCounterMask = 0x70000u;     // bits 18-16
constexpr uint32_t kFirmwareStateShift = 19;         // bits 24-19
constexpr uint32_t kFirmwareStateMask = 0x3Fu;
constexpr uint32_t kSelfTestResult = 0x5B6C;
constexpr uint32_t kResultMask = 0xFFFFu;
constexpr uint32_t kFilters = 0x5820;
constexpr uint32_t kLanConnectivity = 0x28000u;      // bits 15 and 17
constexpr uint32_t kPacketTypeFilters = 0xFCu;       // bits 7-2
constexpr uint32_t kFirmwareClock = 0x8F14;
constexpr uint8_t kNullCommand = 0x00;
constexpr uint8_t kSelfTestCommand = 0x42;
constexpr uint32_t kSelfTestPolls = 40;
constexpr uint32_t kSelfTestPollMs = 100;
constexpr uint32_t kSelfTestPass = 0x0119;
constexpr uint32_t kResetLoopReads = 5;
constexpr uint32_t kResetLoopMs = 400;
constexpr uint32_t kClockMs = 1000;
// The one device that can run the test: a Q38, whose shared code gives it
// a flash-backed NVM and a manageability subsystem the firmware reports;
// its NVM type decides whether it can.
constexpr uint16_t kXrqNvmCheckDevice = 0x1DE0;

// The status codes of the manageability status.
enum XrqCode : uint32_t {
    BROX_XRQ_ADAPTER_NOT_XRQ = 1,
    BROX_XRQ_WRONG_NVM_TYPE = 2,
    BROX_XRQ_DISABLED = 3,
    BROX_XRQ_FW_CLOCK_ERROR = 5,
    BROX_XRQ_FW_RESET_LOOP = 6,
    BROX_XRQ_LAN_CONNECTIVITY_ERROR = 8,
    BROX_XRQ_PACKET_TYPE_FILTERS_ERROR = 9,
};
// The states: not available, test passed, test failed.
constexpr uint32_t kStateNotAvailable = 0;
constexpr uint32_t kStatePassed = 1;
constexpr uint32_t kStateFailed = 2;

bool ManageabilityPresent(BROX_ADAPTER_NODE *Node) { return (_BroxReadTestRegister(Node->AdapterHandle, kManageability) & kManageabilityPresent) != 0; }

} // namespace

bool _BroxOlviIsXrqNvmCheckDevice(uint16_t DeviceId) { return DeviceId == kXrqNvmCheckDevice; }

void _BroxOlviGetXrqFirmwareState(BROX_ADAPTER_NODE *Node, uint32_t *State)
{
    *State = (_BroxReadTestRegister(Node->AdapterHandle, kFirmwareState) >> kFirmwareStateShift) & kFirmwareStateMask;
}

KEP_STATUS _BroxOlviRunXrqSelfTest(BROX_ADAPTER_NODE *Node, uint32_t *Result)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepWriteMacRegister32(handle, kSelfTestResult, _BroxReadTestRegister(Node->AdapterHandle, kSelfTestResult) & ~kResultMask);
    const KEP_STATUS status = _KepOlviSendHostInterfaceCommand(handle, kSelfTestCommand);
    KepDebugPrint(OLVI_DEBUG_TEST, "_BroxOlviRunXrqSelfTest: _KepOlviHostInterfaceCommand returned 0x%08x - %s\n",
                  status, KepGetStatusCodeText(status));
    if (status != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < kSelfTestPolls; i++) {
        KepDelayMilliseconds(kSelfTestPollMs);
        const uint32_t result = _BroxReadTestRegister(Node->AdapterHandle, kSelfTestResult) & kResultMask;
        if (result != 0) {
            *Result = result;
            KepDebugPrint(OLVI_DEBUG_TEST, "_BroxOlviRunXrqSelfTest: Result from self test 0x%04x\n", result);
            break;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxOlviTestXrq(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!BroxIsTestSupported(Node, BROX_TEST_XRQ)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (!ManageabilityPresent(Node)) {
        KepDebugPrint(OLVI_DEBUG_TEST, "XRQ configured on a non-XRQ skew!\n");
        return BROX_STATUS_XRQ_NOT_RUNNABLE;
    }
    const KEP_STATUS null = _KepOlviSendHostInterfaceCommand(Node->AdapterHandle, kNullCommand);
    if (null != KEP_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_TEST, "Host Interface NULL command failed code %x - %s\n", null,
                      KepGetStatusCodeText(null));
        return BROX_STATUS_XRQ_SELF_DIAGNOSTIC_FAILED;
    }
    uint32_t result = 0;
    const KEP_STATUS status = _BroxOlviRunXrqSelfTest(Node, &result);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (result == kSelfTestPass) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(OLVI_DEBUG_TEST, "XRQ BIST returned 0x%x\n", result);
    return BROX_STATUS_XRQ_BIST_FAILED;
}

KEP_STATUS _BroxOlviGetXrqStatus(BROX_ADAPTER_NODE *Node, uint32_t *State, uint32_t *Code, uint32_t *Firmware,
                                 uint32_t, uint32_t)
{
    if (Node == nullptr || State == nullptr || Code == nullptr || Firmware == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_STATUS test = _BroxOlviTestXrq(Node);
    *Firmware = 0;
    if (test == KEP_STATUS_NOT_IMPLEMENTED) {
        *State = kStateNotAvailable;
        *Code = BROX_XRQ_ADAPTER_NOT_XRQ;
        if (_BroxOlviIsXrqNvmCheckDevice(Node->PciDevice.DeviceId)) {
            KepDebugPrint(OLVI_DEBUG_TEST,
                          "_BroxOlviGetXrqStatus: Xrq Not Implemented - Setting Code = BROX_XRQ_WRONG_NVM_TYPE\n");
            *Code = BROX_XRQ_WRONG_NVM_TYPE;
            if (_KepOlviIsFlashNvmDevice(Node->AdapterHandle)) {
                KepDebugPrint(OLVI_DEBUG_TEST, "_BroxOlviGetXrqStatus: Xrq Not Implemented - NVM is not flash.\n");
                *Code = BROX_XRQ_DISABLED;
            }
        }
        return test;
    }
    if (test == KEP_SUCCESS) {
        *State = kStatePassed;
        *Code = 0;
        _BroxOlviGetXrqFirmwareState(Node, Firmware);
        uint32_t result = 0;
        const KEP_STATUS selfTest = _BroxOlviRunXrqSelfTest(Node, &result);
        if (selfTest == KEP_SUCCESS) {
            KepDebugPrint(OLVI_DEBUG_TEST, "_BroxOlviGetXrqStatus: XRQ Pass - Setting BIST result\n");
            *Code = result;
        } else {
            const uint32_t filters = _BroxReadTestRegister(Node->AdapterHandle, kFilters);
            if ((filters & kLanConnectivity) != kLanConnectivity) {
                KepDebugPrint(OLVI_DEBUG_TEST,
                              "_BroxOlviGetXrqStatus: XRQ Pass - Setting BROX_XRQ_LAN_CONNECTIVITY_ERROR\n");
                *Code = BROX_XRQ_LAN_CONNECTIVITY_ERROR;
            } else if ((filters & kPacketTypeFilters) != kPacketTypeFilters) {
                KepDebugPrint(OLVI_DEBUG_TEST,
                              "_BroxOlviGetXrqStatus: XRQ Pass - Setting BROX_XRQ_PACKET_TYPE_FILTERS_ERROR\n");
                *Code = BROX_XRQ_PACKET_TYPE_FILTERS_ERROR;
            }
        }
        return selfTest;
    }
    *State = kStateFailed;
    *Code = 0;
    _BroxOlviGetXrqFirmwareState(Node, Firmware);
    if (!ManageabilityPresent(Node)) {
        KepDebugPrint(OLVI_DEBUG_TEST, "_BroxOlviGetXrqStatus: XRQ Fail - Setting BROX_XRQ_ADAPTER_NOT_XRQ\n");
        *Code = BROX_XRQ_ADAPTER_NOT_XRQ;
        return KEP_SUCCESS;
    }
    const uint32_t first = _BroxReadTestRegister(Node->AdapterHandle, kFirmwareState);
    if ((first & kModeMask) != kModeRunning) {
        KepDebugPrint(OLVI_DEBUG_TEST, "_BroxOlviGetXrqStatus: XRQ Fail - Setting BROX_XRQ_DISABLED\n");
        *Code = BROX_XRQ_DISABLED;
        return KEP_SUCCESS;
    }
    for (uint32_t i = 0; i < kResetLoopReads; i++) {
        KepDelayMilliseconds(kResetLoopMs);
        if ((_BroxReadTestRegister(Node->AdapterHandle, kFirmwareState) & kResetCounterMask) != (first & kResetCounterMask)) {
            KepDebugPrint(OLVI_DEBUG_TEST, "_BroxOlviGetXrqStatus: XRQ Fail - Setting BROX_XRQ_FW_RESET_LOOP\n");
            *Code = BROX_XRQ_FW_RESET_LOOP;
            return KEP_SUCCESS;
        }
    }
    const uint32_t clock = _BroxReadTestRegister(Node->AdapterHandle, kFirmwareClock);
    KepDelayMilliseconds(kClockMs);
    if (_BroxReadTestRegister(Node->AdapterHandle, kFirmwareClock) == clock) {
        KepDebugPrint(OLVI_DEBUG_TEST, "_BroxOlviGetXrqStatus: XRQ Fail - Setting BROX_XRQ_FW_CLOCK_ERROR\n");
        *Code = BROX_XRQ_FW_CLOCK_ERROR;
        return KEP_SUCCESS;
    }
    uint32_t result = 0;
    const KEP_STATUS selfTest = _BroxOlviRunXrqSelfTest(Node, &result);
    if (selfTest != KEP_SUCCESS) {
        return selfTest;
    }
    KepDebugPrint(OLVI_DEBUG_TEST, "_BroxOlviGetXrqStatus: XRQ Fail - Setting BIST result\n");
    *Code = result;
    return KEP_SUCCESS;
}
