// The 40-gigabit test modes: the copper PHY modes of the maker's PHYs and
// the 0x0141 PHY, the lane link mode, the SerDes window's transmit
// patterns, and the stop that clears what the set-up changed.
#include "device_priv_i.h"
#include "ieee_copper.h"
#include "ieee_dorv.h"
#include "ieee_olvi.h"
#include "keplink.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {

constexpr uint32_t kLanes = 4;
constexpr uint32_t kFullHigh = 31;

// The 0x0141 PHY's page-0 registers.
constexpr uint32_t kPage0 = 0;
constexpr uint16_t kGigabitKeep = 0x1FFF;
constexpr uint16_t kSpecificControlBit10 = 0x0400;
constexpr uint16_t kControlResetAutoneg = 0x9140;

// The window's pattern registers.
constexpr uint32_t kPatternLength = 0x989Cu;   // bits 15-12
constexpr uint32_t kPatternControl = 0x9838u;  // bits 7-5 kind, 4-2 PRBS, 6 user pattern, 0 enable
constexpr uint32_t kLaneEnable = 0x9808u;      // bits 23-0
constexpr uint32_t kTransmitControl = 0x98A0u; // bit 0 start, bits 2-1 mode
constexpr uint32_t kPatternFirst = 0x980Cu;    // ten pattern registers to 0x9830
constexpr uint32_t kPatternRegisters = 10;
constexpr uint32_t kPortControlBase = 0xC100u;
constexpr uint32_t kPortControlStride = 0x800u;
constexpr uint32_t kBlocks = 8;
constexpr uint32_t kBlockStride = 0x1000u;
constexpr uint32_t kBlockEnable = 0xA04u;
constexpr uint32_t kBlockLaneValue = 0x814u;
constexpr uint32_t kLinkModeXaui = 6;

constexpr uint32_t kFirstWindowTest = 53;
constexpr uint32_t kLastWindowTest = 73;
constexpr uint32_t kLast10GBaseTGroup1 = 30;

struct Port {
    KEP_ADAPTER_HANDLE Handle;
    uint16_t Vendor;
    uint32_t LinkMode;
    uint32_t Function;
};

uint32_t PortControl(const Port &P) { return P.Function * kPortControlStride + kPortControlBase; }

void Field(const Port &P, uint32_t Address, uint32_t High, uint32_t Low, uint32_t Value)
{
    (void)_IeeeWriteKolveyField(P.Handle, Address, High, Low, Value);
}

void LaneEnable(const Port &P)
{
    if (P.LinkMode == kLinkModeXaui) {
        Field(P, kLaneEnable, 15, 8, 0xFF);
    } else {
        Field(P, kLaneEnable, 7, 0, 0xFF);
    }
}

uint16_t ReadPhy(const Port &P, uint32_t Page, uint32_t Register)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16Ex(P.Handle, Page, Register, &value);
    return value;
}

// A pattern: its length and the six words O, M, G, H, F, E.
struct Pattern {
    uint32_t Length;
    uint32_t Words[IEEE_PATTERN_WORDS];
};

// The pattern of a test; false for a test that writes none.
bool PatternOf(uint32_t Test, const IEEE_TEST_RECORD *Record, Pattern *Out)
{
    Pattern p = {2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0, 0}};
    switch (Test) {
    case 55: p = {5, {0x07C1F07Cu, 0x1F07C1F0u, 0x7C1F07C1u, 0xF07C1F07u, 0xC1F07C1Fu, 0}}; break;
    case 56: p.Words[0] = p.Words[1] = 0xAAAAAAAAu; break;
    case 57: p.Words[0] = p.Words[1] = 0xFF00FF00u; break;
    case 64: break;
    case 65: p.Words[0] = p.Words[1] = 0; break;
    case 66: p = {5, {0x3F333815u, 0x553F3338u, 0x15553F33u, 0x3815553Fu, 0x33381555u, 0}}; break;
    case 67: p = {5, {0xFAC14FACu, 0x14FAC14Fu, 0xAC14FAC1u, 0x4FAC14FAu, 0xC14FAC14u, 0}}; break;
    case 68:
        // The record's own pattern; a length of 0 writes none.
        if (Record->PatternWordCount == 0) {
            return false;
        }
        p.Length = Record->PatternWordCount < IEEE_PATTERN_WORDS ? Record->PatternWordCount : IEEE_PATTERN_WORDS;
        for (uint32_t i = 0; i < IEEE_PATTERN_WORDS; i++) {
            p.Words[i] = Record->PatternWords[i];
        }
        break;
    case 72: p.Length = 4; break;
    case 73:
        p.Length = 8;
        p.Words[2] = p.Words[3] = 0xFFFFFFFFu;
        break;
    default: return false;
    }
    *Out = p;
    return true;
}

