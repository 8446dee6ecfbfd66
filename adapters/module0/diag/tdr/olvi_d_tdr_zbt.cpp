// The TDR checks of the LSI PHYs (standby, then the test in register 30 and
// four analysis words in register 31; the later form behind the indirect
// pair 16/17) and of the Ath PHY (a test a pair through registers 22 and
// 28). Every wait polls once a millisecond.
#include "devicegen_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_d_tdr.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;
constexpr uint32_t kPolls = 10000;
constexpr uint32_t kPollMs = 1;

constexpr uint32_t kRegLsiSpecial = 23;
constexpr uint16_t kLsiSpecialClear = 0x6000;    // bits 14-13
constexpr uint16_t kLsiExSpecialClear = 0x2000;  // bit 13
constexpr uint32_t kRegLsiConfig = 18;
constexpr uint16_t kLsiStandbyRequest = 0x0004;
constexpr uint32_t kRegLsiState = 26;
constexpr uint16_t kLsiInStandby = 0x8000;
constexpr uint32_t kRegLsiTest = 30;
constexpr uint16_t kLsiTestRun = 0x8000;
constexpr uint16_t kLsiTestValid = 0x4000;
constexpr uint32_t kRegLsiAnalysis = 31;
constexpr uint32_t kLsiAnalysisReads = 4;
constexpr uint16_t kLsiPairMask = 0x0003;
constexpr uint32_t kLsiMetersShift = 2;
constexpr uint16_t kLsiMetersMask = 0x00FF;
constexpr uint32_t kLsiStatusShift = 14;
constexpr uint16_t kLsiStatusOpenOrShort = 2;  // bits 15:14 = 10
constexpr uint16_t kLsiStatusMismatch = 1;     // 01
constexpr uint16_t kLsiStatusInvalid = 3;      // 11
constexpr uint32_t kLsiInvalidDelayMs = 1000;

constexpr uint32_t kRegLsiIndirectAddress = 16;
constexpr uint32_t kRegLsiIndirectData = 17;
constexpr uint16_t kLsiExTest = 0xBA1B;
constexpr uint16_t kLsiExCodes = 0xBA1C;
constexpr uint16_t kLsiExFirstMeters = 0xBA1D;
constexpr uint16_t kLsiExStart = 0x8400;  // bits 15 and 10
constexpr uint16_t kLsiExBusy = 0x0800;
constexpr uint32_t kLsiExCodeBits = 4;
constexpr uint16_t kLsiExCodeMask = 0xF;
constexpr uint16_t kCodeInvalid = 0;
constexpr uint16_t kCodeWellTerminated = 1;
constexpr uint16_t kCodeOpen = 2;
constexpr uint16_t kCodeIntraShort = 3;
constexpr uint16_t kCodeInterShort = 4;
constexpr uint16_t kCodeBusy = 9;

constexpr uint32_t kRegAthControl = 22;
constexpr uint16_t kAthRun = 0x0001;
constexpr uint32_t kAthPairShift = 8;
constexpr uint32_t kRegAthStatus = 28;
constexpr uint32_t kAthTries = 3;
constexpr uint16_t kAthStatusMask = 0x0300;
constexpr uint16_t kAthInvalid = 0x0300;
constexpr uint16_t kAthOpen = 0x0200;
constexpr uint16_t kAthShort = 0x0100;
constexpr uint16_t kAthMetersMask = 0x00FF;
constexpr uint32_t kAthInvalidDelayMs = 10000;

uint16_t ReadPhy(KEP_ADAPTER_HANDLE Handle, uint32_t Reg)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16(Handle, Reg, &value);
    return value;
}

void ModifyPhy(KEP_ADAPTER_HANDLE Handle, uint32_t Reg, uint16_t Clear, uint16_t Set)
{
    const uint16_t value = ReadPhy(Handle, Reg);
    (void)KepWritePhyRegister16(Handle, Reg, static_cast<uint16_t>((value & ~Clear) | Set));
}

