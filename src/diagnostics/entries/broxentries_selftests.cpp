// The adapter self-test entries: each frames one family hook with its begin
// and end lines, the reset the test needs and TestProgress around the hook.
#include <cstring>

#include "broxentries.h"
#include "broxentries_frame.h"
#include "broxsupport.h"
#include "broxtestids.h"
#include "devicegen_i.h"
#include "kepflash.h"

namespace {

// What a self-test does before its hook.
enum ResetRule : uint8_t {
    kNoReset,          // nothing
    kResetOrNotReady,  // reset; a failed reset answers 0xC86B600C
    kResetOrInvalid,   // reset; a failed reset answers 1
};

struct SelfTest {
    const char *Begin;
    uint32_t BeginCategory;
    const char *EndPrefix;  // the end line up to " returning"
    ResetRule Reset;
    bool Progress;  // TestProgress is 1 while the hook runs
    const char *BeforeReset = nullptr;
};

constexpr SelfTest kEeprom = {"\nEEPROM Test Beginning\n", BROX_DEBUG_TEST_LINES, "EEPROM Test ending",
                              kResetOrNotReady, true};
constexpr SelfTest kFifo = {"\nFIFO Test Beginning\n", BROX_DEBUG_TEST_LINES, "FIFO Test ending", kResetOrNotReady,
                            true};
constexpr SelfTest kRegisters = {"\nRegister Test Beginning\n", BROX_DEBUG_TEST_LINES, "Register Test ending",
                                 kResetOrNotReady, true, "Resetting adapter to put it into a known state\n"};
constexpr SelfTest kInterrupt = {"\nInterrupt Test Beginning\n", BROX_DEBUG_TEST_LINES, "Interrupt Test ending",
                                 kNoReset, true};
constexpr SelfTest kMsix = {"\nMSIx Interrupt Test Beginning\n", BROX_DEBUG_TEST_LINES,
                            "MSIx Interrupt Test ending", kNoReset, true};
constexpr SelfTest kIpSecurity = {"\nIP Security Test Beginning\n", BROX_DEBUG_TEST_LINES,
                                  "IP Security Test ending", kResetOrNotReady, true};
constexpr SelfTest kModem = {"\nTest for Modem Beginning\n", BROX_DEBUG_TEST_LINES, "Test for Modem ending",
                             kResetOrNotReady, true};
constexpr SelfTest kXrq = {"\nXRQ Test Beginning\n", BROX_DEBUG_TEST_LINES, "XRQ Test ending", kNoReset, false};
constexpr SelfTest kFirmwareInterface = {"\nFirmware Interface Test Beginning\n", BROX_DEBUG_TEST_LINES,
                                         "Firmware Interface Test ending", kNoReset, false};
constexpr SelfTest kShadowRam = {"\nShadow RAM Test beginning\n", BROX_DEBUG_TEST_SETUP_LINES,
                                 "Shadow RAM test ending", kResetOrNotReady, true};
constexpr SelfTest kDmac = {"\nDMAC Test beginning\n", BROX_DEBUG_TEST_SETUP_LINES, "DMAC test", kResetOrInvalid,
                            true};
constexpr SelfTest kQav[] = {
    {"\nQAV transmission with stream reservation for 1 queue test beginning\n", BROX_DEBUG_TEST_SETUP_LINES,
     "QAV transmission with stream reservation for 1 queue", kResetOrNotReady, true},
    {"\nQAV transmission with straem reservation for 2 queues test beginning\n", BROX_DEBUG_TEST_SETUP_LINES,
     "QAV transmission with straem reservation for 2 queues", kResetOrNotReady, true},
    {"\nTransmission with mixed queues modes - Legacy and QAV - test beginning\n", BROX_DEBUG_TEST_SETUP_LINES,
     "Transmission with mixed queues modes - Legacy and QAV - ", kResetOrNotReady, true},
    {"\nQAV transmission with packets fetched in constant intervals\n", BROX_DEBUG_TEST_SETUP_LINES,
     "QAV transmission with packets fetched in constant intervals", kResetOrNotReady, true},
};
constexpr SelfTest kFlashSecurity = {"FLASH Security test beginning\n", BROX_DEBUG_TEST_SETUP_LINES,
                                     "FLASH Security test", kNoReset, true};
constexpr SelfTest kPhyPowerDown = {"\nPHY Power Down Test Beginning\n", BROX_DEBUG_TEST_LINES,
                                    "PHY Power Down Test ending", kNoReset, false};
constexpr SelfTest kLinkDisconnect = {"\nLink Disconnect Test Beginning\n", BROX_DEBUG_TEST_LINES,
                                      "Link Disconnect Test ending", kNoReset, false};
constexpr SelfTest kIov = {"\nIOV Test Beginning\n", BROX_DEBUG_TEST_LINES, "IOV Test ending", kNoReset, false};
constexpr SelfTest kEee = {"\nEEE Test Beginning\n", BROX_DEBUG_TEST_LINES, "EEE Test ending", kNoReset, false};
constexpr SelfTest kPushMode = {"\nPush Mode Test Beginning\n", BROX_DEBUG_TEST_LINES, "Push Mode Test ending",
                                kNoReset, false};
constexpr SelfTest kPeBasic = {"\nPreconfigured PE Basic Test Beginning\n", BROX_DEBUG_TEST_LINES,
                               "Preconfigured PE Basic Test ending", kNoReset, false};
constexpr SelfTest kAutoload = {"\nAutoload Test Beginning\n", BROX_DEBUG_TEST_LINES, "Autoload Test ending",
                                kNoReset, false};
constexpr SelfTest kRxFilter = {"\nPreconfigured RX Filter Test Beginning\n", BROX_DEBUG_TEST_LINES,
                                "Preconfigured RX Filter Test ending", kNoReset, false};
constexpr SelfTest kExternalLoopback = {"\nExternal Loopback Test Beginning\n", BROX_DEBUG_TEST_LINES,
                                        "External Loopback ending", kNoReset, true};

// The begin line, the arguments check (1 without the end line), the reset
// and the hook, and the end line.
template <auto Member, typename... Arguments>
KEP_STATUS RunSelfTest(const SelfTest &Test, BROX_ADAPTER_NODE *Node, bool ArgumentsGiven, Arguments... Args)
{
    KepDebugPrint(Test.BeginCategory, "%s", Test.Begin);
    if (Node == nullptr || !ArgumentsGiven) {
        return KEP_INVALID_PARAMETER;
    }
    if (Test.BeforeReset != nullptr) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, "%s", Test.BeforeReset);
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (Test.Reset != kNoReset && _BroxResetForTest(Node) != KEP_SUCCESS) {
        status = Test.Reset == kResetOrInvalid ? KEP_INVALID_PARAMETER : BROX_STATUS_ADAPTER_NOT_READY;
    } else {
        status = _BroxCallTestHook<Member>(Node, Test.Progress, Args...);
    }
    _BroxPrintTestEnd(Test.EndPrefix, status);
    return status;
}

