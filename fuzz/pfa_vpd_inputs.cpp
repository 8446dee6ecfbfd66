// Drives the PFA TLV walks and the VPD template walk with one input.
#include "pfa_vpd_inputs.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_require.h"
#include "vud_pfa.h"
#include "vud_wyx.h"

namespace {

using fuzzinput::Require;

// Every TLV of the input read as a PFA image: found inside the area, read
// whole or refused, and written back unchanged.
void WalkPfa(const uint8_t *Data, size_t Size)
{
    std::vector<uint8_t> bytes(Data, Data + Size);
    VUD_IMAGE_HANDLE image = {};
    image.Kind = VUD_IMAGE_PFA;
    image.Data = bytes.data();
    image.DataSize = static_cast<uint32_t>(bytes.size());
    const uint32_t end = image.DataSize / 2;
    for (uint32_t start = 0; start < end;) {
        VUD_TLV tlv = {VUD_TLV_ANY_TYPE, 0, nullptr};
        uint32_t offset = 0;
        uint32_t status = _VudGetTlvOffsetInBuffer(&image, start, end, &tlv, &offset);
        Require(status == VUD_SUCCESS || status == VUD_TLV_NOT_FOUND || status == VUD_INVALID_PARAMETER);
        if (status != VUD_SUCCESS) {
            break;
        }
        Require(offset >= start && offset + 1 < end);
        status = _VudReadTlvFromBuffer(&image, offset, end, &tlv);
        Require(status == VUD_SUCCESS || status == VUD_INVALID_PARAMETER);
        if (status == VUD_SUCCESS) {
            Require(static_cast<uint64_t>(offset) + 2 + tlv.Length <= end);
            std::vector<uint8_t> before = bytes;
            Require(_VudWriteTlvToBuffer(&image, offset, end, &tlv) == VUD_SUCCESS);
            Require(before == bytes);
        }
        _VudFreeTlv(&tlv);
        start = offset + 2 + tlv.Length;
    }
}

// The input as VPD template records over a small VPD, with the VPD data
// version taken from the first byte.
void ApplyTemplates(const uint8_t *Data, size_t Size)
{
    static const uint16_t kVpd[] = {0x0582, 0x4200, 0x616F, 0x6472, 0x0B90, 0x5000, 0x034E, 0x4241, 0x4243,
                                    0x5601, 0x0431, 0x0078};
    auto device = std::make_unique<VUD_DEVICE>();
    auto vpd = std::make_unique<VPD_IMAGE>();
    (void)LoadVPDFromBuffer(kVpd, sizeof(kVpd) / sizeof(kVpd[0]), vpd.get());
    VUD_FLB3_VERSION versions[VUD_FLB3_COMPONENT_COUNT] = {};
    versions[3] = {1, 2, 3};
    versions[VUD_FLB3_INDEX_VPD_DATA] = {static_cast<uint16_t>(Size == 0 ? 2 : Data[0] % 4), 0, 0};
    std::strcpy(device->Pba, "N/A");
    uint32_t status = VudModifyVpdByTemplates(device.get(), Data, static_cast<uint32_t>(Size), versions, vpd.get());
    Require(status == VUD_SUCCESS || status == VUD_FLASH_BAD_IMAGE || status == VUD_DEVICE_ERROR ||
            status == VUD_IMAGE_NOT_USABLE || status == VUD_VPD_DIFFERENCE ||
            status == VUD_INVALID_PARAMETER);
}

}  // namespace

void VudExercisePfaVpdInput(const uint8_t *Data, size_t Size)
{
    WalkPfa(Data, Size);
    ApplyTemplates(Data, Size);
}
