// The m88 PHYs' TDR: the older virtual cable tester behind registers 22, 28
// to 30 (MAC ids up to 68) and the later one on page 7 (MAC ids above 68).
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_d_tdr.h"

namespace {

// Runs the two kinds of m88 cable test and leaves the same kind of result, a word per pair and one
// verdict. Both start the test, sleep 3 s, share one polling helper, and judge the words only if
// the busy bit cleared; both end in the soft reset whether or not the test finished. The older
// test picks a pair by writing the page register, while the later one reads the pairs from
// neighbouring registers and adds status bits from a separate code register, so that one judge
// serves both.
constexpr uint32_t kCategory = 0x100000u;

constexpr uint32_t kRegPage = 22;
constexpr uint32_t kRegVct = 28;
constexpr uint32_t kRegDebugAddress = 29;
constexpr uint32_t kRegDebugData = 30;
constexpr uint16_t kDebugAddressVct = 30;
// Written in this order to the debug data register, each after a 10 ms pause, before the final
// value.
constexpr uint16_t kDebugPrelude[] = {0xCC00, 0xC800, 0xC400, 0xC000};
constexpr uint16_t kDebugFinal = 0xC100;
constexpr uint16_t kVctStart = 0x8000;
constexpr uint16_t kVctBusy = 0x8000;

constexpr uint32_t kVctExPage = 7;
constexpr uint32_t kRegVctExControl = 21;
constexpr uint16_t kVctExStart = 0x8400;  // bits 15 and 10
constexpr uint16_t kVctExBusy = 0x0800;
constexpr uint32_t kRegVctExCodes = 20;
constexpr uint32_t kRegVctExFirstWord = 16;
constexpr uint32_t kVctExCodeBits = 4;
constexpr uint16_t kVctExCodeMask = 0xF;
constexpr uint16_t kCodeGood = 1;
constexpr uint16_t kCodeOpen = 2;
constexpr uint16_t kCodeIntraShort = 3;
constexpr uint16_t kCodeInterShort = 4;
constexpr uint16_t kWordOpen = 0x4000;
constexpr uint16_t kWordShort = 0x2000;
constexpr uint32_t kMacVctExControl = 0x0E14;
constexpr uint32_t kMacVctExControlBit = 0x1;

constexpr uint32_t kSettleMs = 10;
constexpr uint32_t kTestMs = 3000;
constexpr uint32_t kPollMs = 100;
constexpr uint32_t kPolls = 70;
constexpr uint32_t kPairSelectMs = 20;

// Polls a register every 100 ms, at most 70 times, while Busy is set in it;
// logs the time the test took. False on a time-out.
template <typename Read>
bool WaitForTdr(Read ReadRegister, uint16_t Busy, uint64_t Started)
{
    uint32_t polls = 0;
    // Starts as busy, so a reader that stores nothing counts as a test still running and ends in a
    // time-out.
    uint16_t value = Busy;
    // Leaves polls at the number of full waits: a bit that clears on the third read gives 2,
    // logged as 3000 + (2 * 100). With 70 waits of 100 ms, the longest run is 7 s after the
    // callers' 3 s, the 10 s of the message.
    for (; polls < kPolls; polls++) {
        ReadRegister(&value);
        if ((value & Busy) == 0) {
            break;
        }
        KepDelayMilliseconds(kPollMs);
    }
    KepDebugPrint(kCategory, "TDR time was: 3000 + (%u * 100) milliseconds.\n", polls);
    KepDebugPrint(kCategory, "TDR delta timestamps: 0x%08lX\n",
                  static_cast<unsigned long>(KepGetTimeStamp() - Started));
    if ((value & Busy) != 0) {
        KepDebugPrint(kCategory, "TDR function did not complete in 10 sec.\n");
        return false;
    }
    return true;
}

// One word with a status bit is enough to fail the cable. Words must be complete first, including
// the bits that the later test adds from its codes.
void JudgeWords(OLVI_M88_TDR_RESULT *Result)
{
    Result->Good = true;
    for (uint16_t word : Result->Words) {
        if ((word & OLVI_M88_TDR_STATUS_MASK) != 0) {
            Result->Good = false;
        }
    }
    if (!Result->Good) {
        KepDebugPrint(kCategory, "TDR results indicate bad CAT-5 cable\n");
    }
}

// A later tester's word with the status its termination code gives.
uint16_t WordOfCode(uint32_t Pair, uint16_t Code, uint16_t Word)
{
    // With a word of 0x0032, code 2 gives 0x4032 and codes 3 and 4 both give 0x2032, so the two
    // sorts of short can no longer be told apart. An unknown code sets both bits, 0x6032, and thus
    // is not passed off as a good pair.
    switch (Code) {
    case kCodeGood: return Word;
    case kCodeOpen: return static_cast<uint16_t>(Word | kWordOpen);
    case kCodeIntraShort:
    case kCodeInterShort: return static_cast<uint16_t>(Word | kWordShort);
    default:
        KepDebugPrint(kCategory, "Pair #%d is invalid, busy or wrong TDR codewas returned: 0x%04X\n",
                      static_cast<int>(Pair), Code);
        return static_cast<uint16_t>(Word | kWordOpen | kWordShort);
    }
}

} // namespace

