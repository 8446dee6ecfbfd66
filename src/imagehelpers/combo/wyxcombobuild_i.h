// Internal record of the combo option-ROM build, shared by the placement
// and the directory filling.
#pragma once

#include <cstdint>
#include <vector>

#include "wyxcombo.h"
#include "wyxstatus.h"

// T2 when fewer than two images are placed.
#define WYX_COMBO_NO_SECOND_TYPE WYX_IMAGE_TYPE_COUNT
// The loader flag before it is known (and of an FLB without a loader).
#define WYX_COMBO_NO_LOADER_FLAG 0xFFu

// A placed image of the build.
typedef struct WYX_COMBO_PLACED {
    bool Present = false;
    uint32_t Offset = 0;
    uint32_t Size = 0;
} WYX_COMBO_PLACED;

typedef struct WYX_COMBO_BUILD {
    std::vector<WYX_OROM_COMPONENT> Rows;  // the layout's rows; Offset is the placed position
    std::vector<uint8_t> Work;             // the build's own buffer: capacity + margin bytes
    uint32_t Capacity = 0;
    uint32_t Length = 0;                   // bytes placed
    uint32_t SecondType = WYX_COMBO_NO_SECOND_TYPE;
    uint8_t *ThirdPcir = nullptr;
    WYX_COMBO_PLACED Directory;            // the "$CLP" or "$LDR" image
    WYX_COMBO_PLACED Loader;               // the "$LDR" image
    WYX_COMBO_PLACED IscsiSetup;           // the "$ISE" image
    uint32_t Flag = WYX_COMBO_NO_LOADER_FLAG;
    uint8_t *Target = nullptr;             // the PCIR image-length field that collects sub-image sizes
} WYX_COMBO_BUILD;

[[nodiscard]] inline KEP_STATUS _WyxComboInvalidImage() { return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE); }

// The PCI data structure of the image at Offset of the build, when the
// structure lies inside the bytes placed; else null.
uint8_t *_WyxComboPcirAt(WYX_COMBO_BUILD *Build, uint32_t Offset);
// The size of the image at Offset when it lies inside the bytes placed; else 0.
uint32_t _WyxComboImageSizeAt(WYX_COMBO_BUILD *Build, uint32_t Offset);

// The directory's cross references: loader flag and size target, the
// boot sub-image slots and, with a loader, its interface slots.
[[nodiscard]] KEP_STATUS _WyxFillComboDirectory(WYX_COMBO_BUILD *Build, const uint8_t *Flb, uint32_t FlbLength,
                                  const WYX_IMAGE_TYPE_LIST *Requested);
// Without a directory: the iSCSI Setup image's slots and length.
[[nodiscard]] KEP_STATUS _WyxFillComboIscsiSetup(WYX_COMBO_BUILD *Build);
