// The own 1-gigabit PHYs' cable testers (sim_fw1_phy_tdr.h).
#include "sim_fw1_phy_tdr.h"

#include <string>

#include "sim_fw_common.h"
#include "sim_phy_tdr.h"

namespace {

// Matched with the low four bits of the identifier masked off, so a row whose id has any of them
// set would never be found.
struct KindRow {
    uint32_t id;  // revision bits clear
    SimFw1TdrKind kind;
};
const KindRow kKindRows[] = {
    {0x04B10100, SIM_FW1_TDR_EC022}, {0x04B10110, SIM_FW1_TDR_EC022},
    {0x04B10200, SIM_FW1_TDR_ATH},   {0x04B10210, SIM_FW1_TDR_ATH},
    {0x04B10220, SIM_FW1_TDR_ATH},   {0x04B10230, SIM_FW1_TDR_ATH},
    {0x04B10300, SIM_FW1_TDR_LSI},   {0x04B10310, SIM_FW1_TDR_LSI},
    {0x04B10320, SIM_FW1_TDR_LSI},   {0x04B10330, SIM_FW1_TDR_LSI},
    {0x04B10400, SIM_FW1_TDR_LSI},   {0x04B10410, SIM_FW1_TDR_LSI_EX},
    {0x04B10500, SIM_FW1_TDR_LSI},   {0x04B10050, SIM_FW1_TDR_Q67},
};
constexpr uint32_t kIdRevisionMask = 0xFu;

constexpr uint32_t kRegControl = 0;
constexpr uint16_t kControlReset = 0x8000;
constexpr uint16_t kControlRestartAn = 0x0200;

// The LSI's standby and test registers (page 0).
constexpr uint32_t kRegLsiConfig = 18;
constexpr uint16_t kLsiStandbyRequest = 0x0004;
constexpr uint32_t kRegLsiState = 26;
constexpr uint16_t kLsiInStandby = 0x8000;
constexpr uint32_t kRegLsiTest = 30;
constexpr uint16_t kLsiTestRun = 0x8000;
constexpr uint16_t kLsiTestValid = 0x4000;
constexpr uint32_t kRegLsiAnalysis = 31;
constexpr uint16_t kLsiAnalysisInvalid = 0xC000;
// The later form's indirect pair and its addresses.
constexpr uint32_t kRegLsiIndirectAddress = 16;
constexpr uint32_t kRegLsiIndirectData = 17;
constexpr uint16_t kLsiExTest = 0xBA1B;
constexpr uint16_t kLsiExCodes = 0xBA1C;
constexpr uint16_t kLsiExFirstMeters = 0xBA1D;
constexpr uint16_t kLsiExStart = 0x8400;  // bits 15 and 10
constexpr uint16_t kLsiExBusy = 0x0800;
constexpr uint16_t kLsiExCodeInvalid = 0;
constexpr uint16_t kLsiExCodeBusy = 9;
constexpr uint32_t kLsiExCodeBits = 4;
// The Ath's control (a pair in bits 9:8, bit 0 runs) and status registers.
constexpr uint32_t kRegAthControl = 22;
constexpr uint16_t kAthRun = 0x0001;
constexpr uint16_t kAthSelectMask = 0x00FF;  // a test's word: the pair above, 1 below
constexpr uint32_t kAthPairShift = 8;
constexpr uint32_t kRegAthStatus = 28;
constexpr uint16_t kAthInvalid = 0x0300;
// The 88EC022's test register and results on page 5.
constexpr uint32_t kEc022Page = 5;
constexpr uint32_t kRegEc022Test = 23;
constexpr uint16_t kEc022Run = 0x8000;
constexpr uint16_t kEc022Valid = 0x4000;
constexpr uint32_t kRegEc022FirstResult = 16;
// The Q67's tester on page 5: the control register is pair A's result.
constexpr uint32_t kQ67Page = 5;
constexpr uint32_t kRegQ67Control = 16;
constexpr uint16_t kQ67Run = 0x8000;
constexpr uint16_t kQ67StatusInvalid = 0x6000;  // bits 14:13 = 3
constexpr uint16_t kQ67CountMask = 0x00FF;

// The faults as they stand at the moment of the call. A run asks once when it starts and latches
// its results, so a fault set or cleared afterwards does not alter words already stored.
struct Answer {
    bool stuck;
    std::string invalid;  // the tdr_invalid value, empty when not set
};

Answer AnswerOf(SimDevice *Device)
{
    return {SimFwFaultSet(Device, "tdr_stuck"), SimFwFaultValue(Device, "tdr_invalid")};
}

// The index is not checked: callers pass a loop counter or a value already reduced modulo
// SIM_FW1_TDR_PAIRS.
const SimCablePair &PairOf(SimDevice *Device, uint32_t Pair) { return Device->adapter->cable[Pair]; }

// With tdr_invalid set to "standby" the request is still remembered, but the PHY neither reports
// standby nor runs a valid test. Clearing the fault makes the remembered request count again.
bool InStandby(const SimFw1PhyTdr &Tdr, const Answer &How) { return Tdr.standby && How.invalid != "standby"; }

void Reset(SimFw1PhyTdr &Tdr)
{
    // The kind is the one field that must survive: Access dispatches on it, and every other field
    // goes back to its default.
    const SimFw1TdrKind kind = Tdr.kind;
    Tdr = {};
    Tdr.kind = kind;
}

// The LSI's test: valid only when started in standby.
void RunLsi(SimFw1PhyTdr &Tdr, SimDevice *Device)
{
    const Answer how = AnswerOf(Device);
    // Checked before standby, so a stuck test hangs in standby or out of it. Both bits stay set,
    // 0xC000, which is the very value that started the test.
    if (how.stuck) {
        Tdr.control = kLsiTestRun | kLsiTestValid;
        return;
    }
    // "analysis" is let through because that fault spoils the result words, not the test: the
    // valid bit still comes up, but pair 2, for one, reads 0xC002. Any other fault value, or a
    // start outside standby, ends with neither bit set.
    if ((!how.invalid.empty() && how.invalid != "analysis") || !InStandby(Tdr, how)) {
        Tdr.control = 0;
        return;
    }
    Tdr.control = kLsiTestValid;
    for (uint32_t pair = 0; pair < SIM_FW1_TDR_PAIRS; pair++) {
        Tdr.words[pair] = how.invalid == "analysis" ? static_cast<uint16_t>(kLsiAnalysisInvalid | pair)
                                                    : SimPhyTdrLsiWord(PairOf(Device, pair), pair);
    }
    // Rewinds the reads of register 31, which hand out the words in pair order, one for each read.
    Tdr.nextAnalysis = 0;
}

void RunLsiEx(SimFw1PhyTdr &Tdr, SimDevice *Device, uint16_t Value)
{
    const Answer how = AnswerOf(Device);
    if (how.stuck) {
        // The written value is kept with busy added, so a start of 0x8400 reads back as 0x8C00.
        Tdr.control = static_cast<uint16_t>(Value | kLsiExBusy);
        return;
    }
    // The test is over before the write returns: a start of 0x8400 reads back as 0, and other bits
    // written with it are kept.
    Tdr.control = static_cast<uint16_t>(Value & ~(kLsiExStart | kLsiExBusy));
    Tdr.codes = 0;
    for (uint32_t pair = 0; pair < SIM_FW1_TDR_PAIRS; pair++) {
        uint16_t code = SimPhyTdrLsiExCode(PairOf(Device, pair));
        // Takes precedence over the standby check, so this fault gives code 9 for each pair,
        // 0x9999 with four pairs, even outside standby.
        if (how.invalid == "busy") {
            code = kLsiExCodeBusy;
        } else if (!how.invalid.empty() || !InStandby(Tdr, how)) {
            code = kLsiExCodeInvalid;
        }
        // Pair 0 sits in the lowest four bits: codes 1, 1, 1 and 3 for pairs 0 to 3 pack to
        // 0x3111. A code above 15 would spill into the next pair's bits.
        Tdr.codes = static_cast<uint16_t>(Tdr.codes | code << (kLsiExCodeBits * pair));
        // Lengths are stored even when the code is invalid or busy, so only the codes tell a
        // reader whether a length counts.
        Tdr.words[pair] = SimPhyTdrLength(PairOf(Device, pair));
    }
}

void RunAth(SimFw1PhyTdr &Tdr, SimDevice *Device, uint16_t Value)
{
    const Answer how = AnswerOf(Device);
    if (how.stuck) {
        Tdr.control = Value;
        return;
    }
    Tdr.control = static_cast<uint16_t>(Value & ~kAthRun);
    // One run measures one pair: 0x0201 tests pair 2 and reads back as 0x0200. The modulo drops
    // whatever lies above the pair field, so the index stays within the cable's pairs.
    const uint32_t pair = (Value >> kAthPairShift) % SIM_FW1_TDR_PAIRS;
    Tdr.athWord = how.invalid.empty() ? SimPhyTdrAthWord(PairOf(Device, pair)) : kAthInvalid;
}

void RunEc022(SimFw1PhyTdr &Tdr, SimDevice *Device)
{
    const Answer how = AnswerOf(Device);
    if (how.stuck) {
        Tdr.control = kEc022Run;
        return;
    }
    // Any fault value at all means a finished test without the valid bit; the result words are not
    // rewritten.
    if (!how.invalid.empty()) {
        Tdr.control = 0;
        return;
    }
    Tdr.control = kEc022Valid;
    for (uint32_t pair = 0; pair < SIM_FW1_TDR_PAIRS; pair++) {
        Tdr.words[pair] = SimPhyTdrEc022Word(PairOf(Device, pair));
    }
}

void RunQ67(SimFw1PhyTdr &Tdr, SimDevice *Device)
{
    const Answer how = AnswerOf(Device);
    if (how.stuck) {
        Tdr.control = kQ67Run;
        return;
    }
    for (uint32_t pair = 0; pair < SIM_FW1_TDR_PAIRS; pair++) {
        const uint16_t word = SimPhyTdrM88Word(PairOf(Device, pair));
        // An invalid result keeps the count in the low byte and forces the status bits: a word
        // ending in 0x2A becomes 0x602A.
        Tdr.words[pair] =
            how.invalid.empty() ? word : static_cast<uint16_t>(kQ67StatusInvalid | (word & kQ67CountMask));
    }
    // The control register doubles as pair 0's result, so storing it also replaces the run bit
    // that was written. A word with bit 15 set would look like a test still running.
    Tdr.control = Tdr.words[0];
}

// A tester's control register: a write that starts a test makes it (and
// the results) the tester's until the next other write of it, which goes
// to the PHY as ever (the register's other use: a page select, a debug
// port). True when the tester answered.
template <typename Run>
bool Owned(SimFw1PhyTdr &Tdr, bool Write, bool Starts, uint16_t *Value, Run RunTest)
{
    // Callers work out Starts from the value on reads as well, but it has no effect here: only a
    // write can start a test or change ownership.
    if (!Write) {
        if (Tdr.owned) {
            *Value = Tdr.control;
        }
        return Tdr.owned;
    }
    // Ownership follows the start, not the outcome. A test that failed still answers reads with
    // its own control value, and the next write that starts nothing gives the register and the
    // results tied to ownership back to the PHY.
    Tdr.owned = Starts;
    if (Starts) {
        RunTest();
    }
    return Starts;
}

bool LsiStandbyRegisters(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Reg, bool Write, uint16_t *Value)
{
    // The request is only noted on its way through; returning false lets the PHY store the
    // register, so it reads back as written.
    if (Reg == kRegLsiConfig && Write) {
        Tdr.standby = (*Value & kLsiStandbyRequest) != 0;
        return false;  // stored as ever
    }
    if (Reg == kRegLsiState && !Write && InStandby(Tdr, AnswerOf(Device))) {
        // The register's other bits are the PHY's link status.
        *Value = static_cast<uint16_t>(*Value | kLsiInStandby);
        return true;
    }
    return false;
}

bool Lsi(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Reg, bool Write, uint16_t *Value)
{
    if (LsiStandbyRegisters(Tdr, Device, Reg, Write, Value)) {
        return true;
    }
    if (Reg == kRegLsiTest) {
        // Both bits are needed: 0xC000 starts a test, while 0x8000 alone goes to the PHY and ends
        // the tester's hold on the register.
        return Owned(Tdr, Write, (*Value & (kLsiTestRun | kLsiTestValid)) == (kLsiTestRun | kLsiTestValid), Value,
                     [&] { RunLsi(Tdr, Device); });
    }
    // Register 31 stays the page select but for the four analysis reads.
    if (Reg == kRegLsiAnalysis && !Write && Tdr.nextAnalysis < SIM_FW1_TDR_PAIRS) {
        *Value = Tdr.words[Tdr.nextAnalysis++];
        return true;
    }
    return false;
}

// The test register, the codes and one length per pair lie back to back: 0xBA1B to 0xBA20 with
// four pairs.
bool InLsiExWindow(uint16_t Address) { return Address >= kLsiExTest && Address < kLsiExFirstMeters + SIM_FW1_TDR_PAIRS; }

bool LsiEx(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Reg, bool Write, uint16_t *Value)
{
    if (LsiStandbyRegisters(Tdr, Device, Reg, Write, Value)) {
        return true;
    }
    if (Reg == kRegLsiIndirectAddress && Write) {
        Tdr.indirect = *Value;
        return false;  // the debug port keeps its address too
    }
    // Outside the window the data register belongs to the debug port, so the access is passed on
    // untouched.
    if (Reg != kRegLsiIndirectData || !InLsiExWindow(Tdr.indirect)) {
        return false;
    }
    if (Write) {
        // Both start bits must be set together; 0x8000 alone is merely kept as the control value.
        // Writes to the codes or lengths are accepted and dropped, as those are results.
        if (Tdr.indirect == kLsiExTest && (*Value & kLsiExStart) == kLsiExStart) {
            RunLsiEx(Tdr, Device, *Value);
        } else if (Tdr.indirect == kLsiExTest) {
            Tdr.control = *Value;
        }
        return true;
    }
    if (Tdr.indirect == kLsiExTest) {
        *Value = Tdr.control;
    } else if (Tdr.indirect == kLsiExCodes) {
        *Value = Tdr.codes;
    } else {
        *Value = Tdr.words[Tdr.indirect - kLsiExFirstMeters];
    }
    return true;
}

bool Ath(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Reg, bool Write, uint16_t *Value)
{
    if (Reg == kRegAthControl) {
        const uint16_t value = *Value;
        // The whole low byte has to equal 1: 0x0301 starts a test of pair 3, whereas 0x0003 is
        // left to the PHY as an ordinary write.
        return Owned(Tdr, Write, (value & kAthSelectMask) == kAthRun, Value, [&] { RunAth(Tdr, Device, value); });
    }
    if (Reg == kRegAthStatus && !Write && Tdr.owned) {
        *Value = Tdr.athWord;
        return true;
    }
    return false;
}

bool Ec022(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Page, uint32_t Reg, bool Write, uint16_t *Value)
{
    if (Page != kEc022Page) {
        return false;
    }
    if (Reg == kRegEc022Test) {
        return Owned(Tdr, Write, (*Value & kEc022Run) != 0, Value, [&] { RunEc022(Tdr, Device); });
    }
    // Results are served only while the tester owns register 23; otherwise these registers read as
    // the PHY holds them.
    if (Reg >= kRegEc022FirstResult && Reg < kRegEc022FirstResult + SIM_FW1_TDR_PAIRS && !Write && Tdr.owned) {
        *Value = Tdr.words[Reg - kRegEc022FirstResult];
        return true;
    }
    return false;
}

bool Q67(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Page, uint32_t Reg, bool Write, uint16_t *Value)
{
    if (Page != kQ67Page) {
        return false;
    }
    if (Reg == kRegQ67Control) {
        return Owned(Tdr, Write, (*Value & kQ67Run) != 0, Value, [&] { RunQ67(Tdr, Device); });
    }
    // Starts one past the control register, because pair 0's word is already answered there
    // through Owned.
    if (Reg > kRegQ67Control && Reg < kRegQ67Control + SIM_FW1_TDR_PAIRS && !Write && Tdr.owned) {
        *Value = Tdr.words[Reg - kRegQ67Control];
        return true;
    }
    return false;
}

bool Access(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Page, uint32_t Reg, bool Write, uint16_t *Value)
{
    // A reset or a restart of autonegotiation drops the test, its results and the standby request
    // for every kind, so it comes before the dispatch. Either bit is enough: 0x1200 matches
    // through 0x0200. False is returned because the PHY still has to carry out the write.
    if (Write && Page == 0 && Reg == kRegControl && (*Value & (kControlReset | kControlRestartAn)) != 0) {
        Reset(Tdr);
        return false;
    }
    switch (Tdr.kind) {
    case SIM_FW1_TDR_EC022:
        return Ec022(Tdr, Device, Page, Reg, Write, Value);
    case SIM_FW1_TDR_ATH:
        return Page == 0 && Ath(Tdr, Device, Reg, Write, Value);
    // The LSI's registers are its own on every page: a write of its
    // register 22 (a control register of its own, which the model pages by
    // as it does for every own PHY) leaves them where they are.
    case SIM_FW1_TDR_LSI:
        return Lsi(Tdr, Device, Reg, Write, Value);
    case SIM_FW1_TDR_LSI_EX:
        return LsiEx(Tdr, Device, Reg, Write, Value);
    case SIM_FW1_TDR_Q67:
        return Q67(Tdr, Device, Page, Reg, Write, Value);
    default:
        return false;
    }
}

} // namespace

// An identifier without a row gets SIM_FW1_TDR_NONE, for which Access declines every register and
// leaves the PHY to answer.
SimFw1TdrKind SimFw1PhyTdrKind(uint32_t PhyId)
{
    for (const KindRow &row : kKindRows) {
        if (row.id == (PhyId & ~kIdRevisionMask)) {
            return row.kind;
        }
    }
    return SIM_FW1_TDR_NONE;
}

// True means the tester took the write; false means it is the PHY's to store, even where the
// tester noted something from it.
bool SimFw1PhyTdrWrite(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Page, uint32_t Reg, uint16_t Value)
{
    return Access(Tdr, Device, Page, Reg, true, &Value);
}

// The caller fills Value with the PHY's own register content beforehand: the standby read only
// adds a bit to it, and it is left unchanged when the answer is false. Reads can have side
// effects, as the LSI's analysis reads advance.
bool SimFw1PhyTdrRead(SimFw1PhyTdr &Tdr, SimDevice *Device, uint32_t Page, uint32_t Reg, uint16_t *Value)
{
    return Access(Tdr, Device, Page, Reg, false, Value);
}
