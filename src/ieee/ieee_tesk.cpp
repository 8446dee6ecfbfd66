// The 10-gigabit test modes and their stop.
#include "ieee_tesk.h"

#include "ieee_copper.h"

#include "keplink.h"
#include "kepmactypefacts.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {

// The MAC's SerDes test registers: M0 the pattern enable (bit 0), M1 the
// pattern select (bits 31-29), M2 and M3 the user pattern.
constexpr uint32_t kRegM0 = 0x42A0;
constexpr uint32_t kRegM1 = 0x42B8;
constexpr uint32_t kRegM2 = 0x42C4;
constexpr uint32_t kRegM3 = 0x42C8;
constexpr uint32_t kRegLaneControl = 0x42F0;
constexpr uint32_t kPatternEnable = 0x1;
constexpr uint32_t kSelectMask = 0xE0000000u;
constexpr uint32_t kSelectUser = 0x80000000u;    // 100
constexpr uint32_t kSelectPrbs = 0xC0000000u;    // 110
constexpr uint32_t kSelectAll = 0xE0000000u;     // 111
constexpr uint32_t kSelectAnalog = 0x80000000u;  // bit 31
constexpr uint32_t kLaneControlBit = 0x00080000u;
// The link modes the patterns look at.
constexpr uint32_t kLinkModeSfi10G = 16;
constexpr uint32_t kLinkModeKr = 17;

// The external PHY's test registers (MMD device, register).
constexpr uint32_t kMmdPma = IEEE_MMD_PMA;
constexpr uint32_t kMmdAn = IEEE_MMD_AN;
constexpr uint32_t kMmdVendor29 = IEEE_MMD_VENDOR_29;
constexpr uint32_t kMmdVendor30 = IEEE_MMD_VENDOR_30;
constexpr uint32_t kRegTestMode10GBaseT = IEEE_REG_TEST_MODE_10GBASE_T;
constexpr uint32_t kRegPmaControl = 0;
constexpr uint16_t kPmaReset = 0x8000;
constexpr uint32_t kRegVendorTest = IEEE_REG_VENDOR_TEST;
constexpr uint32_t kRegVendorTest00A1 = 0x13B;
constexpr uint32_t kRegAnGroup = 0xC400;
constexpr uint32_t kRegPmaGroup = 0xC412;
constexpr uint16_t kAnGroupMask = 0x0C00;
constexpr uint16_t kPmaGroupMask = 0xC000;

constexpr uint32_t kStepMs = 1;
constexpr uint32_t kTestModeWaitMs = IEEE_TEST_MODE_WAIT_MS;
constexpr uint32_t kPmaResetMs = 500;
constexpr uint32_t kStopSettleMs = 300;

constexpr uint32_t kFirst10GBaseT = IEEE_FIRST_10GBASE_T;
constexpr uint32_t kGroupSize = IEEE_10GBASE_T_GROUP;
constexpr uint32_t kLast10GBaseT = IEEE_LAST_10GBASE_T;
constexpr uint32_t kFirstSerdes = 53;
constexpr uint32_t kLastSerdes = 68;
constexpr uint16_t k00A1TestEnable = 0x8000;

bool In(uint32_t Value, uint32_t First, uint32_t Last) { return _IeeeIn(Value, First, Last); }

struct Phy {
    KEP_ADAPTER_HANDLE Handle;
    uint16_t Vendor;
};

Phy PhyOf(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    return {handle, _IeeeGetPhyVendor(handle)};
}

bool VendorTestRegister(uint16_t Vendor) { return _IeeeHasVendorTestRegister(Vendor); }

KEP_STATUS ModifyMmd(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Keep, uint16_t Set)
{
    return _IeeeModifyMmd(Handle, Device, Register, Keep, Set);
}

// A read-modify-write of an analog register, 1 ms before the write.
void ModifyAnalog(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset, uint8_t Clear, uint8_t Set)
{
    uint8_t value = 0;
    (void)KepReadAnalogRegister8(Handle, Page, Offset, &value);
    KepDelayMilliseconds(kStepMs);
    (void)KepWriteAnalogRegister8(Handle, Page, Offset, static_cast<uint8_t>((value & ~Clear) | Set));
}

