// The family preservation handlers: the 40-gigabit EMP vendor bytes, PHY
// sections across structure versions, PF allocations, ETrack ID, port MAC
// remapping and read-only words; the 1-gigabit setup words under OEM flow
// 3 and the 10-gigabit LESM words.
#include <gtest/gtest.h>

#include "kepeeprom.h"
#include "kepmactypes.h"
#include "preserve_rig.h"
#include "vud_device_runflags.h"
#include "vud_dorv_preserve.h"
#include "vud_gen_preserve.h"
#include "vud_nvm_location.h"
#include "vud_preserve.h"
#include "vud_status.h"

namespace {

using preservetest::PreserveRig;

constexpr uint32_t kWords = 0x1000;

VUD_PRESERVE_RECORD Record(uint32_t Id, VUD_NVM_LOCATION Location, uint32_t Size, uint16_t Mask = 0xFFFF,
                           uint32_t Attribute = 0)
{
    return {Location, Size, 0, 0, Mask, Id, Attribute, nullptr};
}

struct Words : PreserveRig {
    explicit Words(uint64_t Mac = KEP_MAC_TYPE_40G_GENERATION_1) : PreserveRig(Mac, kWords)
    {
        for (uint32_t i = 0; i < kWords; i++) {
            Device()[i] = static_cast<uint16_t>(0xD000 + i);
            Image[i] = static_cast<uint16_t>(0x1000 + i);
        }
    }
};

struct OemFlow3 {
    explicit OemFlow3(bool On)
    {
        if (On) {
            VudSetFlag(VUD_RUN_OEM_FLOW3);
        }
    }
    ~OemFlow3() { VudClearFlag(VUD_RUN_OEM_FLOW3); }
};

TEST(DorvPreserve, OemFlow3SwapsWhatIsKept)
{
    for (bool oem : {false, true}) {
        SCOPED_TRACE(oem ? "OEM flow 3" : "normal");
        OemFlow3 flag(oem);
        Words rig;
        rig.Both(0x09, 0x200);
        rig.Both(0x200, 200);  // EMP section length
        rig.Both(0x48, 0x600);
        rig.Both(0x619, 0x40);  // PHY capability section at 0x659
        rig.Both(0x659, 0x10);
        rig.Both(0x2B, 0x4002);
        VUD_IMAGE_HANDLE *image = rig.Ready();
        VUD_PRESERVE_RECORD emp = Record(140, {VUD_LOCATION_POINTER, 0x09, 0, 0, 0}, 1);
        VUD_PRESERVE_RECORD phy = Record(113, {VUD_LOCATION_SUBMODULE, 0x48, 0x19, 0, 0}, 1);
        VUD_PRESERVE_RECORD custom = Record(117, {VUD_LOCATION_WORD, 0x300, 0, 0, 0}, 1, 0x0800);
        VUD_PRESERVE_RECORD guarded = Record(139, {VUD_LOCATION_POINTER, 0x09, 1, 0, 0}, 1);
        EXPECT_EQ(_VudDorvPreserveModuleOuiBytes(rig.Handle(), image, &emp, &emp), 0u);
        EXPECT_EQ(_VudDorvPreservePhyCapability(rig.Handle(), image, &phy, &phy), 0u);
        EXPECT_EQ(_VudDorvPreserveCustom3(rig.Handle(), image, &custom, &custom), 0u);
        EXPECT_EQ(_VudDorvPreserveNvmRecord(rig.Handle(), image, &guarded, &guarded), 0u);
        // The rules module's guarded record keeps the same way.
        VUD_PRESERVE_RECORD rule = Record(139, {VUD_LOCATION_WORD, 0x302, 0, 0, 0}, 1);
        EXPECT_EQ(_VudDorvPreserveGuardedRecord(rig.Handle(), image, &rule, &rule), 0u);
        std::vector<uint16_t> w = rig.Result();
        // EMP entries: the first two words of each 12-word entry.
        EXPECT_EQ(w[0x202], oem ? 0x1202 : 0xD202);
        EXPECT_EQ(w[0x203], oem ? 0x1203 : 0xD203);
        EXPECT_EQ(w[0x204], 0x1204);
        EXPECT_EQ(w[0x202 + 12 * 15 + 1], oem ? 0x1202 + 12 * 15 + 1 : 0xD202 + 12 * 15 + 1);
        EXPECT_EQ(w[0x201], oem ? 0x1201 : 0xD201);  // the guarded record
        EXPECT_EQ(w[0x302], oem ? 0x1302 : 0xD302);  // the rules module's guarded record
        EXPECT_EQ(w[0x65B], oem ? 0x165B : 0xD65B);  // a PHY capability word
        uint16_t custom3 = oem ? static_cast<uint16_t>((0x1300 & ~0x0800) | (0xD300 & 0x0800)) : 0x1300;
        EXPECT_EQ(w[0x300], custom3);
    }
}

TEST(DorvPreserve, PhyCapabilityAcrossStructureVersions)
{
    const struct {
        uint16_t Device, Image;
        bool KeepNew;  // word 8 bit 14, word 0x0B bits 15-10, word 0x0C
    } cases[] = {{0x3010, 0x4000, true}, {0x4000, 0x4002, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Device << " -> " << c.Image);
        Words rig;
        rig.Both(0x48, 0x600);
        rig.Both(0x619, 0x40);
        rig.Both(0x659, 0x10);
        rig.Device()[0x2B] = c.Device;
        rig.Image[0x2B] = c.Image;
        VUD_IMAGE_HANDLE *image = rig.Ready();
        VUD_PRESERVE_RECORD phy = Record(113, {VUD_LOCATION_SUBMODULE, 0x48, 0x19, 0, 0}, 1);
        EXPECT_EQ(_VudDorvPreservePhyCapability(rig.Handle(), image, &phy, &phy), 0u);
        std::vector<uint16_t> w = rig.Result();
        auto mixed = [](uint32_t At, uint16_t NewBits) {
            return static_cast<uint16_t>(((0xD000 + At) & ~NewBits) | ((0x1000 + At) & NewBits));
        };
        const uint32_t s = 0x659;
        EXPECT_EQ(w[s + 8] & 0x4000, (c.KeepNew ? 0x1000 + s + 8 : 0xD000 + s + 8) & 0x4000);
        EXPECT_EQ(w[s + 0x0B] & 0xFC00, (c.KeepNew ? 0x1000 + s + 0x0B : 0xD000 + s + 0x0B) & 0xFC00);
        EXPECT_EQ(w[s + 0x0C], c.KeepNew ? 0x1000 + s + 0x0C : 0xD000 + s + 0x0C);
        EXPECT_EQ(w[s + 1], mixed(s + 1, 0x0080));  // always the new image's bit
        EXPECT_EQ(w[s + 4], 0xD000 + s + 4);
    }
}

TEST(DorvPreserve, PfAllocationEntriesKeepTheNewLowBits)
{
    for (uint16_t version : {0x3040, 0x4000}) {
        SCOPED_TRACE(version);
        Words rig;
        rig.Both(0x48, 0x600);
        rig.Both(0x605, 0x40);
        rig.Both(0x645, 45);
        rig.Both(0x2B, version);
        VUD_IMAGE_HANDLE *image = rig.Ready();
        VUD_PRESERVE_RECORD pf = Record(93, {VUD_LOCATION_SUBMODULE, 0x48, 5, 0, 0}, 1);
        EXPECT_EQ(_VudDorvPreservePfAllocations(rig.Handle(), image, &pf, &pf), 0u);
        std::vector<uint16_t> w = rig.Result();
        for (uint32_t i = 1; i <= 45; i++) {
            uint32_t at = 0x645 + i;
            bool rule = version >= 0x4000 && i % 11 == 0;
            uint16_t expected = rule ? static_cast<uint16_t>(((0xD000 + at) & 0xF000) | ((0x1000 + at) & 0x0FFF))
                                     : static_cast<uint16_t>(0xD000 + at);
            EXPECT_EQ(w[at], expected) << "word " << i;
        }
        EXPECT_EQ(w[0x645 + 46], 0x1000 + 0x645 + 46);
    }
}

TEST(DorvPreserve, ETrackIdFromTheAccessLayerWhenTheWordsAreBlank)
{
    for (uint16_t blank : {0xFFFF, 0x0000, 0x1234}) {
        SCOPED_TRACE(blank);
        Words rig;
        rig.Device()[0x34] = blank;
        rig.Device()[0x35] = blank == 0x1234 ? 0x5678 : blank;
        VUD_IMAGE_HANDLE *image = rig.Ready();
        VUD_PRESERVE_RECORD etrack = Record(70, {VUD_LOCATION_WORD, 0x34, 0, 0, 0}, 2);
        EXPECT_EQ(_VudDorvPreserveETrackId(rig.Handle(), image, &etrack, &etrack), 0u);
        std::vector<uint16_t> w = rig.Result();
        EXPECT_EQ(w[0x34], 0x1234);  // the device word, or the low half of 0x80001234
        EXPECT_EQ(w[0x35], blank == 0x1234 ? 0x5678 : 0x8000);
    }
}

// Port MAC tables at 0x700 (bytes 0-3) and 0x710 (bytes 4-5); PF port
// tables at 0x720.
struct MacRig : Words {
    MacRig()
    {
        Both(0x07, 0x600);
        Both(0x60B, 0x700);
        Both(0x60C, 0);
        Both(0x60D, 0x710);
        Both(0x60E, 0);
        Both(0x615, 0x720);
        Both(0x616, 0);
        for (uint32_t pf = 0; pf < 16; pf++) {
            SetPort(Device(), pf, pf % 4);
            SetPort(Image, pf, pf % 4);
        }
    }
    static void SetPort(std::vector<uint16_t> &Side, uint32_t Pf, uint32_t Port)
    {
        Side[0x720 + 2 * Pf] = static_cast<uint16_t>(Port);
        Side[0x721 + 2 * Pf] = 0;
    }
    std::array<uint8_t, 6> At(const std::vector<uint16_t> &W, uint32_t Port)
    {
        uint16_t a = W[0x700 + 2 * Port];
        uint16_t b = W[0x701 + 2 * Port];
        uint16_t c = W[0x710 + 2 * Port];
        return {static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(b),
                static_cast<uint8_t>(b >> 8), static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)};
    }
};

