// The versions and capability bits of the option ROM in an adapter's flash:
// a walk over the images of the option-ROM area, read through the access
// layer, with the directory images' sub-images read where they point.
#include "wyxaccess_i.h"
#include "wyxcivd.h"
#include "wyxflash.h"
#include "wyxorom.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

namespace {

#define WYX_OROM_FLASH_MODULE 7u
#define WYX_OROM_FLASH_HEADER_BYTES 64u

// What one walk knows: the handle, the area's start and the flash size.
struct FlashWalk {
    KEP_ADAPTER_HANDLE Handle;
    uint32_t Start;
    uint32_t FlashSize;
    WYX_COMBO_VERSIONS *Versions;
    uint16_t *Capabilities;
};

KEP_STATUS Failed() { return WyxMakeStatus(WYX_CODE_FLASH_OPERATION_FAILED); }

// Count bytes at a flash position: a module read, else byte by byte. With
// Serial, the bytes at or past the flash size come from the serial read.
KEP_STATUS ReadFlash(const FlashWalk &W, uint64_t Position, uint8_t *Buffer, uint32_t Count, bool Serial)
{
    if (Position < W.Start || Position + Count > 0xFFFFFFFFull) {
        return Failed();
    }
    const WYX_ACCESS *access = _WyxAccess();
    if (access->ReadFlashModule(W.Handle, WYX_OROM_FLASH_MODULE, (uint32_t)(Position - W.Start), Buffer, Count) ==
        KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    for (uint32_t i = 0; i < Count; i++) {
        uint32_t at = (uint32_t)Position + i;
        if (Serial && at >= W.FlashSize) {
            return access->SerialReadFlashFromOffset(W.Handle, Count - i, Buffer + i, at) == KEP_SUCCESS ? KEP_SUCCESS
                                                                                                        : Failed();
        }
        if (access->ReadFlash8(W.Handle, at, &Buffer[i]) != KEP_SUCCESS) {
            return Failed();
        }
    }
    return KEP_SUCCESS;
}

bool HasText(const uint8_t *Header, const char *Text, uint32_t Count)
{
    // The signature and the zero byte that ends it.
    return _WyxHasText(Header, WYX_OROM_FLASH_HEADER_BYTES, WYX_OROM_HEADER_COMPONENT_SIGNATURE, Text, Count) &&
           Header[WYX_OROM_HEADER_COMPONENT_SIGNATURE + Count] == 0;
}

void Unpack(FlashWalk &W, uint32_t Slot, uint16_t Word) { _WyxUnpackVersion(Word, W.Versions->Slot[Slot]); }

uint16_t DecimalLowByte(uint16_t Revision)
{
    return (uint16_t)((Revision & 0xFF00) + 10 * ((Revision >> 4) & 0xF) + (Revision & 0xF));
}

// Files the version of one image by what the image is.
KEP_STATUS FileVersion(FlashWalk &W, uint64_t Position, const uint8_t *Header, const uint8_t *Pcir)
{
    uint16_t revision = KepGetLe16(Pcir + WYX_PCIR_CODE_REVISION);
    struct Named {
        const char *Text;
        uint32_t Count;
        uint16_t Bit;
        uint32_t Slot;
    };
    // One row a line: the signature, its length, the capability bit, the slot.
    static const Named named[] = {
        {"$CLP", 4, WYX_CAPABILITY_CLP, WYX_COMBO_SLOT_CLP},
        {"$LDR", 4, WYX_CAPABILITY_CLP, WYX_COMBO_SLOT_LDR},
        {"$OCD", 4, WYX_CAPABILITY_OCD, WYX_COMBO_SLOT_OCD},
        {"$iSCSI", 6, WYX_CAPABILITY_ISCSI, WYX_COMBO_SLOT_ISCSI},
        {"$ISE", 4, WYX_CAPABILITY_ISCSI, WYX_COMBO_SLOT_ISE},
        {"$SC40", 5, 0, WYX_COMBO_SLOT_SC40},
        {"$iFCoE", 6, WYX_CAPABILITY_FCOE, WYX_COMBO_SLOT_FCOE},
    };
    for (const Named &n : named) {
        if (HasText(Header, n.Text, n.Count)) {
            *W.Capabilities = (uint16_t)(*W.Capabilities | n.Bit);
            Unpack(W, n.Slot, revision);
            if (n.Slot == WYX_COMBO_SLOT_ISE) {
                Unpack(W, WYX_COMBO_SLOT_ISCSI, revision);
            }
            return KEP_SUCCESS;
        }
    }
    if (WyxIsEfiOromImage(Header)) {
        uint16_t machine = KepGetLe16(Header + WYX_OROM_HEADER_EFI_MACHINE);
        if (machine == 0x8664 && WyxIsComponentVersionSet(W.Versions, WYX_COMBO_SLOT_UEFI_X64)) {
            Unpack(W, WYX_COMBO_SLOT_UEFI_FCOE, revision);
        } else if (machine == 0x8664) {
            *W.Capabilities = (uint16_t)(*W.Capabilities | WYX_CAPABILITY_UEFI_X64);
            Unpack(W, WYX_COMBO_SLOT_UEFI_X64, DecimalLowByte(revision));
        } else if (machine == 0xAA64) {
            *W.Capabilities = (uint16_t)(*W.Capabilities | WYX_CAPABILITY_UEFI_AARCH64);
            Unpack(W, WYX_COMBO_SLOT_UEFI_AARCH64, DecimalLowByte(revision));
        } else {
            *W.Capabilities = (uint16_t)(*W.Capabilities | WYX_CAPABILITY_UEFI_IA32);
            Unpack(W, WYX_COMBO_SLOT_UEFI_IA32, DecimalLowByte(revision));
        }
        return KEP_SUCCESS;
    }
    if (Pcir[WYX_PCIR_CODE_TYPE] == WYX_PCIR_CODE_TYPE_FCODE) {
        KepPutLe16(W.Versions->Slot[WYX_COMBO_SLOT_FCODE], (uint16_t)((revision >> 8) | (revision << 8)));
        return KEP_SUCCESS;
    }
    uint8_t undi[4] = {};
    KEP_STATUS status =
        ReadFlash(W, Position + KepGetLe16(Header + WYX_OROM_HEADER_UNDI_OFFSET), undi, sizeof(undi), false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!_WyxHasText(undi, sizeof(undi), 0, "UNDI", 4)) {
        *W.Capabilities = (uint16_t)(*W.Capabilities | WYX_CAPABILITY_LEGACY);
        return KEP_SUCCESS;
    }
    uint8_t version[3] = {};
    status = ReadFlash(W, Position + KepGetLe16(Header + WYX_OROM_HEADER_PXE_VERSION_OFFSET), version,
                       sizeof(version), false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *W.Capabilities = (uint16_t)(*W.Capabilities | WYX_CAPABILITY_PXE);
    Unpack(W, WYX_COMBO_SLOT_PXE, (uint16_t)(version[0] * 4096u + version[1] * 256u + version[2]));
    return KEP_SUCCESS;
}

}  // namespace

// The version of the image at a flash position; its size (PCIR length x
// 512) goes to Size when that is not null.
static KEP_STATUS _WyxReadImageVersion(FlashWalk &W, uint64_t Position, uint32_t *Size)
{
    uint8_t header[WYX_OROM_FLASH_HEADER_BYTES];
    uint8_t pcir[WYX_OROM_FLASH_HEADER_BYTES];
    KEP_STATUS status = ReadFlash(W, Position, header, sizeof(header), false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = ReadFlash(W, Position + KepGetLe16(header + WYX_OROM_HEADER_PCIR_OFFSET), pcir, sizeof(pcir), false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Size != nullptr) {
        *Size = (uint32_t)KepGetLe16(pcir + WYX_PCIR_IMAGE_LENGTH) * 512u;
    }
    return FileVersion(W, Position, header, pcir);
}

// The sub-images of a directory image whose slots are not 0.
static KEP_STATUS _WyxReadDirectory(FlashWalk &W, uint64_t Position, const uint8_t *Header, const uint32_t *Slots,
                                    uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        uint32_t offset = KepGetLe32(Header + Slots[i]);
        if (offset != 0) {
            KEP_STATUS status = _WyxReadImageVersion(W, Position + offset, nullptr);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxGetAdapterFlashFirmwareVersions(KEP_ADAPTER_HANDLE Handle, WYX_COMBO_VERSIONS *Versions,
                                              uint16_t *Capabilities)
{
    if (Handle == nullptr || Versions == nullptr || Capabilities == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    const WYX_ACCESS *access = _WyxAccess();
    KEP_DEVICE_LOCATION location = {};
    if (access->GetAdapterLocation(Handle, &location) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_INVALID_ADAPTER);
    }
    uint32_t maximum = 0;
    if (WyxGetMaximumOpRomSize(Handle, &maximum) != KEP_SUCCESS || maximum <= 63) {
        return Failed();
    }
    *Versions = WYX_COMBO_VERSIONS{};
    *Capabilities = 0;
    FlashWalk walk = {Handle, 0, 0, Versions, Capabilities};
    if (WyxGetOpRomStart(Handle, &walk.Start) != KEP_SUCCESS ||
        access->GetFlashSize(Handle, &walk.FlashSize) != KEP_SUCCESS) {
        return Failed();
    }
    static const uint32_t clpSlots[] = {WYX_OROM_SLOT_19, WYX_OROM_SLOT_14, WYX_OROM_SLOT_36, WYX_OROM_SLOT_41};
    static const uint32_t iseSlots[] = {WYX_OROM_SLOT_19, WYX_OROM_SLOT_46};
    static const uint32_t ldrFirst[] = {WYX_OROM_SLOT_46};
    bool loaderSeen = false;
    uint64_t position = walk.Start;
    uint32_t remaining = maximum;
    while (remaining != 0) {
        uint8_t header[WYX_OROM_FLASH_HEADER_BYTES];
        KEP_STATUS status = ReadFlash(walk, position, header, sizeof(header), true);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (!WyxIsOromImage(header)) {
            break;
        }
        bool loader = HasText(header, "$LDR", 4);
        bool directory = loader || HasText(header, "$CLP", 4);
        loaderSeen = loaderSeen || loader;
        if (loader) {
            status = _WyxReadDirectory(walk, position, header, ldrFirst, 1);
        }
        uint32_t size = 0;
        if (status == KEP_SUCCESS) {
            status = _WyxReadImageVersion(walk, position, &size);
        }
        if (status == KEP_SUCCESS && directory) {
            status = _WyxReadDirectory(walk, position, header, clpSlots, 4);
        } else if (status == KEP_SUCCESS && HasText(header, "$ISE", 4)) {
            status = _WyxReadDirectory(walk, position, header, iseSlots, 2);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        // An image of size 0 would never advance; one larger than what is
        // left ends the area.
        if (size == 0 || size >= remaining) {
            break;
        }
        remaining -= size;
        position += size;
    }
    if (!loaderSeen && (*Capabilities & WYX_CAPABILITY_CLP) != 0 &&
        _WyxCopyFirstVersion(Versions->Slot[WYX_COMBO_SLOT_CLP], Versions->Slot[WYX_COMBO_SLOT_ISCSI])) {
        *Capabilities = (uint16_t)(*Capabilities | WYX_CAPABILITY_ISCSI);
    }
    return KEP_SUCCESS;
}