// Polls Read once a millisecond, at most 10,000 times, until Done accepts
// what it read; the last value read, *Attempt the attempt it was done on
// (0 when it never was).
template <typename Read, typename Done>
uint16_t Poll(Read ReadValue, Done IsDone, uint32_t *Attempt)
{
    uint16_t value = 0;
    *Attempt = 0;
    for (uint32_t attempt = 1; attempt <= kPolls; attempt++) {
        value = ReadValue();
        if (IsDone(value)) {
            *Attempt = attempt;
            return value;
        }
        KepDelayMilliseconds(kPollMs);
    }
    return value;
}

// The LSI's standby: bit 2 of register 18 asks, bit 15 of register 26 says
// the PHY is in it. True once it is.
bool EnterStandby(KEP_ADAPTER_HANDLE Handle)
{
    ModifyPhy(Handle, kRegLsiConfig, 0, kLsiStandbyRequest);
    uint32_t attempt = 0;
    (void)Poll([&] { return ReadPhy(Handle, kRegLsiState); }, [](uint16_t v) { return (v & kLsiInStandby) != 0; },
               &attempt);
    if (attempt == 0) {
        return false;
    }
    KepDebugPrint(kCategory, "Standby entered on attempt %d\n", static_cast<int>(attempt));
    return true;
}

// One analysis word of the LSI: the pair it names gets its status; false
// for a word that says the test was invalid.
bool TakeLsiAnalysis(uint16_t Word, OLVI_ZBT_TDR_RESULT *Result)
{
    const uint32_t pair = Word & kLsiPairMask;
    const uint32_t meters = (Word >> kLsiMetersShift) & kLsiMetersMask;
    Result->Meters[pair] = meters;
    switch (Word >> kLsiStatusShift) {
    case kLsiStatusOpenOrShort:
        KepDebugPrint(kCategory, "Analysis pair is open/short at %d meters\n", static_cast<int>(meters));
        Result->Status[pair] = BROX_CABLE_FAULT_OPEN;
        Result->AllGood = false;
        return true;
    case kLsiStatusMismatch:
        KepDebugPrint(kCategory, "Analysis pair is mismatched at %d meters\n", static_cast<int>(meters));
        Result->Status[pair] = BROX_CABLE_FAULT_IMPEDANCE;
        Result->AllGood = false;
        return true;
    case kLsiStatusInvalid:
        KepDebugPrint(kCategory, "Analysis says test was invalid\n");
        Result->Status[pair] = BROX_CABLE_FAULT_TEST_ERROR;
        return false;
    default:
        KepDebugPrint(kCategory, "Analysis pair is good\n");
        Result->Status[pair] = BROX_CABLE_FAULT_NONE;
        return true;
    }
}

