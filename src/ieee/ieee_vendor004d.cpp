// The test modes of the 0x004D PHYs on 1-gigabit ports. Their test
// registers sit behind a selector: register 29 selects, register 30 holds
// the selected register. The 10BASE-T waveforms are in selector 0x0012
// (bits 5, 1 and 0), the 100BASE-TX ones in 0x0010 (bits 7-5).
#include "device_priv_i.h"
#include "ieee_olvi.h"

#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"

namespace {

// Two MDIO commands straight through the MDIO control register: register
// 31 = 0x6100 (the power page) and then that page's register 18 = 1.
constexpr uint32_t kMdioControl = 0x20;
constexpr uint32_t kMdioSelectPowerPage = 0x043F6100;
constexpr uint32_t kMdioPowerUp = 0x04320001;
constexpr uint32_t kMdioWaitUs = 64;

constexpr uint32_t kRegSelector = 29;
constexpr uint32_t kRegSelected = 30;
constexpr uint32_t kRegSpecificControl = 17;
constexpr uint16_t kMdiBits = 0x0060;
constexpr uint16_t kControlReset = 0x8000;
constexpr uint16_t kControlSpeed100 = 0x2000;
constexpr uint16_t kSelectorAnalog = 0x000B;
constexpr uint16_t kAnalogValue = 0x3C09;
constexpr uint16_t kSelectorHibernate = 0x0029;
constexpr uint16_t kHibernateBits = 0x8001;
constexpr uint16_t kSelector10BaseT = 0x0012;
constexpr uint16_t kTestBits10BaseT = 0x0023;
constexpr uint16_t kSelector100BaseTx = 0x0010;
constexpr uint16_t kTestBits100BaseTx = 0x00E0;
constexpr uint32_t kTestModeWaitMs = 100;
constexpr uint32_t kTestWithoutWaveform = 7;

// The identifiers whose stop clears the selector's test bits; the others
// clear their register 17 test options (kept: the mask's bits).
constexpr uint32_t kPhyIdSelectorStopA = 0x00154061;
constexpr uint32_t kPhyIdSelectorStopB = 0x004DD061;
constexpr uint32_t kRevisionBits = 0x0000000F;
constexpr uint16_t kSpecificControlKeep = 0x27FD;

// Register 17 bits of the record's options.
constexpr uint16_t kOptionBBit = 0x8000;
constexpr uint16_t kOptionCBit = 0x4000;
constexpr uint16_t kOptionDBit = 0x1000;
constexpr uint16_t kSpeed100Bit = 0x0800;
constexpr uint16_t kSpeed10Bit = 0x0002;
constexpr uint32_t kSpeeds100 = 0x4 | 0x8;
constexpr uint32_t kSpeeds10 = 0x1 | 0x2;

// The PHY accesses of a routine: the first failure ends the sequence and
// is its status (a read 0xC86B7024, a write 0xC86B8013); each access is
// followed by the routine's wait.
class Access {
public:
    Access(KEP_ADAPTER_HANDLE Handle, uint32_t WaitMs) : handle_(Handle), waitMs_(WaitMs) {}
    KEP_STATUS Status() const { return status_; }
    KEP_ADAPTER_HANDLE Handle() const { return handle_; }
    void Fail(KEP_STATUS Status)
    {
        if (status_ == KEP_SUCCESS) {
            status_ = Status;
        }
    }
    void Write(uint32_t Register, uint16_t Value)
    {
        if (status_ == KEP_SUCCESS && KepWritePhyRegister16(handle_, Register, Value) != KEP_SUCCESS) {
            status_ = BROX_STATUS_PHY_WRITE_FAILED;
        }
        Wait();
    }
    uint16_t Read(uint32_t Register)
    {
        uint16_t value = 0;
        if (status_ == KEP_SUCCESS && KepReadPhyRegister16(handle_, Register, &value) != KEP_SUCCESS) {
            status_ = BROX_STATUS_HW_CONFIGURATION_FAILURE;
        }
        Wait();
        return value;
    }
    void Modify(uint32_t Register, uint16_t Clear, uint16_t Set)
    {
        const uint16_t value = Read(Register);
        Write(Register, static_cast<uint16_t>((value & ~Clear) | Set));
    }
    // The register behind a selector, its bits cleared and then Add added.
    void ModifySelected(uint16_t Selector, uint16_t Clear, uint16_t Add)
    {
        Write(kRegSelector, Selector);
        const uint16_t value = Read(kRegSelected);
        Write(kRegSelected, static_cast<uint16_t>((value & ~Clear) + Add));
    }

private:
    void Wait() const
    {
        if (waitMs_ != 0) {
            KepDelayMilliseconds(waitMs_);
        }
    }
    KEP_ADAPTER_HANDLE handle_;
    uint32_t waitMs_;
    KEP_STATUS status_ = KEP_SUCCESS;
};

// The waveform each 10BASE-T test adds to selector 0x0012 (the test-mode
// routine's tests 4 and 8 take 3).
uint16_t Waveform10BaseT(uint32_t Test, bool TestModeRoutine)
{
    switch (Test) {
    case 1:
    case 9: return 0x20;
    case 2:
    case 5: return 2;
    case 3: return 1;
    case 4: return TestModeRoutine ? 3 : 0;
    case 8: return 3;
    default: return 0;
    }
}

uint16_t Waveform100BaseTx(uint32_t Test)
{
    switch (Test) {
    case 10: return 0x40;
    case 12: return 0x20;
    case 13: return 0x80;
    default: return 0;
    }
}

// The two test groups both routines run; false for a test number outside
// them. Test 7 has no waveform: its test bits are cleared and it answers
// 0xC86A0003.
bool RunTestGroups(Access &A, uint32_t Test, bool TestModeRoutine)
{
    if (_IeeeInRange(Test, IEEE_FIRST_10BASE_T, IEEE_LAST_10BASE_T)) {
        if (Test == 6) {
            A.Write(IEEE_PHY_CONTROL, 0);
        }
        A.ModifySelected(kSelector10BaseT, kTestBits10BaseT, Waveform10BaseT(Test, TestModeRoutine));
        if (Test == kTestWithoutWaveform) {
            A.Fail(KEP_STATUS_NOT_IMPLEMENTED);
        }
        return true;
    }
    if (!_IeeeInRange(Test, IEEE_FIRST_100BASE_TX, IEEE_LAST_100BASE_TX)) {
        return false;
    }
    A.Write(IEEE_PHY_CONTROL, kControlSpeed100);
    A.ModifySelected(kSelector100BaseTx, kTestBits100BaseTx, Waveform100BaseTx(Test));
    if (Test == 11 || Test == 14) {
        A.Write(IEEE_PHY_CONTROL, kControlSpeed100);
        if (A.Status() != KEP_SUCCESS) {
            return true;
        }
        // Test 11 sends (transmit unit first), test 14 receives.
        const bool transmitFirst = Test == 11;
        KEP_STATUS status = transmitFirst ? KepSetTransmitUnit(A.Handle(), true) : KepSetReceiveUnit(A.Handle(), true);
        if (status == KEP_SUCCESS) {
            status = transmitFirst ? KepSetReceiveUnit(A.Handle(), true) : KepSetTransmitUnit(A.Handle(), true);
        }
        if (status != KEP_SUCCESS) {
            A.Fail(BROX_STATUS_HW_CONFIGURATION_FAILURE);
        }
    }
    return true;
}

bool IsSelectorStopPhy(uint32_t PhyId)
{
    const uint32_t id = PhyId & ~kRevisionBits;
    return id == (kPhyIdSelectorStopA & ~kRevisionBits) || id == (kPhyIdSelectorStopB & ~kRevisionBits);
}

} // namespace