TEST(DorvPreserve, PortMacAddressesFollowThePfMapping)
{
    VUD_PRESERVE_RECORD record = Record(41, {VUD_LOCATION_PAIR_SUM, 0x07, 0x0B, 0, 0}, 4);
    {
        SCOPED_TRACE("the same mapping");
        MacRig rig;
        rig.Port[1] = rig.Pf[9];  // also PF 9's address (a later PF of port 1): PF 1's address instead
        EXPECT_EQ(_VudDorvPreservePortMacAddress(rig.Handle(), rig.Ready(), &record, &record), 0u);
        std::vector<uint16_t> w = rig.Result();
        EXPECT_EQ(rig.At(w, 0), rig.Pf[0]);
        EXPECT_EQ(rig.At(w, 1), rig.Pf[1]);
        EXPECT_EQ(rig.At(w, 3), rig.Port[3]);
    }
    {
        SCOPED_TRACE("a swapped mapping and a port beyond the image's ports");
        MacRig rig;
        MacRig::SetPort(rig.Image, 0, 2);  // device port 0's first PF is image port 2
        MacRig::SetPort(rig.Image, 2, 6);  // device port 2's first PF has no image port
        rig.Port[0] = {1, 1, 1, 1, 1, 1};
        rig.Port[2] = {2, 2, 2, 2, 2, 2};
        EXPECT_EQ(_VudDorvPreservePortMacAddress(rig.Handle(), rig.Ready(), &record, &record), 0u);
        std::vector<uint16_t> w = rig.Result();
        EXPECT_EQ(rig.At(w, 2), rig.Port[0]);
        EXPECT_EQ(rig.At(w, 1), rig.Port[1]);
        EXPECT_EQ(rig.At(w, 3), rig.Port[3]);
        EXPECT_EQ(rig.At(w, 0), rig.Port[2]);  // the first image port still free
    }
    MacRig rig;
    VUD_PRESERVE_RECORD resolve = record;
    resolve.Attribute = VUD_PRESERVE_ATTRIBUTE_RESOLVE_ONLY;
    VUD_PRESERVE_RECORD device = resolve;
    EXPECT_EQ(_VudDorvPreservePortMacAddress(rig.Handle(), rig.Ready(), &resolve, &device), 0u);
    EXPECT_EQ(resolve.Location.Type, VUD_LOCATION_WORD);
    EXPECT_EQ(resolve.Location.Offset1, 0x700u);
    EXPECT_EQ(device.Size, 19u);
}

