// The manageability circuit breaker of the simulated 1-gigabit controller
// (sim_fw1_breaker.h): its register cells, receive rules and counters.
#include "sim_fw1_breaker.h"

#include <map>

#include "fumo_mac_type.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"

namespace {
constexpr uint32_t kRegisters = 20;
// Marks a register number that a layout lacks. Element does not test for it, so ask only for
// registers that have an address in both layouts, as 0, 12, 14 and 15 do.
constexpr uint32_t kNoRegister = 0;
// Rules per table: elements 0 to 30 of a rule register.
constexpr uint32_t kRules = 31;

// The breaker's numbered registers and the distance between elements.
struct BreakerLayout {
    // Bytes from one element to the next: the prefix of rule 5 is at 0x3300 + 5 * 8 = 0x3328 with
    // stride 8, and at 0xAD40 + 5 * 4 = 0xAD54 with stride 4.
    uint32_t Stride;
    uint32_t Address[kRegisters];
};
// The position in the list is the register number, so entry 12 (0x3000) is the receive rule
// control word. The gaps at 11 and 19 must stay, or the later numbers would shift.
constexpr BreakerLayout kLomLayout = {8,
                                      {0x1000, 0x1100, 0x1200, 0x1300, 0x2000, 0x2100, 0x2200, 0x2300, 0x2400,
                                       0x2500, 0x2600, kNoRegister, 0x3000, 0x3100, 0x3200, 0x3300, 0x3400, 0x3500,
                                       0x3600, kNoRegister}};
constexpr BreakerLayout kQ60Layout = {4,
                                      {0xA000, 0xA010, 0xA040, 0xA0C0, 0xA800, 0xA880, 0xA8C0, 0xA940, 0xA9C0,
                                       0xAA40, 0xAAC0, 0xAB40, 0xAC00, 0xAC80, 0xACC0, 0xAD40, 0xADC0, 0xAE40,
                                       0xAEC0, 0xAF40}};
// The registers the model acts on.
constexpr uint32_t kControlRegister = 0;
constexpr uint32_t kRxRuleRegister = 12;
constexpr uint32_t kRxAddressRegister = 14;
constexpr uint32_t kRxPrefixRegister = 15;
constexpr uint32_t kControlOn = 0x3u;

// The offsets the breaker owns.
struct Span {
    uint32_t First;
    // Inclusive: Owns accepts this offset too.
    uint32_t Last;
};
constexpr Span kLomSpace[] = {{0x1000, 0x13FF}, {0x2000, 0x26FF}, {0x3000, 0x36FF}};
constexpr Span kQ60Space[] = {{0xA000, 0xAFFF}};

// The bits a run of cells implements (Mask) and those that read set (Fixed);
// a cell no row names keeps all 32 bits.
struct CellBits {
    uint32_t First;
    // Counted in elements, not bytes; BitsOf multiplies it by the layout's stride.
    uint32_t Count;
    uint32_t Mask;
    uint32_t Fixed;
};
constexpr CellBits kLomBits[] = {{0x1000, 1, kControlOn, 0}};
// The rows of 31 at 0xA800 and 0xAC00 end at 0xA878 and 0xAC78. The next element, 0xA87C or
// 0xAC7C, has different bits and therefore a row of its own.
constexpr CellBits kQ60Bits[] = {
    {0xA000, 1, kControlOn, 0},   {0xA040, 32, 0x00001003u, 0}, {0xA800, 31, 0x0303037Fu, 0},
    {0xAC00, 31, 0x0303037Fu, 0}, {0xA87C, 1, 0x0000000Eu, 1},  {0xAC7C, 1, 0x0000000Eu, 1},
    {0xA940, 31, 0x8000003Fu, 0}, {0xAD40, 31, 0x8000003Fu, 0}, {0xAA40, 31, 0x000000FFu, 0},
    {0xAE40, 31, 0x000000FFu, 0}, {0xAAC0, 31, 0x0000003Fu, 0}, {0xAEC0, 31, 0x0000003Fu, 0},
    {0xAB40, 31, 0x00000FFFu, 0}, {0xAF40, 31, 0x00000FFFu, 0},
};

// Receive rule control word.
constexpr uint32_t kRuleEnabled = 0x1u;
constexpr uint32_t kRuleTake = 0x4u;
constexpr uint32_t kRuleIpv4 = 0x200u;
constexpr uint32_t kRuleFieldShift = 16;
constexpr uint32_t kRuleFieldMask = 0x3u;
constexpr uint32_t kFieldSource = 1;
constexpr uint32_t kFieldDestination = 2;
constexpr uint32_t kPrefixMask = 0x3Fu;
constexpr uint32_t kFullPrefix = 32;

// Frame layout.
constexpr size_t kEtherTypeAt = 12;
constexpr uint16_t kEtherTypeVlan = 0x8100;
constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr size_t kVlanTagBytes = 4;
constexpr size_t kIpv4SourceAt = 12;
constexpr size_t kIpv4DestinationAt = 16;
constexpr size_t kIpv4MinimumHeader = 20;

// The caller must have checked that four bytes are present from At on; nothing is checked here.
uint32_t Be32(const std::vector<uint8_t> &Frame, size_t At)
{
    return static_cast<uint32_t>(Frame[At]) << 24 | static_cast<uint32_t>(Frame[At + 1]) << 16 |
           static_cast<uint32_t>(Frame[At + 2]) << 8 | Frame[At + 3];
}

// The frame's IPv4 source and destination; false for another frame.
bool Ipv4Addresses(const std::vector<uint8_t> &Frame, uint32_t *Source, uint32_t *Destination)
{
    size_t at = kEtherTypeAt;
    if (Frame.size() < at + 2) {
        return false;
    }
    uint16_t type = static_cast<uint16_t>(Frame[at] << 8 | Frame[at + 1]);
    // One VLAN tag is skipped. Behind a second tag the type would still be 0x8100, and the frame
    // counts as not IPv4.
    if (type == kEtherTypeVlan) {
        at += kVlanTagBytes;
        if (Frame.size() < at + 2) {
            return false;
        }
        type = static_cast<uint16_t>(Frame[at] << 8 | Frame[at + 1]);
    }
    const size_t ip = at + 2;
    // The 20-byte minimum reaches exactly to the end of the destination address (16 + 4), which
    // keeps both Be32 reads inside the frame: 34 bytes untagged, 38 tagged. The outputs are
    // written only after this check.
    if (type != kEtherTypeIpv4 || Frame.size() < ip + kIpv4MinimumHeader || (Frame[ip] >> 4) != 4) {
        return false;
    }
    *Source = Be32(Frame, ip + kIpv4SourceAt);
    *Destination = Be32(Frame, ip + kIpv4DestinationAt);
    return true;
}
} // namespace

