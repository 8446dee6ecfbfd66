// The recovery preservation table: per MAC type, where each item of
// manufacturing data lies on a damaged device (the row of the device kind)
// and where it goes in the new image (the row of the image kind), and the
// areas whose CRCs the new image gets recomputed. Each preserve record
// copies whole words (mask 0xFFFF), through the family's handler when it
// has one.
#include "vud_recovery.h"

#include "kepmactypes.h"
#include "kepoffload.h"
#include "vud_dorv_recovery.h"
#include "vud_log.h"
#include "vud_nvm_location.h"
#include "vud_tesk_device.h"

namespace {

constexpr uint16_t kWholeWords = 0xFFFF;

// Preserve ids of the items.
constexpr uint32_t kIdSubsystemVendor = 201;
constexpr uint32_t kIdSubsystem = 202;
constexpr uint32_t kIdPba = 11;
constexpr uint32_t kIdManageabilityMac = 111;
constexpr uint32_t kIdLanMac = 112;
constexpr uint32_t kIdSanMacs = 7;
constexpr uint32_t kIdFirstMac = 2;
constexpr uint32_t kIdSecondMac = 3;

constexpr VUD_PRESERVE_RECORD Record(uint32_t Type, uint32_t First, uint32_t Second, uint32_t Third, uint32_t Size,
                                     uint32_t Id, VUD_PRESERVE_HANDLER Handler)
{
    return VUD_PRESERVE_RECORD{{Type, First, Second, Third, 0}, Size, 0, 0, kWholeWords, Id, 0, Handler};
}

// 40-gigabit, first generation (0x50001): where the items lie on the device,
// then where they go in the image.
VUD_PRESERVE_RECORD g_firstGenerationDevice[] = {
    Record(VUD_LOCATION_POINTER, 0x5A, 9, 0, 4, kIdSubsystemVendor, nullptr),
    Record(VUD_LOCATION_POINTER, 0x5A, 0xD, 0, 4, kIdSubsystem, nullptr),
    Record(VUD_LOCATION_POINTER, 0x59, 4, 0, 5, kIdPba, nullptr),
    Record(VUD_LOCATION_POINTER, 0x59, 9, 0, 1, kIdManageabilityMac, nullptr),
    Record(VUD_LOCATION_POINTER, 0x59, 9, 0, 1, kIdLanMac, nullptr),
};
VUD_PRESERVE_RECORD g_firstGenerationImage[] = {
    Record(VUD_LOCATION_PAIR_SUM_HEADER, 7, 0x25, 0, 4, kIdSubsystemVendor, _VudDorvRecoverySubIds),
    Record(VUD_LOCATION_PAIR_SUM_HEADER, 7, 0x27, 0, 4, kIdSubsystem, _VudDorvRecoverySubIds),
    Record(VUD_LOCATION_WORD, 0x15, 0, 0, 5, kIdPba, _VudDorvRecoveryPba),
    Record(VUD_LOCATION_SUBMODULE, 0x48, 0x17, 1, 1, kIdManageabilityMac, _VudDorvRecoveryMngMacAddresses),
    Record(VUD_LOCATION_SUBMODULE, 0x48, 0x18, 0, 1, kIdLanMac, _VudDorvRecoveryMacAddresses),
};
VUD_NVM_LOCATION g_firstGenerationCrc[] = {
    {VUD_LOCATION_POINTER, 9, 0, 0, 0},
    {VUD_LOCATION_POINTER, 0xE, 0, 0, 0},
    {VUD_LOCATION_SUBMODULE, 0xE, 7, 0, 0},
    {VUD_LOCATION_SUBMODULE, 0xF, 6, 0, 0},
};

// 40-gigabit, second generation (0x50003): no manageability MAC address.
VUD_PRESERVE_RECORD g_secondGenerationDevice[] = {
    Record(VUD_LOCATION_POINTER, 0x5A, 9, 0, 4, kIdSubsystemVendor, nullptr),
    Record(VUD_LOCATION_POINTER, 0x5A, 0xD, 0, 4, kIdSubsystem, nullptr),
    Record(VUD_LOCATION_POINTER, 0x59, 4, 0, 5, kIdPba, nullptr),
    Record(VUD_LOCATION_POINTER, 0x59, 9, 0, 1, kIdLanMac, nullptr),
};
VUD_PRESERVE_RECORD g_secondGenerationImage[] = {
    Record(VUD_LOCATION_PAIR_SUM_HEADER, 7, 0x25, 0, 4, kIdSubsystemVendor, _VudDorvRecoverySubIds),
    Record(VUD_LOCATION_PAIR_SUM_HEADER, 7, 0x27, 0, 4, kIdSubsystem, _VudDorvRecoverySubIds),
    Record(VUD_LOCATION_WORD, 0x15, 0, 0, 5, kIdPba, _VudDorvRecoveryPba),
    Record(VUD_LOCATION_SUBMODULE, 0x48, 0x18, 0, 1, kIdLanMac, _VudDorvRecoveryMacAddresses),
};
VUD_NVM_LOCATION g_secondGenerationCrc[] = {
    {VUD_LOCATION_POINTER, 9, 0, 0, 0},
    {VUD_LOCATION_SUBMODULE, 0xE, 7, 0, 0},
    {VUD_LOCATION_SUBMODULE, 0xE, 8, 0, 0},
    {VUD_LOCATION_SUBMODULE, 0xF, 6, 0, 0},
};

// 10-gigabit: the items lie on the device where they go in the image.
VUD_PRESERVE_RECORD g_tenGigabit[] = {
    Record(VUD_LOCATION_POINTER, 0x28, 0, 0, 6, kIdSanMacs, VudTeskRecoverySanMacAddresses),
    Record(VUD_LOCATION_POINTER, 9, 1, 0, 3, kIdFirstMac, VudTeskRecoveryMacAddress),
    Record(VUD_LOCATION_POINTER, 0xA, 1, 0, 3, kIdSecondMac, VudTeskRecoveryMacAddress),
};

template <typename T, uint32_t N>
constexpr uint32_t CountOf(T (&)[N])
{
    return N;
}

}  // namespace