KEP_STATUS RunLsiCheck(KEP_ADAPTER_HANDLE Handle, OLVI_ZBT_TDR_RESULT *Result)
{
    ModifyPhy(Handle, kRegLsiSpecial, kLsiSpecialClear, 0);
    (void)EnterStandby(Handle);
    ModifyPhy(Handle, kRegLsiTest, 0, kLsiTestRun | kLsiTestValid);
    uint32_t attempt = 0;
    const uint16_t test = Poll([&] { return ReadPhy(Handle, kRegLsiTest); },
                               [](uint16_t v) { return (v & kLsiTestRun) == 0; }, &attempt);
    if ((test & kLsiTestValid) == 0) {
        KepDebugPrint(kCategory, "The TDR test results were invalid, delaying 1 seconds for link to stabilize at "
                                 "the link partner\n");
        KepDelayMilliseconds(kLsiInvalidDelayMs);
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    if (attempt == 0) {
        KepDebugPrint(kCategory, "The TDR test did not complete\n");
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    Result->AllGood = true;
    for (uint32_t pass = 1; pass <= kLsiAnalysisReads; pass++) {
        const uint16_t word = ReadPhy(Handle, kRegLsiAnalysis);
        KepDebugPrint(kCategory, "Analysis pass %d of 4, looking at pair %d\n", static_cast<int>(pass),
                      static_cast<int>(word & kLsiPairMask));
        if (!TakeLsiAnalysis(word, Result)) {
            Result->AllGood = false;
            return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
        }
    }
    return KEP_SUCCESS;
}

uint16_t ReadIndirect(KEP_ADAPTER_HANDLE Handle, uint16_t Address)
{
    (void)KepWritePhyRegister16(Handle, kRegLsiIndirectAddress, Address);
    return ReadPhy(Handle, kRegLsiIndirectData);
}

// One termination code of the later LSI form; false for a pair the test
// could not judge (invalid, busy or a code the PHY does not define).
bool TakeLsiExCode(uint32_t Pair, uint16_t Code, OLVI_ZBT_TDR_RESULT *Result)
{
    const int pair = static_cast<int>(Pair);
    const int meters = static_cast<int>(Result->Meters[Pair]);
    switch (Code) {
    case kCodeWellTerminated:
        KepDebugPrint(kCategory, "Analysis pair (%d) is well terminated\n", pair);
        Result->Status[Pair] = BROX_CABLE_FAULT_NONE;
        return true;
    case kCodeOpen:
        KepDebugPrint(kCategory, "Analysis pair (%d) is open at %d meters\n", pair, meters);
        Result->Status[Pair] = BROX_CABLE_FAULT_OPEN;
        Result->AllGood = false;
        return true;
    case kCodeIntraShort:
    case kCodeInterShort:
        KepDebugPrint(kCategory, "Analysis pair (%d) is short at %d meters\n", pair, meters);
        Result->Status[Pair] = BROX_CABLE_FAULT_SHORT;
        Result->AllGood = false;
        return true;
    case kCodeBusy:
        KepDebugPrint(kCategory, "Analysis pair (%d) is busy\n", pair);
        break;
    case kCodeInvalid:
    default:
        KepDebugPrint(kCategory, "Analysis pair (%d) is invalid\n", pair);
        break;
    }
    Result->Status[Pair] = BROX_CABLE_FAULT_TEST_ERROR;
    Result->AllGood = false;
    return false;
}

KEP_STATUS RunLsiCheckEx(KEP_ADAPTER_HANDLE Handle, OLVI_ZBT_TDR_RESULT *Result)
{
    ModifyPhy(Handle, kRegLsiSpecial, kLsiExSpecialClear, 0);
    if (!EnterStandby(Handle)) {
        KepDebugPrint(kCategory, "PHY can not enter standby mode.\n");
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    const uint16_t test = ReadIndirect(Handle, kLsiExTest);
    (void)KepWritePhyRegister16(Handle, kRegLsiIndirectData, static_cast<uint16_t>(test | kLsiExStart));
    uint32_t attempt = 0;
    (void)Poll([&] { return ReadPhy(Handle, kRegLsiIndirectData); },
               [](uint16_t v) { return (v & kLsiExBusy) == 0; }, &attempt);
    if (attempt == 0) {
        KepDebugPrint(kCategory, "The TDR test did not complete\n");
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    const uint16_t codes = ReadIndirect(Handle, kLsiExCodes);
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        Result->Meters[pair] = ReadIndirect(Handle, static_cast<uint16_t>(kLsiExFirstMeters + pair));
    }
    Result->AllGood = true;
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        const uint16_t code = static_cast<uint16_t>((codes >> (kLsiExCodeBits * pair)) & kLsiExCodeMask);
        if (!TakeLsiExCode(pair, code, Result)) {
            status = BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
        }
    }
    return status;
}

// One Ath pair: up to three tests; false when none gave a valid status.
bool RunAthPair(KEP_ADAPTER_HANDLE Handle, uint32_t Pair, OLVI_ZBT_TDR_RESULT *Result)
{
    for (uint32_t pass = 1; pass <= kAthTries; pass++) {
        const uint16_t control = static_cast<uint16_t>(Pair << kAthPairShift | kAthRun);
        KepDebugPrint(kCategory, "Control register %d\n", static_cast<int>(control));
        (void)KepWritePhyRegister16(Handle, kRegAthControl, control);
        uint32_t attempt = 0;
        (void)Poll([&] { return ReadPhy(Handle, kRegAthControl); }, [](uint16_t v) { return (v & kAthRun) == 0; },
                   &attempt);
        if (attempt == 0) {
            KepDebugPrint(kCategory, "The TDR test did not complete, will try again\n");
            continue;
        }
        const uint16_t status = ReadPhy(Handle, kRegAthStatus);
        KepDebugPrint(kCategory, "Status register %d\n", static_cast<int>(status));
        if ((status & kAthStatusMask) == kAthInvalid) {
            KepDebugPrint(kCategory, "The TDR test results were invalid, delaying 10 seconds for link to stabilize "
                                     "at the link partner\n");
            KepDelayMilliseconds(kAthInvalidDelayMs);
            continue;
        }
        KepDebugPrint(kCategory, "Analysis pass %d of 3, looking at pair %d\n", static_cast<int>(pass),
                      static_cast<int>(Pair));
        const uint32_t meters = status & kAthMetersMask;
        Result->Meters[Pair] = meters;
        if ((status & kAthStatusMask) == kAthOpen) {
            KepDebugPrint(kCategory, "Analysis pair is open at %d meters\n", static_cast<int>(meters));
            Result->Status[Pair] = BROX_CABLE_FAULT_OPEN;
            Result->AllGood = false;
        } else if ((status & kAthShort) != 0) {
            KepDebugPrint(kCategory, "Analysis pair is short at %d meters\n", static_cast<int>(meters));
            Result->Status[Pair] = BROX_CABLE_FAULT_SHORT;
            Result->AllGood = false;
        } else {
            KepDebugPrint(kCategory, "Analysis pair is good\n");
            Result->Status[Pair] = BROX_CABLE_FAULT_NONE;
        }
        KepDebugPrint(kCategory, "Test completed for pair %d\n", static_cast<int>(Pair));
        return true;
    }
    KepDebugPrint(kCategory, "The TDR test didnot succeed for pair %d\n", static_cast<int>(Pair));
    return false;
}

KEP_STATUS RunAthCheck(KEP_ADAPTER_HANDLE Handle, OLVI_ZBT_TDR_RESULT *Result)
{
    Result->AllGood = true;
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        if (!RunAthPair(Handle, pair, Result)) {
            Result->AllGood = false;
            return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
        }
    }
    return KEP_SUCCESS;
}

// The LSI registers its checks change outside the tester: the special
// control register's crossover bits and the standby request.
constexpr uint32_t kLsiChangedRegs[] = {kRegLsiSpecial, kRegLsiConfig};
constexpr uint32_t kMaxChangedRegs = sizeof kLsiChangedRegs / sizeof kLsiChangedRegs[0];

// Runs a check between two adapter resets; the registers the check changes
// (which an adapter reset does not set) are written back as they were
// before the last reset, whatever the check did.
template <typename Check>
KEP_STATUS BetweenResets(BROX_ADAPTER_NODE *Node, OLVI_ZBT_TDR_RESULT *Result, Check RunCheck,
                         const uint32_t *ChangedRegs, uint32_t ChangedCount)
{
    if (Node == nullptr || Result == nullptr || ChangedCount > kMaxChangedRegs) {
        return KEP_INVALID_PARAMETER;
    }
    *Result = {};
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepResetAdapter(handle);
    uint16_t saved[kMaxChangedRegs] = {};
    for (uint32_t i = 0; i < ChangedCount; i++) {
        saved[i] = ReadPhy(handle, ChangedRegs[i]);
    }
    const KEP_STATUS status = RunCheck(handle, Result);
    for (uint32_t i = 0; i < ChangedCount; i++) {
        (void)KepWritePhyRegister16(handle, ChangedRegs[i], saved[i]);
    }
    (void)KepResetAdapter(handle);
    return status;
}

} // namespace

KEP_STATUS _BroxZbtLsiPerformTdrCheck(BROX_ADAPTER_NODE *Node, OLVI_ZBT_TDR_RESULT *Result)
{
    return BetweenResets(Node, Result, RunLsiCheck, kLsiChangedRegs, kMaxChangedRegs);
}

KEP_STATUS _BroxZbtLsiPerformTdrCheckEx(BROX_ADAPTER_NODE *Node, OLVI_ZBT_TDR_RESULT *Result)
{
    return BetweenResets(Node, Result, RunLsiCheckEx, kLsiChangedRegs, kMaxChangedRegs);
}

KEP_STATUS _BroxZbtAthPerformTdrCheck(BROX_ADAPTER_NODE *Node, OLVI_ZBT_TDR_RESULT *Result)
{
    return BetweenResets(Node, Result, RunAthCheck, nullptr, 0);
}
