// The sideband SerDes patterns. The Velquin SerDes keeps one register bank
// per function of a pair: the odd function's registers start with 0x8, the
// even one's with 0x4 (0x820C and 0x420C, ...).
#include "device_priv_i.h"
#include "ieee_dorv.h"
#include "ieee_family.h"
#include "ieee_sideband.h"
#include "keplink.h"
#include "kepregister.h"

namespace {

constexpr uint32_t kOddBank = 0x8000u;
constexpr uint32_t kEvenBank = 0x4000u;
// The bank's registers below its leading digit.
constexpr uint32_t kRegS = 0x20C;
constexpr uint32_t kRegU = 0x224;
constexpr uint32_t kRegH = 0x264;
constexpr uint32_t kRegL = 0x294;
constexpr uint32_t kRegA = 0xE08;
constexpr uint32_t kRegB = 0xE3C;
constexpr uint32_t kRegT = 0xE50;
constexpr uint32_t kRegPattern = 0xEA8;
constexpr uint32_t kPatternDwords = 11;

constexpr uint32_t Bit(uint32_t Number) { return 1u << Number; }
constexpr uint32_t kTestSelect = 0x7;  // T bits 2-0
constexpr uint32_t kBClear = 0x7F;     // B bits 6-0
constexpr uint32_t kLinkModeKr = 17;

constexpr uint32_t kPattern55[] = {0x07C1F07Cu, 0x1F07C1F0u, 0x7C1F07C1u, 0xF07C1F07u, 0xC1F07C1Fu};
constexpr uint32_t kPattern56 = 0xAAAAAAAAu;

// One function's bank on its sideband target port.
struct Bank {
    KEP_ADAPTER_HANDLE Handle;
    uint32_t Base;
    uint32_t Target;

    void Write(uint32_t Register, uint32_t Value) const
    {
        (void)KepWriteSidebandBusRegister(Handle, Base + Register, Target, Value);
    }
    void Modify(uint32_t Register, uint32_t Clear, uint32_t Set) const
    {
        uint32_t value = 0;
        (void)KepReadSidebandBusRegister(Handle, Base + Register, Target, &value);
        Write(Register, (value & ~Clear) | Set);
    }
};

// The reset both routines start with: B bits 6-0, A bit 24 and T bits 8,
// 4 and 2 cleared, the pattern dwords zeroed.
void ClearPatterns(const Bank &B)
{
    B.Modify(kRegB, kBClear, 0);
    B.Modify(kRegA, Bit(24), 0);
    B.Modify(kRegT, Bit(8) | Bit(4) | Bit(2), 0);
    for (uint32_t i = 0; i < kPatternDwords; i++) {
        B.Write(kRegPattern + 4 * i, 0);
    }
}

// Tests 55 and 56: the user pattern with its T bits.
void UserPattern(const Bank &B, uint32_t Test)
{
    if (Test == 55) {
        B.Modify(kRegT, 0, Bit(13) | Bit(11));
        for (uint32_t i = 0; i < sizeof kPattern55 / sizeof kPattern55[0]; i++) {
            B.Write(kRegPattern + 4 * i, kPattern55[i]);
        }
    } else {
        B.Modify(kRegT, 0, Bit(11));
        B.Write(kRegPattern, kPattern56);
    }
    B.Modify(kRegT, 0, Bit(8));
}

// Tests 59, 60 and 62: the PRBS select in T bits 2-0.
uint32_t PrbsSelect(uint32_t Test) { return Test == 59 ? 0 : Test == 60 ? 1 : 3; }

bool IsPrbs(uint32_t Test) { return Test == 59 || Test == 60 || Test == 62; }

// The Thornquay pattern generator's registers (target port 2).
constexpr uint32_t kGeneratorTarget = 2;
constexpr uint32_t kGenEnable = 0x6C;
constexpr uint32_t kGenMode = 0x100;
constexpr uint32_t kGenStart = 0x104;
constexpr uint32_t kGenLane = 0x10C;
constexpr uint32_t kGenWord0 = 0x110;
constexpr uint32_t kGenWord1 = 0x114;

void Generator(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Value)
{
    (void)KepWriteSidebandBusRegister(Handle, Register, kGeneratorTarget, Value);
}

} // namespace

