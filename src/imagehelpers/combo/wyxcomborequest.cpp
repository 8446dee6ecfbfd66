// The entries of the combo option-ROM build: checking and completing the
// requested combination, appending the signing structure the FLB carries
// for it, and the small rules the composition uses (the loader flag of a
// type, adding a sub-image's size, readying the image behind the loader).
#include <vector>

#include "kepbytes.h"
#include "wyxcombo.h"
#include "wyxcombo_i.h"
#include "wyxflb_i.h"
#include "wyxstatus.h"

namespace {

bool WyxHas(const WYX_IMAGE_TYPE_LIST *List, uint32_t Type) { return WyxIsImageTypeInList(Type, List); }

// A loader-style request also names the images around the CLP loader.
void WyxCompleteLoaderRequest(WYX_IMAGE_TYPE_LIST *Requested)
{
    if (WyxHas(Requested, WYX_IMAGE_TYPE_ISCSI)) {
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_ISCSI_SETUP, Requested);
    }
    uint32_t boot = 0;
    for (uint32_t type : {WYX_IMAGE_TYPE_PXE, WYX_IMAGE_TYPE_ISCSI, WYX_IMAGE_TYPE_FCOE}) {
        boot += WyxHas(Requested, type) ? 1 : 0;
    }
    if (WyxHas(Requested, WYX_IMAGE_TYPE_SETUP) || WyxHas(Requested, WYX_IMAGE_TYPE_OCD) || boot >= 2) {
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_CLP_LOADER, Requested);
    }
    if (WyxHas(Requested, WYX_IMAGE_TYPE_ISCSI) || WyxHas(Requested, WYX_IMAGE_TYPE_CLP_LOADER) ||
        WyxHas(Requested, WYX_IMAGE_TYPE_SETUP) || WyxHas(Requested, WYX_IMAGE_TYPE_OCD)) {
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_40G_INTERFACE, Requested);
    }
}

}  // namespace

KEP_STATUS WyxBuildSignedOpromFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                                      uint8_t *Output, uint32_t *Length, WYX_IMAGE_TYPE_LIST *Requested,
                                      uint8_t SkipCheck, uint8_t SignatureVariant)
{
    if (Length == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t capacity = *Length;
    KEP_STATUS status = WyxBuildComboOpromFromFlb(DeviceId, Flb, FlbLength, Output, Length, Requested, SkipCheck);
    if (status != KEP_SUCCESS) {
        return status;
    }
    std::vector<uint8_t> signing(WYX_SIGNED_NVM_HEAD_MAX_SIZE, 0);
    if (WyxReadSignedNvmHeadFromFlb(Flb, FlbLength, Requested, DeviceId, signing.data(), SignatureVariant) !=
        KEP_SUCCESS) {
        return KEP_SUCCESS;  // no signing structure for this combination: delivered unsigned
    }
    // A structure that does not fit leaves the option ROM unsigned.
    (void)WyxPlaceCssInOprom(Output, capacity, Length, signing.data());
    return KEP_SUCCESS;
}

KEP_STATUS WyxBuildSignedOpromFromFlbDefault(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb,
                                             uint32_t FlbLength, uint8_t *Output, uint32_t *Length,
                                             WYX_IMAGE_TYPE_LIST *Requested, uint8_t SkipCheck)
{
    return WyxBuildSignedOpromFromFlb(DeviceId, Flb, FlbLength, Output, Length, Requested, SkipCheck, 0);
}

KEP_STATUS WyxBuildFlbFromOpRomDefault(const WYX_4PART_DEVICE_ID *DeviceId, uint8_t *Chain, uint32_t ChainLength,
                                       uint8_t *Destination, uint32_t *Length)
{
    return WyxBuildFlbFromOpRom(DeviceId, Chain, ChainLength, Destination, Length, 0);
}

KEP_STATUS WyxBuildComboOpromFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                                     uint8_t *Output, uint32_t *Length, WYX_IMAGE_TYPE_LIST *Requested,
                                     uint8_t SkipCheck)
{
    if (DeviceId == nullptr || Flb == nullptr || FlbLength == 0 || Output == nullptr || Length == nullptr ||
        Requested == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    if (_WyxIsFirstFlbComponentCompressed(Flb, FlbLength)) {
        return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
    }
    if (FlbLength < WYX_FLB_BASE_HEADER_LENGTH || !WyxIsFlbComponent(Flb)) {
        return WyxMakeStatus(WYX_CODE_INVALID_FLB_FORMAT);
    }
    if (SkipCheck == 0 && !WyxIsComboAllowed(DeviceId, Flb, FlbLength, Requested)) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    bool loaderStyle = WyxIsLoaderStyleFlb(DeviceId, Flb, FlbLength);
    if (loaderStyle) {
        WyxCompleteLoaderRequest(Requested);
    } else {
        WyxCompleteComboList(Requested);
    }
    return WyxComposeComboOprom(DeviceId, Flb, FlbLength, Output, Length, Requested, loaderStyle ? 1 : 0);
}

KEP_STATUS WyxGetFlbLoaderFlagForType(const uint8_t *Flb, uint32_t FlbLength, uint32_t Type, uint32_t *Flag)
{
    if (Flb == nullptr || FlbLength == 0 || Flag == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t offset = 0;
    uint32_t size = 0;
    while (_WyxFlbExamine(Flb, FlbLength, offset, &size) == WYX_FLB_AT_COMPONENT) {
        if (WyxGetFlbHeaderImageType(Flb + offset) == Type) {
            *Flag = WyxGetFlbLoaderFlag(Flb + offset);
            break;
        }
        offset += size;
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxAddComponentSize(uint32_t LoaderFlag, uint32_t Size, uint32_t Type, uint32_t SecondType,
                               uint8_t *Target)
{
    if (LoaderFlag != 0 && LoaderFlag != 1) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    if (Target == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    // With the loader flag, the image the loader's length already covers
    // (the second one) is not counted again.
    if (LoaderFlag == 0 || Type != SecondType) {
        KepPutLe16(Target, (uint16_t)(KepGetLe16(Target) + Size / WYX_OROM_BLOCK_SIZE));
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxPrepareLoaderPcir(uint8_t *Pcir, const WYX_IMAGE_TYPE_LIST *Requested)
{
    if (Pcir == nullptr || Requested == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    KepPutLe16(Pcir + WYX_PCIR_DEVICE_ID, 0xFFFF);
    KepPutLe16(Pcir + WYX_PCIR_DEVICE_ID + 2, 0);
    bool uefi = WyxHas(Requested, WYX_IMAGE_TYPE_UEFIX64) || WyxHas(Requested, WYX_IMAGE_TYPE_UEFI32) ||
                WyxHas(Requested, WYX_IMAGE_TYPE_UEFIAARCH64);
    Pcir[WYX_PCIR_INDICATOR] = uefi ? 0 : WYX_PCIR_LAST_IMAGE;
    KepPutLe16(Pcir + WYX_PCIR_IMAGE_LENGTH, 0);
    return KEP_SUCCESS;
}
