// Choosing the preservation arrays of a device and an image: the
// configuration record by MAC type and NVM structure version, the
// 40-gigabit rules module at pointer 0x70, the structure-version check, the
// minimal and exclude arrays, the VPD size, and the NVM CRC areas.
#include <gtest/gtest.h>

#include "kepmactypes.h"
#include "preserve_rig.h"
#include "kepos_memory.h"
#include "vud_device_runflags.h"
#include "vud_eepmap_file.h"
#include "vud_gen_preserve.h"
#include "vud_dorv_preserve.h"
#include "vud_list.h"
#include "vud_nvm_location.h"
#include "vud_preserve.h"
#include "vud_status.h"

namespace {

using preservetest::PreserveRig;

constexpr uint32_t kWords = 0x1000;
constexpr uint32_t kRulesModule = 0x800;

// A 40-gigabit device and image without rules modules.
struct Forty : PreserveRig {
    Forty(uint16_t DeviceVersion, uint16_t ImageVersion) : PreserveRig(KEP_MAC_TYPE_40G_GENERATION_1, kWords)
    {
        Device()[0x2B] = DeviceVersion;
        Image[0x2B] = ImageVersion;
        Both(0x70, 0x7FFF);
    }
    // A rules module of the version with three fields: ids 500-502, the
    // function numbers 7, 99 and 3.
    static std::vector<uint16_t> Module(uint16_t Version)
    {
        std::vector<uint16_t> m = {28, Version};
        const uint16_t numbers[3] = {7, 99, 3};
        for (uint16_t f = 0; f < 3; f++) {
            const uint16_t field[9] = {1, 0x48, static_cast<uint16_t>(f), 0, 2, 0x0F0F, static_cast<uint16_t>(500 + f),
                                       0, numbers[f]};
            m.insert(m.end(), field, field + 9);
        }
        return m;
    }
    void PutModule(std::vector<uint16_t> &Side, uint16_t Version)
    {
        Side[0x70] = kRulesModule;
        std::vector<uint16_t> m = Module(Version);
        std::copy(m.begin(), m.end(), Side.begin() + kRulesModule);
    }
};

uint32_t Preserve(PreserveRig &Rig, VUD_PRESERVE_ARRAY *Image, uint32_t *ImageCount, VUD_PRESERVE_ARRAY *Device,
                  uint32_t *DeviceCount)
{
    return _VudGetNvmPreserveArray(Rig.Handle(), Rig.Ready(), Image, ImageCount, Device, DeviceCount);
}

TEST(PreserveChoice, FortyGigabitVersionsAndRulesModules)
{
    const struct {
        const char *Name;
        uint16_t DeviceVersion, ImageVersion;
        int DeviceModule, ImageModule;  // module version, or -1 for none
        uint32_t Status, Validation;
        uint32_t ImageCount, DeviceCount, ImageFirstId, DeviceFirstId;
    } cases[] = {
        {"default tables of 0x3040", 0x3040, 0x3040, -1, -1, 0, 0, 85, 85, 141, 141},
        {"the image's module of its version", 0x3040, 0x3040, -1, 0x3040, 0, 0, 3, 85, 500, 141},
        {"a module of another version is not used", 0x4002, 0x3040, 0x3000, 0x3030, 0, 0, 85, 91, 141, 141},
        {"both modules", 0x5000, 0x5000, 0x5000, 0x5000, 0, 0, 3, 3, 500, 500},
        {"unknown image version", 0x3040, 0x5000, -1, -1, VUD_UNSUPPORTED_NVM, VUD_UNSUPPORTED_NVM, 0, 0, 0, 0},
        {"unknown device version, the image's module serves it", 0x5000, 0x5000, -1, 0x5000, 0, 0, 3, 3, 500, 500},
        {"unknown device version", 0x5001, 0x4002, -1, -1, VUD_PRESERVATION_RULES_DEVICE_ERROR,
         VUD_PRESERVATION_RULES_DEVICE_ERROR, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Forty rig(c.DeviceVersion, c.ImageVersion);
        if (c.DeviceModule >= 0) {
            rig.PutModule(rig.Device(), static_cast<uint16_t>(c.DeviceModule));
        }
        if (c.ImageModule >= 0) {
            rig.PutModule(rig.Image, static_cast<uint16_t>(c.ImageModule));
        }
        EXPECT_EQ(_VudValidateNvmStructureVersion(rig.Handle(), rig.Ready()), c.Validation);
        VUD_PRESERVE_ARRAY image = {};
        VUD_PRESERVE_ARRAY device = {};
        uint32_t imageCount = 0;
        uint32_t deviceCount = 0;
        ASSERT_EQ(Preserve(rig, &image, &imageCount, &device, &deviceCount), c.Status);
        if (c.Status == 0) {
            EXPECT_EQ(imageCount, c.ImageCount);
            EXPECT_EQ(deviceCount, c.DeviceCount);
            EXPECT_EQ(image.Records[0].Id, c.ImageFirstId);
            EXPECT_EQ(device.Records[0].Id, c.DeviceFirstId);
            EXPECT_EQ(image.Allocated, 1);
        }
        _VudFreeNvmPreserveArrays(&image, &device);
    }
    // With -rd the check passes whatever the versions.
    Forty rig(0x5001, 0x5001);
    VudSetFlag(VUD_RUN_RESET_DEFAULTS);
    EXPECT_EQ(_VudValidateNvmStructureVersion(rig.Handle(), rig.Ready()), 0u);
    VudClearFlag(VUD_RUN_RESET_DEFAULTS);
}

TEST(PreserveChoice, RulesModuleFields)
{
    Forty rig(0x3040, 0x3040);
    rig.PutModule(rig.Image, 0x3040);
    VUD_PRESERVE_RECORD *records = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(_VudParseNvmPreservationModule(rig.Handle(), rig.Ready(), &records, &count), 0u);
    ASSERT_EQ(count, 3u);  // length word 28: three fields of nine words
    EXPECT_EQ(records[0].Location.Type, 1u);
    EXPECT_EQ(records[0].Location.Offset1, 0x48u);
    EXPECT_EQ(records[2].Location.Offset2, 2u);
    EXPECT_EQ(records[1].Size, 2u);
    EXPECT_EQ(records[1].Mask, 0x0F0F);
    EXPECT_EQ(records[1].Id, 501u);
    EXPECT_EQ(records[0].Function, _VudPreservePba);
    EXPECT_EQ(records[1].Function, nullptr);
    EXPECT_EQ(records[2].Function, _VudPreserveModule2);
    KEP_FREE(records);
    uint32_t version = 0;
    EXPECT_EQ(_VudGetNvmModuleStructFromBuffer(rig.Handle(), rig.Ready(), &version), 0u);
    EXPECT_EQ(version, 0x3040u);
    EXPECT_EQ(_VudGetNvmModuleStruct(rig.Handle(), &version), VUD_NO_OPERATION_TABLE);
}

TEST(PreserveChoice, OtherFamiliesUseTheirMacType)
{
    PreserveRig rig(KEP_MAC_TYPE_10G_J47EM_X, kWords);
    rig.Both(0x2B, 0x5000);
    VUD_PRESERVE_ARRAY image = {};
    VUD_PRESERVE_ARRAY device = {};
    uint32_t imageCount = 0;
    uint32_t deviceCount = 0;
    EXPECT_EQ(_VudValidateNvmStructureVersion(rig.Handle(), rig.Ready()), 0u);
    ASSERT_EQ(Preserve(rig, &image, &imageCount, &device, &deviceCount), 0u);
    EXPECT_EQ(imageCount, 31u);
    EXPECT_EQ(deviceCount, 31u);
    _VudFreeNvmPreserveArrays(&image, &device);
    uint32_t version = 0;
    EXPECT_EQ(_VudGetNvmStruct(rig.Handle(), &version), VUD_NO_OPERATION_TABLE);
    VUD_NVM_LOCATION location = {};
    EXPECT_EQ(_VudSetNvmPreservationModuleLocation(rig.Handle(), &location), VUD_NO_OPERATION_TABLE);

    // The newest 10-gigabit type and the 100-gigabit types have no arrays.
    for (uint64_t mac : {KEP_MAC_TYPE_10G_J63, KEP_MAC_TYPE_100G_W26}) {
        SCOPED_TRACE(mac);
        PreserveRig none(mac, kWords);
        VUD_PRESERVE_RECORD *minimal = nullptr;
        uint32_t minimalCount = 5;
        VUD_NVM_LOCATION *areas = nullptr;
        uint32_t areaCount = 5;
        ASSERT_EQ(Preserve(none, &image, &imageCount, nullptr, nullptr), 0u);
        EXPECT_EQ(imageCount, 0u);
        EXPECT_EQ(_VudGetMinNvmPreserveArray(none.Handle(), none.Ready(), &minimal, &minimalCount, nullptr, nullptr),
                  0u);
        EXPECT_EQ(minimal, nullptr);
        EXPECT_EQ(minimalCount, 0u);
        EXPECT_EQ(_VudGetDefaultCrcCalculationArray(none.Handle(), none.Ready(), &areas, &areaCount), 0u);
        EXPECT_EQ(areaCount, 0u);
        uint32_t size = 0;
        EXPECT_EQ(_VudGetMaxVpdSize(none.Handle(), &size), VUD_NOT_SUPPORTED);
        _VudFreeNvmPreserveArrays(&image, nullptr);
    }
    // A MAC type without a record at all.
    PreserveRig unknown(KEP_MAC_TYPE_1G_20, kWords);
    EXPECT_EQ(Preserve(unknown, &image, &imageCount, nullptr, nullptr), VUD_UNSUPPORTED_NVM);
}

TEST(PreserveChoice, MinimalArraysAndVpdSize)
{
    Forty rig(0x4002, 0x2001);
    VUD_PRESERVE_RECORD *image = nullptr;
    VUD_PRESERVE_RECORD *device = nullptr;
    uint32_t imageCount = 0;
    uint32_t deviceCount = 0;
    ASSERT_EQ(_VudGetMinNvmPreserveArray(rig.Handle(), rig.Ready(), &image, &imageCount, &device, &deviceCount), 0u);
    ASSERT_EQ(deviceCount, 11u);
    ASSERT_EQ(imageCount, 7u);
    const uint32_t deviceIds[] = {44, 45, 41, 79, 80, 81, 82, 11, 7, 111, 112};
    const uint32_t imageIds[] = {44, 45, 41, 11, 7, 111, 112};
    for (uint32_t i = 0; i < 11; i++) {
        EXPECT_EQ(device[i].Id, deviceIds[i]);
    }
    for (uint32_t i = 0; i < 7; i++) {
        EXPECT_EQ(image[i].Id, imageIds[i]);
    }
    EXPECT_EQ(device[2].Function, _VudDorvPreservePortMacAddress);
    KEP_FREE(image);
    KEP_FREE(device);
    const struct {
        uint64_t Mac;
        uint32_t Bytes;
    } sizes[] = {{KEP_MAC_TYPE_1G_64, 256}, {KEP_MAC_TYPE_1G_70, 1024}, {KEP_MAC_TYPE_40G_GENERATION_2, 1024}};
    for (const auto &s : sizes) {
        PreserveRig vpd(s.Mac, kWords);
        uint32_t size = 0;
        EXPECT_EQ(_VudGetMaxVpdSize(vpd.Handle(), &size), 0u);
        EXPECT_EQ(size, s.Bytes);
    }
}

TEST(PreserveChoice, ExcludeArrayOrder)
{
    PreserveRig rig(KEP_MAC_TYPE_1G_64, kWords);
    VUD_LIST list;
    VudListInitialize(&list);
    VUD_NVMMAP_ITEM preserve = {};
    preserve.Id = VUD_NVMMAP_ID_PRESERVE;
    preserve.Type = VUD_NVMMAP_RECORD_NVM;
    preserve.Body.Nvm = {VUD_NVMMAP_LOCATION_DIRECT, 0x70, 0, 0, 0, 2, 0, 0, 0xFFFF, 0, 0, nullptr};
    VUD_NVMMAP_ITEM exclude = preserve;
    exclude.Id = VUD_NVMMAP_ID_EXCLUDE;
    exclude.Body.Nvm.FirstOffset = 0x71;
    VUD_NVMMAP_ITEM vpd = {};
    vpd.Id = VUD_NVMMAP_ID_PRESERVE;
    vpd.Type = VUD_NVMMAP_RECORD_VPD;
    for (VUD_NVMMAP_ITEM *item : {&exclude, &vpd, &preserve}) {
        ASSERT_EQ(VudListAddItemData(&list, item, sizeof(*item)), 0u);
    }
    const struct {
        uint32_t Flags;
        std::vector<uint32_t> Offsets;  // Offset1 of each record, in order
    } cases[] = {
        {VUD_EXCLUDE_DEFAULT, {0x12, 0x3F, 0x71}},
        {VUD_EXCLUDE_PRESERVED | VUD_EXCLUDE_MINIMAL, {0x00, 0x08, 0x37, 0x70}},
        {VUD_EXCLUDE_PRESERVED | VUD_EXCLUDE_DEFAULT,
         {0x00, 0x08, 0x14, 0x24, 0x30, 0x38, 0x2F, 0x37, 0x3C, 0x3D, 0x70, 0x12, 0x3F, 0x71}},
        {0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Flags);
        VUD_PRESERVE_RECORD *array = nullptr;
        uint32_t count = 99;
        ASSERT_EQ(_VudGetNvmExcludeArray(rig.Handle(), rig.Ready(), &list, &array, &count, c.Flags), 0u);
        std::vector<uint32_t> offsets;
        for (uint32_t i = 0; i < count; i++) {
            offsets.push_back(array[i].Location.Offset1);
        }
        EXPECT_EQ(offsets, c.Offsets);
        KEP_FREE(array);
    }
    EXPECT_EQ(VudListFree(&list), 0u);
}

TEST(PreserveCrc, AreasAndPlacement)
{
    const uint16_t text[] = {0x3231, 0x3433};  // "1234"
    EXPECT_EQ(_VudCrc8OfWords(text, 2), 0xC2);
    uint16_t word = 0;
    EXPECT_EQ(_VudDorvPrepareCalculatedNvmCrc(0x5C, 0xAB00, &word), 0u);
    EXPECT_EQ(word, 0xAB5C);
    EXPECT_EQ(_VudTeskPrepareCalculatedNvmCrc(0x5C, 0x00CD, &word), 0u);
    EXPECT_EQ(word, 0x5CCD);
    EXPECT_EQ(_VudTeskPrepareCalculatedNvmCrc(0x5C, 0x00CD, nullptr), VUD_INVALID_PARAMETER);

    const struct {
        uint64_t Mac;
        uint32_t Status;
        bool HighByte;
    } families[] = {{KEP_MAC_TYPE_40G_GENERATION_2, 0, false},
                    {KEP_MAC_TYPE_10G_J47EM_X, 0, true},
                    {KEP_MAC_TYPE_1G_64, VUD_NO_OPERATION_TABLE, false}};
    for (const auto &f : families) {
        SCOPED_TRACE(f.Mac);
        PreserveRig rig(f.Mac, kWords);
        rig.Image[0x100] = 3;  // the length word and the next two words
        rig.Image[0x101] = 0x3231;
        rig.Image[0x102] = 0x3433;
        rig.Image[0x103] = 0xAAAA;
        rig.Both(0x0F, 0x7FFF);
        const VUD_NVM_LOCATION areas[] = {{VUD_LOCATION_POINTER, 0x0F, 0, 0, 0}, {VUD_LOCATION_WORD, 0x100, 0, 0, 0}};
        VUD_IMAGE_HANDLE *image = rig.Ready();
        EXPECT_EQ(_VudCalculateNvmCrc(rig.Handle(), image, areas, 2), f.Status);
        const uint16_t area[] = {3, 0x3231, 0x3433};
        uint8_t crc = preservetest::Crc8(area, 3);
        uint16_t expected = f.Status != 0 ? 0xAAAA
                            : f.HighByte   ? static_cast<uint16_t>(crc << 8 | 0xAA)
                                           : static_cast<uint16_t>(0xAA00 | crc);
        EXPECT_EQ(rig.Result()[0x103], expected);
        EXPECT_EQ(_VudCalculateNvmCrc(rig.Handle(), image, nullptr, 0), 0u);
    }
}

}  // namespace