// Node and Result are used without a null check, so the caller must supply both. On a time-out the
// words stay zero and Good stays as cleared; only the status tells that no measurement was made.
KEP_STATUS _BroxM88PerformTdr(BROX_ADAPTER_NODE *Node, OLVI_M88_TDR_RESULT *Result)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    *Result = {};
    (void)KepWritePhyRegister16(handle, kRegDebugAddress, kDebugAddressVct);
    for (uint16_t value : kDebugPrelude) {
        KepDelayMilliseconds(kSettleMs);
        (void)KepWritePhyRegister16(handle, kRegDebugData, value);
    }
    KepDelayMilliseconds(kSettleMs);
    (void)KepWritePhyRegister16(handle, kRegDebugData, kDebugFinal);
    KepDelayMilliseconds(kSettleMs);
    (void)KepWritePhyRegister16(handle, kRegPage, 0);
    KepDelayMilliseconds(kSettleMs);
    // Taken before the start is written, so the logged delta covers the fixed 3 s as well as the
    // polls.
    const uint64_t started = KepGetTimeStamp();
    (void)KepWritePhyRegister16(handle, kRegVct, kVctStart);
    KepDelayMilliseconds(kTestMs);
    // The page register was set to 0 before the start and must stay there while polling, because
    // the same register 28 gives a pair's result on each of the pages read below.
    const bool done = WaitForTdr([&](uint16_t *value) { (void)KepReadPhyRegister16(handle, kRegVct, value); },
                                 kVctBusy, started);
    KEP_STATUS status = BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    if (done) {
        for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
            (void)KepWritePhyRegister16(handle, kRegPage, static_cast<uint16_t>(pair));
            KepDelayMilliseconds(kPairSelectMs);
            (void)KepReadPhyRegister16(handle, kRegVct, &Result->Words[pair]);
        }
        JudgeWords(Result);
        status = KEP_SUCCESS;
    }
    // Back on page 0, where the soft reset and every later access expect the PHY.
    (void)KepWritePhyRegister16(handle, kRegPage, 0);
    _BroxOlviTdrSoftResetPhy(handle);
    return status;
}

// Has the same contract as the older test: no null checks, and zeroed words with a failure status
// on a time-out. Its PHY accesses name their page in each call, so there is no page register to
// put back by hand.
KEP_STATUS _BroxM88PerformTdrEx(BROX_ADAPTER_NODE *Node, OLVI_M88_TDR_RESULT *Result)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    *Result = {};
    // The whole MAC register is kept, as its bit 0 is cleared for the length of the test and the
    // old value is written back after the soft reset on both paths.
    uint32_t savedMac = 0;
    (void)KepReadMacRegister32(handle, kMacVctExControl, &savedMac);
    (void)KepWriteMacRegister32(handle, kMacVctExControl, savedMac & ~kMacVctExControlBit);
    // The start bits are added to what the register holds, so its other bits survive the write.
    uint16_t control = 0;
    (void)KepReadPhyRegister16Ex(handle, kVctExPage, kRegVctExControl, &control);
    const uint64_t started = KepGetTimeStamp();
    (void)KepWritePhyRegister16Ex(handle, kVctExPage, kRegVctExControl, static_cast<uint16_t>(control | kVctExStart));
    KepDelayMilliseconds(kSettleMs);
    KepDelayMilliseconds(kTestMs);
    const bool done = WaitForTdr(
        [&](uint16_t *value) { (void)KepReadPhyRegister16Ex(handle, kVctExPage, kRegVctExControl, value); },
        kVctExBusy, started);
    KEP_STATUS status = BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    if (done) {
        uint16_t codes = 0;
        (void)KepReadPhyRegister16Ex(handle, kVctExPage, kRegVctExCodes, &codes);
        for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
            uint16_t word = 0;
            (void)KepReadPhyRegister16Ex(handle, kVctExPage, kRegVctExFirstWord + pair, &word);
            // Each pair has four bits, pair 0 lowest: codes of 0x1121 give pair 1 the value
            // (0x1121 >> 4) & 0xF = 2, an open, and the other three pairs 1, good.
            const uint16_t code = static_cast<uint16_t>((codes >> (kVctExCodeBits * pair)) & kVctExCodeMask);
            Result->Words[pair] = WordOfCode(pair, code, word);
        }
        JudgeWords(Result);
        status = KEP_SUCCESS;
    }
    _BroxOlviTdrSoftResetPhy(handle);
    (void)KepWriteMacRegister32(handle, kMacVctExControl, savedMac);
    return status;
}