KEP_STATUS _IeeeBrindleCroftVelquin73SetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber,
                                               IEEE_TEST_RECORD *Record)
{
    (void)Record;
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    const uint32_t function = _IeeeGetPciFunction(handle);
    const Bank B = {handle, (function & 1u) != 0 ? kOddBank : kEvenBank, function == 2 || function == 3 ? 1u : 0u};
    (void)_IeeeFamilySetPhyDebugMode(handle, true, false);
    B.Write(kRegS, 0x40048400u);
    B.Modify(kRegU, 0, Bit(22));
    ClearPatterns(B);
    if (TestNumber == 55 || TestNumber == 56) {
        UserPattern(B, TestNumber);
    } else if (TestNumber == 57) {
        B.Modify(kRegA, Bit(24), 0);
        B.Write(kRegB, 8);
        B.Modify(kRegA, 0, Bit(24));
    } else if (IsPrbs(TestNumber)) {
        B.Modify(kRegT, kTestSelect, PrbsSelect(TestNumber));
        B.Modify(kRegT, 0, Bit(4));
        B.Modify(kRegA, Bit(24), 0);
    }
    (void)_IeeeFamilySetPhyDebugMode(handle, true, false);
    return KEP_SUCCESS;
}

KEP_STATUS _IeeeThornquayVelquinSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    const Bank B = {handle, _IeeeGetPciFunction(handle) == 1 ? kOddBank : kEvenBank, 0};
    (void)_IeeeSetPhyDebugMode(handle, false);
    if (Record->LinkMode == kLinkModeKr) {
        B.Write(kRegS, 0x40000400u);
        B.Modify(kRegU, 0, Bit(22));
        B.Write(kRegS, 0xC0000400u);
        B.Modify(kRegU, 0, Bit(22));
    }
    ClearPatterns(B);
    if (TestNumber == 55 || TestNumber == 56) {
        UserPattern(B, TestNumber);
    } else if (TestNumber == 57) {
        B.Write(kRegA, 0);
        B.Write(kRegB, 0);
        B.Modify(kRegB, 0, Bit(3));
        B.Modify(kRegA, 0, Bit(24));
    } else if (IsPrbs(TestNumber)) {
        B.Modify(kRegH, 0, Bit(8));
        B.Write(kRegL, 0x00120100u);
        B.Modify(kRegT, kTestSelect, PrbsSelect(TestNumber));
        B.Modify(kRegT, 0, Bit(4));
    }
    B.Modify(kRegU, 0, Bit(21));
    return KEP_SUCCESS;
}

KEP_STATUS _IeeeThornquaySidebandPattern(KEP_ADAPTER_HANDLE Handle, uint32_t TestNumber)
{
    constexpr uint32_t kModeUser = 0x8F000000u;
    constexpr uint32_t kStart = 0x8F000800u;
    Generator(Handle, kGenEnable, 1);
    switch (TestNumber) {
    case 53: Generator(Handle, kGenMode, 0xBF000000u); break;
    case 54: Generator(Handle, kGenMode, 0xAF000000u); break;
    case 55:
        Generator(Handle, kGenMode, kModeUser);
        Generator(Handle, kGenWord0, 0x3E0F83E0u);
        Generator(Handle, kGenWord1, 0x3E0u);
        break;
    case 56:
        Generator(Handle, kGenMode, kModeUser);
        Generator(Handle, kGenWord0, 0x2AAAAAAAu);
        Generator(Handle, kGenWord1, 0x2AAu);
        break;
    case 60: {
        Generator(Handle, kGenMode, kModeUser);
        constexpr uint32_t kLaneSteps[] = {0xF00000AAu, 0xF00300AAu, 0xF00310AAu,
                                           0xF00330AAu, 0xF00370AAu, 0xF003F0AAu};
        for (uint32_t step : kLaneSteps) {
            Generator(Handle, kGenLane, step);
        }
        Generator(Handle, kGenStart, kStart);
        Generator(Handle, kGenLane, 0xF003F0AAu);
        return KEP_SUCCESS;
    }
    default: return KEP_SUCCESS;
    }
    Generator(Handle, kGenStart, kStart);
    Generator(Handle, kGenLane, 0xF00003FFu);
    return KEP_SUCCESS;
}

KEP_STATUS _IeeeThornquayDisableTestBits(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    constexpr uint32_t kStopStart = 0xF000u;
    Generator(handle, kGenEnable, 0);
    Generator(handle, kGenLane, 0);
    Generator(handle, kGenStart, 0);
    Generator(handle, kGenMode, 0);
    Generator(handle, kGenStart, kStopStart);
    Generator(handle, kGenStart, 0);
    return KEP_SUCCESS;
}
