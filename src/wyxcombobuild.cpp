// Composing a combo option ROM for a device out of an FLB's single
// components: the components of the requested types are placed back to back
// in a fixed order, the directory images ("$CLP", "$LDR", "$ISE") receive
// the offsets and sizes of the images they lead to, the CIVD record is added
// when required, and the device's IDs and the checksums are filled in.
//
// The build works in a buffer of its own, zero beyond the placed images, and
// checks every field it or the option-ROM routines reach against that
// buffer; the caller's output receives the result (or, after a failure once
// the images were placed, the images placed so far) and is never written
// past its capacity or touched by a build that fails before placing.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kepbytes.h"
#include "wyxcivd.h"
#include "wyxcombo.h"
#include "wyxcombo_i.h"
#include "wyxflb_i.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

namespace {

const uint32_t WyxOrdinaryLayout[] = {2, 1, 3, 5, 11, 7, 8, 6, 17, 19};
const uint32_t WyxLoaderLayout[] = {13, 1, 4, 3, 5, 11, 14, 15, 16, 7, 8, 6, 17, 19};

// T2 when fewer than two images are placed.
const uint32_t WyxNoSecondType = WYX_IMAGE_TYPE_COUNT;
// The loader flag before it is known (and of an FLB without a loader).
const uint32_t WyxNoLoaderFlag = 0xFF;
// A component shorter than an option-ROM header up to its PCI data
// structure pointer cannot be placed.
const uint32_t WyxMinimumComponentSize = WYX_OROM_HEADER_PCIR_OFFSET + 2;
// Zero bytes behind the largest build, where the image walks stop.
const uint32_t WyxWorkMargin = 512;
// Directory slots are a u32 offset and a u8 size.
const uint32_t WyxSlotBytes = 5;

// A placed image of the build.
struct WyxPlaced {
    bool Present = false;
    uint32_t Offset = 0;
    uint32_t Size = 0;
};

struct WyxBuild {
    std::vector<WYX_OROM_COMPONENT> Rows;
    std::vector<uint8_t> Work;  // capacity + margin bytes
    uint32_t Capacity = 0;
    uint32_t Length = 0;
    uint32_t SecondType = WyxNoSecondType;
    uint8_t *ThirdPcir = nullptr;
    WyxPlaced Directory;
    WyxPlaced Loader;
    WyxPlaced IscsiSetup;
    uint32_t Flag = WyxNoLoaderFlag;
    uint8_t *Target = nullptr;  // the PCIR image-length field that collects sub-image sizes
};

KEP_STATUS WyxInvalidImage() { return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE); }

uint8_t *WyxAt(WyxBuild *Build, const WyxPlaced &Image) { return Build->Work.data() + Image.Offset; }

// The PCI data structure of the image at Offset, when it lies inside the build.
uint8_t *WyxPcirAt(WyxBuild *Build, uint32_t Offset)
{
    return Offset < Build->Length ? _WyxPcirWithin(Build->Work.data() + Offset, Build->Length - Offset) : nullptr;
}

uint8_t *WyxPcirOf(WyxBuild *Build, const WyxPlaced &Image) { return WyxPcirAt(Build, Image.Offset); }

// The size of the image at Offset when the image lies inside the build; else 0.
uint32_t WyxImageSizeAt(WyxBuild *Build, uint32_t Offset)
{
    if (Offset >= Build->Length) {
        return 0;
    }
    uint32_t size = WyxGetOromImageSizeBounded(Build->Work.data() + Offset, Build->Length - Offset);
    return size <= Build->Length - Offset ? size : 0;
}

// The size byte (512-byte units) of a placed row's own image header.
uint8_t WyxSizeByte(WyxBuild *Build, const WYX_OROM_COMPONENT &Row)
{
    return Build->Work[Row.Offset + WYX_OROM_HEADER_SIZE_UNITS];
}

// Writes a directory slot: the offset of the row's image from Base and its size byte.
KEP_STATUS WyxPutSlot(WyxBuild *Build, const WyxPlaced &Directory, uint32_t Slot, const WYX_OROM_COMPONENT &Row,
                      uint32_t Base)
{
    if (Slot + WyxSlotBytes > Directory.Size) {
        return WyxInvalidImage();
    }
    uint8_t *slot = WyxAt(Build, Directory) + Slot;
    KepPutLe32(slot, Row.Offset - Base);
    slot[4] = WyxSizeByte(Build, Row);
    return KEP_SUCCESS;
}

