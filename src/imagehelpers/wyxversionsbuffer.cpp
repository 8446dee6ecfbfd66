// Component versions and image types of an image buffer: an option ROM or
// an FLB container.
#include "kepvendorid.h"
#include "wyxcivd.h"
#include "wyxflash.h"
#include "wyxflb_i.h"
#include "wyxorom.h"
#include "wyxstatus.h"

namespace {

// Version slot of an FLB component's image type; WYX_COMBO_VERSION_SLOTS
// for the types an FLB's versions skip.
uint32_t FlbVersionSlot(uint32_t Type)
{
    switch (Type) {
    case WYX_IMAGE_TYPE_SHARED_10G:
    case WYX_IMAGE_TYPE_SHARED_1G: return WYX_COMBO_VERSION_SLOTS;
    default: return WyxGetVersionIndexForImageType(Type);
    }
}

}  // namespace

KEP_STATUS WyxGetVersionsFromImage(KEP_ADAPTER_HANDLE Handle, uint8_t *Buffer, uint32_t Length,
                                   WYX_COMBO_VERSIONS *Versions)
{
    if (Buffer == nullptr || Versions == nullptr || Length < 4) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    *Versions = WYX_COMBO_VERSIONS{};
    uint32_t kind = WyxGetImageKind(Buffer);
    if (kind == WYX_IMAGE_KIND_OPTION_ROM) {
        return WyxGetVersionsFromOprom(Buffer, Length, Versions);
    }
    if (kind != WYX_IMAGE_KIND_FLB) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WYX_4PART_DEVICE_ID device = {};
    KEP_STATUS status = WyxGet4PartDeviceId(Handle, &device);
    if (status != KEP_SUCCESS) {
        return status;
    }
    device.VendorId = KEP_VENDOR_ID;
    uint32_t offset = 0;
    uint32_t size = 0;
    // Components are read while they lie whole inside the buffer.
    while (offset < Length && _WyxFlbExamine(Buffer, Length, offset, &size) == WYX_FLB_AT_COMPONENT) {
        const uint8_t *component = Buffer + offset;
        if (offset == 0 && WyxIsFlbCompressedMaster(component)) {
            return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
        }
        uint32_t slot = FlbVersionSlot(WyxGetFlbComponentType(component));
        if (WyxIsFlbPrebootComponent(component) && WyxIsFlbComponentForDevice(&device, component) &&
            slot < WYX_COMBO_VERSION_SLOTS) {
            WyxGetFlbComponentVersion(component, Versions->Slot[slot]);
        }
        offset += size;
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxListFlbImageTypes(const uint8_t *Flb, uint32_t Length, WYX_IMAGE_TYPE_LIST *List)
{
    if (Flb == nullptr || List == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    *List = WYX_IMAGE_TYPE_LIST{};
    uint32_t offset = 0;
    while (offset < Length) {
        uint32_t size = 0;
        if (_WyxFlbExamine(Flb, Length, offset, &size) != WYX_FLB_AT_COMPONENT) {
            return WyxMakeStatus(WYX_CODE_WYX_ERROR);
        }
        if (WyxIsFlbPrebootComponent(Flb + offset)) {
            WyxAddImageTypeToList(WyxGetFlbComponentType(Flb + offset), List);
        }
        offset += size;
    }
    return KEP_SUCCESS;
}
