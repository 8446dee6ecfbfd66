// Combo rules: the 32-byte records of a Combo Rules component, whether one
// names a device, the decoding of a rule's type mask into a combination and
// the flags of a device's first rule.
#include <cstring>

#include "kepvendorid.h"
#include "wyxcombo.h"
#include "wyxcombo_i.h"
#include "wyxflb_i.h"
#include "wyxstatus.h"

namespace {

// A rule's mask selects the row's types when all of the row's mask bits are set.
typedef struct {
    uint32_t Mask;
    uint32_t SecondWord;
    uint32_t Type;
} WYX_COMBO_DECODE_ROW;

const WYX_COMBO_DECODE_ROW WyxComboDecodeRows[] = {
    {0x3, 0, WYX_IMAGE_TYPE_PXE},
    {0x40, 0, WYX_IMAGE_TYPE_SETUP},
    {0x10, 0, WYX_IMAGE_TYPE_ISCSI},
    {0x20, 0, WYX_IMAGE_TYPE_FCOE},
    {0x200, 0, WYX_IMAGE_TYPE_UEFI32},
    {0x8, 0, WYX_IMAGE_TYPE_UEFIX64},
    {0x400, 0, WYX_IMAGE_TYPE_UEFIAARCH64},
    {0x2000, 0, WYX_IMAGE_TYPE_OCD},
    {0x4000, 0, WYX_IMAGE_TYPE_NVM},
    {0x4001, 0, WYX_IMAGE_TYPE_NVM},
    {0x4002, 0, WYX_IMAGE_TYPE_NVM},
    {0x8000, 0, WYX_IMAGE_TYPE_CLP_LOADER},
    {0x10000, 0, WYX_IMAGE_TYPE_ISCSI_SETUP},
    {0x20000, 0, WYX_IMAGE_TYPE_40G_INTERFACE},
    {0x40000, 0, WYX_IMAGE_TYPE_SHARED_10G},
    {0x80000, 0, WYX_IMAGE_TYPE_SHARED_1G},
    {0x100000, 0, WYX_IMAGE_TYPE_UEFI_FCOE},
    {0x200000, 0, WYX_IMAGE_TYPE_SIGNED_NVM_HEAD},
    {0x200001, 0, WYX_IMAGE_TYPE_SIGNED_NVM_HEAD},
    {0x80, 0, WYX_IMAGE_TYPE_FCODE},
};

bool WyxIdMatches(uint16_t RuleId, uint16_t DeviceId) { return RuleId == DeviceId || RuleId == WYX_COMBO_RULE_ANY_ID; }

bool WyxRuleMatches(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Rule, bool ExactDeviceId)
{
    if (DeviceId == nullptr || Rule == nullptr) {
        return false;
    }
    uint16_t device = KepGetLe16(Rule + WYX_COMBO_RULE_DEVICE);
    bool deviceMatches = ExactDeviceId ? device == DeviceId->DeviceId : WyxIdMatches(device, DeviceId->DeviceId);
    return KepGetLe16(Rule + WYX_COMBO_RULE_VENDOR) == KEP_VENDOR_ID && deviceMatches &&
           WyxIdMatches(KepGetLe16(Rule + WYX_COMBO_RULE_SUBVENDOR), DeviceId->SubsystemVendorId) &&
           WyxIdMatches(KepGetLe16(Rule + WYX_COMBO_RULE_SUBDEVICE), DeviceId->SubsystemDeviceId);
}

}  // namespace

bool WyxIsComboRuleForDevice(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Rule)
{
    return WyxRuleMatches(DeviceId, Rule, false);
}

bool WyxIsComboRuleForExactDevice(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Rule)
{
    return WyxRuleMatches(DeviceId, Rule, true);
}

void WyxDecodeComboRule(uint32_t LoaderStyle, uint32_t Mask, uint32_t SecondWord, WYX_IMAGE_TYPE_LIST *List)
{
    if (List == nullptr) {
        return;
    }
    memset(List, 0, sizeof(*List));
    for (const WYX_COMBO_DECODE_ROW &row : WyxComboDecodeRows) {
        if ((Mask & row.Mask) == row.Mask && (SecondWord & row.SecondWord) == row.SecondWord) {
            WyxAddImageTypeToList(row.Type, List);
        }
    }
    WyxNormaliseComboList(LoaderStyle, List);
}

bool _WyxIsFirstFlbComponentCompressed(const uint8_t *Flb, uint32_t FlbLength)
{
    return Flb != nullptr && FlbLength >= WYX_FLB_BASE_HEADER_LENGTH && WyxIsFlbCompressedMaster(Flb);
}

KEP_STATUS WyxGetComboRuleFlagsForDevice(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb,
                                         uint32_t FlbLength, uint32_t *Flags)
{
    if (DeviceId == nullptr || Flb == nullptr || FlbLength == 0 || Flags == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    // Components are walked while they carry the FLB magic and lie whole
    // inside the buffer.
    uint32_t offset = 0;
    uint32_t size = 0;
    while (_WyxFlbExamine(Flb, FlbLength, offset, &size) == WYX_FLB_AT_COMPONENT) {
        const uint8_t *header = Flb + offset;
        if (WyxIsFlbComboRules(header)) {
            const uint8_t *found = nullptr;
            _WyxWalkComboRules(WyxGetFlbComponentData(header), WyxGetFlbComponentDataLength(header),
                               [&](const uint8_t *Rule) {
                                   if (!WyxIsComboRuleForDevice(DeviceId, Rule)) {
                                       return false;
                                   }
                                   found = Rule;
                                   return true;
                               });
            if (found != nullptr) {
                *Flags = KepGetLe32(found + WYX_COMBO_RULE_FLAGS);
                return KEP_SUCCESS;
            }
        }
        offset += size;
    }
    return WyxMakeStatus(WYX_CODE_INVALID_FLB_FORMAT);
}

bool WyxAreComboRuleBits0And3Clear(uint32_t Flags) { return (Flags & 0x09u) == 0; }

bool WyxAreComboRuleBits0And4Clear(uint32_t Flags) { return (Flags & 0x11u) == 0; }