const VUD_RECOVERY_CONFIG_RECORD VudRecoveryConfigRecords[VUD_RECOVERY_RECORDS] = {
    {KEP_MAC_TYPE_40G_GENERATION_2, VUD_RECOVERY_KIND_DEVICE, g_secondGenerationDevice, CountOf(g_secondGenerationDevice), g_secondGenerationCrc, CountOf(g_secondGenerationCrc)},
    {KEP_MAC_TYPE_40G_GENERATION_2, VUD_RECOVERY_KIND_IMAGE, g_secondGenerationImage, CountOf(g_secondGenerationImage), g_secondGenerationCrc, CountOf(g_secondGenerationCrc)},
    {KEP_MAC_TYPE_40G_GENERATION_1, VUD_RECOVERY_KIND_DEVICE, g_firstGenerationDevice, CountOf(g_firstGenerationDevice), g_firstGenerationCrc, CountOf(g_firstGenerationCrc)},
    {KEP_MAC_TYPE_40G_GENERATION_1, VUD_RECOVERY_KIND_IMAGE, g_firstGenerationImage, CountOf(g_firstGenerationImage), g_firstGenerationCrc, CountOf(g_firstGenerationCrc)},
    {KEP_MAC_TYPE_10G_J47EM_X, VUD_RECOVERY_KIND_IMAGE, g_tenGigabit, CountOf(g_tenGigabit), nullptr, 0},
    {KEP_MAC_TYPE_10G_J47EM_A, VUD_RECOVERY_KIND_IMAGE, g_tenGigabit, CountOf(g_tenGigabit), nullptr, 0},
    {KEP_MAC_TYPE_10G_J47, VUD_RECOVERY_KIND_IMAGE, g_tenGigabit, CountOf(g_tenGigabit), nullptr, 0},
};

uint32_t _VudFindRecoveryDeviceConfigRecord(uint64_t MacType, uint32_t Kind, const VUD_RECOVERY_CONFIG_RECORD **Row)
{
    for (const VUD_RECOVERY_CONFIG_RECORD &record : VudRecoveryConfigRecords) {
        if (record.MacType == MacType && (Kind == VUD_RECOVERY_KIND_DEVICE || record.Kind == Kind)) {
            if (Row != nullptr) {
                *Row = &record;
            }
            return VUD_SUCCESS;
        }
    }
    return VUD_INVALID_PARAMETER;
}

uint32_t _VudGetRecoveryNvmArray(KEP_ADAPTER_HANDLE Handle, VUD_PRESERVE_RECORD **ImageList, uint32_t *ImageCount,
                                 VUD_PRESERVE_RECORD **DeviceList, uint32_t *DeviceCount, VUD_NVM_LOCATION **CrcAreas,
                                 uint32_t *CrcCount)
{
    uint64_t macType = KepGetMacType(Handle);
    const VUD_RECOVERY_CONFIG_RECORD *row = nullptr;
    if (DeviceList != nullptr && DeviceCount != nullptr) {
        uint32_t status = _VudFindRecoveryDeviceConfigRecord(macType, VUD_RECOVERY_KIND_DEVICE, &row);
        if (status != VUD_SUCCESS) {
            VudDebugPrint("_VudFindRecoveryDeviceConfigRecord error\n");
            return status;
        }
        *DeviceList = row->Preserve;
        *DeviceCount = row->PreserveCount;
    }
    if (ImageList != nullptr && ImageCount != nullptr) {
        uint32_t status = _VudFindRecoveryDeviceConfigRecord(macType, VUD_RECOVERY_KIND_IMAGE, &row);
        if (status != VUD_SUCCESS) {
            VudDebugPrint("_VudFindRecoveryDeviceConfigRecord error\n");
            return status;
        }
        *ImageList = row->Preserve;
        *ImageCount = row->PreserveCount;
        if (CrcAreas != nullptr && CrcCount != nullptr) {
            *CrcAreas = row->CrcAreas;
            *CrcCount = row->CrcCount;
        }
    }
    return VUD_SUCCESS;
}