void WindowPattern(const Port &P, uint32_t Test, const IEEE_TEST_RECORD *Record)
{
    for (uint32_t i = 0; i < kPatternRegisters; i++) {
        Field(P, kPatternFirst + 4 * i, kFullHigh, 0, 0);
    }
    Field(P, PortControl(P), 31, 29, 0);
    if (Test == 53 || Test == 54) {
        Field(P, PortControl(P), 24, 24, 0);
        Field(P, PortControl(P), 30, 29, Test == 53 ? 3 : 2);
        Field(P, PortControl(P), 31, 31, 1);
        return;
    }
    if (_IeeeIn(Test, 58, 63)) {
        constexpr uint32_t kPrbs[] = {7, 0, 1, 2, 3, 4};
        Field(P, kPatternControl, 7, 5, 2);
        Field(P, kPatternControl, 4, 2, kPrbs[Test - 58]);
        Field(P, kPatternControl, 0, 0, 1);
        Field(P, kTransmitControl, 0, 0, 1);
        LaneEnable(P);
        Field(P, kTransmitControl, 0, 0, 1);
        return;
    }
    Pattern pattern = {};
    if (!PatternOf(Test, Record, &pattern)) {
        return;
    }
    Field(P, kPatternLength, 15, 12, pattern.Length);
    for (uint32_t i = 0; i < IEEE_PATTERN_WORDS; i++) {
        Field(P, kPatternFirst + 4 * i, kFullHigh, 0, pattern.Words[i]);
    }
    Field(P, kPatternControl, 6, 6, 1);
    Field(P, kTransmitControl, 2, 1, 0);
    LaneEnable(P);
    Field(P, kTransmitControl, 0, 0, 1);
    Field(P, kPatternControl, 0, 0, 0);
    Field(P, kTransmitControl, 0, 0, 1);
}

KEP_STATUS GigabitMode(const Port &P, uint32_t Test)
{
    if (P.Vendor == IEEE_VENDOR_0141) {
        const uint16_t value = _IeeeGigabitTestBits(ReadPhy(P, kPage0, IEEE_PHY_1000T_CONTROL), Test);
        (void)_IeeeSetPhyDebugMode(P.Handle, false);
        const uint16_t specific = ReadPhy(P, kPage0, IEEE_PHY_SPECIFIC_CONTROL);
        (void)KepWritePhyRegister16Ex(P.Handle, kPage0, IEEE_PHY_SPECIFIC_CONTROL,
                                      static_cast<uint16_t>(specific | kSpecificControlBit10));
        (void)KepWritePhyRegister16Ex(P.Handle, kPage0, IEEE_PHY_CONTROL, kControlResetAutoneg);
        KepDelayMilliseconds(IEEE_TEST_MODE_WAIT_MS);
        return KepWritePhyRegister16Ex(P.Handle, kPage0, IEEE_PHY_1000T_CONTROL, value);
    }
    if (!_IeeeHasVendorTestRegister(P.Vendor)) {
        return KEP_SUCCESS;
    }
    const uint16_t value = _IeeeGigabitTestBits(ReadPhy(P, IEEE_MMD_VENDOR_29, IEEE_REG_VENDOR_TEST), Test);
    KepDelayMilliseconds(IEEE_TEST_MODE_WAIT_MS);
    return KepWritePhyRegister16Ex(P.Handle, IEEE_MMD_VENDOR_29, IEEE_REG_VENDOR_TEST, value);
}

