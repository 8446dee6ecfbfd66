// Link capabilities and the link modes of a 1-gigabit adapter: copper,
// SGMII, SerDes and 1000BASE-KX in the extended control register of the
// server family and later.
#include "kepvendorid.h"
#include "olvi_link.h"

#include "fumo_q60_phy.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepregister.h"
#include "olvi_devids.h"
#include "olvi_phy.h"

namespace {

constexpr uint32_t kCtrl = 0x0u;
constexpr uint32_t kStatus = 0x8u;
constexpr uint32_t kStatusSpeedShift = 12u;
constexpr uint32_t kStatusSpeedMask = 0x3u;
constexpr uint32_t kStatus2500 = 1u;
constexpr uint32_t kEeprom = 0x10u;
constexpr uint32_t kEepromSignature = 1u << 8;
constexpr uint32_t kI2cParams = 0x34u;
constexpr uint32_t kPcsConfig = 0x4208u;
constexpr uint32_t kLinkModeShift = 22u;
constexpr uint32_t kLinkModeMask = 0x3u << kLinkModeShift;
constexpr uint32_t kLinkModeCopper = 0u;
[[maybe_unused]] constexpr uint32_t kLinkModeKx = 1u;
constexpr uint32_t kLinkModeSgmii = 2u;
constexpr uint32_t kLinkModeSerdes = 3u;
constexpr uint32_t kBit23 = 1u << 23;
constexpr uint32_t kBit22 = 1u << 22;
constexpr uint32_t kSgmiiMdioBit = 1u << 10;    // 0x18 bit 10 (MAC ids 63, 64)
constexpr uint32_t kSgmiiBit6 = 1u << 6;
constexpr uint32_t kI2cEnable = 1u << 2;        // 0x34 bit 2
constexpr uint32_t kPcsBit16 = 1u << 16;
constexpr uint32_t kPcsBit18 = 1u << 18;
constexpr uint32_t kCtrlSerdes = 1u << 7;
constexpr uint32_t kCtrlKx = 0xA40u;
constexpr uint8_t kSfp100BaseFx = 0x20u;

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}
void Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value) { (void)KepWriteMacRegister32(Handle, Offset, Value); }

bool Is2500Kx(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    return Adapter->MacType == KEP_MAC_TYPE_1G_69 && Adapter->VendorId == KEP_VENDOR_ID &&
           ((Read(const_cast<KEP_ADAPTER_STRUCTURE *>(Adapter), kStatus) >> kStatusSpeedShift) & kStatusSpeedMask) ==
               kStatus2500;
}

// The settings of the four link modes of MAC ids 66 and above, after the
// mode bits of the extended control word were cleared.
void SetNewerMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code, uint32_t Extended)
{
    uint32_t i2c = Read(Handle, kI2cParams);
    uint32_t pcs = Read(Handle, kPcsConfig);
    if (Code == OLVI_LINK_MODE_SGMII) {
        Extended |= kBit23;
        i2c &= ~kI2cEnable;
        pcs = (pcs & ~kPcsBit18) | kPcsBit16;
    } else if (Code == OLVI_LINK_MODE_SERDES) {
        Extended |= kBit23 | kBit22;
        pcs |= kPcsBit16 | kPcsBit18;
        i2c |= kI2cEnable;
        Write(Handle, kCtrl, Read(Handle, kCtrl) | kCtrlSerdes);
    } else {
        Extended |= kBit22;
        pcs &= ~(kPcsBit16 | kPcsBit18);
        i2c &= ~kI2cEnable;
        Write(Handle, kCtrl, Read(Handle, kCtrl) | kCtrlKx);
    }
    Write(Handle, kI2cParams, i2c);
    Write(Handle, kPcsConfig, pcs);
    Write(Handle, OLVI_REGISTER_EXTENDED_CONTROL, Extended);
}

} // namespace

void _KepOlviRegisterLinkModeNames(void)
{
    (void)KepRegisterLinkModeName(OLVI_LINK_MODE_UNKNOWN, "Unknown");
    (void)KepRegisterLinkModeName(OLVI_LINK_MODE_COPPER, "Copper");
    (void)KepRegisterLinkModeName(OLVI_LINK_MODE_SGMII, "SGMII");
    (void)KepRegisterLinkModeName(OLVI_LINK_MODE_SERDES, "SerDes");
    (void)KepRegisterLinkModeName(OLVI_LINK_MODE_1000BASE_KX, "1000BASE-KX");
    (void)KepRegisterLinkModeName(OLVI_LINK_MODE_2500BASE_KX, "2500BASE-KX");
}

