// The adapter LED of the older 10-gigabit generations: switched on and off
// through the shared code, and blinked for a time at a period with the
// LED control word (and on the Aquantia boards the PHY's LED register)
// kept and given back afterwards.
#include "devicegen_i.h"
#include "kepmactypes.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_i_basic.h"

namespace {
constexpr uint32_t kLedControl = 0x200;
constexpr uint32_t kLedIndex = 2, kLedIndexEmbedded = 0;
constexpr uint32_t kEmbeddedPhyIdFirst = 0x01540240u, kEmbeddedPhyIdLast = 0x01540242u;
constexpr uint32_t kBlinkMode = 0x4E;
constexpr uint16_t kDevice154A = 0x154A, kAquantia15AD = 0x15AD, kAquantia15C8 = 0x15C8;
constexpr uint32_t kAquantiaLedRegister = 0xC430, kAquantiaLedDevice = 30;

uint32_t LedIndexOf(uint64_t MacType, uint32_t PhyId)
{
    if (MacType == KEP_MAC_TYPE_10G_J47EM_A && PhyId >= kEmbeddedPhyIdFirst && PhyId <= kEmbeddedPhyIdLast) {
        return kLedIndex;
    }
    if (MacType == KEP_MAC_TYPE_10G_J47EM_X || MacType == KEP_MAC_TYPE_10G_J47EM_A) {
        return kLedIndexEmbedded;
    }
    return kLedIndex;
}

bool IsAquantia(uint16_t DeviceId) { return DeviceId == kAquantia15AD || DeviceId == kAquantia15C8; }
} // namespace

KEP_STATUS _KepTeskSetAdapterLed(KEP_ADAPTER_HANDLE Handle, bool On)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    uint32_t phyId = 0;
    if (adapter == nullptr || hw == nullptr || KepGetPhyId(Handle, &phyId) != KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    const uint32_t index = LedIndexOf(adapter->MacType, phyId);
    (void)(On ? tesk_led_on(hw, index) : tesk_led_off(hw, index));
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskBlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMs)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t kept = 0;
    (void)KepReadMacRegister32(Handle, kLedControl, &kept);
    if (adapter->MacType == KEP_MAC_TYPE_10G_J46) {
        (void)KepWriteMacRegister32(Handle, kLedControl, (kept & ~0xFFu) | kBlinkMode);
    } else if (adapter->MacType == KEP_MAC_TYPE_10G_J23 && adapter->DeviceId == kDevice154A) {
        (void)KepWriteMacRegister32(Handle, kLedControl, (kept & ~0xFF00u) | kBlinkMode << 8);
    }
    uint16_t keptPhyLed = 0;
    const bool aquantia = IsAquantia(adapter->DeviceId);
    if (aquantia) {
        (void)tesk_read_phy_reg(hw, kAquantiaLedRegister, kAquantiaLedDevice, &keptPhyLed);
        (void)tesk_write_phy_reg(hw, kAquantiaLedRegister, kAquantiaLedDevice, 0);
    }
    if (Seconds != 0 && PeriodMs != 0) {
        bool on = false;
        for (uint64_t waited = 0; waited < static_cast<uint64_t>(Seconds) * 1000u; waited += PeriodMs) {
            on = !on;
            (void)KepSetAdapterLed(Handle, on);
            KepDelayMilliseconds(PeriodMs);
        }
    }
    const KEP_STATUS status = KepSetAdapterLed(Handle, false);
    (void)KepWriteMacRegister32(Handle, kLedControl, kept);
    if (aquantia) {
        (void)tesk_write_phy_reg(hw, kAquantiaLedRegister, kAquantiaLedDevice, keptPhyLed);
    }
    return status;
}