void WyxRaiseLe16(uint8_t *Field, uint16_t AtLeast)
{
    if (KepGetLe16(Field) < AtLeast) {
        KepPutLe16(Field, AtLeast);
    }
}

void WyxAddSize(WyxBuild *Build, const WYX_OROM_COMPONENT &Row)
{
    // The status only says that the flag names no rule; nothing is added then.
    (void)WyxAddComponentSize(Build->Flag, Row.Size, Row.ImageType, Build->SecondType, Build->Target);
}

// Copies the rows with data back to back and notes the images the
// directories need.
void WyxPlaceRows(WyxBuild *Build)
{
    uint32_t offset = 0;
    uint32_t placed = 0;
    for (WYX_OROM_COMPONENT &row : Build->Rows) {
        if (row.Image == nullptr) {
            continue;
        }
        memcpy(Build->Work.data() + offset, row.Image, row.Size);
        row.Offset = offset;
        WyxPlaced image = {true, offset, row.Size};
        placed++;
        if (placed == 2) {
            Build->SecondType = row.ImageType;
        } else if (placed == 3) {
            Build->ThirdPcir = WyxPcirAt(Build, offset);
        }
        if (row.ImageType == WYX_IMAGE_TYPE_SETUP || row.ImageType == WYX_IMAGE_TYPE_CLP_LOADER) {
            Build->Directory = image;
        }
        if (row.ImageType == WYX_IMAGE_TYPE_CLP_LOADER) {
            Build->Loader = image;
        }
        if (row.ImageType == WYX_IMAGE_TYPE_ISCSI_SETUP) {
            Build->IscsiSetup = image;
        }
        offset += row.Size;
    }
}

// The loader's PCIR length covers the loader and the image behind it.
KEP_STATUS WyxCoverImageBehindLoader(WyxBuild *Build)
{
    uint32_t loaderSize = WyxImageSizeAt(Build, Build->Loader.Offset);
    uint32_t behindSize = loaderSize == 0 ? 0 : WyxImageSizeAt(Build, Build->Loader.Offset + loaderSize);
    if (behindSize == 0 ||
        !WyxSetOromImageLengthBounded(WyxAt(Build, Build->Loader), Build->Length - Build->Loader.Offset,
                                      loaderSize + behindSize, WYX_IMAGE_TYPE_CLP_LOADER)) {
        return WyxInvalidImage();
    }
    return KEP_SUCCESS;
}

// Chooses the loader flag and the size target of the directory.
KEP_STATUS WyxChooseSizeTarget(WyxBuild *Build, const uint8_t *Flb, uint32_t FlbLength,
                               const WYX_IMAGE_TYPE_LIST *Requested, uint8_t *DirectoryPcir)
{
    Build->Flag = WyxNoLoaderFlag;
    if (WyxIsMultiComponentCombo(Requested)) {
        (void)WyxGetFlbLoaderFlagForType(Flb, FlbLength, WYX_IMAGE_TYPE_CLP_LOADER, &Build->Flag);
    } else {
        Build->Flag = 0;
    }
    if (Build->Flag == 0) {
        Build->Target = DirectoryPcir + WYX_PCIR_IMAGE_LENGTH;
    } else if (Build->Flag == 1) {
        if (Build->ThirdPcir != nullptr) {
            WyxPrepareLoaderPcir(Build->ThirdPcir, Requested);
            Build->Target = Build->ThirdPcir + WYX_PCIR_IMAGE_LENGTH;
        } else {
            DirectoryPcir[WYX_PCIR_INDICATOR] = WYX_PCIR_LAST_IMAGE;
        }
        if (Build->Loader.Present) {
            return WyxCoverImageBehindLoader(Build);
        }
    }
    return KEP_SUCCESS;
}

