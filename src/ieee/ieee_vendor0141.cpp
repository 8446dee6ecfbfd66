// The test modes of the m88 PHYs (vendor value 0x0141) on 1-gigabit ports.
#include "ieee_olvi.h"

#include "ieee_dorv.h"

#include "kepmactypefacts.h"
#include "kepoffload.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {

constexpr uint16_t kOptionABit = IEEE_M88_OPTION_A_BIT;
constexpr uint16_t kMdiBits = 0x0060;
constexpr uint16_t kStrevanMdiBits = 0x00F0;  // register 16 bits 7-4
constexpr uint32_t kRegPage = 22;
constexpr uint16_t kPacketGeneratorPage = 6;
constexpr uint32_t kRegTestControl = IEEE_M88_REG_TEST_CONTROL;
constexpr uint16_t kTestControlBits = IEEE_M88_TEST_CONTROL_BITS;
constexpr uint16_t kTest10Value = 0x0008;
constexpr uint32_t kRegDebugAddress = IEEE_M88_REG_DEBUG_ADDRESS;
constexpr uint32_t kRegDebugData = IEEE_M88_REG_DEBUG_DATA;
constexpr uint16_t kDebugTestAddress = IEEE_M88_DEBUG_TEST_ADDRESS;
constexpr uint16_t kControl100Reset = 0xA000;
constexpr uint16_t kControlNormal = 0x0140;
constexpr uint16_t kControlRestart = 0x9140;
constexpr uint16_t kSpecificNormal = 0x0400;
constexpr uint32_t kMacTestRegister = IEEE_M88_MAC_TEST_REGISTER;
constexpr uint32_t kMacTestBit = IEEE_M88_MAC_TEST_BIT;
constexpr uint32_t kShortMs = 100;
constexpr uint32_t kLongMs = 1000;

bool In(uint32_t Value, uint32_t First, uint32_t Last) { return Value >= First && Value <= Last; }

void ModifyMacTestBit(KEP_ADAPTER_HANDLE Handle, bool Set)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, kMacTestRegister, &value);
    (void)KepWriteMacRegister32(Handle, kMacTestRegister, Set ? value | kMacTestBit : value & ~kMacTestBit);
}

void Write(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value, uint32_t WaitMs)
{
    (void)KepWritePhyRegister16(Handle, Register, Value);
    KepDelayMilliseconds(WaitMs);
}

// The identifiers with the MAC-side test bit.
KEP_STATUS SetupWithMacTestBit(KEP_ADAPTER_HANDLE Handle, uint32_t Test, bool *Handled)
{
    (void)_IeeeModifyPhyRegister(Handle, kRegTestControl, kTestControlBits, 0);
    ModifyMacTestBit(Handle, false);
    if (In(Test, IEEE_FIRST_10BASE_T, IEEE_LAST_10BASE_T)) {
        (void)KepWritePhyRegister16(Handle, IEEE_PHY_CONTROL, 0);
    }
    if (Test == 1 || Test == 2 || Test == 3 || Test == 5 || Test == 9) {
        (void)_IeeeModifyPhyRegister(Handle, IEEE_PHY_SPECIFIC_CONTROL, 0, kOptionABit);
        KepDelayMilliseconds(kShortMs);
    }
    if (Test == 1 || Test == 2 || Test == 3 || Test == 5) {
        *Handled = false;
        Write(Handle, kRegPage, kPacketGeneratorPage, kShortMs);
        Write(Handle, IEEE_PHY_SPECIFIC_CONTROL, 0, kShortMs);
        Write(Handle, kRegPage, 0, kShortMs);
        Write(Handle, IEEE_PHY_CONTROL, 0, kLongMs);
    }
    if (Test == 6) {
        *Handled = false;
        ModifyMacTestBit(Handle, true);
    }
    if (Test == 8 || Test == 9) {
        *Handled = true;
    }
    if (In(Test, IEEE_FIRST_100BASE_TX, IEEE_LAST_100BASE_TX)) {
        *Handled = true;
        Write(Handle, IEEE_PHY_CONTROL, kControl100Reset, kLongMs);
        uint16_t value = 0;
        (void)KepReadPhyRegister16(Handle, kRegTestControl, &value);
        value = Test == 10 ? static_cast<uint16_t>(value | kTest10Value)
                : Test == 12 ? static_cast<uint16_t>(value | kTestControlBits)
                             : 0;
        (void)KepWritePhyRegister16(Handle, kRegTestControl, value);
        uint16_t specific = 0;
        (void)KepReadPhyRegister16(Handle, IEEE_PHY_SPECIFIC_CONTROL, &specific);
        if (Test <= 13 && (specific & kMdiBits) != 0) {
            Write(Handle, IEEE_PHY_SPECIFIC_CONTROL, static_cast<uint16_t>(specific & ~kMdiBits), kShortMs);
            Write(Handle, IEEE_PHY_CONTROL, kControl100Reset, kLongMs);
        }
    }
    return KEP_SUCCESS;
}

