// The 1-gigabit test modes: the set-up with the record's PHY options, the
// PHY routine dispatch, the 1000BASE-T test mode, the MMD write and the stop.
#include "ieee_olvi.h"

#include <iterator>

#include "kepmactypefacts.h"
#include "kepoffload.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {

constexpr uint32_t kVendorShift = 16;
// Register 16 of the m88 PHYs: bit 10 option a; on MAC type 3 bit 8
// option b and bit 9 option c; bits 6-5 the MDI mode.
constexpr uint16_t kOptionABit = IEEE_M88_OPTION_A_BIT;
constexpr uint16_t kOptionBBit = 0x0100;
constexpr uint16_t kOptionCBit = 0x0200;
constexpr uint16_t kMdiMask = 0x0060;
constexpr uint16_t kMdiMode1 = 0x0020;
constexpr uint16_t kMdiMode2 = 0x0060;
constexpr uint32_t kMdiAuto = 3;
constexpr uint32_t kMdiFirst = 1;
constexpr uint32_t kMdiSecond = 2;
// Register 0.
constexpr uint16_t kAutonegEnable = 0x1000;
constexpr uint16_t kAutonegRestart = 0x0200;
constexpr uint16_t kControlQ67Normal = 0x9140;
// Register 9: bits 15-13 the 1000BASE-T test mode.
constexpr uint16_t kTestModeMask = 0xE000;
constexpr uint16_t kLowByte = 0x00FF;
constexpr uint16_t kGigabitTestBits[] = {0x3B00, 0x5B00, 0x7300, 0x9B00};  // tests 16 to 19
constexpr uint16_t kNormalOperationControl = 0x1000;
// The m88 MAC-side test bit and the m88 registers the stop clears.
constexpr uint32_t kMacTestRegister = IEEE_M88_MAC_TEST_REGISTER;
constexpr uint32_t kMacTestBit = IEEE_M88_MAC_TEST_BIT;
constexpr uint32_t kRegTestControl = IEEE_M88_REG_TEST_CONTROL;
constexpr uint16_t kTestControlBits = IEEE_M88_TEST_CONTROL_BITS;
constexpr uint32_t kRegDebugAddress = IEEE_M88_REG_DEBUG_ADDRESS;
constexpr uint32_t kRegDebugData = IEEE_M88_REG_DEBUG_DATA;
constexpr uint16_t kDebugTestAddress = IEEE_M88_DEBUG_TEST_ADDRESS;
// The 0x67C9 PHY's test-mode sequence (MMD device 31).
constexpr uint32_t kMmd67C9 = 31;
constexpr uint32_t kRegAutonegControl19 = 19;

constexpr uint32_t kMmdFunctionData = 0x4000;
constexpr uint32_t kMmdWaitMs = 10;
constexpr uint32_t kShortMs = 100;
constexpr uint32_t kClearRetryMs = 500;
constexpr uint32_t kQ67SettleMs = 3000;

bool In(uint32_t Value, uint32_t First, uint32_t Last) { return _IeeeInRange(Value, First, Last); }

// The KYT PHYs' option bits of register 16 and MDI bits of register 18.
constexpr uint32_t kRegKytPortConfig = 18;
constexpr uint16_t kKytOptionABit = 0x4000;
constexpr uint16_t kKytOptionBBit = 0x1000;
constexpr uint16_t kKytOptionCBit = 0x0800;
constexpr uint16_t kKytMdiMask = 0x3000;
constexpr uint16_t kKytMdiMode1 = 0x2000;
constexpr uint16_t kKytMdiMode2Bit = 0x1000;

const uint32_t kKytIds[] = {IEEE_PHY_ID_KYT, IEEE_PHY_ID_KYT2, IEEE_PHY_ID_KYT3, IEEE_PHY_ID_KYT3_SERVER};
const uint32_t kLomIds[] = {IEEE_PHY_ID_LOM1, IEEE_PHY_ID_LOM2, IEEE_PHY_ID_LOM3, IEEE_PHY_ID_LOM4, IEEE_PHY_ID_LOM5};

bool OneOf(uint32_t Id, const uint32_t *Ids, size_t Count)
{
    for (size_t i = 0; i < Count; i++) {
        if (Ids[i] == Id) {
            return true;
        }
    }
    return false;
}