struct SimFw1Breaker {
    const BreakerLayout *Layout = nullptr;
    const Span *Space = nullptr;
    size_t SpaceCount = 0;
    const CellBits *Bits = nullptr;
    size_t BitsCount = 0;
    // The Q60's counters share offsets with plain registers.
    bool PlainCounters = false;
    // Values as they were written, by offset. The implemented bits are applied when a cell is
    // read, and an offset without an entry counts as 0.
    std::map<uint32_t, uint32_t> Cells;
    uint32_t HostCount = 0;
    uint32_t Matched = 0;
    uint32_t Handled = 0;
};

namespace {
bool Owns(const SimFw1Breaker &Breaker, uint32_t Offset)
{
    for (size_t i = 0; i < Breaker.SpaceCount; i++) {
        if (Offset >= Breaker.Space[i].First && Offset <= Breaker.Space[i].Last) {
            return true;
        }
    }
    return false;
}

// Finds the row for an offset that falls exactly on one of its elements. An offset between two
// elements gives null, which CellValue treats as a plain 32-bit cell.
const CellBits *BitsOf(const SimFw1Breaker &Breaker, uint32_t Offset)
{
    const uint32_t stride = Breaker.Layout->Stride;
    for (size_t i = 0; i < Breaker.BitsCount; i++) {
        const CellBits &row = Breaker.Bits[i];
        if (Offset >= row.First && Offset < row.First + row.Count * stride && (Offset - row.First) % stride == 0) {
            return &row;
        }
    }
    return nullptr;
}

uint32_t CellValue(const SimFw1Breaker &Breaker, uint32_t Offset)
{
    const CellBits *bits = BitsOf(Breaker, Offset);
    const auto cell = Breaker.Cells.find(Offset);
    const uint32_t held = cell != Breaker.Cells.end() ? cell->second : 0;
    // Writing 0xFFFFFFFF to 0xA87C reads back as (0xFFFFFFFF & 0xE) | 1 = 0xF; never written, it
    // reads 1.
    return bits != nullptr ? (held & bits->Mask) | bits->Fixed : held;
}

void StoreCell(SimFw1 *Fw, SimFw1Breaker &Breaker, uint32_t Offset, uint32_t Value)
{
    // The fallback UINT64_MAX lies beyond every 32-bit offset, so it can match no cell. A stuck
    // cell stores 0, yet its fixed bits still read set.
    const uint64_t stuck = SimFwFaultNumber(Fw->device, "cb_cell_stuck", UINT64_MAX);
    Breaker.Cells[Offset] = stuck == Offset ? 0 : Value;
}

uint32_t Element(const SimFw1Breaker &Breaker, uint32_t Register, uint32_t Index)
{
    return CellValue(Breaker, Breaker.Layout->Address[Register] + Index * Breaker.Layout->Stride);
}

bool On(const SimFw1Breaker &Breaker) { return (Element(Breaker, kControlRegister, 0) & kControlOn) == kControlOn; }

// Reads a counter and clears it.
uint32_t Take(uint32_t &Counter)
{
    const uint32_t value = Counter;
    Counter = 0;
    return value;
}

// A hit clears the counter, so call this only when the read is really being answered. For another
// offset it returns false and leaves *Value alone.
bool ReadCounter(SimFw1Breaker &Breaker, uint32_t Offset, uint32_t *Value)
{
    switch (Offset) {
    case SIM_FW1_BREAKER_HOST_COUNT: *Value = Take(Breaker.HostCount); return true;
    case SIM_FW1_BREAKER_MATCHED: *Value = Take(Breaker.Matched); return true;
    case SIM_FW1_BREAKER_HANDLED: *Value = Take(Breaker.Handled); return true;
    default: return false;
    }
}

bool PrefixAgrees(uint32_t Address, uint32_t RuleAddress, uint32_t Prefix)
{
    // The prefix field is six bits wide and can hold up to 63. Lengths above 32 are cut to 32,
    // since the subtraction below would otherwise wrap.
    const uint32_t length = Prefix > kFullPrefix ? kFullPrefix : Prefix;
    const uint32_t mask = length == 0 ? 0 : 0xFFFFFFFFu << (kFullPrefix - length);
    return (Address & mask) == (RuleAddress & mask);
}

// Rule Index of the receive table on a frame with these addresses.
bool RuleMatches(SimFw1 *Fw, const SimFw1Breaker &Breaker, uint32_t Index, uint32_t Source, uint32_t Destination)
{
    const uint32_t control = Element(Breaker, kRxRuleRegister, Index);
    if ((control & kRuleEnabled) == 0 || (control & kRuleIpv4) == 0) {
        return false;
    }
    // This comes after the enabled and IPv4 tests, so the switch does not wake a disabled rule. It
    // comes before the field test, so a rule that names no valid address matches as well.
    if (SimFwFaultSet(Fw->device, "cb_match_all")) {
        return true;
    }
    // A control word of 0x00010205 is enabled, take and IPv4 with field 1, which compares the
    // source. Fields 0 and 3 match nothing.
    const uint32_t field = (control >> kRuleFieldShift) & kRuleFieldMask;
    if (field != kFieldSource && field != kFieldDestination) {
        return false;
    }
    const uint32_t address = field == kFieldSource ? Source : Destination;
    return PrefixAgrees(address, Element(Breaker, kRxAddressRegister, Index),
                        Element(Breaker, kRxPrefixRegister, Index) & kPrefixMask);
}
} // namespace

