// ANVM feature configuration: parsing the configuration metadata module
// (feature headers and their word descriptors, super-features and their
// FCIDs) and carrying the device's feature bits into a new image.
#include <gtest/gtest.h>

#include "kepmactypes.h"
#include "preserve_rig.h"
#include "vud_anvm.h"
#include "vud_nvm_location.h"
#include "vud_status.h"

namespace {

using preservetest::PreserveRig;

struct Feature {
    uint16_t Fcid;
    uint16_t Flags;
    std::vector<std::pair<uint32_t, uint32_t>> Words;  // NVM word offset, mask
};

// A metadata module: length, super-feature table offset, feature headers,
// descriptor tables, then the super-features with their FCID lists.
std::vector<uint8_t> Metadata(const std::vector<Feature> &Features, const std::vector<std::vector<uint16_t>> &Supers)
{
    std::vector<uint16_t> w(5 + 7 * Features.size(), 0);
    w[4] = static_cast<uint16_t>(Features.size());
    for (size_t f = 0; f < Features.size(); f++) {
        uint16_t *header = &w[5 + 7 * f];
        header[0] = Features[f].Fcid;
        header[2] = Features[f].Flags;
        header[4] = static_cast<uint16_t>(Features[f].Words.size());
        header[6] = static_cast<uint16_t>(w.size());
        bool wide = (Features[f].Flags & VUD_ANVM_FLAG_32BIT) != 0;
        for (const auto &word : Features[f].Words) {
            std::vector<uint16_t> d = {static_cast<uint16_t>(word.first), static_cast<uint16_t>(word.first >> 16),
                                       static_cast<uint16_t>(word.second)};
            if (wide) {
                d.insert(d.end(), {static_cast<uint16_t>(word.second >> 16), 0, 0});
            }
            w.insert(w.end(), d.begin(), d.end());
        }
    }
    w[1] = static_cast<uint16_t>(w.size());
    w.push_back(static_cast<uint16_t>(Supers.size()));
    size_t records = w.size();
    w.resize(w.size() + 6 * Supers.size(), 0);
    for (size_t s = 0; s < Supers.size(); s++) {
        w[records + 6 * s + 4] = static_cast<uint16_t>(Supers[s].size());
        w[records + 6 * s + 5] = static_cast<uint16_t>(w.size());
        size_t block = w.size();
        w.resize(w.size() + 3, 0);
        w[block + 2] = static_cast<uint16_t>(w.size());
        for (uint16_t fcid : Supers[s]) {
            w.insert(w.end(), {fcid, 0});
        }
    }
    w[0] = static_cast<uint16_t>(w.size() - 1);
    std::vector<uint8_t> bytes;
    for (uint16_t word : w) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

const std::vector<Feature> kDeviceFeatures = {
    {0x10, 0, {{0x100, 0x00F0}, {0x101, 0x000F}}},
    {0x20, VUD_ANVM_FLAG_32BIT, {{0x200, 0xFF00FF00u}}},
    {0x30, 0, {{0x300, 0xFFFF}}},
};

TEST(AnvmMetadata, FeatureWordsAndFcids)
{
    std::vector<uint8_t> m = Metadata(kDeviceFeatures, {{0x10, 0x20}, {0x30}});
    uint32_t count = 0;
    ASSERT_EQ(_VudParseNvmMetadataFeatures(m.data(), static_cast<uint32_t>(m.size()), nullptr, &count), 0u);
    ASSERT_EQ(count, 4u);
    std::vector<VUD_ANVM_FEATURE_WORD> words(count);
    ASSERT_EQ(_VudParseNvmMetadataFeatures(m.data(), static_cast<uint32_t>(m.size()), words.data(), &count), 0u);
    EXPECT_EQ(words[1].Fcid, 0x10);
    EXPECT_EQ(words[1].WordOffset, 0x101u);
    EXPECT_EQ(words[1].Mask, 0x000Fu);
    EXPECT_EQ(words[2].Flags, VUD_ANVM_FLAG_32BIT);
    EXPECT_EQ(words[2].Mask, 0xFF00FF00u);
    EXPECT_EQ(words[3].Fcid, 0x30);
    uint16_t fcids[3] = {};
    count = 3;
    ASSERT_EQ(_VudGetValidMetadataFcids(m.data(), static_cast<uint32_t>(m.size()), fcids, &count), 0u);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(fcids[0], 0x10);
    EXPECT_EQ(fcids[2], 0x30);
    // A smaller array than the FCIDs, and modules too short for what they announce.
    count = 2;
    EXPECT_EQ(_VudGetValidMetadataFcids(m.data(), static_cast<uint32_t>(m.size()), fcids, &count),
              VUD_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(_VudGetValidMetadataFcids(m.data(), 2, nullptr, &count), VUD_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(_VudParseNvmMetadataFeatures(m.data(), 8, nullptr, &count), VUD_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(_VudParseNvmMetadataFeatures(m.data(), 20, nullptr, &count), VUD_INDEX_OUT_OF_RANGE);
}

struct AnvmRig : PreserveRig {
    AnvmRig() : PreserveRig(KEP_MAC_TYPE_40G_GENERATION_1, 0x1000)
    {
        for (uint32_t i = 0; i < Image.size(); i++) {
            Image[i] = static_cast<uint16_t>(0x1000 + i);
            Device()[i] = static_cast<uint16_t>(~Image[i]);
        }
        Both(0x4D, 0x900);
        Both(0x49, 0xA00);
        Both(0x4E, 0x7FFF);
        DeviceMetadata = Metadata(kDeviceFeatures, {{0x10, 0x20, 0x30}});
    }
};

TEST(AnvmPreserve, DeviceFeatureBitsReachTheImage)
{
    AnvmRig rig;
    // The image's metadata knows no feature 0x30.
    rig.ImageMetadata = Metadata({kDeviceFeatures[0], kDeviceFeatures[1]}, {{0x10, 0x20}});
    VUD_IMAGE_HANDLE *image = rig.Ready();
    VUD_PRESERVE_RECORD record = {{VUD_LOCATION_POINTER, 0x4D, 0, 0, 0}, 1, 0, 0, 0xFFFF, 131, 0, nullptr};
    EXPECT_TRUE(_VudCheckAnvmPreserveConditions(rig.Handle(), image));
    EXPECT_EQ(_VudPreserveAnvmConfig(rig.Handle(), image, &record, &record), 0u);
    std::vector<uint16_t> w = rig.Result();
    auto merged = [](uint32_t At, uint16_t Mask) {
        return static_cast<uint16_t>((~(0x1000 + At) & Mask) | ((0x1000 + At) & ~Mask));
    };
    EXPECT_EQ(w[0x100], merged(0x100, 0x00F0));
    EXPECT_EQ(w[0x101], merged(0x101, 0x000F));
    EXPECT_EQ(w[0x200], merged(0x200, 0xFF00));  // the mask's low half
    EXPECT_EQ(w[0x201], merged(0x201, 0xFF00));  // the next word, the high half
    EXPECT_EQ(w[0x300], 0x1300);
    // Resolve-only: the records become the image's and the device's feature words.
    VUD_PRESERVE_RECORD imageRecord = record;
    imageRecord.Attribute = VUD_PRESERVE_ATTRIBUTE_RESOLVE_ONLY;
    VUD_PRESERVE_RECORD deviceRecord = imageRecord;
    EXPECT_EQ(_VudPreserveAnvmConfig(rig.Handle(), image, &imageRecord, &deviceRecord), 0u);
    EXPECT_EQ(imageRecord.Location.Offset1, 0x100u);
    EXPECT_EQ(imageRecord.Size, 3u);
    EXPECT_EQ(deviceRecord.Size, 4u);
}

TEST(AnvmPreserve, NothingWithoutMetadataInTheImage)
{
    for (bool zeroModule : {false, true}) {
        SCOPED_TRACE(zeroModule);
        AnvmRig rig;
        if (zeroModule) {
            rig.ImageMetadata = Metadata(kDeviceFeatures, {{0x10}});
            rig.ImageMetadata[0] = rig.ImageMetadata[1] = 0;
        }
        VUD_IMAGE_HANDLE *image = rig.Ready();
        VUD_PRESERVE_RECORD record = {{VUD_LOCATION_POINTER, 0x4D, 0, 0, 0}, 1, 0, 0, 0xFFFF, 131, 0, nullptr};
        EXPECT_FALSE(_VudCheckAnvmPreserveConditions(rig.Handle(), image));
        EXPECT_EQ(_VudPreserveAnvmConfig(rig.Handle(), image, &record, &record), 0u);
        EXPECT_EQ(rig.Result(), rig.Image);
    }
}

}  // namespace