// The m88 PHYs' register 16 from the record's options and MDI mode.
uint16_t M88Options(KEP_ADAPTER_HANDLE Handle, const IEEE_TEST_RECORD &Record, uint16_t Specific)
{
    Specific = _IeeeApplyOption(Specific, Record.OptionA, kOptionABit);
    if (KepMacTypeHasTraits(KepGetMacType(Handle), KEP_MAC_TRAIT_M88_MDIX_OPTION_BITS)) {
        Specific = _IeeeApplyOption(Specific, Record.OptionB, kOptionBBit);
        Specific = _IeeeApplyOption(Specific, Record.OptionC, kOptionCBit);
    }
    // MDI mode 3 sets bits 6-5 to 00, mode 1 to 01, mode 2 to 11.
    if (Record.MdiMode == kMdiAuto || Record.MdiMode == kMdiFirst || Record.MdiMode == kMdiSecond) {
        const uint16_t mdi = Record.MdiMode == kMdiFirst ? kMdiMode1 : Record.MdiMode == kMdiSecond ? kMdiMode2 : 0;
        Specific = static_cast<uint16_t>((Specific & ~kMdiMask) | mdi);
    }
    return Specific;
}

// The KYT PHYs' register 16 options; register 18's MDI bits 13-12 become
// 00 (mode 3) or 10 (mode 1), or mode 2 sets bit 12.
uint16_t KytOptions(const IEEE_TEST_RECORD &Record, uint16_t Specific)
{
    Specific = _IeeeApplyOption(Specific, Record.OptionA, kKytOptionABit);
    Specific = _IeeeApplyOption(Specific, Record.OptionB, kKytOptionBBit);
    return _IeeeApplyOption(Specific, Record.OptionC, kKytOptionCBit);
}

uint16_t KytMdi(const IEEE_TEST_RECORD &Record, uint16_t PortConfig)
{
    if (Record.MdiMode == kMdiAuto) {
        return static_cast<uint16_t>(PortConfig & ~kKytMdiMask);
    }
    if (Record.MdiMode == kMdiFirst) {
        return static_cast<uint16_t>((PortConfig & ~kKytMdiMask) | kKytMdiMode1);
    }
    if (Record.MdiMode == kMdiSecond) {
        return static_cast<uint16_t>(PortConfig | kKytMdiMode2Bit);
    }
    return PortConfig;
}

// The 0x67C9 PHY's test-mode sequence with a control value, a speed value
// and, for tests 1 and 3, the waveform value.
void Run67C9TestMode(BROX_ADAPTER_NODE *Node, uint16_t Control, uint16_t Speed, bool HasWaveform, uint16_t Waveform)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    (void)KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, Control);
    (void)KepWritePhyRegister16(handle, kRegAutonegControl19, 0);
    (void)_IeeeWriteMmdRegister(Node, kMmd67C9, 0x0841, 1);
    (void)_IeeeWriteMmdRegister(Node, kMmd67C9, 0x0FA1, Speed);
    (void)_IeeeWriteMmdRegister(Node, kMmd67C9, 0x0FA2, 5);
    if (HasWaveform) {
        (void)_IeeeWriteMmdRegister(Node, kMmd67C9, 0x0FA3, Waveform);
    }
    (void)_IeeeWriteMmdRegister(Node, kMmd67C9, 0x0FA4, 0x23);
    (void)_IeeeWriteMmdRegister(Node, kMmd67C9, 0x0FA0, 3);
    (void)_IeeeWriteMmdRegister(Node, kMmd67C9, 0x0E04, 1);
}

void Vendor67C9SetupTest(BROX_ADAPTER_NODE *Node, uint32_t Test, bool *Handled)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    switch (Test) {
    case 4:
    case 6: (void)KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, 0x0100); break;
    case 11:
    case 14:
        (void)KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, 0x2100);
        *Handled = true;
        break;
    case 1:
    case 3:
        Run67C9TestMode(Node, 0x0100, 0, true, Test == 1 ? 0x00AA : 0x00FF);
        *Handled = true;
        break;
    case 5:
    case 13:
        Run67C9TestMode(Node, Test == 5 ? 0x0100 : 0x2100, 10, false, 0);
        *Handled = true;
        break;
    default: break;
    }
}

} // namespace

KEP_STATUS _IeeeModifyPhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Clear, uint16_t Set)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16(Handle, Register, &value);
    return KepWritePhyRegister16(Handle, Register, static_cast<uint16_t>((value & ~Clear) | Set));
}

uint32_t _IeeePhyId(KEP_ADAPTER_HANDLE Handle, KEP_STATUS *Status)
{
    uint32_t id = 0;
    const KEP_STATUS status = KepGetPhyId(Handle, &id);
    if (Status != nullptr) {
        *Status = status;
    }
    return status == KEP_SUCCESS ? id : 0;
}

uint16_t _IeeeApplyOption(uint16_t Value, uint32_t Option, uint16_t Bit)
{
    if (Option == IEEE_OPTION_SET) {
        return static_cast<uint16_t>(Value | Bit);
    }
    if (Option == IEEE_OPTION_CLEAR) {
        return static_cast<uint16_t>(Value & ~Bit);
    }
    return Value;
}