struct SerdesRegisters {
    uint32_t M0, M1, M2, M3;
};

void Pattern(SerdesRegisters &R, uint32_t M2, uint32_t M3)
{
    R.M2 = M2;
    R.M3 = M3;
    R.M0 |= kPatternEnable;
    R.M1 = (R.M1 & ~kSelectMask) | kSelectUser;
}

// The analog step of tests 56 and 57 with its value E.
void AnalogStep(KEP_ADAPTER_HANDLE Handle, SerdesRegisters &R, uint8_t E)
{
    constexpr uint8_t kBit5 = 0x20;
    constexpr uint8_t kBit7 = 0x80;
    R.M1 |= kSelectAnalog;
    ModifyAnalog(Handle, 3, 0, 0, kBit5);
    uint8_t value = 0;
    (void)KepReadAnalogRegister8(Handle, 1, 3, &value);
    KepDelayMilliseconds(kStepMs);
    (void)KepWriteAnalogRegister8(Handle, 1, 3, static_cast<uint8_t>((E & ~kBit7) | (value & kBit7)));
}

KEP_STATUS SerdesPattern(KEP_ADAPTER_HANDLE Handle, uint32_t Test, const IEEE_TEST_RECORD *Record)
{
    SerdesRegisters R = {};
    (void)KepReadMacRegister32(Handle, kRegM0, &R.M0);
    (void)KepReadMacRegister32(Handle, kRegM1, &R.M1);
    (void)KepReadMacRegister32(Handle, kRegM2, &R.M2);
    (void)KepReadMacRegister32(Handle, kRegM3, &R.M3);
    const uint32_t linkMode = KepGetLinkMode(Handle);
    switch (Test) {
    case 53:
        R.M0 |= kPatternEnable;
        R.M1 = (R.M1 & ~kSelectMask) | kSelectUser;
        (void)KepWriteMacRegister32(Handle, kRegM1, R.M1);
        KepDelayMilliseconds(kStepMs);
        R.M1 |= kSelectAll;
        (void)KepWriteMacRegister32(Handle, kRegM1, R.M1);
        break;
    case 54:
        R.M0 |= kPatternEnable;
        R.M1 = (R.M1 & ~kSelectMask) | kSelectPrbs;
        break;
    case 55:
        if (linkMode == kLinkModeKr) {
            AnalogStep(Handle, R, 0x88);
        } else {
            Pattern(R, 0x307C1F07, 0x307);
        }
        break;
    case 56:
        if (linkMode == kLinkModeKr || linkMode == kLinkModeSfi10G) {
            AnalogStep(Handle, R, 0x81);
        } else {
            Pattern(R, 0x15555555, 0x155);
        }
        break;
    case 57: AnalogStep(Handle, R, 0x88); break;
    case 59:
    case 60:
        R.M1 |= kSelectAnalog;
        ModifyAnalog(Handle, 2, 19, 0, Test == 59 ? 0x58 : 0x18);
        ModifyAnalog(Handle, 3, 0, 0x20, 0);
        ModifyAnalog(Handle, 1, 30, 0x30, 0);
        break;
    case 62: {
        R.M1 |= kSelectAnalog;
        ModifyAnalog(Handle, 2, 19, 0x18, 0);
        KepDelayMilliseconds(kStepMs);
        ModifyAnalog(Handle, 3, 0, 0x20, 0);
        KepDelayMilliseconds(kStepMs);
        ModifyAnalog(Handle, 1, 30, 0x30, 0x20);
        KepDelayMilliseconds(kStepMs);
        uint32_t lane = 0;
        (void)KepReadMacRegister32(Handle, kRegLaneControl, &lane);
        KepDelayMilliseconds(kStepMs);
        (void)KepWriteMacRegister32(Handle, kRegLaneControl, lane | kLaneControlBit);
        KepDelayMilliseconds(kStepMs);
        break;
    }
    case 64: Pattern(R, 0x00FFFFFF, 0xFFF); break;
    case 65: Pattern(R, 0, 0); break;
    case 66: Pattern(R, 0x0FAAAB05, 0x155); break;
    case 67: Pattern(R, 0x0FAC14FA, 0x305); break;
    case 68:
        R.M0 |= kPatternEnable;
        R.M1 = (R.M1 & ~kSelectMask) | kSelectUser;
        // A zero pattern word keeps the MAC's previous pattern register.
        if (Record->PatternWords[0] != 0) {
            R.M2 = Record->PatternWords[0];
        }
        if (Record->PatternWords[1] != 0) {
            R.M3 = Record->PatternWords[1];
        }
        break;
    default: break;  // 58, 61, 63: no change
    }
    const uint32_t writes[][2] = {{kRegM0, R.M0}, {kRegM1, R.M1}, {kRegM2, R.M2}, {kRegM3, R.M3}};
    for (const auto &write : writes) {
        (void)KepWriteMacRegister32(Handle, write[0], write[1]);
        KepDelayMilliseconds(kStepMs);
    }
    return KEP_SUCCESS;
}