// The caller owns the result and hands it to SimFw1BreakerRelease. Null is a normal answer, and
// the access functions and SimFw1BreakerTakes check for it. The range test depends on the numeric
// order of the MAC types.
SimFw1Breaker *SimFw1BreakerCreate(uint32_t macType)
{
    auto *breaker = new SimFw1Breaker();
    if (macType >= fumo_rux8lan && macType <= fumo_vog_30) {
        breaker->Layout = &kLomLayout;
        breaker->Space = kLomSpace;
        breaker->SpaceCount = sizeof kLomSpace / sizeof kLomSpace[0];
        breaker->Bits = kLomBits;
        breaker->BitsCount = sizeof kLomBits / sizeof kLomBits[0];
    } else if (macType == fumo_Q60) {
        breaker->Layout = &kQ60Layout;
        breaker->Space = kQ60Space;
        breaker->SpaceCount = sizeof kQ60Space / sizeof kQ60Space[0];
        breaker->Bits = kQ60Bits;
        breaker->BitsCount = sizeof kQ60Bits / sizeof kQ60Bits[0];
        breaker->PlainCounters = true;
    } else {
        delete breaker;
        return nullptr;
    }
    return breaker;
}

void SimFw1BreakerRelease(SimFw1Breaker *breaker) { delete breaker; }