IEEE_OLVI_PHY_FAMILY _IeeeOlviPhyFamily(uint32_t PhyId)
{
    switch (PhyId >> kVendorShift) {
    case IEEE_VENDOR_0141: return IEEE_PHY_FAMILY_M88;
    case IEEE_VENDOR_004D: return IEEE_PHY_FAMILY_004D;
    case IEEE_VENDOR_67C9: return IEEE_PHY_FAMILY_67C9;
    case IEEE_VENDOR_LOM:
        if (OneOf(PhyId, kKytIds, std::size(kKytIds))) {
            return IEEE_PHY_FAMILY_KYT;
        }
        return OneOf(PhyId, kLomIds, std::size(kLomIds)) ? IEEE_PHY_FAMILY_LOM : IEEE_PHY_FAMILY_OTHER;
    default: return IEEE_PHY_FAMILY_OTHER;
    }
}

bool _IeeeIsM88WithMacTestBit(uint32_t PhyId)
{
    return PhyId == IEEE_PHY_ID_M88_C00 || PhyId == IEEE_PHY_ID_M88_DD0 ||
           In(PhyId, IEEE_PHY_ID_M88_EA0, IEEE_PHY_ID_M88_EA2);
}

KEP_STATUS _IeeeWriteMmdRegister(BROX_ADAPTER_NODE *Node, uint32_t Device, uint32_t Register, uint16_t Value)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    const uint16_t writes[][2] = {
        {IEEE_PHY_MMD_CONTROL, static_cast<uint16_t>(Device)},
        {IEEE_PHY_MMD_DATA, static_cast<uint16_t>(Register)},
        {IEEE_PHY_MMD_CONTROL, static_cast<uint16_t>(Device + kMmdFunctionData)},
        {IEEE_PHY_MMD_DATA, Value},
    };
    KEP_STATUS status = KEP_SUCCESS;
    for (const auto &write : writes) {
        status = KepWritePhyRegister16(handle, write[0], write[1]);
        KepDelayMilliseconds(kMmdWaitMs);
    }
    return status;
}

KEP_STATUS _IeeeSetGigabitTestMode(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    *Handled = true;
    uint16_t value = 0;
    (void)KepReadPhyRegister16(handle, IEEE_PHY_1000T_CONTROL, &value);
    KepDelayMilliseconds(kShortMs);
    const uint32_t test = Record->TestNumber;
    if (test == IEEE_1000BASE_T_NORMAL) {
        value = static_cast<uint16_t>(value & ~kTestModeMask);
        (void)KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, kNormalOperationControl);
        KepDelayMilliseconds(kShortMs);
    } else if (In(test, IEEE_1000BASE_T_NORMAL + 1, IEEE_LAST_1000BASE_T)) {
        value = static_cast<uint16_t>(value | kGigabitTestBits[test - IEEE_1000BASE_T_NORMAL - 1]);
    }
    return KepWritePhyRegister16(handle, IEEE_PHY_1000T_CONTROL, value);
}

KEP_STATUS _IeeeOlviPhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    *Handled = false;
    const uint32_t test = Record->TestNumber;
    if (!In(test, IEEE_FIRST_10BASE_T, IEEE_LAST_1000BASE_T)) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = KEP_SUCCESS;
    const uint32_t id = _IeeePhyId(handle, &status);
    switch (_IeeeOlviPhyFamily(id)) {
    case IEEE_PHY_FAMILY_KYT:
        (void)GenericSetupIeeeTest(Node, test, Record);
        status = _IeeeKytPhySetupTest(Node, Record, Handled);
        break;
    case IEEE_PHY_FAMILY_M88:
        (void)GenericSetupIeeeTest(Node, test, Record);
        status = _IeeeVendor0141PhySetupTest(Node, Record, Handled);
        break;
    case IEEE_PHY_FAMILY_004D:
        (void)GenericSetupIeeeTest(Node, test, Record);
        status = _IeeeVendor004DPhySetupTest(Node, Record, Handled);
        break;
    case IEEE_PHY_FAMILY_LOM:
        // The LOM PHYs set the link up themselves.
        status = _IeeeLomPhySetupTest(Node, Record, Handled);
        break;
    case IEEE_PHY_FAMILY_67C9:
        status = GenericSetupIeeeTest(Node, test, Record);
        Vendor67C9SetupTest(Node, test, Handled);
        break;
    default: break;
    }
    if (In(test, IEEE_FIRST_1000BASE_T, IEEE_LAST_1000BASE_T) && !*Handled) {
        Record->TxRxMode = 0;
        *Handled = true;
        uint16_t control = 0;
        (void)KepReadPhyRegister16(handle, IEEE_PHY_CONTROL, &control);
        KepDelayMilliseconds(kShortMs);
        (void)KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, static_cast<uint16_t>(control & ~kAutonegEnable));
        KepDelayMilliseconds(kClearRetryMs);
        (void)KepReadPhyRegister16(handle, IEEE_PHY_CONTROL, &control);
        if ((control & kAutonegEnable) != 0) {
            (void)KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, static_cast<uint16_t>(control & ~kAutonegEnable));
        }
        uint16_t gigabit = 0;
        (void)KepReadPhyRegister16(handle, IEEE_PHY_1000T_CONTROL, &gigabit);
        KepDelayMilliseconds(kShortMs);
        (void)KepWritePhyRegister16(handle, IEEE_PHY_1000T_CONTROL, static_cast<uint16_t>(gigabit & kLowByte));
        KepDelayMilliseconds(kShortMs);
        bool handled = false;
        status = _IeeeSetGigabitTestMode(Node, Record, &handled);
        if (id == IEEE_PHY_ID_Q67) {
            KepDelayMilliseconds(kQ67SettleMs);
            (void)KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, kControlQ67Normal);
        }
    }
    return status;
}