// The stop flag, when given, starts at 0.
void ClearStop(int32_t *StopFlag)
{
    if (StopFlag != nullptr) {
        *StopFlag = 0;
    }
}

// A hook whose "not implemented" means the adapter has nothing to test.
KEP_STATUS NotImplementedAsPass(KEP_STATUS Status)
{
    return Status == KEP_STATUS_NOT_IMPLEMENTED ? KEP_SUCCESS : Status;
}

template <auto Member>
KEP_STATUS RunQav(uint32_t Index, BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag)
{
    return RunSelfTest<Member>(kQav[Index], Node, true, uint32_t(BROX_TEST_QAV_BANDWIDTH_1Q + Index), Value,
                               StopFlag);
}

}  // namespace

KEP_STATUS BroxTestEeprom(BROX_ADAPTER_NODE *Node)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestEeprom>(kEeprom, Node, true);
}

KEP_STATUS BroxTestFifo(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    int32_t local = 0;
    int32_t *stop = _BroxStartStopFlag(StopFlag, &local);
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestFifo>(kFifo, Node, true, stop);
}

KEP_STATUS BroxTestRegisters(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord, int32_t *StopFlag)
{
    int32_t local = 0;
    int32_t *stop = _BroxStartStopFlag(StopFlag, &local);
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestRegisters>(kRegisters, Node, true, ResultWord, stop);
}

