// The cross references of the directory images of a combo build: a "$CLP"
// or "$LDR" image holds the offsets and sizes of the boot images behind it,
// a "$LDR" also those of its interface images, and a "$ISE" those of iSCSI
// and the 40G Interface; PCIR lengths and run-time sizes grow with them.
// Every slot and field written lies inside the image or the bytes placed.
#include "kepbytes.h"
#include "wyxcombobuild_i.h"
#include "wyxstatus.h"

namespace {

// Directory slots are a u32 offset and a u8 size.
const uint32_t WyxSlotBytes = 5;

uint8_t *WyxAt(WYX_COMBO_BUILD *Build, const WYX_COMBO_PLACED &Image) { return Build->Work.data() + Image.Offset; }

uint8_t *WyxPcirOf(WYX_COMBO_BUILD *Build, const WYX_COMBO_PLACED &Image)
{
    return _WyxComboPcirAt(Build, Image.Offset);
}

// The size byte (512-byte units) of a placed row's own image header.
uint8_t WyxSizeByte(WYX_COMBO_BUILD *Build, const WYX_OROM_COMPONENT &Row)
{
    return Build->Work[Row.Offset + WYX_OROM_HEADER_SIZE_UNITS];
}

// Writes a directory slot: the offset of the row's image from Base and its size byte.
KEP_STATUS WyxPutSlot(WYX_COMBO_BUILD *Build, const WYX_COMBO_PLACED &Directory, uint32_t Slot,
                      const WYX_OROM_COMPONENT &Row, uint32_t Base)
{
    if (Slot + WyxSlotBytes > Directory.Size) {
        return _WyxComboInvalidImage();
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

void WyxAddSize(WYX_COMBO_BUILD *Build, const WYX_OROM_COMPONENT &Row)
{
    // The status only says that the flag names no rule; nothing is added then.
    (void)WyxAddComponentSize(Build->Flag, Row.Size, Row.ImageType, Build->SecondType, Build->Target);
}

// Raises an image's size byte to at least Units.
void WyxRaiseSizeByte(WYX_COMBO_BUILD *Build, const WYX_COMBO_PLACED &Image, uint8_t Units)
{
    uint8_t *header = WyxAt(Build, Image);
    if (header[WYX_OROM_HEADER_SIZE_UNITS] < Units) {
        header[WYX_OROM_HEADER_SIZE_UNITS] = Units;
    }
}

// The loader's PCIR length covers the loader and the image behind it.
KEP_STATUS WyxCoverImageBehindLoader(WYX_COMBO_BUILD *Build)
{
    uint32_t loaderSize = _WyxComboImageSizeAt(Build, Build->Loader.Offset);
    uint32_t behindSize = loaderSize == 0 ? 0 : _WyxComboImageSizeAt(Build, Build->Loader.Offset + loaderSize);
    if (behindSize == 0 ||
        !WyxSetOromImageLengthBounded(WyxAt(Build, Build->Loader), Build->Length - Build->Loader.Offset,
                                      loaderSize + behindSize, WYX_IMAGE_TYPE_CLP_LOADER)) {
        return _WyxComboInvalidImage();
    }
    return KEP_SUCCESS;
}

// Chooses the loader flag and the size target of the directory.
KEP_STATUS WyxChooseSizeTarget(WYX_COMBO_BUILD *Build, const uint8_t *Flb, uint32_t FlbLength,
                               const WYX_IMAGE_TYPE_LIST *Requested, uint8_t *DirectoryPcir)
{
    Build->Flag = WYX_COMBO_NO_LOADER_FLAG;
    if (WyxIsMultiComponentCombo(Requested)) {
        (void)WyxGetFlbLoaderFlagForType(Flb, FlbLength, WYX_IMAGE_TYPE_CLP_LOADER, &Build->Flag);
    } else {
        Build->Flag = 0;
    }
    if (Build->Flag == 0) {
        Build->Target = DirectoryPcir + WYX_PCIR_IMAGE_LENGTH;
    } else if (Build->Flag == 1) {
        if (Build->ThirdPcir != nullptr) {
            (void)WyxPrepareLoaderPcir(Build->ThirdPcir, Requested);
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
KEP_STATUS WyxFillBootSlots(WYX_COMBO_BUILD *Build, uint8_t *DirectoryPcir)
{
    const WYX_COMBO_PLACED &directory = Build->Directory;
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
            WyxRaiseSizeByte(Build, directory, sizeByte);
            WyxRaiseLe16(DirectoryPcir + WYX_PCIR_MAX_RUNTIME_LENGTH, sizeByte);
        }
    }
    return KEP_SUCCESS;
}

// The "$LDR" directory's interface sub-images (iSCSI Setup, 40G Interface,
// shared 10G and 1G code).
KEP_STATUS WyxFillLoaderSlots(WYX_COMBO_BUILD *Build)
{
    const WYX_COMBO_PLACED &loader = Build->Loader;
    uint8_t *loaderPcir = WyxPcirOf(Build, loader);
    if (loaderPcir == nullptr) {
        return _WyxComboInvalidImage();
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

}  // namespace

KEP_STATUS _WyxFillComboDirectory(WYX_COMBO_BUILD *Build, const uint8_t *Flb, uint32_t FlbLength,
                            const WYX_IMAGE_TYPE_LIST *Requested)
{
    uint8_t *directoryPcir = WyxPcirOf(Build, Build->Directory);
    if (directoryPcir == nullptr) {
        return _WyxComboInvalidImage();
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
KEP_STATUS _WyxFillComboIscsiSetup(WYX_COMBO_BUILD *Build)
{
    const WYX_COMBO_PLACED &setup = Build->IscsiSetup;
    uint8_t *setupPcir = WyxPcirOf(Build, setup);
    if (setupPcir == nullptr) {
        return _WyxComboInvalidImage();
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
            WyxRaiseSizeByte(Build, setup, sizeByte);
            WyxRaiseLe16(setupPcir + WYX_PCIR_MAX_RUNTIME_LENGTH, sizeByte);
        }
    }
    return KEP_SUCCESS;
}