KEP_STATUS GigabitMode(const Phy &P, uint32_t Test)
{
    uint32_t device = kMmdVendor29;
    uint32_t reg = kRegVendorTest;
    if (!VendorTestRegister(P.Vendor)) {
        device = kMmdVendor30;
        reg = kRegVendorTest00A1;
        (void)KepWritePhyRegister16Ex(P.Handle, device, reg, k00A1TestEnable);
    }
    uint16_t value = 0;
    (void)KepReadPhyRegister16Ex(P.Handle, device, reg, &value);
    return KepWritePhyRegister16Ex(P.Handle, device, reg, _IeeeGigabitTestBits(value, Test));
}

KEP_STATUS TenGigabitMode(const Phy &P, uint32_t Test)
{
    const uint32_t group = (Test - kFirst10GBaseT) / kGroupSize;
    constexpr uint16_t kAnGroups[] = {0x0000, 0x0400, 0x0800};
    constexpr uint16_t kPmaGroups[] = {0x0000, 0x8000, 0x4000};
    (void)ModifyMmd(P.Handle, kMmdAn, kRegAnGroup, static_cast<uint16_t>(~kAnGroupMask), kAnGroups[group]);
    (void)ModifyMmd(P.Handle, kMmdPma, kRegPmaGroup, static_cast<uint16_t>(~kPmaGroupMask), kPmaGroups[group]);
    uint16_t value = 0;
    (void)KepReadPhyRegister16Ex(P.Handle, kMmdPma, kRegTestMode10GBaseT, &value);
    value = static_cast<uint16_t>(value | _Ieee10GBaseTMode(Test));
    KepDelayMilliseconds(kTestModeWaitMs);
    return KepWritePhyRegister16Ex(P.Handle, kMmdPma, kRegTestMode10GBaseT, value);
}

KEP_STATUS HundredMegabitMode(const Phy &P, uint32_t Test)
{
    if (!VendorTestRegister(P.Vendor)) {
        return KEP_SUCCESS;
    }
    const uint16_t bits = _Ieee100BaseTxBits(Test);
    const KEP_STATUS status = ModifyMmd(P.Handle, kMmdVendor29, kRegVendorTest, static_cast<uint16_t>(~0x3u), bits);
    const bool refused = !KepMacTypeHasTraits(KepGetMacType(P.Handle), KEP_MAC_TRAIT_COPPER_TEST_PORT);
    return refused ? BROX_STATUS_TEST_MODE_NOT_SUPPORTED : status;
}

} // namespace

