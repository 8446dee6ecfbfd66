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

#include "wyxcivd.h"
#include "wyxcombo.h"
#include "wyxcombo_i.h"
#include "wyxcombobuild_i.h"
#include "wyxflb_i.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

namespace {

const uint32_t WyxOrdinaryLayout[] = {2, 1, 3, 5, 11, 7, 8, 6, 17, 19};
const uint32_t WyxLoaderLayout[] = {13, 1, 4, 3, 5, 11, 14, 15, 16, 7, 8, 6, 17, 19};

// A component shorter than an option-ROM header up to its PCI data
// structure pointer cannot be placed.
const uint32_t WyxMinimumComponentSize = WYX_OROM_HEADER_PCIR_OFFSET + 2;
// Zero bytes behind the largest build, where the image walks stop.
const uint32_t WyxWorkMargin = 512;

// Copies the rows with data back to back and notes the images the
// directories need.
void WyxPlaceRows(WYX_COMBO_BUILD *Build)
{
    uint32_t offset = 0;
    uint32_t placed = 0;
    for (WYX_OROM_COMPONENT &row : Build->Rows) {
        if (row.Image == nullptr) {
            continue;
        }
        memcpy(Build->Work.data() + offset, row.Image, row.Size);
        row.Offset = offset;
        WYX_COMBO_PLACED image = {true, offset, row.Size};
        placed++;
        if (placed == 2) {
            Build->SecondType = row.ImageType;
        } else if (placed == 3) {
            Build->ThirdPcir = _WyxComboPcirAt(Build, offset);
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

KEP_STATUS WyxAddCivd(WYX_COMBO_BUILD *Build, const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb,
                      uint32_t FlbLength, const WYX_IMAGE_TYPE_LIST *Requested)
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
        return _WyxComboInvalidImage();
    }
    Build->Length = length;
    return KEP_SUCCESS;
}

// The last-image mark, the device's IDs and the first image's checksum;
// their statuses do not fail the build.
KEP_STATUS WyxFinish(WYX_COMBO_BUILD *Build, const WYX_4PART_DEVICE_ID *DeviceId, const WYX_IMAGE_TYPE_LIST *Requested)
{
    uint8_t *work = Build->Work.data();
    if (!_WyxIsComboChainWalkable(work, Build->Length)) {
        return _WyxComboInvalidImage();
    }
    if (!Build->Directory.Present || WyxIsImageTypeInList(WYX_IMAGE_TYPE_FCODE, Requested)) {
        (void)WyxMarkOromLastImage(work, Build->Length);
    }
    WyxStampOromDeviceIdBounded(DeviceId, work, Build->Length);
    uint32_t span = (uint32_t)work[WYX_OROM_HEADER_SIZE_UNITS] * WYX_OROM_BLOCK_SIZE;
    if (Build->Directory.Present && _WyxFits(Build->Length, 0, span)) {
        WyxUpdateOromChecksum(work, span, WYX_OROM_HEADER_CHECKSUM);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxComposeFromRows(WYX_COMBO_BUILD *Build, const WYX_4PART_DEVICE_ID *DeviceId, const uint8_t *Flb,
                              uint32_t FlbLength, const WYX_IMAGE_TYPE_LIST *Requested)
{
    WyxPlaceRows(Build);
    KEP_STATUS status = KEP_SUCCESS;
    if (Build->Directory.Present) {
        status = _WyxFillComboDirectory(Build, Flb, FlbLength, Requested);
    } else if (Build->IscsiSetup.Present) {
        status = _WyxFillComboIscsiSetup(Build);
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
    WYX_COMBO_BUILD build;
    const uint32_t *layout = LoaderStyle != 0 ? WyxLoaderLayout : WyxOrdinaryLayout;
    uint32_t rows = LoaderStyle != 0 ? sizeof(WyxLoaderLayout) / sizeof(WyxLoaderLayout[0])
                                     : sizeof(WyxOrdinaryLayout) / sizeof(WyxOrdinaryLayout[0]);
    for (uint32_t i = 0; i < rows; i++) {
        WYX_OROM_COMPONENT row = {};
        row.ImageType = layout[i];
        row.Wanted = WyxIsImageTypeInList(layout[i], Requested) ? 1 : 0;
        build.Rows.push_back(row);
    }
    (void)WyxLocateComboComponents(Flb, FlbLength, build.Rows.data(), rows, DeviceId);

    uint64_t total = 0;
    for (const WYX_OROM_COMPONENT &row : build.Rows) {
        if (row.Wanted && (row.Image == nullptr || row.Size < WyxMinimumComponentSize)) {
            return _WyxComboInvalidImage();
        }
        total += row.Size;
    }
    if (total > *Length) {
        return _WyxComboInvalidImage();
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
