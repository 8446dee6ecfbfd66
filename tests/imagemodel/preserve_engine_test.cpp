// The preservation engine and the generic handlers: the masked copy, how
// the engine matches, skips and reports records, resolve-only mode, and the
// length and format rules of modules, sections, the VLAN block and the part
// number.
#include <gtest/gtest.h>

#include "kepeeprom.h"
#include "kepmactypes.h"
#include "preserve_rig.h"
#include "vud_nvm_excluded.h"
#include "vud_nvm_location.h"
#include "vud_preserve.h"
#include "vud_status.h"

namespace {

using preservetest::PreserveRig;

constexpr uint32_t kWords = 0x800;

VUD_PRESERVE_RECORD Record(uint32_t Id, VUD_NVM_LOCATION Location, uint32_t Size, uint16_t Mask = 0xFFFF,
                           VUD_PRESERVE_HANDLER Function = nullptr, uint32_t Attribute = 0)
{
    return {Location, Size, 0, 0, Mask, Id, Attribute, Function};
}

VUD_NVM_LOCATION Word(uint32_t Offset) { return {VUD_LOCATION_WORD, Offset, 0, 0, 0}; }
VUD_NVM_LOCATION Pointer(uint32_t Word, uint32_t Offset) { return {VUD_LOCATION_POINTER, Word, Offset, 0, 0}; }

// A 1-gigabit device whose words read 0xD000 + offset and an image whose
// words read 0x1000 + offset.
struct Pair : PreserveRig {
    Pair() : PreserveRig(KEP_MAC_TYPE_1G_69, kWords)
    {
        for (uint32_t i = 0; i < kWords; i++) {
            Device()[i] = static_cast<uint16_t>(0xD000 + i);
            Image[i] = static_cast<uint16_t>(0x1000 + i);
        }
    }
};

TEST(PreserveEngine, MaskedCopyOfOneRecord)
{
    const struct {
        const char *Name;
        VUD_PRESERVE_RECORD Image, Device;
        std::vector<std::pair<uint32_t, uint16_t>> Words;  // word, expected value
        uint32_t Status;
    } cases[] = {
        {"low byte from the device",
         Record(1, Word(0x10), 1, 0x00FF),
         Record(1, Word(0x10), 1),
         {{0x10, 0x1010}, {0x11, 0x1011}},
         0},
        {"device size 5, image size 3: three words",
         Record(2, Word(0x20), 3),
         Record(2, Word(0x40), 5),
         {{0x20, 0xD040}, {0x22, 0xD042}, {0x23, 0x1023}},
         0},
        {"byte location against a word location",
         Record(3, {VUD_LOCATION_FLASH_BYTE, 0x60, 0, 0, 0}, 2),
         Record(3, Word(0x30), 2),
         {{0x30, 0x1030}},
         VUD_INVALID_PARAMETER},
        {"device size 0: nothing",
         Record(4, Word(0x20), 3),
         Record(4, Word(0x40), 0),
         {{0x20, 0x1020}},
         0},
        {"a copy that would run past the image writes nothing",
         Record(5, Word(kWords - 2), 4),
         Record(5, Word(0x40), 4),
         {{kWords - 2, 0x1000 + kWords - 2}, {kWords - 1, 0x1000 + kWords - 1}},
         VUD_INDEX_OUT_OF_RANGE},
        {"a device range that runs past the device is not read",
         Record(6, Word(0x20), 4),
         Record(6, Word(kWords - 2), 4),
         {{0x20, 0x1020}},
         VUD_INDEX_OUT_OF_RANGE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Pair rig;
        VUD_IMAGE_HANDLE *image = rig.Ready();
        VUD_PRESERVE_RECORD imageRecord = c.Image;
        VUD_PRESERVE_RECORD deviceRecord = c.Device;
        EXPECT_EQ(_VudPreserveNvmRecord(rig.Handle(), image, &imageRecord, &deviceRecord), c.Status);
        std::vector<uint16_t> words = rig.Result();
        for (const auto &w : c.Words) {
            EXPECT_EQ(words.at(w.first), w.second) << "word 0x" << std::hex << w.first;
        }
    }
}

uint32_t g_answer = 0;
uint32_t g_calls = 0;
uint32_t Answer(KEP_ADAPTER_HANDLE, VUD_IMAGE_HANDLE *, VUD_PRESERVE_RECORD *, VUD_PRESERVE_RECORD *)
{
    g_calls++;
    return g_answer;
}

TEST(PreserveEngine, MatchingSkippingAndFailures)
{
    Pair rig;
    VUD_IMAGE_HANDLE *image = rig.Ready();
    VUD_PRESERVE_RECORD images[] = {
        Record(1, Word(0x10), 1),                                         // matched by id and size
        Record(2, Word(0x11), 2),                                         // device record of size 1 only
        Record(3, Word(0x13), 1, 0xFFFF, nullptr, VUD_PRESERVE_ATTRIBUTE_SKIP),
        Record(4, Word(kWords + 4), 1),                                   // beyond the image: fails
        Record(5, Word(0x14), 1),                                         // still applied afterwards
    };
    VUD_PRESERVE_RECORD devices[] = {
        Record(2, Word(0x51), 1), Record(1, Word(0x50), 1), Record(3, Word(0x53), 1),
        Record(4, Word(0x54), 1), Record(5, Word(0x55), 1),
    };
    EXPECT_EQ(_VudPreserveNvm(rig.Handle(), image, images, 5, devices, 5), VUD_INDEX_OUT_OF_RANGE);
    std::vector<uint16_t> words = rig.Result();
    EXPECT_EQ(words[0x10], 0xD050);
    EXPECT_EQ(words[0x11], 0x1011);
    EXPECT_EQ(words[0x13], 0x1013);
    EXPECT_EQ(words[0x14], 0xD055);
    // Without a device array the image record stands for both sides.
    EXPECT_EQ(_VudPreserveNvm(rig.Handle(), image, images, 1, nullptr, 0), 0u);
    EXPECT_EQ(rig.Result()[0x10], 0xD010);
    // 116 and 118 skip an item; any other handler failure is the result.
    for (uint32_t answer : {VUD_SIZE_MISMATCH, VUD_PRESERVE_SKIP, 0u, VUD_UPDATE_ERROR}) {
        SCOPED_TRACE(answer);
        g_answer = answer;
        g_calls = 0;
        VUD_PRESERVE_RECORD handled[] = {Record(9, Word(0x20), 1, 0xFFFF, Answer), Record(9, Word(0x21), 1, 0xFFFF, Answer)};
        EXPECT_EQ(_VudPreserveNvm(rig.Handle(), image, handled, 2, nullptr, 0),
                  answer == VUD_UPDATE_ERROR ? VUD_UPDATE_ERROR : 0u);
        EXPECT_EQ(g_calls, 2u);
    }
    EXPECT_EQ(_VudPreserveNvm(rig.Handle(), image, nullptr, 3, nullptr, 0), 0u);
    VUD_IMAGE_HANDLE empty = {};
    EXPECT_EQ(_VudPreserveNvm(rig.Handle(), &empty, images, 1, nullptr, 0), VUD_INVALID_PARAMETER);
}

TEST(PreserveEngine, ResolveOnlyRewritesTheRecordsAndCopiesNothing)
{
    Pair rig;
    rig.Both(0x2F, 0x200);
    VUD_IMAGE_HANDLE *image = rig.Ready();
    VUD_PRESERVE_RECORD imageRecord = Record(12, Pointer(0x2F, 4), 3, 0xFFFF, nullptr, VUD_PRESERVE_ATTRIBUTE_RESOLVE_ONLY);
    VUD_PRESERVE_RECORD deviceRecord = imageRecord;
    EXPECT_EQ(_VudPreserveNvmRecord(rig.Handle(), image, &imageRecord, &deviceRecord), 0u);
    EXPECT_EQ(imageRecord.Location.Type, VUD_LOCATION_WORD);
    EXPECT_EQ(imageRecord.Location.Offset1, 0x204u);
    EXPECT_EQ(deviceRecord.Location.Offset1, 0x204u);
    EXPECT_EQ(imageRecord.Size, 3u);
    EXPECT_EQ(rig.Result()[0x204], 0x1204);
    // The verification's preparation sets the bit on both arrays.
    VUD_PRESERVE_RECORD images[] = {Record(12, Pointer(0x2F, 1), 2)};
    VUD_PRESERVE_RECORD devices[] = {Record(12, Pointer(0x2F, 1), 2)};
    EXPECT_EQ(_VudPrepareExcludedWordsArrays(rig.Handle(), image, images, devices, 1), 0u);
    EXPECT_EQ(images[0].Location.Type, VUD_LOCATION_WORD);
    EXPECT_EQ(devices[0].Location.Offset1, 0x201u);
    EXPECT_EQ(_VudPrepareExcludedWordsArrays(rig.Handle(), image, images, nullptr, 1), 0u);
}

TEST(PreserveHandlers, ModuleLengthFromTheAttributeWord)
{
    const struct {
        uint16_t Attribute;
        uint32_t Words;
    } cases[] = {{0x0040, 4}, {0x0041, 8}, {0x0042, 32}, {0x0020, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Attribute);
        Pair rig;
        rig.Both(0x3A, 0x100);
        rig.Both(0x102, c.Attribute);
        VUD_IMAGE_HANDLE *image = rig.Ready();
        VUD_PRESERVE_RECORD record = Record(46, Pointer(0x3A, 0), 1, 0xFFFF, _VudPreserveModule2);
        EXPECT_EQ(_VudPreserveModule2(rig.Handle(), image, &record, &record), 0u);
        std::vector<uint16_t> words = rig.Result();
        EXPECT_EQ(words[0x103], 0xD103);
        EXPECT_EQ(words[0x103 + c.Words - 1], 0xD103 + c.Words - 1);
        EXPECT_EQ(words[0x103 + c.Words], 0x1103 + c.Words);
    }
    Pair rig;
    rig.Both(0x3A, 0x100);
    rig.Device()[0x102] = 0x0040;
    rig.Image[0x102] = 0x0041;
    VUD_IMAGE_HANDLE *image = rig.Ready();
    VUD_PRESERVE_RECORD record = Record(46, Pointer(0x3A, 0), 1, 0x000F, _VudPreserveModule2DataLow);
    EXPECT_EQ(_VudPreserveModule2(rig.Handle(), image, &record, &record), VUD_SIZE_MISMATCH);
    EXPECT_EQ(_VudPreserveModule2DataLow(rig.Handle(), image, &record, &record), VUD_SIZE_MISMATCH);
    // A module that announces more words than the device holds is refused.
    rig.Both(0x102, 0xFFE0);
    image = rig.Ready();
    EXPECT_EQ(_VudPreserveModule2(rig.Handle(), image, &record, &record), VUD_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(rig.Result()[0x103], 0x1103);
    rig.Device()[0x102] = 0x0040;
    rig.Image[0x102] = 0x0040;
    image = rig.Ready();
    // Only the low halves of the 32-bit entries (even words), masked.
    EXPECT_EQ(_VudPreserveModule2DataLow(rig.Handle(), image, &record, &record), 0u);
    std::vector<uint16_t> words = rig.Result();
    EXPECT_EQ(words[0x103], (0x1103 & 0xFFF0) | (0xD103 & 0x000F));
    EXPECT_EQ(words[0x104], 0x1104);
    EXPECT_EQ(words[0x105], (0x1105 & 0xFFF0) | (0xD105 & 0x000F));
    EXPECT_EQ(words[0x106], 0x1106);
}

TEST(PreserveHandlers, VlanBlockSignatures)
{
    const struct {
        const char *Name;
        bool DeviceSigned, ImageSigned;
        uint32_t Status;
        bool Copied;
    } cases[] = {
        {"both", true, true, 0, true},
        {"device only", true, false, 0, true},
        {"image only", false, true, 0, false},
        {"neither", false, false, VUD_UPDATE_ERROR, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Pair rig;
        rig.Both(0x3C, 0x300);
        rig.Device()[0x300] = c.DeviceSigned ? 0x4C56 : 0;
        rig.Image[0x300] = c.ImageSigned ? 0x4C56 : 0;
        rig.Both(0x301, 0x0800);  // 8 bytes
        VUD_IMAGE_HANDLE *image = rig.Ready();
        VUD_PRESERVE_RECORD record = Record(29, Pointer(0x3C, 0), 1, 0xFFFF, _VudPreserveVlanConf);
        EXPECT_EQ(_VudPreserveVlanConf(rig.Handle(), image, &record, &record), c.Status);
        std::vector<uint16_t> words = rig.Result();
        EXPECT_EQ(words[0x303], c.Copied ? 0xD303 : 0x1303);
        EXPECT_EQ(words[0x304], 0x1304);
    }
}

TEST(PreserveHandlers, PartNumberFormatsMustMatch)
{
    Pair rig;
    rig.Device()[0x08] = 0xFAFA;
    rig.Device()[0x09] = 0x0400;
    rig.Device()[0x400] = 4;
    VUD_IMAGE_HANDLE *image = rig.Ready();
    VUD_PRESERVE_RECORD record = Record(11, Word(0x08), 2, 0xFFFF, _VudPreservePba);
    EXPECT_EQ(_VudPreservePba(rig.Handle(), image, &record, &record), 0u);
    EXPECT_EQ(rig.Result()[0x08], 0x1008);
    // Both in the pointer format with blocks of the same length: the block.
    rig.Image[0x08] = 0xFAFA;
    rig.Image[0x09] = 0x0500;
    rig.Image[0x500] = 4;
    image = rig.Ready();
    EXPECT_EQ(_VudPreservePba(rig.Handle(), image, &record, &record), 0u);
    std::vector<uint16_t> words = rig.Result();
    EXPECT_EQ(words[0x501], 0xD401);
    EXPECT_EQ(words[0x503], 0xD403);
    EXPECT_EQ(words[0x504], 0x1504);
}

TEST(PreserveHandlers, SectionLengthsAndWordRules)
{
    Pair rig;
    rig.Both(0x3B, 0x200);
    rig.Image[0x200] = 0xFFFF;
    rig.Device()[0x200] = 0x0010;
    VUD_IMAGE_HANDLE *image = rig.Ready();
    VUD_PRESERVE_RECORD larger =
        Record(134, Pointer(0x3B, 0), 1, 0xFFFF, _VudPreserveSection, VUD_PRESERVE_ATTRIBUTE_LARGER_LENGTH);
    EXPECT_EQ(_VudPreserveSection(rig.Handle(), image, &larger, &larger), 0u);
    std::vector<uint16_t> words = rig.Result();
    EXPECT_EQ(words[0x200], 0x0010);
    EXPECT_EQ(words[0x210], 0xD210);
    EXPECT_EQ(words[0x211], 0x1211);
    // Different lengths of a plain section: skipped as a size mismatch.
    VUD_PRESERVE_RECORD plain = Record(7, Pointer(0x3B, 0), 1, 0xFFFF, _VudPreserveSection);
    rig.Image[0x200] = 0x0008;
    image = rig.Ready();
    EXPECT_EQ(_VudPreserveSection(rig.Handle(), image, &plain, &plain), VUD_SIZE_MISMATCH);
    EXPECT_EQ(rig.Result()[0x201], 0x1201);

    // A rule with threshold 0x2010 applies only when the update crosses it.
    const struct {
        uint16_t Device, Image;
        bool Applies;
    } versions[] = {{0x2003, 0x3000, true}, {0x3000, 0x3000, false}, {0x3000, 0x2003, true}};
    for (const auto &v : versions) {
        SCOPED_TRACE(testing::Message() << std::hex << v.Device << " -> " << v.Image);
        Pair r;
        r.Both(0x3B, 0x200);
        r.Both(0x200, 4);
        r.Device()[0x2B] = v.Device;
        r.Image[0x2B] = v.Image;
        VUD_IMAGE_HANDLE *img = r.Ready();
        VUD_SECTION_WORD_RULE rules[] = {{2, 0, 0x00F0, VUD_SECTION_RULE_RESTORE, 0, 0x2010},
                                         {3, 0, 0x0001, VUD_SECTION_RULE_INVERT, 0, 0}};
        EXPECT_EQ(_VudPreserveSectionEx(r.Handle(), img, &plain, &plain, rules, 2), 0u);
        std::vector<uint16_t> w = r.Result();
        EXPECT_EQ(w[0x202], v.Applies ? ((0xD202 & ~0x00F0) | (0x1202 & 0x00F0)) : 0xD202);
        EXPECT_EQ(w[0x203], 0xD203 ^ 0x0001);
        EXPECT_EQ(rules[0].Applies, v.Applies ? 1 : 0);
    }
}

TEST(PreserveHandlers, IscsiBlockChecks)
{
    const struct {
        const char *Name;
        uint16_t DeviceSignature, ImageSignature, DeviceBytes, ImageBytes;
        uint32_t Status;
        uint16_t Word3;
    } cases[] = {
        {"copied", 0x5369, 0x5369, 8, 8, 0, 0xD303},
        {"device signature", 0x0000, 0x5369, 8, 8, VUD_UPDATE_ERROR, 0x1303},
        {"image signature", 0x5369, 0x0000, 8, 8, VUD_UPDATE_ERROR, 0x1303},
        {"image block smaller", 0x5369, 0x5369, 8, 4, VUD_UPDATE_ERROR, 0x1303},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Pair rig;
        rig.Both(0x3D, 0x300);
        rig.Device()[0x300] = c.DeviceSignature;
        rig.Image[0x300] = c.ImageSignature;
        rig.Device()[0x301] = c.DeviceBytes;
        rig.Image[0x301] = c.ImageBytes;
        VUD_IMAGE_HANDLE *image = rig.Ready();
        VUD_PRESERVE_RECORD record = Record(21, Pointer(0x3D, 0), 1, 0xFFFF, _VudPreserveIscsi);
        EXPECT_EQ(_VudPreserveIscsi(rig.Handle(), image, &record, &record), c.Status);
        EXPECT_EQ(rig.Result()[0x303], c.Word3);
        EXPECT_EQ(rig.Result()[0x304], 0x1304);
    }
}

TEST(PreserveQueries, PreservedAddressesAndDeviceOffsets)
{
    std::vector<uint16_t> words(0x100, 0);
    words[0x08] = 0xFAFA;
    words[0x09] = 0x40;
    words[0x40] = 5;
    words[0x3D] = 0x80;
    words[0x80] = 0x5369;
    words[0x81] = 0x10;
    VUD_PRESERVE_RECORD records[] = {Record(11, Word(0x08), 2), Record(21, Pointer(0x3D, 0), 1),
                                     Record(1, Word(0x00), 3)};
    Pair rig;
    const struct {
        uint32_t Address;
        bool Preserved;
    } cases[] = {{0x00, true}, {0x02, true}, {0x03, false}, {0x08, false}, {0x40, true},
                 {0x44, true}, {0x45, false}, {0x80, true}, {0x8F, true}, {0x90, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Address);
        EXPECT_EQ(_VudIsEepromAddressPreserved(rig.Handle(), c.Address, words.data(), 0x100, records, 3), c.Preserved);
    }
    // Only records that lie beyond the EEPROM are kept, and never id 131.
    PreserveRig forty(KEP_MAC_TYPE_40G_GENERATION_1, kWords, KEP_EEPROM_KIND_SHADOW_RAM);
    forty.Device()[0x2F] = 0x7FFF;
    VUD_PRESERVE_RECORD list[] = {Record(1, Word(0x10), 1), Record(2, Word(kWords + 0x10), 1),
                                  Record(131, Word(kWords + 0x20), 1), Record(12, Pointer(0x2F, 0), 1),
                                  Record(3, Word(kWords + 0x30), 1)};
    uint32_t count = 5;
    EXPECT_EQ(_VudRemoveEepromOffsets(forty.Handle(), list, &count), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(list[0].Id, 2u);
    EXPECT_EQ(list[1].Id, 3u);
    forty.Adapter.SizeFails = true;
    count = 5;
    EXPECT_EQ(_VudRemoveEepromOffsets(forty.Handle(), list, &count), VUD_DEVICE_ERROR);
    EXPECT_EQ(count, 0u);
}

}  // namespace