bool SimFw1BreakerRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Breaker *breaker = fw->breaker;
    if (breaker == nullptr || !breaker->PlainCounters) {
        return false;
    }
    // Cells answer whether or not the breaker is on, so its rules and control register can be read
    // back at any time.
    if (Owns(*breaker, offset)) {
        *value = CellValue(*breaker, offset);
        return true;
    }
    // On is tested first: while the breaker is off, a read of a shared offset must neither be
    // answered here nor clear the counter.
    return On(*breaker) && ReadCounter(*breaker, offset, value);
}

bool SimFw1BreakerWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Breaker *breaker = fw->breaker;
    // Counter offsets lie outside the owned span, so writes to them return false even while the
    // breaker is on.
    if (breaker == nullptr || !breaker->PlainCounters || !Owns(*breaker, offset)) {
        return false;
    }
    StoreCell(fw, *breaker, offset, value);
    return true;
}

bool SimFw1BreakerIndirectRead(SimFw1 *fw, uint32_t target, uint32_t *value)
{
    SimFw1Breaker *breaker = fw->breaker;
    if (breaker == nullptr || breaker->PlainCounters) {
        return false;
    }
    if (Owns(*breaker, target)) {
        *value = CellValue(*breaker, target);
        return true;
    }
    // Unlike the plain read, this does not depend on the breaker being on, so counts gathered
    // earlier can still be fetched after it is turned off.
    return ReadCounter(*breaker, target, value);
}

bool SimFw1BreakerIndirectWrite(SimFw1 *fw, uint32_t target, uint32_t value)
{
    SimFw1Breaker *breaker = fw->breaker;
    if (breaker == nullptr || breaker->PlainCounters) {
        return false;
    }
    if (Owns(*breaker, target)) {
        StoreCell(fw, *breaker, target, value);
        return true;
    }
    // The counters take no writes.
    return target == SIM_FW1_BREAKER_HOST_COUNT || target == SIM_FW1_BREAKER_MATCHED ||
           target == SIM_FW1_BREAKER_HANDLED;
}

bool SimFw1BreakerTakes(SimFw1 *fw, const std::vector<uint8_t> &frame)
{
    SimFw1Breaker *breaker = fw->breaker;
    // With the breaker off, the frame passes without touching any counter, HostCount included.
    if (breaker == nullptr || !On(*breaker)) {
        return false;
    }
    uint32_t source = 0;
    uint32_t destination = 0;
    bool matched = false;
    bool take = false;
    if (Ipv4Addresses(frame, &source, &destination) && !SimFwFaultSet(fw->device, "cb_no_match")) {
        // All rules are tried because a match without the take bit does not settle the frame; a
        // later rule may still hold it. If rule 0 matches without take and rule 3 with it, the
        // frame is kept, and Matched and Handled each rise by one, not two.
        for (uint32_t rule = 0; rule < kRules; rule++) {
            if (RuleMatches(fw, *breaker, rule, source, destination)) {
                matched = true;
                take = take || (Element(*breaker, kRxRuleRegister, rule) & kRuleTake) != 0;
            }
        }
    }
    if (matched) {
        breaker->Matched++;
        breaker->Handled++;
    }
    // A matched frame that no take rule holds, or that cb_no_take lets through, falls to the lines
    // below and is counted in HostCount as well as in the two match counters. Frames that are not
    // IPv4 end there too.
    if (take && !SimFwFaultSet(fw->device, "cb_no_take")) {
        return true;
    }
    breaker->HostCount++;
    return false;
}

// Works for both layouts, unlike the register accesses above, and changes nothing. The value has
// the implemented and fixed bits applied; the counters are outside the owned spans and give false.
bool SimFw1BreakerCell(SimDevice *device, uint32_t offset, uint32_t *value)
{
    SimFw1 *fw = SimFw1Of(device);
    if (fw == nullptr || fw->breaker == nullptr || !Owns(*fw->breaker, offset)) {
        return false;
    }
    *value = CellValue(*fw->breaker, offset);
    return true;
}