KEP_STATUS _IeeeOlviSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    Record->TestNumber = TestNumber;
    bool handled = false;
    const KEP_STATUS status = _IeeeOlviPhySetupTest(Node, Record, &handled);
    if (handled) {
        return status;
    }
    const IEEE_OLVI_PHY_FAMILY family = _IeeeOlviPhyFamily(_IeeePhyId(handle, nullptr));
    const bool m88 = family == IEEE_PHY_FAMILY_M88;
    const bool kyt = family == IEEE_PHY_FAMILY_KYT;
    uint16_t portConfig = 0;
    uint16_t specific = 0;
    uint16_t control = 0;
    if (kyt) {
        (void)KepReadPhyRegister16(handle, kRegKytPortConfig, &portConfig);
    }
    if (m88 || kyt) {
        (void)KepReadPhyRegister16(handle, IEEE_PHY_SPECIFIC_CONTROL, &specific);
    }
    (void)KepReadPhyRegister16(handle, IEEE_PHY_CONTROL, &control);
    if (m88) {
        specific = M88Options(handle, *Record, specific);
    } else if (kyt) {
        specific = KytOptions(*Record, specific);
        portConfig = KytMdi(*Record, portConfig);
    }
    if (Record->AutonegMode == IEEE_AUTONEG_RESTART) {
        control = static_cast<uint16_t>(control | kAutonegEnable | kAutonegRestart);
    } else if (Record->AutonegMode == IEEE_AUTONEG_OFF) {
        control = static_cast<uint16_t>(control & ~kAutonegEnable);
    }
    if (m88 || kyt) {
        (void)KepWritePhyRegister16(handle, IEEE_PHY_SPECIFIC_CONTROL, specific);
    }
    if (m88) {
        // Written twice, as these PHYs take it.
        (void)KepWritePhyRegister16(handle, IEEE_PHY_SPECIFIC_CONTROL, specific);
    }
    (void)KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, control);
    if (kyt) {
        (void)KepWritePhyRegister16(handle, kRegKytPortConfig, portConfig);
    }
    return status;
}

KEP_STATUS _IeeeOlviStopTest(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    (void)_IeeeModifyPhyRegister(handle, IEEE_PHY_1000T_CONTROL, kTestModeMask, 0);
    KEP_STATUS status = KEP_SUCCESS;
    const uint32_t id = _IeeePhyId(handle, &status);
    const IEEE_OLVI_PHY_FAMILY family = _IeeeOlviPhyFamily(id);
    if (family == IEEE_PHY_FAMILY_KYT) {
        _IeeeKytClearTestBits(handle);
    } else if (family == IEEE_PHY_FAMILY_004D) {
        _IeeeVendor004DClearTestBits(handle);
    } else if (family == IEEE_PHY_FAMILY_LOM) {
        _IeeeLomClearTestBits(handle, id);
    } else if (family == IEEE_PHY_FAMILY_M88) {
        if (KepMacTypeHasTraits(KepGetMacType(handle), KEP_MAC_TRAIT_M88_TEST_REGISTER_26) || id == IEEE_PHY_ID_M88_DC0 ||
            _IeeeIsM88WithMacTestBit(id)) {
            (void)_IeeeModifyPhyRegister(handle, kRegTestControl, kTestControlBits, 0);
            if (_IeeeIsM88WithMacTestBit(id)) {
                uint32_t mac = 0;
                (void)KepReadMacRegister32(handle, kMacTestRegister, &mac);
                (void)KepWriteMacRegister32(handle, kMacTestRegister, mac & ~kMacTestBit);
            }
        } else {
            (void)KepWritePhyRegister16(handle, kRegDebugAddress, kDebugTestAddress);
            (void)KepWritePhyRegister16(handle, kRegDebugData, 0);
        }
    }
    return status;
}