TEST(DorvPreserve, ReadOnlyWords)
{
    for (bool selective : {false, true}) {
        SCOPED_TRACE(selective ? "selective" : "full");
        Words rig;
        rig.Both(0x48, 0x600);
        rig.Device()[0x604] = selective ? 0x2000 : 0x0000;
        rig.SecurityDisabled = true;
        for (uint32_t pointer : {0x06u, 0x0Au, 0x0Du, 0x3Au, 0x3Eu}) {
            rig.Both(pointer, static_cast<uint16_t>(0x800 + 0x20 * pointer));
            rig.Both(0x800 + 0x20 * pointer, 2);
        }
        rig.Both(0x2F, 0x7FFF);
        VUD_IMAGE_HANDLE *image = rig.Ready();
        EXPECT_EQ(_VudDorvPreserveReadOnlyWords(rig.Handle(), image), 0u);
        std::vector<uint16_t> w = rig.Result();
        EXPECT_EQ(w[0x00], 0xD000);
        EXPECT_EQ(w[0x02], 0xD002);
        EXPECT_EQ(w[0x03], 0x1003);
        EXPECT_EQ(w[0x800 + 0x20 * 0x3E + 1], 0xD000 + 0x800 + 0x20 * 0x3E + 1);
        EXPECT_EQ(w[0x800 + 0x20 * 0x0A + 1], selective ? 0x1000 + 0x800 + 0x20 * 0x0A + 1 : 0xD000 + 0x800 + 0x20 * 0x0A + 1);
        EXPECT_EQ(w[0x800 + 0x20 * 0x0A + 3], 0x1000 + 0x800 + 0x20 * 0x0A + 3);
    }
}