KEP_STATUS BroxTestInterrupt(BROX_ADAPTER_NODE *Node)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestInterrupt>(kInterrupt, Node, true);
}

KEP_STATUS BroxTestMsixInterrupts(BROX_ADAPTER_NODE *Node)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestMsixInterrupts>(kMsix, Node, true);
}

KEP_STATUS BroxTestIpSecurity(BROX_ADAPTER_NODE *Node, void *Parameters, int32_t *StopFlag)
{
    ClearStop(StopFlag);
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestIpSecurity>(kIpSecurity, Node, true, Parameters, StopFlag);
}

KEP_STATUS BroxTestModem(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    ClearStop(StopFlag);
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestModem>(kModem, Node, true);
}

KEP_STATUS BroxTestXrq(BROX_ADAPTER_NODE *Node)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestXrq>(kXrq, Node, true);
}

KEP_STATUS BroxTestFirmwareInterface(BROX_ADAPTER_NODE *Node)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestFirmwareInterface>(kFirmwareInterface, Node, true);
}

KEP_STATUS BroxTestShadowRam(BROX_ADAPTER_NODE *Node)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestShadowRam>(kShadowRam, Node, true);
}

KEP_STATUS BroxTestDmac(BROX_ADAPTER_NODE *Node)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestDmac>(kDmac, Node, true);
}

KEP_STATUS BroxTestQavBandwidth1Q(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag)
{
    return RunQav<&BROX_FUNCTION_TABLE::FuncTestQav>(0, Node, Value, StopFlag);
}

KEP_STATUS BroxTestQavBandwidth2Q(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag)
{
    return RunQav<&BROX_FUNCTION_TABLE::FuncTestQav>(1, Node, Value, StopFlag);
}

KEP_STATUS BroxTestQavPriority(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag)
{
    return RunQav<&BROX_FUNCTION_TABLE::FuncTestQav>(2, Node, Value, StopFlag);
}

KEP_STATUS BroxTestQavFetchConstTime(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag)
{
    return RunQav<&BROX_FUNCTION_TABLE::FuncTestQav>(3, Node, Value, StopFlag);
}

KEP_STATUS BroxTestFlashSecurity(BROX_ADAPTER_NODE *Node)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestFlashSecurity>(kFlashSecurity, Node, true);
}

KEP_STATUS BroxTestPhyPowerDown(BROX_ADAPTER_NODE *Node)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestPhyPowerDown>(kPhyPowerDown, Node, true);
}

KEP_STATUS BroxTestLinkDisconnect(BROX_ADAPTER_NODE *Node, uint32_t Flag)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestLinkDisconnect>(kLinkDisconnect, Node, true, uint8_t(Flag));
}

KEP_STATUS BroxTestIov(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestIov>(kIov, Node, StopFlag != nullptr, StopFlag);
}

KEP_STATUS BroxTestEee(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestEee>(kEee, Node, StopFlag != nullptr, LinkSettings, StopFlag);
}

KEP_STATUS BroxTestPushMode(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestPushMode>(kPushMode, Node, StopFlag != nullptr, StopFlag);
}

KEP_STATUS BroxPreconfiguredPeBasicTest(BROX_ADAPTER_NODE *Node)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestPeBasic>(kPeBasic, Node, true);
}

KEP_STATUS BroxPreconfiguredIwarpLoopbackTest(BROX_ADAPTER_NODE *Node, uint64_t, uint64_t, uint64_t, uint64_t,
                                              uint64_t)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestIwarpLoopback>(Node, false);
}

KEP_STATUS BroxTestAutoload(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestAutoload>(kAutoload, Node, true, StopFlag);
}

KEP_STATUS BroxPreconfiguredRxFilterTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    // A preconfigured test does not start once it was asked to stop.
    const bool mayStart = StopFlag != nullptr && *StopFlag != BROX_STOP_NOW;
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestRxFilters>(kRxFilter, Node, mayStart, StopFlag);
}

KEP_STATUS BroxTestExternalLoopback(BROX_ADAPTER_NODE *Node, void *Parameters, char *ResultText, int32_t *StopFlag)
{
    int32_t local = 0;
    int32_t *stop = StopFlag != nullptr ? StopFlag : &local;
    if (Node != nullptr) {
        (void)BroxClearStatistics(Node);
    }
    return RunSelfTest<&BROX_FUNCTION_TABLE::FuncTestExternalLoopback>(kExternalLoopback, Node, true, Parameters,
                                                                       ResultText, stop);
}

