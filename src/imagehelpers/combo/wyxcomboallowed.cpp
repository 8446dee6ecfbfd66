// The combinations an FLB allows a device: those its Combo Rules name for
// the device, the single-component combinations of its own preboot
// components and the all-component ones, less the combinations a rule
// forbids; and whether a requested combination is among them.
#include <vector>

#include "wyxcombo.h"
#include "wyxcombo_i.h"
#include "wyxplatform.h"
#include "wyxstatus.h"

namespace {

// The collection under way.
struct WyxAllowedCollection {
    WYX_IMAGE_TYPE_LIST *Array = nullptr;
    uint32_t Count = 0;
    uint32_t Capacity = 0;
    std::vector<WYX_IMAGE_TYPE_LIST> Forbidden = std::vector<WYX_IMAGE_TYPE_LIST>(WYX_COMBO_ARRAY_CAPACITY);
    uint32_t ForbiddenCount = 0;
};

// Adds an allowed combination unless it is forbidden or already listed.
void WyxAddAllowed(WyxAllowedCollection *Collection, const WYX_IMAGE_TYPE_LIST *List)
{
    WyxAddComboToArray(Collection->Array, &Collection->Count, List, Collection->Forbidden.data(),
                       Collection->ForbiddenCount);
}

// Adds an allowed combination where the array's capacity is not tested
// beforehand: a combination that would be added to a full array fails.
KEP_STATUS WyxAddAllowedChecked(WyxAllowedCollection *Collection, const WYX_IMAGE_TYPE_LIST *List)
{
    if (Collection->Count >= Collection->Capacity &&
        !WyxIsComboInArray(Collection->Forbidden.data(), (uint16_t)Collection->ForbiddenCount, List) &&
        !WyxIsComboInArray(Collection->Array, (uint16_t)Collection->Count, List)) {
        return WyxMakeStatus(WYX_CODE_FIRMWARE_IMAGE_TOO_BIG);
    }
    WyxAddAllowed(Collection, List);
    return KEP_SUCCESS;
}

// Records a forbidden combination; one that does not fit the forbidden
// array fails rather than being let through.
KEP_STATUS WyxAddForbidden(WyxAllowedCollection *Collection, const WYX_IMAGE_TYPE_LIST *List)
{
    if (Collection->ForbiddenCount >= WYX_COMBO_ARRAY_CAPACITY &&
        !WyxIsComboInArray(Collection->Forbidden.data(), (uint16_t)Collection->ForbiddenCount, List)) {
        return WyxMakeStatus(WYX_CODE_FIRMWARE_IMAGE_TOO_BIG);
    }
    WyxAddComboToArray(Collection->Forbidden.data(), &Collection->ForbiddenCount, List, nullptr, 0);
    return KEP_SUCCESS;
}

// The rules of one Combo Rules component that name the device.
KEP_STATUS WyxCollectRules(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Header, uint32_t LoaderStyle,
                           bool *Generic, WyxAllowedCollection *Collection)
{
    KEP_STATUS status = KEP_SUCCESS;
    WYX_RULES_WALK end = _WyxWalkComboRules(
        WyxGetFlbComponentData(Header), WyxGetFlbComponentDataLength(Header), [&](const uint8_t *Rule) {
            if (!WyxIsComboRuleForDevice(DeviceId, Rule)) {
                return false;
            }
            uint32_t flags = KepGetLe32(Rule + WYX_COMBO_RULE_FLAGS);
            *Generic = (flags & WYX_COMBO_RULE_EXCLUSIVE) == 0;
            if (Collection->Count >= Collection->Capacity) {
                status = WyxMakeStatus(WYX_CODE_FIRMWARE_IMAGE_TOO_BIG);
                return true;
            }
            WYX_IMAGE_TYPE_LIST combo;
            WyxDecodeComboRule(LoaderStyle, KepGetLe32(Rule + WYX_COMBO_RULE_MASK),
                               KepGetLe32(Rule + WYX_COMBO_RULE_SECOND), &combo);
            if ((flags & WYX_COMBO_RULE_FORBIDDEN) != 0) {
                status = WyxAddForbidden(Collection, &combo);
                return status != KEP_SUCCESS;
            }
            WyxAddAllowed(Collection, &combo);
            return false;
        });
    if (end == WYX_RULES_DAMAGED) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    return status;
}

// Whether a component adds its own single-type combination.
bool WyxIsSingleComponentOffered(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Header)
{
    if (!WyxIsFlbComponentForDevice(DeviceId, Header) || !WyxIsFlbPrebootComponent(Header)) {
        return false;
    }
    switch (WyxGetFlbHeaderImageType(Header)) {
    case WYX_IMAGE_TYPE_SETUP:
    case WYX_IMAGE_TYPE_ISCSI_SETUP:
    case WYX_IMAGE_TYPE_OCD:
    case WYX_IMAGE_TYPE_CLP_LOADER:
    case WYX_IMAGE_TYPE_40G_INTERFACE:
        return false;
    default:
        return true;
    }
}

KEP_STATUS WyxCollectComponents(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                                bool *Generic, WyxAllowedCollection *Collection)
{
    uint32_t loaderStyle = WyxIsLoaderStyleFlb(DeviceId, Flb, FlbLength) ? 1 : 0;
    // The chain is valid: every component lies whole inside the buffer.
    for (uint32_t offset = 0; offset < FlbLength; offset += WyxGetFlbComponentSize(Flb + offset)) {
        const uint8_t *header = Flb + offset;
        if (WyxIsFlbComboRules(header)) {
            KEP_STATUS status = WyxCollectRules(DeviceId, header, loaderStyle, Generic, Collection);
            if (status != KEP_SUCCESS) {
                return status;
            }
            continue;
        }
        if (!*Generic || !WyxIsSingleComponentOffered(DeviceId, header)) {
            continue;
        }
        if (Collection->Count + 1 >= Collection->Capacity) {
            return WyxMakeStatus(WYX_CODE_FIRMWARE_IMAGE_TOO_BIG);
        }
        WYX_IMAGE_TYPE_LIST single;
        WyxSetImageTypeList(WyxGetFlbHeaderImageType(header), &single);
        WyxAddAllowed(Collection, &single);
    }
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS WyxGetAllowedImageTypesFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb,
                                          uint32_t FlbLength, WYX_IMAGE_TYPE_LIST *Array, uint16_t *Count)
{
    if (DeviceId == nullptr || Flb == nullptr || FlbLength == 0 || Array == nullptr || Count == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    if (_WyxIsFirstFlbComponentCompressed(Flb, FlbLength)) {
        return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
    }
    if (!WyxIsFlbChainValid(Flb, FlbLength)) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    WyxAllowedCollection collectionRecord;
    collectionRecord.Array = Array;
    collectionRecord.Capacity = *Count;
    WyxAllowedCollection *collection = &collectionRecord;
    bool is70002 = WyxIsMacType70002(DeviceId);
    bool is70003 = WyxIsMacType70003(DeviceId);
    bool generic = !is70002 && !is70003;
    KEP_STATUS status = WyxCollectComponents(DeviceId, Flb, FlbLength, &generic, collection);
    if (status == KEP_SUCCESS && generic) {
        WYX_IMAGE_TYPE_LIST full = {};
        // The chain was already checked by the collection above; a listing
        // that still fails leaves the full list empty, so [UEFIx64, PXE] is
        // not covered and is not offered.
        (void)WyxGetFlbImageTypesForDevice(DeviceId, Flb, FlbLength, &full);
        WYX_IMAGE_TYPE_LIST uefiPxe = {};
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_UEFIX64, &uefiPxe);
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_PXE, &uefiPxe);
        if (collection->Count + 1 >= collection->Capacity) {
            status = WyxMakeStatus(WYX_CODE_FIRMWARE_IMAGE_TOO_BIG);
        } else if (WyxIsImageTypeListCovered(&uefiPxe, &full)) {
            WyxAddAllowed(collection, &uefiPxe);
        }
    }
    if (status == KEP_SUCCESS && (is70002 || is70003)) {
        WYX_IMAGE_TYPE_LIST family = {};
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_UEFIX64, &family);
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_PXE, &family);
        if (is70002) {
            WyxAddImageTypeToList(WYX_IMAGE_TYPE_UEFIAARCH64, &family);
        }
        status = WyxAddAllowedChecked(collection, &family);
    }
    if (status == KEP_SUCCESS) {
        *Count = (uint16_t)collection->Count;
    }
    return status;
}

bool WyxIsComboAllowed(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                       const WYX_IMAGE_TYPE_LIST *List)
{
    if (List == nullptr) {
        return false;
    }
    std::vector<WYX_IMAGE_TYPE_LIST> allowed(WYX_COMBO_ARRAY_CAPACITY);
    uint16_t count = WYX_COMBO_ARRAY_CAPACITY;
    if (WyxGetAllowedImageTypesFromFlb(DeviceId, Flb, FlbLength, allowed.data(), &count) != KEP_SUCCESS) {
        return false;
    }
    uint32_t style = WyxIsLoaderStyleList(List) ? 1 : 0;
    for (uint16_t i = 0; i < count; i++) {
        WYX_IMAGE_TYPE_LIST normalised = allowed[i];
        WyxNormaliseComboList(style, &normalised);
        if (WyxAreImageTypeListsEqual(&normalised, List)) {
            return true;
        }
    }
    return false;
}