TEST(DorvPreserve, FeatureConfigurationAreaInResolveOnlyMode)
{
    Words rig;
    rig.Device()[0x49] = 0x8001;  // sector 1: word 0x800
    rig.Device()[0x800] = 0x20;
    rig.Image[0x49] = 0x0900;
    rig.Image[0x900] = 0x30;
    VUD_IMAGE_HANDLE *image = rig.Ready();
    VUD_PRESERVE_RECORD imageRecord = Record(130, {VUD_LOCATION_POINTER, 0x49, 0, 0, 0}, 1);
    imageRecord.Attribute = VUD_PRESERVE_ATTRIBUTE_RESOLVE_ONLY;
    VUD_PRESERVE_RECORD deviceRecord = imageRecord;
    EXPECT_EQ(_VudDorvPreserveFeatureConfig(rig.Handle(), image, &imageRecord, &deviceRecord), 0u);
    EXPECT_EQ(imageRecord.Location.Type, VUD_LOCATION_WORD);
    EXPECT_EQ(imageRecord.Location.Offset1, 0x900u);
    EXPECT_EQ(imageRecord.Size, 0x30u);
    EXPECT_EQ(deviceRecord.Location.Offset1, 0x800u);
    EXPECT_EQ(deviceRecord.Size, 0x20u);
    EXPECT_EQ(rig.Result(), rig.Image);
    // A pointer outside the word image is refused, not read.
    std::vector<uint16_t> small(0x50, 0);
    small[0x49] = 0x0100;
    VUD_PRESERVE_RECORD out = {};
    EXPECT_EQ(_VudDorvGetFeatureConfigParameters(nullptr, small.data(), 0x50, &out), VUD_INDEX_OUT_OF_RANGE);
    small[0x49] = 0x7FFF;
    EXPECT_EQ(_VudDorvGetFeatureConfigParameters(nullptr, small.data(), 0x50, &out), 0u);
    EXPECT_EQ(out.Location.Offset1, 0u);
    EXPECT_EQ(_VudDorvGetFeatureConfigParameters(nullptr, nullptr, 0, &out), VUD_INVALID_PARAMETER);
}