KEP_STATUS BroxTestLink(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nLink Test Beginning\n");
    ClearStop(StopFlag);
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // On the two early failures TestProgress stays 1: the test had started.
    Node->TestProgress = 1;
    KEP_LINK_SETTINGS settings = {};
    KEP_STATUS status = _BroxGetDefaultLinkSettings(Node, &settings);
    if (status == KEP_SUCCESS) {
        if (_BroxStartAdapterForTest(Node, nullptr, &settings, false) != KEP_SUCCESS) {
            status = BROX_STATUS_ADAPTER_NOT_READY;
        } else {
            status = _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestLink>(Node, false, StopFlag);
            Node->TestProgress = 0;
        }
    }
    _BroxPrintTestEnd("Link Test ending", status);
    return status;
}

KEP_STATUS BroxTestTdr(BROX_ADAPTER_NODE *Node, char *ResultText, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nTDR Test Beginning\n");
    ClearStop(StopFlag);
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)KepResetAdapter(Node->AdapterHandle);
    const KEP_STATUS status = _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestTdr>(Node, true, ResultText, StopFlag);
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        KepDebugPrint(BROX_DEBUG_TEST_FAILURE, "TDR not supported by this adapter\n");
    }
    _BroxPrintTestEnd("TDR Test ending", status);
    return status;
}

KEP_STATUS BroxTestFlash(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nFlash Test Beginning\n");
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Node->TestProgress = 1;
    KEP_FLASH_INFO info;
    std::memset(&info, 0, sizeof info);
    const bool known = KepGetFlashInfo(Node->AdapterHandle, &info) == KEP_SUCCESS;
    KEP_STATUS status = KEP_SUCCESS;
    if (known && info.WindowBase != nullptr && info.FlashSize == 0) {
        KepDebugPrint(BROX_DEBUG_TEST_FAILURE, "FLASH test failed because FLASH was unknown\n");
        KepDebugPrint(BROX_DEBUG_TEST_FAILURE, " FLASH ID: 0x%04x\n", info.FlashId);
        KepDebugPrint(BROX_DEBUG_TEST_FAILURE, " FLASH Size: 0x%08x\n", info.FlashSize);
        status = BROX_STATUS_FLASH_TEST_FAILED;
    } else {
        if (!known || info.WindowBase == nullptr) {
            KepDebugPrint(BROX_DEBUG_TEST_LINES,
                          "FLASH test was not run because the FLASH memory BAR is not present\n");
        }
        status = NotImplementedAsPass(_BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestFlash>(Node, false));
    }
    Node->TestProgress = 0;
    _BroxPrintTestEnd("Flash Test ending", status);
    return status;
}

KEP_STATUS BroxCallHwAlarmHook(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestHwAlarm>(Node, false);
}

KEP_STATUS BroxTestOverheatingAlarm(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestOverheatingAlarm>(Node, false);
}

KEP_STATUS BroxTestHwAlarms(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nHW Alarm Test Beginning\n");
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = NotImplementedAsPass(BroxCallHwAlarmHook(Node));
    if (status == KEP_SUCCESS) {
        status = NotImplementedAsPass(BroxTestOverheatingAlarm(Node));
    }
    _BroxPrintTestEnd("HW Alarm Test ending", status);
    return status;
}

namespace {

template <auto Member>
KEP_STATUS RunWithResultWord(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t local = 0;
    (void)KepResetAdapter(Node->AdapterHandle);
    return _BroxCallTestHook<Member>(Node, false, ResultWord != nullptr ? ResultWord : &local);
}

}  // namespace

KEP_STATUS BroxTestMemoryShorts(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord)
{
    return RunWithResultWord<&BROX_FUNCTION_TABLE::FuncTestMemoryShorts>(Node, ResultWord);
}

KEP_STATUS BroxTestEcc(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord)
{
    return RunWithResultWord<&BROX_FUNCTION_TABLE::FuncTestEcc>(Node, ResultWord);
}