// The other identifiers' 100BASE-TX tests: the test waveform in register 26
// (the Strevan PHYs, MAC type 40 and identifier 0x01410DC0) or behind the
// debug port (register 29 = 2, register 30).
KEP_STATUS Setup100BaseTx(KEP_ADAPTER_HANDLE Handle, uint32_t PhyId, uint32_t Test, bool *Handled)
{
    *Handled = true;
    const bool strevan = _IeeeIsStrevan(PhyId);
    (void)KepWritePhyRegister16(Handle, IEEE_PHY_CONTROL, kControl100Reset);
    if (!strevan) {
        (void)_IeeeModifyPhyRegister(Handle, IEEE_PHY_SPECIFIC_CONTROL, 0, kOptionABit);
    }
    uint32_t reg = kRegTestControl;
    if (!strevan && !KepMacTypeHasTraits(KepGetMacType(Handle), KEP_MAC_TRAIT_M88_TEST_REGISTER_26) && PhyId != IEEE_PHY_ID_M88_DC0) {
        (void)KepWritePhyRegister16(Handle, kRegDebugAddress, kDebugTestAddress);
        reg = kRegDebugData;
    }
    uint16_t value = 0;
    (void)KepReadPhyRegister16(Handle, reg, &value);
    value = static_cast<uint16_t>(value & ~kTestControlBits);
    if (Test == 10) {
        value = static_cast<uint16_t>(value + kTest10Value);
    } else if (Test == 12) {
        value = static_cast<uint16_t>(value | kTestControlBits);
    }
    KEP_STATUS status = KepWritePhyRegister16(Handle, reg, value);
    if (strevan) {
        (void)_IeeeModifyPhyRegister(Handle, IEEE_PHY_SPECIFIC_CONTROL, kStrevanMdiBits, 0);
        status = KepWritePhyRegister16(Handle, IEEE_PHY_CONTROL, kControl100Reset);
    }
    return status;
}

} // namespace

bool _IeeeIsStrevan(uint32_t PhyId) { return PhyId == IEEE_PHY_ID_STREVAN_A || PhyId == IEEE_PHY_ID_STREVAN_B; }

KEP_STATUS _IeeeVendor0141PhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    const uint32_t test = Record->TestNumber;
    const uint32_t id = _IeeePhyId(handle, nullptr);
    KEP_STATUS status = _IeeeModifyPhyRegister(handle, IEEE_PHY_SPECIFIC_CONTROL, kOptionABit, 0);
    if (_IeeeIsM88WithMacTestBit(id)) {
        status = SetupWithMacTestBit(handle, test, Handled);
    } else if (In(test, IEEE_FIRST_100BASE_TX, IEEE_LAST_100BASE_TX)) {
        status = Setup100BaseTx(handle, id, test, Handled);
    }
    if (In(test, IEEE_FIRST_1000BASE_T, IEEE_LAST_1000BASE_T)) {
        if (id == IEEE_PHY_ID_Q67) {
            return _IeeeModifyPhyRegister(handle, IEEE_PHY_SPECIFIC_CONTROL, kMdiBits, 0);
        }
        status = KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, kControlNormal);
        if (id == IEEE_PHY_ID_M88_DD0 || In(id, IEEE_PHY_ID_M88_EA0, IEEE_PHY_ID_M88_EA2)) {
            (void)KepWritePhyRegister16(handle, IEEE_PHY_SPECIFIC_CONTROL, kSpecificNormal);
            status = KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, kControlRestart);
            // On the boards that carry these PHYs the test drives the PHY,
            // not the firmware's link management.
            (void)_IeeeSetPhyDebugMode(handle, false);
        }
    }
    return status;
}