// The "$CLP" or "$LDR" directory's boot sub-images (PXE, iSCSI, FCoE, OCD).
KEP_STATUS WyxFillBootSlots(WyxBuild *Build, uint8_t *DirectoryPcir)
{
    const WyxPlaced &directory = Build->Directory;
    for (const WYX_OROM_COMPONENT &row : Build->Rows) {
        if (row.Image == nullptr) {
            continue;
        }
        KEP_STATUS status = KEP_SUCCESS;
        switch (row.ImageType) {
        case WYX_IMAGE_TYPE_PXE:
            status = WyxPutSlot(Build, directory, WYX_OROM_SLOT_14, row, directory.Offset);
            break;
        case WYX_IMAGE_TYPE_ISCSI:
            status = Build->IscsiSetup.Present
                         ? WyxPutSlot(Build, Build->IscsiSetup, WYX_OROM_SLOT_19, row, Build->IscsiSetup.Offset)
                         : WyxPutSlot(Build, directory, WYX_OROM_SLOT_19, row, directory.Offset);
            break;
        case WYX_IMAGE_TYPE_FCOE:
            status = WyxPutSlot(Build, directory, WYX_OROM_SLOT_36, row, directory.Offset);
            break;
        case WYX_IMAGE_TYPE_OCD:
            status = WyxPutSlot(Build, directory, WYX_OROM_SLOT_41, row, directory.Offset);
            break;
        default:
            continue;
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        WyxAddSize(Build, row);
        if (row.ImageType != WYX_IMAGE_TYPE_OCD) {
            uint8_t sizeByte = WyxSizeByte(Build, row);
            uint8_t *header = WyxAt(Build, directory);
            if (header[WYX_OROM_HEADER_SIZE_UNITS] < sizeByte) {
                header[WYX_OROM_HEADER_SIZE_UNITS] = sizeByte;
            }
            WyxRaiseLe16(DirectoryPcir + WYX_PCIR_MAX_RUNTIME_LENGTH, sizeByte);
        }
    }
    return KEP_SUCCESS;
}

// The "$LDR" directory's interface sub-images (iSCSI Setup, 40G Interface,
// shared 10G and 1G code).
KEP_STATUS WyxFillLoaderSlots(WyxBuild *Build)
{
    const WyxPlaced &loader = Build->Loader;
    uint8_t *loaderPcir = WyxPcirOf(Build, loader);
    if (loaderPcir == nullptr) {
        return WyxInvalidImage();
    }
    uint8_t pending = 0;
    for (const WYX_OROM_COMPONENT &row : Build->Rows) {
        if (row.Image == nullptr) {
            continue;
        }
        KEP_STATUS status = KEP_SUCCESS;
        switch (row.ImageType) {
        case WYX_IMAGE_TYPE_ISCSI_SETUP:
            status = WyxPutSlot(Build, loader, WYX_OROM_SLOT_19, row, loader.Offset);
            WyxAddSize(Build, row);
            pending = WyxSizeByte(Build, row);
            break;
        case WYX_IMAGE_TYPE_40G_INTERFACE:
            status = WyxPutSlot(Build, loader, WYX_OROM_SLOT_46, row, loader.Offset);
            if (status == KEP_SUCCESS && Build->IscsiSetup.Present) {
                status = WyxPutSlot(Build, Build->IscsiSetup, WYX_OROM_SLOT_46, row, Build->IscsiSetup.Offset);
            }
            WyxAddSize(Build, row);
            break;
        case WYX_IMAGE_TYPE_SHARED_10G:
            status = WyxPutSlot(Build, loader, WYX_OROM_SLOT_51, row, loader.Offset);
            WyxAddSize(Build, row);
            break;
        case WYX_IMAGE_TYPE_SHARED_1G:
            status = WyxPutSlot(Build, loader, WYX_OROM_SLOT_56, row, loader.Offset);
            WyxAddSize(Build, row);
            break;
        default:
            break;
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        WyxRaiseLe16(loaderPcir + WYX_PCIR_MAX_RUNTIME_LENGTH, pending);
        uint8_t *header = WyxAt(Build, loader);
        if (header[WYX_OROM_HEADER_SIZE_UNITS] < pending) {
            header[WYX_OROM_HEADER_SIZE_UNITS] = pending;
            pending = 0;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxFillDirectory(WyxBuild *Build, const uint8_t *Flb, uint32_t FlbLength,
                            const WYX_IMAGE_TYPE_LIST *Requested)
{
    uint8_t *directoryPcir = WyxPcirOf(Build, Build->Directory);
    if (directoryPcir == nullptr) {
        return WyxInvalidImage();
    }
    KEP_STATUS status = WyxChooseSizeTarget(Build, Flb, FlbLength, Requested, directoryPcir);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepPutLe16(directoryPcir + WYX_PCIR_MAX_RUNTIME_LENGTH, 0);
    status = WyxFillBootSlots(Build, directoryPcir);
    if (status == KEP_SUCCESS && Build->Loader.Present) {
        status = WyxFillLoaderSlots(Build);
    }
    return status;
}

// Without a directory, the iSCSI Setup image leads to iSCSI and the 40G
// Interface and its PCIR length covers them.
KEP_STATUS WyxFillIscsiSetup(WyxBuild *Build)
{
    const WyxPlaced &setup = Build->IscsiSetup;
    uint8_t *setupPcir = WyxPcirOf(Build, setup);
    if (setupPcir == nullptr) {
        return WyxInvalidImage();
    }
    for (const WYX_OROM_COMPONENT &row : Build->Rows) {
        if (row.Image == nullptr ||
            (row.ImageType != WYX_IMAGE_TYPE_ISCSI && row.ImageType != WYX_IMAGE_TYPE_40G_INTERFACE)) {
            continue;
        }
        uint32_t slot = row.ImageType == WYX_IMAGE_TYPE_ISCSI ? WYX_OROM_SLOT_19 : WYX_OROM_SLOT_46;
        KEP_STATUS status = WyxPutSlot(Build, setup, slot, row, setup.Offset);
        if (status != KEP_SUCCESS) {
            return status;
        }
        uint8_t *length = setupPcir + WYX_PCIR_IMAGE_LENGTH;
        KepPutLe16(length, (uint16_t)(KepGetLe16(length) + row.Size / WYX_OROM_BLOCK_SIZE));
        if (row.ImageType == WYX_IMAGE_TYPE_ISCSI) {
            uint8_t sizeByte = WyxSizeByte(Build, row);
            uint8_t *header = WyxAt(Build, setup);
            if (header[WYX_OROM_HEADER_SIZE_UNITS] < sizeByte) {
                header[WYX_OROM_HEADER_SIZE_UNITS] = sizeByte;
            }
            WyxRaiseLe16(setupPcir + WYX_PCIR_MAX_RUNTIME_LENGTH, sizeByte);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxAddCivd(WyxBuild *Build, const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                      const WYX_IMAGE_TYPE_LIST *Requested)
{
    bool required = false;
    KEP_STATUS status = WyxIsCivdRequired(Requested, DeviceId, &required);
    if (status != KEP_SUCCESS || !required) {
        return status;
    }
    WYX_CIVD civd = {};
    if (WyxGetCivdFromFlb(Flb, FlbLength, &civd) != KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    uint32_t length = Build->Length;
    status = WyxPutCivdIntoImage(Build->Work.data(), Build->Capacity, &length, &civd);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (length > Build->Capacity) {
        return WyxInvalidImage();
    }
    Build->Length = length;
    return KEP_SUCCESS;
}

// The last-image mark, the device's IDs and the first image's checksum;
// their statuses do not fail the build.
KEP_STATUS WyxFinish(WyxBuild *Build, const WYX_4PART_DEVICE_ID *DeviceId, const WYX_IMAGE_TYPE_LIST *Requested)
{
    uint8_t *work = Build->Work.data();
    if (!_WyxIsComboChainWalkable(work, Build->Length)) {
        return WyxInvalidImage();
    }
    if (!Build->Directory.Present || WyxIsImageTypeInList(WYX_IMAGE_TYPE_FCODE, Requested)) {
        (void)WyxMarkOromLastImage(work, Build->Length);
    }
    WyxStampOromDeviceIdBounded(DeviceId, work, Build->Length);
    if (Build->Directory.Present) {
        WyxUpdateOromChecksum(work, (uint32_t)work[WYX_OROM_HEADER_SIZE_UNITS] * WYX_OROM_BLOCK_SIZE,
                              WYX_OROM_HEADER_CHECKSUM);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxComposeFromRows(WyxBuild *Build, const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb,
                              uint32_t FlbLength, const WYX_IMAGE_TYPE_LIST *Requested)
{
    WyxPlaceRows(Build);
    KEP_STATUS status = KEP_SUCCESS;
    if (Build->Directory.Present) {
        status = WyxFillDirectory(Build, Flb, FlbLength, Requested);
    } else if (Build->IscsiSetup.Present) {
        status = WyxFillIscsiSetup(Build);
    }
    if (status == KEP_SUCCESS) {
        status = WyxAddCivd(Build, DeviceId, Flb, FlbLength, Requested);
    }
    if (status == KEP_SUCCESS) {
        status = WyxFinish(Build, DeviceId, Requested);
    }
    return status;
}

}  // namespace

KEP_STATUS WyxLocateComboComponents(const uint8_t *Flb, uint32_t FlbLength, WYX_OROM_COMPONENT *Layout,
                                    uint32_t Count, const WYX_4PART_DEVICE_ID *DeviceId)
{
    if (Flb == nullptr || Layout == nullptr) {
        return KEP_SUCCESS;
    }
    uint32_t offset = 0;
    uint32_t size = 0;
    while (_WyxFlbExamine(Flb, FlbLength, offset, &size) == WYX_FLB_AT_COMPONENT) {
        const uint8_t *header = Flb + offset;
        if (WyxIsFlbComponentForDevice(DeviceId, header)) {
            uint32_t type = WyxGetFlbHeaderImageType(header);
            for (uint32_t i = 0; i < Count; i++) {
                if (Layout[i].Wanted && Layout[i].ImageType == type) {
                    // The rows only read the FLB; the record's pointer is not const.
                    Layout[i].Image = const_cast<uint8_t *>(WyxGetFlbComponentData(header));
                    Layout[i].Size = WyxGetFlbComponentDataLength(header);
                }
            }
        }
        offset += size;
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxComposeComboOprom(const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb, uint32_t FlbLength,
                                uint8_t *Output, uint32_t *Length, const WYX_IMAGE_TYPE_LIST *Requested,
                                uint32_t LoaderStyle)
{
    if (DeviceId == nullptr || Flb == nullptr || FlbLength == 0 || Output == nullptr || Length == nullptr ||
        Requested == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    if (!WyxIsFlbChainValid(Flb, FlbLength)) {
        return WyxMakeStatus(WYX_CODE_INVALID_FLB_FORMAT);
    }
    WyxBuild build;
    const uint32_t *layout = LoaderStyle != 0 ? WyxLoaderLayout : WyxOrdinaryLayout;
    uint32_t rows = LoaderStyle != 0 ? sizeof(WyxLoaderLayout) / sizeof(WyxLoaderLayout[0])
                                     : sizeof(WyxOrdinaryLayout) / sizeof(WyxOrdinaryLayout[0]);
    for (uint32_t i = 0; i < rows; i++) {
        WYX_OROM_COMPONENT row = {};
        row.ImageType = layout[i];
        row.Wanted = WyxIsImageTypeInList(layout[i], Requested) ? 1 : 0;
        build.Rows.push_back(row);
    }
    WyxLocateComboComponents(Flb, FlbLength, build.Rows.data(), rows, DeviceId);

    uint64_t total = 0;
    for (const WYX_OROM_COMPONENT &row : build.Rows) {
        if (row.Wanted && (row.Image == nullptr || row.Size < WyxMinimumComponentSize)) {
            return WyxInvalidImage();
        }
        total += row.Size;
    }
    if (total > *Length) {
        return WyxInvalidImage();
    }
    // Only the CIVD record can grow the build beyond its placed images.
    build.Capacity = (uint32_t)std::min<uint64_t>(*Length, total + WYX_CIVD_SIZE);
    build.Length = (uint32_t)total;
    build.Work.assign((size_t)build.Capacity + WyxWorkMargin, 0);
    *Length = build.Length;

    KEP_STATUS status = WyxComposeFromRows(&build, DeviceId, Flb, FlbLength, Requested);
    memcpy(Output, build.Work.data(), build.Length);
    *Length = build.Length;
    return status;
}
