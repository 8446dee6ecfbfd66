// The test modes of the maker's LOM PHYs on 1-gigabit ports. Registers 16
// (address) and 17 (data) are the PHY's indirect window; each PHY of the
// family keeps its test registers at its own window addresses.
#include "ieee_olvi.h"

#include <initializer_list>
#include <utility>

#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"

namespace {

constexpr uint32_t kRegWindowAddress = 16;
constexpr uint32_t kRegWindowData = 17;
constexpr uint32_t kRegPortConfig = 18;
constexpr uint32_t kRegPortControl = 19;
constexpr uint32_t kRegLinkControl = 21;
constexpr uint32_t kPagePowerControl = 776;
constexpr uint32_t kRegPowerControl = 18;

// Window addresses every PHY of the family shares.
constexpr uint16_t kWindowAnalogEnable = 0x940E;
constexpr uint16_t kWindowAnalogMode = 0x9410;

// Register 0 of the 10BASE-T modes: bits 13-12 and 6 cleared, bit 14 set.
constexpr uint16_t kControl10Clear = 0x3040;
constexpr uint16_t kControl10Set = 0x4000;
constexpr uint16_t kControl100 = 0x6000;
constexpr uint16_t kControl100Transmit = 0x6100;
constexpr uint16_t kControl100Receive = 0x2100;
constexpr uint16_t kControlSpeed100 = 0x2000;
constexpr uint16_t kControlTest8Clear = 0x1100;
constexpr uint16_t kPortConfigTestBit = 0x0004;
constexpr uint16_t kPortConfigReceiveBit = 0x0400;
constexpr uint16_t kPortConfigMdiBits = 0x0600;
constexpr uint16_t kPortControlTestBit = 0x0400;
constexpr uint16_t kLinkControlBit = 0x0008;
constexpr uint16_t kPowerControlBit = 0x0001;
constexpr uint32_t kShortMs = 100;

// One PHY of the family: its window addresses (X the base of the test
// pattern registers), its register 19 and 18 values (0: the value read
// with the test bit set) and whether its stop clears window address 0.
struct LomPhy {
    uint32_t Id;
    uint16_t R1;
    uint16_t X;
    uint16_t R3;
    uint16_t R4;
    uint16_t PortControl;
    uint16_t PortConfig;
    bool StopClearsAddressZero;
};
constexpr LomPhy kLomPhys[] = {
    {IEEE_PHY_ID_LOM1, 0x2817, 0x280E, 0x888A, 0x2810, 0x1401, 0, false},
    {IEEE_PHY_ID_LOM2, 0x1817, 0x180E, 0x38AC, 0x1810, 0x1001, 0, false},
    {IEEE_PHY_ID_LOM3, 0x9411, 0x940C, 0xB412, 0x9414, 0x1001, 0x840E, false},
    {IEEE_PHY_ID_LOM4, 0x2817, 0x280E, 0x888A, 0x2810, 0x1401, 0, false},
    {IEEE_PHY_ID_LOM5, 0x1817, 0x180E, 0x38B4, 0x1810, 0x1001, 0, true},
};

const LomPhy *Find(uint32_t Id)
{
    for (const LomPhy &phy : kLomPhys) {
        if (phy.Id == Id) {
            return &phy;
        }
    }
    return nullptr;
}

// [Address] = Value through the window.
void Window(KEP_ADAPTER_HANDLE Handle, uint16_t Address, uint16_t Value)
{
    (void)KepWritePhyRegister16(Handle, kRegWindowAddress, Address);
    (void)KepWritePhyRegister16(Handle, kRegWindowData, Value);
}

void WindowSequence(KEP_ADAPTER_HANDLE Handle, std::initializer_list<std::pair<uint16_t, uint16_t>> Writes)
{
    for (const auto &[address, value] : Writes) {
        Window(Handle, address, value);
    }
}

// What every test mode of the family starts with: the test registers
// cleared and the analog front end set for the test waveforms.
void Prepare(KEP_ADAPTER_HANDLE Handle, const LomPhy &P)
{
    const uint16_t r3Next = static_cast<uint16_t>(P.R3 + 1);
    WindowSequence(Handle, {{r3Next, 3}, {r3Next, 0}, {P.R3, 4}, {P.R3, 0}, {P.X, 0}, {P.R4, 0}, {P.R1, 0},
                            {static_cast<uint16_t>(P.X + 1), 0}});
    (void)KepWritePhyRegister16(Handle, kRegPortControl, P.PortControl);
    uint16_t portConfig = P.PortConfig;
    if (portConfig == 0) {
        (void)KepReadPhyRegister16(Handle, kRegPortConfig, &portConfig);
        portConfig = static_cast<uint16_t>(portConfig | kPortConfigTestBit);
    }
    (void)KepWritePhyRegister16(Handle, kRegPortConfig, portConfig);
    WindowSequence(Handle, {{kWindowAnalogEnable, 1}, {kWindowAnalogMode, 3}});
}

// The 10BASE-T waveforms: the pattern register X+1 and the pattern R1 of
// the tests that send a pattern (1, 2, 3, 5 and 9).
struct PatternTest {
    uint32_t Test;
    uint16_t Pattern;
    uint16_t R1;
    bool Waits;
};
constexpr PatternTest kPatternTests[] = {
    {1, 4, 0x05CA, false}, {9, 4, 0x05CA, false}, {2, 1, 0x002E, true}, {3, 3, 0x05CA, true}, {5, 1, 0x05CA, true},
};

KEP_STATUS Setup10BaseT(KEP_ADAPTER_HANDLE Handle, const LomPhy &P, uint32_t Test)
{
    (void)_IeeeModifyPhyRegister(Handle, IEEE_PHY_CONTROL, kControl10Clear, kControl10Set);
    const uint16_t xNext = static_cast<uint16_t>(P.X + 1);
    WindowSequence(Handle, {{P.X, 1}, {P.R4, 1}, {xNext, 3}, {xNext, 0}});
    for (const PatternTest &row : kPatternTests) {
        if (row.Test == Test) {
            WindowSequence(Handle, {{xNext, row.Pattern}, {P.R1, row.R1}, {P.R3, 3}});
            if (row.Waits) {
                KepDelayMilliseconds(kShortMs);
            }
            Window(Handle, P.R3, 0);
            return KEP_SUCCESS;
        }
    }
    switch (Test) {
    case 4: (void)KepWritePhyRegister16(Handle, IEEE_PHY_CONTROL, 0); break;
    case 6: {
        (void)KepWritePhyRegister16(Handle, IEEE_PHY_CONTROL, 0);
        (void)_IeeeModifyPhyRegister(Handle, kRegLinkControl, kLinkControlBit, 0);
        uint16_t power = 0;
        if (KepReadPhyRegister16Ex(Handle, kPagePowerControl, kRegPowerControl, &power) == KEP_SUCCESS) {
            (void)KepWritePhyRegister16Ex(Handle, kPagePowerControl, kRegPowerControl,
                                          static_cast<uint16_t>(power | kPowerControlBit));
        }
        (void)_IeeeModifyPhyRegister(Handle, kRegPortConfig, kPortConfigMdiBits, 0);
        break;
    }
    case 8:
        (void)KepSetTransmitUnit(Handle, true);
        (void)_IeeeModifyPhyRegister(Handle, IEEE_PHY_CONTROL, kControlTest8Clear, 0);
        Window(Handle, P.R3, 0);
        break;
    default: return KEP_STATUS_NOT_IMPLEMENTED;  // test 7 has no waveform here
    }
    return KEP_SUCCESS;
}

void Setup100BaseTx(KEP_ADAPTER_HANDLE Handle, const LomPhy &P, uint32_t Test)
{
    (void)KepWritePhyRegister16(Handle, IEEE_PHY_CONTROL, kControl100);
    const uint16_t r3Next = static_cast<uint16_t>(P.R3 + 1);
    switch (Test) {
    case 10: Window(Handle, r3Next, 3); break;
    case 12: Window(Handle, r3Next, 1); break;
    case 11: (void)KepWritePhyRegister16(Handle, IEEE_PHY_CONTROL, kControl100Transmit); break;
    case 13:
        (void)_IeeeModifyPhyRegister(Handle, kRegPortControl, 0, kPortControlTestBit);
        (void)_IeeeModifyPhyRegister(Handle, IEEE_PHY_CONTROL, 0, kControlSpeed100);
        break;
    default:
        (void)KepWritePhyRegister16(Handle, IEEE_PHY_CONTROL, kControl100Receive);
        (void)_IeeeModifyPhyRegister(Handle, kRegPortConfig, 0, kPortConfigReceiveBit);
        (void)_IeeeModifyPhyRegister(Handle, kRegPortConfig, kPortConfigTestBit, 0);
        break;
    }
}

} // namespace

