// The 88EC022 PHY's TDR (page 5: the test in register 23, the pairs' words
// in registers 16 to 19) and its cable quality (slot 44): the nearest
// faulty pair is the worst; the end of a test the own PHYs' testers share
// (the polls, the pairs' words, the soft reset).
#include "devicegen_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_d_tdr.h"

namespace {

// Runs the cable test of the 88EC022 PHY and turns the pairs' words into a cable quality. The test
// entry resets the adapter and PHY, enables and starts the tester, waits, then hands over to the
// collector, which knows the PHY only through the reader, register numbers and masks of a tester
// description. The collector ends with a soft reset, so the entry writes the set-up register back
// last. The quality function runs that whole sequence and reduces the words to one status,
// distance and worst fault.
constexpr uint32_t kCategory = 0x100000u;

constexpr uint32_t kRegControl = 0;
constexpr uint16_t kControlSoftReset = 0x8000;
constexpr uint32_t kSoftResetMs = 1000;
constexpr uint32_t kTdrPage = 5;
constexpr uint32_t kRegTdrSetup = 28;
constexpr uint16_t kTdrSetupEnable = 0x0080;
constexpr uint32_t kRegTdr = 23;
constexpr uint16_t kTdrStart = 0x8000;
// Start is written to, and busy read from, the same bit 15 of register 23; polling waits for the
// PHY to drop it.
constexpr uint16_t kTdrBusy = 0x8000;
constexpr uint16_t kTdrValid = 0x4000;
constexpr uint32_t kTdrMs = 4000;
constexpr uint32_t kPollMs = 100;
constexpr uint32_t kPolls = 130;
constexpr uint32_t kRegFirstResult = 16;
constexpr uint16_t kResultBad = 0x7FFF;    // bits 14:0
constexpr uint16_t kResultFault = 0x000F;  // bits 3:0
constexpr uint16_t kResultOpen = 0x8000;
constexpr uint16_t kResultCountMask = 0x00FF;
// The count: 0.8018 m of cable a count after 8.751 m of the PHY's own path.
constexpr double kMetersPerCount = 0.8018;
constexpr double kInternalMeters = 8.751;

uint16_t ReadTdrRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Reg)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16Ex(Handle, kTdrPage, Reg, &value);
    return value;
}

uint32_t DistanceOf(uint16_t Word)
{
    const double meters = (Word & kResultCountMask) * kMetersPerCount - kInternalMeters;
    return meters > 0 ? static_cast<uint32_t>(meters) : 0;
}

} // namespace

// Sets the reset bit on top of the control bits read, so the PHY's other settings are written back
// unchanged. It does not wait for the reset to finish; a caller that goes on using the PHY must do
// so, as the preparation does with its 1000 ms.
void _BroxOlviTdrSoftResetPhy(KEP_ADAPTER_HANDLE Handle)
{
    uint16_t control = 0;
    (void)KepReadPhyRegister16(Handle, kRegControl, &control);
    (void)KepWritePhyRegister16(Handle, kRegControl, static_cast<uint16_t>(control | kControlSoftReset));
}

void _BroxOlviTdrPrepare(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kCategory, "Reset the adapter..\n");
    (void)KepResetAdapter(Handle);
    _BroxOlviTdrSoftResetPhy(Handle);
    KepDelayMilliseconds(kSoftResetMs);
}