KEP_STATUS _KepOlviGetSupportedLinkModes(KEP_ADAPTER_HANDLE Handle, void *Mask)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Mask == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t *out = static_cast<uint32_t *>(Mask);
    const fumo_hw &hw = interface->Hw;
    const bool trallow = hw.phy.type == OLVI_PHY_TYPE_TRALLOW;
    const bool newer = adapter->MacType > KEP_MAC_TYPE_1G_65;
    const bool sgmii = newer && hw.dev_spec._Q60.sgmii_active != 0;
    const bool fx = newer && (hw.dev_spec._Q60.sfp_compliance & kSfp100BaseFx) != 0;
    uint32_t mask = OLVI_ADVERTISE_COPPER;
    if (hw.phy.media_type != FUMO_MEDIA_TYPE_COPPER && !sgmii) {
        mask = OLVI_SPEED_1000_FULL;
    } else if (fx) {
        mask = OLVI_SPEED_100_FULL;
    } else if (adapter->MacType == KEP_MAC_TYPE_1G_72) {
        *out = trallow ? OLVI_ADVERTISE_COPPER_Q71_TRALLOW : OLVI_ADVERTISE_COPPER_Q71;
        return KEP_SUCCESS;
    }
    if (trallow) {
        mask &= ~OLVI_SPEED_1000_FULL;
    }
    if (adapter->MacType == KEP_MAC_TYPE_1G_69 && adapter->VendorId == KEP_VENDOR_ID) {
        mask = Is2500Kx(adapter) ? OLVI_SPEED_2500_FULL : OLVI_SPEED_1000_FULL;
    }
    *out = mask;
    return KEP_SUCCESS;
}

uint32_t _KepOlviGetLinkMode(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr || !OlviIsServerOrNewer(adapter->MacType)) {
        return OLVI_LINK_MODE_UNKNOWN;
    }
    switch ((Read(Handle, OLVI_REGISTER_EXTENDED_CONTROL) & kLinkModeMask) >> kLinkModeShift) {
    case kLinkModeCopper: return OLVI_LINK_MODE_COPPER;
    case kLinkModeSgmii: return OLVI_LINK_MODE_SGMII;
    case kLinkModeSerdes: return OLVI_LINK_MODE_SERDES;
    default: return Is2500Kx(adapter) ? OLVI_LINK_MODE_2500BASE_KX : OLVI_LINK_MODE_1000BASE_KX;
    }
}

KEP_STATUS _KepOlviSetLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t macId = adapter->MacType;
    if (!OlviIsServerOrNewer(macId)) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    const bool firstTwo = macId == KEP_MAC_TYPE_1G_63 || macId == KEP_MAC_TYPE_1G_64;
    const bool mdioSgmii = firstTwo && (Read(Handle, kEeprom) & kEepromSignature) == 0;
    uint32_t extended = Read(Handle, OLVI_REGISTER_EXTENDED_CONTROL) & ~kLinkModeMask;
    switch (Code) {
    case OLVI_LINK_MODE_COPPER:
        if (mdioSgmii) {
            extended &= ~kSgmiiMdioBit;
        }
        Write(Handle, OLVI_REGISTER_EXTENDED_CONTROL, extended);
        return KEP_SUCCESS;
    case OLVI_LINK_MODE_SGMII:
        if (macId > KEP_MAC_TYPE_1G_65) {
            SetNewerMode(Handle, Code, extended);
            return KEP_SUCCESS;
        }
        extended |= kBit23;
        if (firstTwo) {
            if (mdioSgmii) {
                extended |= kSgmiiMdioBit;
                Write(Handle, OLVI_REGISTER_EXTENDED_CONTROL, extended);
            }
            extended &= ~kSgmiiBit6;
        }
        Write(Handle, OLVI_REGISTER_EXTENDED_CONTROL, extended);
        return KEP_SUCCESS;
    case OLVI_LINK_MODE_SERDES:
        if (macId < KEP_MAC_TYPE_1G_66) {
            Write(Handle, OLVI_REGISTER_EXTENDED_CONTROL, extended | kBit23 | kBit22);
        } else {
            SetNewerMode(Handle, Code, extended);
        }
        return KEP_SUCCESS;
    case OLVI_LINK_MODE_1000BASE_KX:
        if (macId < KEP_MAC_TYPE_1G_66) {
            return KEP_INVALID_PARAMETER;
        }
        SetNewerMode(Handle, Code, extended);
        return KEP_SUCCESS;
    default: Write(Handle, OLVI_REGISTER_EXTENDED_CONTROL, extended); return KEP_SUCCESS;
    }
}

KEP_STATUS _KepOlviGetSupportedLinkModeList(KEP_ADAPTER_HANDLE Handle, uint32_t *Codes, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!OlviIsServerOrNewer(adapter->MacType)) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    if (Codes == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t modes[] = {OLVI_LINK_MODE_COPPER, OLVI_LINK_MODE_SGMII, OLVI_LINK_MODE_SERDES,
                              OLVI_LINK_MODE_1000BASE_KX};
    const uint32_t count = adapter->MacType > KEP_MAC_TYPE_1G_65 ? 4u : 3u;
    // The access layer hands a list as long as its link-mode registry.
    for (uint32_t i = 0; i < count; i++) {
        Codes[i] = modes[i];
    }
    *Count = count;
    return KEP_SUCCESS;
}