KEP_STATUS _IeeeLomPhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    const uint32_t test = Record->TestNumber;
    KEP_STATUS status = KEP_SUCCESS;
    const LomPhy *phy = Find(_IeeePhyId(handle, &status));
    // An identifier or test number the family has no mode for changes nothing.
    if (phy == nullptr || !_IeeeInRange(test, IEEE_FIRST_10BASE_T, IEEE_LAST_100BASE_TX)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    Prepare(handle, *phy);
    *Handled = true;
    if (test <= IEEE_LAST_10BASE_T) {
        const KEP_STATUS mode = Setup10BaseT(handle, *phy, test);
        return mode != KEP_SUCCESS ? mode : status;
    }
    Setup100BaseTx(handle, *phy, test);
    return status;
}

void _IeeeLomClearTestBits(KEP_ADAPTER_HANDLE Handle, uint32_t PhyId)
{
    const LomPhy *phy = Find(PhyId);
    if (phy == nullptr) {
        return;
    }
    if (phy->StopClearsAddressZero) {
        WindowSequence(Handle, {{0, 0}, {0, 0}});
        return;
    }
    WindowSequence(Handle, {{static_cast<uint16_t>(phy->X + 1), 0}, {static_cast<uint16_t>(phy->R3 + 1), 0}});
}