// Success means that the test ran to its end, not that the cable is good; the cable's verdict is
// Result->Good. Tester and Result must not be null.
KEP_STATUS _BroxOlviTdrCollect(KEP_ADAPTER_HANDLE Handle, const OLVI_OWN_TDR_TESTER *Tester, OLVI_M88_TDR_RESULT *Result)
{
    uint16_t tdr = Tester->Read(Handle, Tester->Control);
    // The first read is made before the loop, so 130 reads have at most 129 waits between them:
    // 12.9 s, on top of whatever the caller waited after the start.
    for (uint32_t poll = 1; poll < kPolls && (tdr & Tester->Busy) != 0; poll++) {
        KepDelayMilliseconds(kPollMs);
        tdr = Tester->Read(Handle, Tester->Control);
    }
    // A tester without a valid bit passes 0 in Valid, and then the end of busy alone counts. With
    // a valid bit, that bit decides even if the polls ran out.
    const bool valid = Tester->Valid != 0 ? (tdr & Tester->Valid) != 0 : (tdr & Tester->Busy) == 0;
    KEP_STATUS status = BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    if (valid) {
        KepDebugPrint(kCategory, "PHY says TDR data is valid.\n");
        Result->Good = true;
        for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
            Result->Words[pair] = Tester->Read(Handle, Tester->FirstResult + pair);
            KepDebugPrint(kCategory, "TDR test results - %08X\n", Result->Words[pair]);
            if ((Result->Words[pair] & Tester->Bad) != 0) {
                Result->Good = false;
            }
        }
        if (!Result->Good) {
            KepDebugPrint(kCategory, "TDR results indicate bad CAT-5 cable\n");
        }
        status = KEP_SUCCESS;
    } else {
        KepDebugPrint(kCategory, "PHY says TDR data is not valid.\n");
        KepDebugPrint(kCategory, "TDR function did not complete in 20 sec.\n");
    }
    // Reached on both paths, so a test that timed out is also ended by the reset.
    _BroxOlviTdrSoftResetPhy(Handle);
    return status;
}

KEP_STATUS _BroxOlvi88EC022PerformTdr(BROX_ADAPTER_NODE *Node, OLVI_M88_TDR_RESULT *Result)
{
    if (Node == nullptr || Result == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Result = {};
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    _BroxOlviTdrPrepare(handle);
    // Read after the preparation's resets and before the enable bit is added, since this is the
    // value put back at the end.
    const uint16_t setup = ReadTdrRegister(handle, kRegTdrSetup);
    (void)KepWritePhyRegister16Ex(handle, kTdrPage, kRegTdrSetup, static_cast<uint16_t>(setup | kTdrSetupEnable));
    (void)KepWritePhyRegister16Ex(handle, kTdrPage, kRegTdr, kTdrStart);
    KepDelayMilliseconds(kTdrMs);
    const OLVI_OWN_TDR_TESTER tester = {ReadTdrRegister, kRegTdr, kRegFirstResult, kTdrBusy, kTdrValid, kResultBad};
    const KEP_STATUS status = _BroxOlviTdrCollect(handle, &tester, Result);
    // The TDR enable the soft reset keeps: the set-up register as it was.
    (void)KepWritePhyRegister16Ex(handle, kTdrPage, kRegTdrSetup, setup);
    return status;
}

KEP_STATUS _BroxOlvi88EC022GetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    if (Node == nullptr || Quality == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BROX_CABLE_QUALITY scratch = {};
    // Details is optional; the scratch copy lets the code below fill in the fields without testing
    // for null each time.
    BROX_CABLE_QUALITY &details = Details != nullptr ? *Details : scratch;
    details = {};
    KepDebugPrint(kCategory, "... In _BroxOlvi88EC022GetCableQuality\n");
    OLVI_M88_TDR_RESULT result = {};
    if (_BroxOlvi88EC022PerformTdr(Node, &result) != KEP_SUCCESS) {
        *Quality = BROX_CABLE_QUALITY_FAULT;
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    *Quality = BROX_CABLE_QUALITY_GOOD;
    if (result.Good) {
        KepDebugPrint(kCategory, "Final Result: Channel Good\n");
        return KEP_SUCCESS;
    }
    details.WorstDistance = BROX_CABLE_NO_FAULT_DISTANCE;
    bool fault = false;
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        const uint16_t word = result.Words[pair];
        const uint32_t distance = DistanceOf(word);
        uint32_t pairStatus = BROX_CABLE_FAULT_NONE;
        if ((word & kResultFault) != 0) {
            pairStatus = (word & kResultOpen) != 0 ? BROX_CABLE_FAULT_OPEN : BROX_CABLE_FAULT_SHORT;
            details.FaultyPairs++;
            *Quality = BROX_CABLE_QUALITY_FAULT;
            // The first faulty pair is taken whatever its distance, so the result does not hang on
            // the value of the no-fault distance. After that only a strictly nearer one replaces
            // it: faults at 31, 12 and 12 meters keep the first pair at 12.
            if (!fault || distance < details.WorstDistance) {
                details.WorstFault = pairStatus;
                details.WorstDistance = distance;
            }
            fault = true;
        }
        details.Pairs[pair] = {pairStatus, distance};
    }
    return KEP_SUCCESS;
}