KEP_STATUS SetupByTest(const Port &P, uint32_t Test, const IEEE_TEST_RECORD *Record)
{
    if (_IeeeIn(Test, IEEE_FIRST_1000BASE_T, IEEE_LAST_1000BASE_T)) {
        return GigabitMode(P, Test);
    }
    if (_IeeeIn(Test, IEEE_FIRST_10GBASE_T, kLast10GBaseTGroup1)) {
        const uint16_t value =
            static_cast<uint16_t>(ReadPhy(P, IEEE_MMD_PMA, IEEE_REG_TEST_MODE_10GBASE_T) | _Ieee10GBaseTMode(Test));
        KepDelayMilliseconds(IEEE_TEST_MODE_WAIT_MS);
        return KepWritePhyRegister16Ex(P.Handle, IEEE_MMD_PMA, IEEE_REG_TEST_MODE_10GBASE_T, value);
    }
    if (_IeeeIn(Test, IEEE_FIRST_100BASE_TX, IEEE_LAST_100BASE_TX)) {
        if (!_IeeeHasVendorTestRegister(P.Vendor)) {
            return KEP_SUCCESS;
        }
        constexpr uint16_t kBits = 0x3;
        const uint16_t value = static_cast<uint16_t>(
            (ReadPhy(P, IEEE_MMD_VENDOR_29, IEEE_REG_VENDOR_TEST) & ~kBits) | _Ieee100BaseTxBits(Test));
        KepDelayMilliseconds(IEEE_TEST_MODE_WAIT_MS);
        return KepWritePhyRegister16Ex(P.Handle, IEEE_MMD_VENDOR_29, IEEE_REG_VENDOR_TEST, value);
    }
    if (Test < IEEE_FIRST_100BASE_TX) {
        return BROX_STATUS_TEST_MODE_NOT_SUPPORTED;
    }
    if (_IeeeIn(Test, kFirstWindowTest, kLastWindowTest)) {
        WindowPattern(P, Test, Record);
    }
    return KEP_SUCCESS;
}

Port PortOf(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    return {handle, _IeeeGetPhyVendor(handle), KepGetLinkMode(handle), _IeeeGetPciFunction(handle)};
}

} // namespace

KEP_STATUS _IeeeDorvStopTest(BROX_ADAPTER_NODE *Node)
{
    const Port P = PortOf(Node);
    KEP_STATUS status = KEP_SUCCESS;
    if (_IeeeHasVendorTestRegister(P.Vendor)) {
        (void)_IeeeSetPhyDebugMode(P.Handle, false);
        status = _IeeeClearVendorTestModes(P.Handle);
    } else if (P.Vendor == IEEE_VENDOR_0141) {
        (void)_IeeeSetPhyDebugMode(P.Handle, true);
        const uint16_t gigabit = ReadPhy(P, kPage0, IEEE_PHY_1000T_CONTROL);
        (void)KepWritePhyRegister16Ex(P.Handle, kPage0, IEEE_PHY_1000T_CONTROL,
                                      static_cast<uint16_t>(gigabit & kGigabitKeep));
        const uint16_t specific = ReadPhy(P, kPage0, IEEE_PHY_SPECIFIC_CONTROL);
        (void)KepWritePhyRegister16Ex(P.Handle, kPage0, IEEE_PHY_SPECIFIC_CONTROL,
                                      static_cast<uint16_t>(specific & ~kSpecificControlBit10));
        status = KepWritePhyRegister16Ex(P.Handle, kPage0, IEEE_PHY_CONTROL, kControlResetAutoneg);
    } else {
        Field(P, kPatternLength, 15, 12, 0);
        Field(P, kPatternControl, 7, 5, 0);
        Field(P, kLaneEnable, 23, 0, 0);
        Field(P, kPatternControl, 0, 0, 0);
        Field(P, kTransmitControl, 0, 0, 0);
        Field(P, PortControl(P), 31, 29, 0);
        for (uint32_t block = 0; block < kBlocks; block++) {
            Field(P, kBlockStride * block + kBlockEnable, 0, 0, 0);
            Field(P, kBlockStride * block + kBlockLaneValue, 18, 0, 0);
        }
    }
    (void)_IeeeSetPhyDebugMode(P.Handle, true);
    return status;
}

KEP_STATUS _IeeeDorvSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record)
{
    (void)KepRegisterLinkModeName(KEP_LINK_MODE_UNKNOWN, "Unknown");
    Record->TestNumber = TestNumber;
    Record->TxRxMode = 0;
    uint32_t phyId = 0;
    const Port P = PortOf(Node);
    (void)KepGetPhyId(P.Handle, &phyId);
    (void)_IeeeDorvStopTest(Node);
    const bool vendorTestRegister = _IeeeHasVendorTestRegister(P.Vendor);
    if (Record->LinkMode != P.LinkMode && !vendorTestRegister) {
        for (uint32_t lane = 0; lane < kLanes; lane++) {
            (void)_IeeeSetDorvLaneLinkMode(P.Handle, Record->LinkMode, lane);
        }
    }
    if (vendorTestRegister) {
        (void)_IeeeSetPhyDebugMode(P.Handle, true);
    }
    const KEP_STATUS status = SetupByTest(P, TestNumber, Record);
    if (vendorTestRegister) {
        (void)_IeeeSetPhyDebugMode(P.Handle, false);
    }
    return status;
}
