// FLB container: the readers that find a device's components in an FLB
// buffer. Every component is checked to lie whole inside the buffer before
// any of its fields is read.
#include <cstring>

#include "kepvendorid.h"
#include "wyxflb.h"
#include "wyxflb_i.h"
#include "wyxstatus.h"

namespace {

enum WyxWalkEnd {
    WYX_WALK_TAKEN,       // the visitor took a component
    WYX_WALK_NOT_FOUND,   // the end, a non-FLB position or a compressed master
    WYX_WALK_BROKEN,      // a component that does not fit the buffer
};

// Visits the components from offset 0 until the visitor returns true.
template <typename Visitor>
WyxWalkEnd WyxWalkFlb(const uint8_t *Flb, uint32_t Length, Visitor Visit)
{
    uint32_t offset = 0;
    while (offset < Length) {
        uint32_t size = 0;
        WYX_FLB_POSITION position = _WyxFlbExamine(Flb, Length, offset, &size);
        if (position == WYX_FLB_AT_BROKEN) {
            return WYX_WALK_BROKEN;
        }
        if (position == WYX_FLB_AT_OTHER || WyxGetFlbHeaderImageType(Flb + offset) == WYX_IMAGE_TYPE_COMPRESSED_MASTER) {
            return WYX_WALK_NOT_FOUND;
        }
        if (Visit(Flb + offset)) {
            return WYX_WALK_TAKEN;
        }
        offset += size;
    }
    return WYX_WALK_NOT_FOUND;
}

KEP_STATUS WyxWalkStatus(WyxWalkEnd End)
{
    return WyxMakeStatus(End == WYX_WALK_BROKEN ? WYX_CODE_INVALID_FLB_FORMAT : WYX_CODE_UNSUPPORTED_FEATURE);
}

const uint8_t *WyxBytes(const void *Buffer) { return (const uint8_t *)Buffer; }

// The first component of Type for the device and variant (any device when
// DeviceId is null).
const uint8_t *WyxFindComponent(uint32_t Type, const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant,
                                const void *Flb, uint32_t FlbLength, WyxWalkEnd *End)
{
    const uint8_t *found = nullptr;
    *End = WyxWalkFlb(WyxBytes(Flb), FlbLength, [&](const uint8_t *Header) {
        if (WyxGetFlbHeaderImageType(Header) != Type) {
            return false;
        }
        if (DeviceId != nullptr && !WyxIsFlbDeviceSupported(DeviceId, Variant, Header)) {
            return false;
        }
        found = Header;
        return true;
    });
    return found;
}

// Copies a found component's data when the destination holds it.
KEP_STATUS WyxCopyComponentData(const uint8_t *Header, void *Destination, uint32_t DestinationSize)
{
    uint32_t length = WyxGetFlbComponentDataLength(Header);
    if (length > DestinationSize) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    if (length != 0) {
        memcpy(Destination, WyxGetFlbComponentData(Header), length);
    }
    return KEP_SUCCESS;
}

// The first PHY NVM component for the device, adopting the first component's
// PHY identifier when the caller's is 0 or 0xFFFF; a component of another
// identifier ends the search.
const uint8_t *WyxFindPhyNvm(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, uint16_t *PhyId,
                             const void *Flb, uint32_t FlbLength, WyxWalkEnd *End)
{
    const uint8_t *found = nullptr;
    *End = WyxWalkFlb(WyxBytes(Flb), FlbLength, [&](const uint8_t *Header) {
        if (WyxGetFlbHeaderImageType(Header) != WYX_IMAGE_TYPE_PHY_NVM) {
            return false;
        }
        uint16_t componentPhy = (uint16_t)(KepGetLe32(Header + WYX_FLB_HEADER_CAPABILITIES) & 0xFFFF);
        if (*PhyId == 0 || *PhyId == 0xFFFF) {
            *PhyId = componentPhy;
        }
        if (*PhyId != componentPhy) {
            return true;  // ends the search with nothing found
        }
        if (!WyxIsFlbDeviceSupported(DeviceId, Variant, Header)) {
            return false;
        }
        found = Header;
        return true;
    });
    if (found == nullptr && *End == WYX_WALK_TAKEN) {
        *End = WYX_WALK_NOT_FOUND;
    }
    return found;
}

}  // namespace