TEST(GenPreserve, SetupWordsUnderOemFlow3)
{
    for (bool oem : {false, true}) {
        SCOPED_TRACE(oem);
        OemFlow3 flag(oem);
        Words rig(KEP_MAC_TYPE_1G_69);
        rig.Image[0x33] = 0x2000;
        rig.Device()[0x33] = 0x1234;
        VUD_PRESERVE_RECORD setup = Record(36, {VUD_LOCATION_WORD, 0x30, 0, 0, 0}, 7);
        EXPECT_EQ(_VudQ73PreserveSetup(rig.Handle(), rig.Ready(), &setup, &setup), 0u);
        std::vector<uint16_t> w = rig.Result();
        EXPECT_EQ(w[0x33], oem ? 0x3234 : 0x1234);
        EXPECT_EQ(w[0x36], 0xD036);
        EXPECT_EQ(w[0x37], 0x1037);
    }
}

TEST(GenPreserve, LesmWordsOfOneOemOnly)
{
    const struct {
        const char *Name;
        uint16_t SubsystemVendor, DeviceMap, ImageHigh, ImageLow;
        uint32_t Status;
        bool Copied;
    } cases[] = {
        {"copied", 0x103C, 0x4040, 0x8000, 0x08F0, 0, true},
        {"other subsystem", 0x8086, 0x4040, 0x8000, 0x08F0, 0, false},
        {"older device map", 0x103C, 0x403F, 0x8000, 0x08F0, 0, false},
        {"image ETrack of another format", 0x103C, 0x4040, 0x9000, 0x08F0, VUD_INVALID_PARAMETER, false},
        {"older image ETrack", 0x103C, 0x4040, 0x8000, 0x08EF, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Words rig(KEP_MAC_TYPE_10G_J23);
        rig.Adapter.Record->SubsystemVendorId = c.SubsystemVendor;
        rig.Adapter.Record->SubsystemId = 0x18D0;
        rig.Device()[0x29] = c.DeviceMap;
        rig.Image[0x29] = 0x4100;
        rig.Image[0x2E] = c.ImageHigh;
        rig.Image[0x2D] = c.ImageLow;
        rig.ETrackId = 0x800008F0u;
        VUD_PRESERVE_RECORD lesm = Record(212, {VUD_LOCATION_WORD, 0x100, 0, 0, 0}, 1);
        EXPECT_EQ(_VudTeskPreserveLesm(rig.Handle(), rig.Ready(), &lesm, &lesm), c.Status);
        EXPECT_EQ(rig.Result()[0x100], c.Copied ? 0xD100 : 0x1100);
    }
}

}  // namespace