KEP_STATUS _IeeeVendor004DPhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled)
{
    if (Node == nullptr || !KepIsAdapterHandleValid(VudGetKepAdapterHandle(Node))) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    if (KepWriteMacRegister32(handle, kMdioControl, kMdioSelectPowerPage) != KEP_SUCCESS) {
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    KepDelayMicroseconds(kMdioWaitUs);
    if (KepWriteMacRegister32(handle, kMdioControl, kMdioPowerUp) != KEP_SUCCESS) {
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    KepDelayMicroseconds(kMdioWaitUs);
    Access a(handle, 0);
    a.Modify(IEEE_PHY_SPECIFIC_CONTROL, kMdiBits, 0);
    a.Modify(IEEE_PHY_CONTROL, 0, kControlReset);
    a.Write(kRegSelector, kSelectorAnalog);
    a.Write(kRegSelected, kAnalogValue);
    a.Write(kRegSelector, kSelectorHibernate);
    a.Modify(kRegSelected, kHibernateBits, 0);
    if (a.Status() != KEP_SUCCESS) {
        return a.Status();
    }
    if (RunTestGroups(a, Record->TestNumber, false)) {
        *Handled = true;
    }
    return a.Status();
}

KEP_STATUS _IeeeVendor004DPhyTestMode(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled)
{
    Access a(VudGetKepAdapterHandle(Node), kTestModeWaitMs);
    const uint32_t test = Record->TestNumber;
    if (!RunTestGroups(a, test, true)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    *Handled = test != kTestWithoutWaveform;
    return a.Status();
}

KEP_STATUS _IeeeVendor004DSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    const KEP_STATUS generic = GenericSetupIeeeTest(Node, TestNumber, Record);
    if (TestNumber > IEEE_LAST_100BASE_TX) {
        return BROX_STATUS_TEST_MODE_NOT_SUPPORTED;
    }
    if (_IeeeOlviPhyFamily(_IeeePhyId(handle, nullptr)) != IEEE_PHY_FAMILY_004D) {
        return generic;
    }
    Record->TestNumber = TestNumber;
    bool handled = false;
    const KEP_STATUS mode = _IeeeVendor004DPhyTestMode(Node, Record, &handled);
    if (handled) {
        return mode;
    }
    // No test mode for the test: the record's options in register 17.
    uint16_t value = 0;
    (void)KepReadPhyRegister16(handle, kRegSpecificControl, &value);
    value = _IeeeApplyOption(value, Record->OptionB, kOptionBBit);
    value = _IeeeApplyOption(value, Record->OptionC, kOptionCBit);
    value = _IeeeApplyOption(value, Record->OptionD, kOptionDBit);
    value = static_cast<uint16_t>(value & ~(kSpeed100Bit | kSpeed10Bit));
    if (Record->OptionA == IEEE_OPTION_SET) {
        value = static_cast<uint16_t>(value | ((Record->Speed & kSpeeds100) != 0 ? kSpeed100Bit : 0) |
                                      ((Record->Speed & kSpeeds10) != 0 ? kSpeed10Bit : 0));
    }
    return KepWritePhyRegister16(handle, kRegSpecificControl, value);
}

void _IeeeVendor004DClearTestBits(KEP_ADAPTER_HANDLE Handle)
{
    Access a(Handle, 0);
    a.ModifySelected(kSelector10BaseT, kTestBits10BaseT, 0);
    a.ModifySelected(kSelector100BaseTx, kTestBits100BaseTx, 0);
}

KEP_STATUS _IeeeVendor004DStopTest(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    KEP_STATUS status = KEP_SUCCESS;
    const uint32_t id = _IeeePhyId(handle, &status);
    if (IsSelectorStopPhy(id)) {
        _IeeeVendor004DClearTestBits(handle);
    } else {
        (void)_IeeeModifyPhyRegister(handle, kRegSpecificControl, static_cast<uint16_t>(~kSpecificControlKeep), 0);
    }
    return status;
}