KEP_STATUS WyxReadNvmFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Flb,
                             uint32_t FlbLength, void *Destination, uint32_t DestinationSize)
{
    if (DeviceId == nullptr || Flb == nullptr || Destination == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WyxWalkEnd end;
    const uint8_t *header = WyxFindComponent(WYX_IMAGE_TYPE_NVM, DeviceId, Variant, Flb, FlbLength, &end);
    if (header == nullptr) {
        return WyxWalkStatus(end);
    }
    return WyxCopyComponentData(header, Destination, DestinationSize);
}

uint32_t WyxGetNvmImageSize(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Flb,
                            uint32_t FlbLength)
{
    if (DeviceId == nullptr || Flb == nullptr) {
        return 0;
    }
    WyxWalkEnd end;
    const uint8_t *header = WyxFindComponent(WYX_IMAGE_TYPE_NVM, DeviceId, Variant, Flb, FlbLength, &end);
    return header == nullptr ? 0 : WyxGetFlbComponentDataLength(header);
}

KEP_STATUS WyxReadPhyNvmFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, uint16_t *PhyId,
                                const void *Flb, uint32_t FlbLength, void *Destination, uint32_t DestinationSize)
{
    if (DeviceId == nullptr || PhyId == nullptr || Flb == nullptr || Destination == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WyxWalkEnd end;
    const uint8_t *header = WyxFindPhyNvm(DeviceId, Variant, PhyId, Flb, FlbLength, &end);
    if (header == nullptr) {
        return WyxWalkStatus(end);
    }
    return WyxCopyComponentData(header, Destination, DestinationSize);
}

uint32_t WyxGetPhyNvmImageSize(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, uint16_t *PhyId,
                               const void *Flb, uint32_t FlbLength)
{
    if (DeviceId == nullptr || PhyId == nullptr || Flb == nullptr) {
        return 0;
    }
    WyxWalkEnd end;
    const uint8_t *header = WyxFindPhyNvm(DeviceId, Variant, PhyId, Flb, FlbLength, &end);
    return header == nullptr ? 0 : WyxGetFlbComponentDataLength(header);
}

KEP_STATUS WyxReadVpdDataFromFlb(const void *Flb, uint32_t FlbLength, void *Destination, uint32_t DestinationSize)
{
    if (Flb == nullptr || Destination == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WyxWalkEnd end;
    const uint8_t *header = WyxFindComponent(WYX_IMAGE_TYPE_VPD_DATA, nullptr, WYX_FLB_ANY_ID, Flb, FlbLength, &end);
    if (header == nullptr) {
        return WyxWalkStatus(end);
    }
    return WyxCopyComponentData(header, Destination, DestinationSize);
}

uint32_t WyxGetVpdDataImageSize(const void *Flb, uint32_t FlbLength)
{
    if (Flb == nullptr) {
        return 0;
    }
    WyxWalkEnd end;
    const uint8_t *header = WyxFindComponent(WYX_IMAGE_TYPE_VPD_DATA, nullptr, WYX_FLB_ANY_ID, Flb, FlbLength, &end);
    return header == nullptr ? 0 : WyxGetFlbComponentDataLength(header);
}

bool WyxIsFlbComboCapabilityMatch(const void *Header, const WYX_IMAGE_TYPE_LIST *List)
{
    if (Header == nullptr || List == nullptr) {
        return false;
    }
    uint32_t capabilities = KepGetLe32(WyxBytes(Header) + WYX_FLB_HEADER_CAPABILITIES);
    if (capabilities == 0xFFFF) {
        return true;
    }
    uint32_t mask = 0;
    uint32_t second = 0;
    (void)WyxGetImageTypeListMask(&mask, &second, List);
    if ((mask & WyxGetImageTypeMask(WYX_IMAGE_TYPE_CLP_LOADER)) != 0) {
        mask |= WyxGetImageTypeMask(WYX_IMAGE_TYPE_SETUP);
    }
    return (mask & WYX_COMBO_CAPABILITY_MASK) == capabilities &&
           KepGetLe32(WyxBytes(Header) + WYX_FLB_HEADER_CAPABILITIES_EXTRA) == 0;
}

KEP_STATUS WyxReadSignedNvmHeadFromFlb(const void *Flb, uint32_t FlbLength, const WYX_IMAGE_TYPE_LIST *List,
                                       const WYX_4PART_DEVICE_ID *DeviceId, void *Destination,
                                       uint8_t SignatureVariant)
{
    if (List == nullptr || Destination == nullptr || Flb == nullptr || DeviceId == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    const uint8_t *taken = nullptr;
    WyxWalkEnd end = WyxWalkFlb(WyxBytes(Flb), FlbLength, [&](const uint8_t *Header) {
        if (WyxGetFlbHeaderImageType(Header) != WYX_IMAGE_TYPE_SIGNED_NVM_HEAD) {
            return false;
        }
        // A head's first device entry matches any subsystem; the caller's
        // buffer is left as it is.
        if (Header[WYX_FLB_HEADER_SIGNATURE_VARIANT] != SignatureVariant ||
            !_WyxFlbMatchDevice(DeviceId, WYX_FLB_ANY_ID, Header, true) || !WyxIsFlbComboCapabilityMatch(Header, List)) {
            return false;
        }
        taken = Header;
        return true;
    });
    if (taken == nullptr) {
        return WyxWalkStatus(end);
    }
    return WyxCopyComponentData(taken, Destination, WYX_SIGNED_NVM_HEAD_MAX_SIZE);
}

KEP_STATUS WyxGetFlbComboRulesVersion(const void *Flb, uint32_t FlbLength, uint8_t *Version)
{
    if (Flb == nullptr || Version == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t size = 0;
    if (_WyxFlbExamine(WyxBytes(Flb), FlbLength, 0, &size) == WYX_FLB_AT_COMPONENT &&
        WyxGetFlbHeaderImageType(Flb) == WYX_IMAGE_TYPE_COMPRESSED_MASTER) {
        return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
    }
    WyxWalkEnd end;
    const uint8_t *header = WyxFindComponent(WYX_IMAGE_TYPE_COMBO_RULES, nullptr, WYX_FLB_ANY_ID, Flb, FlbLength, &end);
    if (header == nullptr) {
        return WyxMakeStatus(end == WYX_WALK_BROKEN ? WYX_CODE_INVALID_FLB_FORMAT : WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    WyxGetFlbComponentVersion(header, Version);
    return KEP_SUCCESS;
}

KEP_STATUS WyxGetFlbImageTypesForDevice(const WYX_4PART_DEVICE_ID *DeviceId, const void *Flb, uint32_t FlbLength,
                                        WYX_IMAGE_TYPE_LIST *List)
{
    if (DeviceId == nullptr || Flb == nullptr || FlbLength == 0 || List == nullptr ||
        DeviceId->VendorId != KEP_VENDOR_ID) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    memset(List, 0, sizeof(*List));
    if (!WyxIsFlbChainValid(Flb, FlbLength)) {
        return WyxMakeStatus(WYX_CODE_INVALID_FLB_FORMAT);
    }
    const uint8_t *bytes = WyxBytes(Flb);
    if (WyxGetFlbHeaderImageType(bytes) == WYX_IMAGE_TYPE_COMPRESSED_MASTER) {
        return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
    }
    for (uint32_t offset = 0; offset < FlbLength; offset += WyxGetFlbComponentSize(bytes + offset)) {
        const uint8_t *header = bytes + offset;
        if (KepGetLe16(header + WYX_FLB_HEADER_VENDOR) != KEP_VENDOR_ID) {
            break;
        }
        if (WyxIsFlbPrebootComponent(header) && WyxIsFlbDeviceSupported(DeviceId, WYX_FLB_ANY_ID, header)) {
            WyxAddImageTypeToList(WyxGetFlbHeaderImageType(header), List);
        }
    }
    return KEP_SUCCESS;
}

bool WyxIsLoaderStyleFlb(const WYX_4PART_DEVICE_ID *DeviceId, const void *Flb, uint32_t FlbLength)
{
    WYX_IMAGE_TYPE_LIST list;
    if (WyxGetFlbImageTypesForDevice(DeviceId, Flb, FlbLength, &list) != KEP_SUCCESS) {
        return false;
    }
    return WyxIsLoaderStyleList(&list);
}