KEP_STATUS _IeeeTeskStopTest(BROX_ADAPTER_NODE *Node)
{
    const Phy P = PhyOf(Node);
    const bool copperPort = KepMacTypeHasTraits(KepGetMacType(P.Handle), KEP_MAC_TRAIT_COPPER_TEST_PORT);
    if (P.Vendor != IEEE_VENDOR_00A1 && P.Vendor != IEEE_VENDOR_03A1 && !copperPort) {
        uint32_t value = 0;
        (void)KepReadMacRegister32(P.Handle, kRegM0, &value);
        (void)KepWriteMacRegister32(P.Handle, kRegM0, value & ~kPatternEnable);
        (void)KepReadMacRegister32(P.Handle, kRegM1, &value);
        (void)KepWriteMacRegister32(P.Handle, kRegM1, value & ~kSelectMask);
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (VendorTestRegister(P.Vendor)) {
        status = _IeeeClearVendorTestModes(P.Handle);
        if (!copperPort) {
            (void)ModifyMmd(P.Handle, kMmdPma, kRegPmaControl, 0xFFFF, kPmaReset);
            KepDelayMilliseconds(kPmaResetMs);
        }
    } else if (P.Vendor == IEEE_VENDOR_00A1) {
        (void)ModifyMmd(P.Handle, kMmdVendor30, kRegVendorTest00A1, 0x1FFF, 0);
    }
    KepDelayMilliseconds(kStopSettleMs);
    return status;
}

KEP_STATUS _IeeeTeskSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record)
{
    (void)KepRegisterLinkModeName(0, "Unknown");
    Record->TestNumber = TestNumber;
    Record->TxRxMode = 0;
    const Phy P = PhyOf(Node);
    (void)_IeeeTeskStopTest(Node);
    if (In(TestNumber, kFirstSerdes, kLastSerdes)) {
        return SerdesPattern(P.Handle, TestNumber, Record);
    }
    if (In(TestNumber, IEEE_FIRST_1000BASE_T, IEEE_LAST_1000BASE_T)) {
        return GigabitMode(P, TestNumber);
    }
    if (In(TestNumber, kFirst10GBaseT, kLast10GBaseT)) {
        return TenGigabitMode(P, TestNumber);
    }
    if (In(TestNumber, IEEE_FIRST_100BASE_TX, IEEE_LAST_100BASE_TX)) {
        return HundredMegabitMode(P, TestNumber);
    }
    if (In(TestNumber, IEEE_FIRST_10BASE_T, IEEE_LAST_10BASE_T)) {
        return BROX_STATUS_TEST_MODE_NOT_SUPPORTED;
    }
    return KEP_SUCCESS;
}

namespace {
constexpr uint32_t kTestBitShift = 25;
constexpr uint32_t kTestBitCount = 4;
constexpr uint32_t kBitsPerByte = 8;
} // namespace

KEP_STATUS _IeeeGetTeskTestBits(BROX_ADAPTER_NODE *Node, uint8_t *Bits)
{
    if (Node == nullptr || Bits == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    if (_IeeeGetModuleId(handle, nullptr) != KEP_MODULE_ID_10G) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    uint32_t value = 0;
    const KEP_STATUS status = KepReadMacRegister32(handle, kRegM1, &value);
    for (uint32_t bit = 0; bit < kTestBitCount; bit++) {
        Bits[bit] = static_cast<uint8_t>((value >> (kTestBitShift + bit)) & 1u);
    }
    return status;
}

KEP_STATUS _IeeeSetTeskTestBits(BROX_ADAPTER_NODE *Node, uint32_t Bits)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    if (_IeeeGetModuleId(handle, nullptr) != KEP_MODULE_ID_10G) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    uint32_t value = 0;
    (void)KepReadMacRegister32(handle, kRegM1, &value);
    for (uint32_t bit = 0; bit < kTestBitCount; bit++) {
        const uint32_t mask = 1u << (kTestBitShift + bit);
        const bool set = ((Bits >> (kBitsPerByte * bit)) & 0xFFu) != 0;
        value = set ? value | mask : value & ~mask;
    }
    return KepWriteMacRegister32(handle, kRegM1, value);
}
