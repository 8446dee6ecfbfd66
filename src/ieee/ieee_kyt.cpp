// The test modes of the maker's KYT PHYs on 1-gigabit ports: the 100BASE-TX
// waveforms through the port configuration register, the 1000BASE-T modes
// of the first-generation PHY, and the bits the stop clears.
#include "ieee_olvi.h"

#include "kepos_time.h"
#include "kepregister.h"

namespace {

// Register 18 (port configuration): bits 13-12 the MDI mode, bits 3-0 the
// 100BASE-TX test waveform; bit 11 the normal transmitter setting.
constexpr uint32_t kRegPortConfig = 18;
constexpr uint16_t kPortConfigKeep = 0xCFF0;
constexpr uint16_t kMdiBits = 0x3000;
constexpr uint16_t kWaveformBits = 0x000F;
constexpr uint16_t kNormalTransmitter = 0x0800;
constexpr uint16_t kWaveformTest10 = 9;
constexpr uint16_t kWaveformTest12 = 8;
// Register 16: bit 14 the test transmitter, bits 12-11 the test options.
constexpr uint16_t kTestTransmitter = 0x4000;
constexpr uint16_t kTestOptionBits = 0x1800;
constexpr uint16_t kAutonegEnable = 0x1000;
constexpr uint32_t kShortMs = 100;

} // namespace

KEP_STATUS _IeeeKytPhySetupTest(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, bool *Handled)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    const uint32_t test = Record->TestNumber;
    KEP_STATUS status = KEP_SUCCESS;
    const uint32_t id = _IeeePhyId(handle, &status);
    if (test == IEEE_FIRST_100BASE_TX || test == IEEE_FIRST_100BASE_TX + 2) {
        *Handled = true;
        uint16_t portConfig = 0;
        (void)KepReadPhyRegister16(handle, kRegPortConfig, &portConfig);
        const uint16_t waveform = test == IEEE_FIRST_100BASE_TX ? kWaveformTest10 : kWaveformTest12;
        (void)KepWritePhyRegister16(handle, kRegPortConfig,
                                    static_cast<uint16_t>((portConfig & kPortConfigKeep) + waveform));
        return _IeeeModifyPhyRegister(handle, IEEE_PHY_SPECIFIC_CONTROL, 0, kTestTransmitter);
    }
    if (_IeeeInRange(test, IEEE_FIRST_1000BASE_T, IEEE_LAST_1000BASE_T)) {
        (void)_IeeeModifyPhyRegister(handle, kRegPortConfig, kMdiBits, 0);
        if (id == IEEE_PHY_ID_KYT) {
            uint16_t control = 0;
            (void)KepReadPhyRegister16(handle, IEEE_PHY_CONTROL, &control);
            KepDelayMilliseconds(kShortMs);
            (void)KepWritePhyRegister16(handle, IEEE_PHY_CONTROL, static_cast<uint16_t>(control & ~kAutonegEnable));
            KepDelayMilliseconds(kShortMs);
            (void)_IeeeSetGigabitTestMode(Node, Record, Handled);
        }
    }
    return status;
}

void _IeeeKytClearTestBits(KEP_ADAPTER_HANDLE Handle)
{
    (void)_IeeeModifyPhyRegister(Handle, IEEE_PHY_SPECIFIC_CONTROL, kTestOptionBits, 0);
    (void)_IeeeModifyPhyRegister(Handle, kRegPortConfig, kWaveformBits, kNormalTransmitter);
}
