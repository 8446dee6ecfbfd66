// The option-ROM region of an adapter's flash for the image helpers: whether
// the adapter has one, where it starts, how large an option ROM may be,
// writing one, the LAN-on-motherboard bit of an NVM image, the adapter's
// 4-part device ID and the option ROM's enable bit.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "wyxdeviceid.h"
#include "wyxflb.h"

// One row of the flash-support table: an adapter whose device ID or MAC type
// equals the row's keeps no option ROM in its flash (0 stands for no value).
typedef struct {
    uint16_t DeviceId;
    uint64_t MacType;
} WYX_FLASH_SUPPORT_ROW;

extern const WYX_FLASH_SUPPORT_ROW WyxFlashSupportTable[];
extern const uint32_t WyxFlashSupportTableRowCount;

// Flags of WyxWriteFlashImage's module update.
#define WYX_FLASH_WRITE_DEFAULT_FLAGS 0x2000u

[[nodiscard]] KEP_STATUS WyxGetFlashSupportInformation(KEP_ADAPTER_HANDLE Handle, bool *Supported);
// Image: the NVM image's words, WordCount of them (at least 17).
[[nodiscard]] KEP_STATUS WyxIsLomBitSetInImage(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, uint32_t WordCount, bool *IsSet);
[[nodiscard]] KEP_STATUS WyxGetOpRomStart(KEP_ADAPTER_HANDLE Handle, uint32_t *Start);
[[nodiscard]] KEP_STATUS WyxGetMaximumOpRomSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS WyxWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Size, uint32_t Flags,
                                KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS WyxWriteFlashImage(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Size,
                              KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS WyxReadOpRomByte(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS WyxGet4PartDeviceId(KEP_ADAPTER_HANDLE Handle, WYX_4PART_DEVICE_ID *DeviceId);

[[nodiscard]] KEP_STATUS WyxIsFlashFirmwareEnabled(KEP_ADAPTER_HANDLE Handle, bool *Enabled);
[[nodiscard]] KEP_STATUS WyxSetFlashFirmwareEnabled(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS WyxCheckFlashFirmwareAccess(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS WyxHandshakeEepromControl(KEP_ADAPTER_HANDLE Handle);

// Builds the adapter's option ROM from an FLB's components of the listed
// types (ImageSize: in = capacity, out = length); Unused is not used.
[[nodiscard]] KEP_STATUS WyxKepBuildOpromFromFlb(KEP_ADAPTER_HANDLE Handle, const uint8_t *Flb, uint32_t FlbSize, uint8_t *Image,
                                   uint32_t *ImageSize, WYX_IMAGE_TYPE_LIST *List, uint32_t Unused,
                                   uint8_t SignatureVariant);
[[nodiscard]] KEP_STATUS WyxBuildOpromFromFlb(KEP_ADAPTER_HANDLE Handle, const uint8_t *Flb, uint32_t FlbSize, uint8_t *Image,
                                uint32_t *ImageSize, WYX_IMAGE_TYPE_LIST *List, uint32_t Unused);
// The combinations the FLB allows the adapter (Count: in = capacity in
// lists, out = lists filled).
[[nodiscard]] KEP_STATUS WyxGetAllowedImageTypes(KEP_ADAPTER_HANDLE Handle, const uint8_t *Flb, uint32_t FlbSize,
                                   WYX_IMAGE_TYPE_LIST *Lists, uint16_t *Count);
