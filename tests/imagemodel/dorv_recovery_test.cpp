// The 40-gigabit recovery of manufacturing data against an in-memory
// adapter whose shadow RAM holds the secure area (pointer word 0x59): the
// manufacturing-data check, the PBA of the secure area, and the recovery
// handlers that copy the PCI subsystem IDs, the port MAC addresses with the
// per-PF MAC table and the manageability MAC addresses into a new image,
// checked word by word.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "nvm_fake_adapter.h"
#include "vud_device_runflags.h"
#include "vud_dorv_recovery.h"
#include "vud_nvm_location.h"
#include "../vud/vud_test_support.h"

namespace {

constexpr uint16_t kArea = 0x300;           // the secure area on the device
constexpr uint32_t kImageWords = 0x800;
constexpr uint32_t kResolveOnly = 0x400;

VUD_PRESERVE_RECORD Record(uint32_t Type, uint32_t Offset1, uint32_t Offset2 = 0, uint32_t Id = 0)
{
    VUD_PRESERVE_RECORD record = {};
    record.Location = {Type, Offset1, Offset2, 0, 0};
    record.Id = Id;
    return record;
}

class DorvRecovery : public ::testing::Test {
protected:
    explicit DorvRecovery(uint64_t MacType = KEP_MAC_TYPE_40G_GENERATION_1) : adapter_(MacType)
    {
        vudtest::ResetLibraryState();
        adapter_.PutWord(VUD_DORV_SECURE_AREA_POINTER, kArea);
        image_.Kind = VUD_IMAGE_EEPROM;
        image_.Data = reinterpret_cast<uint8_t *>(words_.data());
        image_.DataSize = kImageWords;
        function_ = devices_.Add("0000:18:00.0", 0x1572);
        function_->AdapterNode->AdapterHandle = adapter_.Handle();
    }
    ~DorvRecovery() override
    {
        function_->AdapterNode->AdapterHandle = nullptr;
        VudClearFlag(VUD_RUN_OEM_FLOW3);
    }

    void Header(uint16_t Bits) { adapter_.PutWord(kArea + VUD_DORV_SECURE_HEADER_WORD, Bits); }
    VUD_DEVICE *Device() { return devices_.Device(0); }
    KEP_ADAPTER_HANDLE Handle() { return adapter_.Handle(); }

    NvmFakeAdapter adapter_;
    std::vector<uint16_t> words_ = std::vector<uint16_t>(kImageWords, 0);
    VUD_IMAGE_HANDLE image_ = {};
    HandMadeDevices devices_;
    VUD_FUNCTION *function_ = nullptr;
};

TEST_F(DorvRecovery, ManufacturingDataNeedsDeviceIdentificationAndImageVersion)
{
    const struct Row {
        uint16_t Header;
        uint32_t Status;
    } rows[] = {
        {0x0003, VUD_SUCCESS},
        {0x001F, VUD_SUCCESS},
        {0x0001, VUD_NO_MANUFACTURING_DATA},
        {0x0002, VUD_NO_MANUFACTURING_DATA},
        {0x001C, VUD_NO_MANUFACTURING_DATA},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.Header);
        Header(row.Header);
        EXPECT_EQ(_VudDorvValidateManufacturingData(Device(), nullptr, nullptr), row.Status);
    }
    adapter_.PutWord(VUD_DORV_SECURE_AREA_POINTER, 0xFFFF);
    EXPECT_EQ(_VudDorvValidateManufacturingData(Device(), nullptr, nullptr), VUD_NO_MANUFACTURING_DATA);
    EXPECT_EQ(_VudDorvValidateManufacturingData(nullptr, nullptr, nullptr), VUD_NO_MANUFACTURING_DATA);
    function_->AdapterNode->AdapterHandle = nullptr;
    EXPECT_EQ(_VudDorvValidateManufacturingData(Device(), nullptr, nullptr), VUD_DEVICE_ERROR);
}

TEST_F(DorvRecovery, PbaOfTheSecureArea)
{
    const uint32_t pba = kArea + VUD_DORV_SECURE_PBA_WORD;
    Header(VUD_DORV_SECURE_PBA_VALID);
    adapter_.PutWord(pba, 0x1234);
    adapter_.PutWord(pba + 1, 0x5678);
    for (uint32_t i = 2; i < 5; i++) {
        adapter_.PutWord(pba + i, 0);
    }
    EXPECT_EQ(_VudDorvReadPbaFromSecureArea(Device()), VUD_SUCCESS);
    EXPECT_STREQ(Device()->Pba, "123456-078");

    adapter_.PutWord(pba, 0);
    adapter_.PutWord(pba + 1, 0);
    EXPECT_EQ(_VudDorvReadPbaFromSecureArea(Device()), VUD_NO_OPERATION_TABLE);

    adapter_.PutWord(pba, 0x1234);
    Header(VUD_DORV_SECURE_MACS_VALID);
    EXPECT_EQ(_VudDorvReadPbaFromSecureArea(Device()), VUD_NO_OPERATION_TABLE);
    Header(VUD_DORV_SECURE_PBA_VALID);
    adapter_.FailingWords.insert(pba + 3);
    EXPECT_EQ(_VudDorvReadPbaFromSecureArea(Device()), VUD_DEVICE_ERROR);
    EXPECT_EQ(_VudDorvReadPbaFromSecureArea(nullptr), VUD_INVALID_PARAMETER);
}

TEST_F(DorvRecovery, PbaHandlerFailsWhenTheSecureAreaHasNone)
{
    Header(VUD_DORV_SECURE_DEVICE_ID | VUD_DORV_SECURE_IMAGE_VERSION);
    VUD_PRESERVE_RECORD imageRecord = Record(VUD_LOCATION_WORD, 0x15, 0, 11);
    VUD_PRESERVE_RECORD deviceRecord = imageRecord;
    EXPECT_EQ(_VudDorvRecoveryPba(Handle(), &image_, &imageRecord, &deviceRecord), VUD_RECOVERY_ERROR);
}

// Device subsystem words at 0x400 (+2, +3); image record at word 0x100.
TEST_F(DorvRecovery, SubsystemIdsGoToEveryPfButTheVendorIdOnlyToTheFirst)
{
    adapter_.PutWord(0x402, 0x8086);
    adapter_.PutWord(0x403, 0x0001);
    const struct Row {
        uint32_t Id;
        uint32_t Pairs;
    } rows[] = {{202, 16}, {201, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Id);
        std::fill(words_.begin(), words_.end(), 0);
        VUD_PRESERVE_RECORD imageRecord = Record(VUD_LOCATION_WORD, 0x100, 0, row.Id);
        VUD_PRESERVE_RECORD deviceRecord = Record(VUD_LOCATION_WORD, 0x400, 0, row.Id);
        EXPECT_EQ(_VudDorvRecoverySubIds(Handle(), &image_, &imageRecord, &deviceRecord), VUD_SUCCESS);
        for (uint32_t word = 0x100; word < 0x100 + 3 + 2 * 16 + 2; word++) {
            SCOPED_TRACE(testing::Message() << "image word " << std::hex << word);
            const uint32_t index = word - 0x103;
            const bool written = word >= 0x103 && index < 2 * row.Pairs;
            EXPECT_EQ(words_[word], !written ? 0 : index % 2 == 0 ? 0x8086 : 0x0001);
        }
        EXPECT_EQ(imageRecord.Location.Offset1, 0x100u);
    }
}

TEST_F(DorvRecovery, SubsystemIdsInResolveOnlyModeBecomeFixedRanges)
{
    adapter_.PutWord(0x40, 0x3F0);  // device pointer word: record at 0x3F0 + 0x10
    words_[0x40] = 0x0F0;           // image pointer word: record at 0x0F0 + 0x10
    VUD_PRESERVE_RECORD imageRecord = Record(VUD_LOCATION_POINTER, 0x40, 0x10, 202);
    VUD_PRESERVE_RECORD deviceRecord = Record(VUD_LOCATION_POINTER, 0x40, 0x10, 202);
    imageRecord.Attribute = kResolveOnly;
    deviceRecord.Attribute = kResolveOnly;
    EXPECT_EQ(_VudDorvRecoverySubIds(Handle(), &image_, &imageRecord, &deviceRecord), VUD_SUCCESS);
    EXPECT_EQ(imageRecord.Location.Type, VUD_LOCATION_WORD);
    EXPECT_EQ(imageRecord.Location.Offset1, 0x100u);
    EXPECT_EQ(imageRecord.Size, 2u * 16 + 3);
    EXPECT_EQ(deviceRecord.Location.Type, VUD_LOCATION_WORD);
    EXPECT_EQ(deviceRecord.Location.Offset1, 0x400u);
}

TEST_F(DorvRecovery, SubsystemIdsWithAnImageLocationNotSetAreSkipped)
{
    words_[0x40] = 0xFFFF;
    VUD_PRESERVE_RECORD imageRecord = Record(VUD_LOCATION_POINTER, 0x40, 0x10, 202);
    VUD_PRESERVE_RECORD deviceRecord = Record(VUD_LOCATION_WORD, 0x400, 0, 202);
    EXPECT_EQ(_VudDorvRecoverySubIds(Handle(), &image_, &imageRecord, &deviceRecord), VUD_SUCCESS);
    for (uint16_t word : words_) {
        ASSERT_TRUE(word == 0 || word == 0xFFFF);
    }
}

class DorvRecoveryYth : public DorvRecovery {
protected:
    DorvRecoveryYth() : DorvRecovery(KEP_MAC_TYPE_40G_GENERATION_2) {}
};

TEST_F(DorvRecoveryYth, SubsystemIdGoesToFourPfs)
{
    adapter_.PutWord(0x402, 0x1111);
    adapter_.PutWord(0x403, 0x2222);
    VUD_PRESERVE_RECORD imageRecord = Record(VUD_LOCATION_WORD, 0x100, 0, 202);
    VUD_PRESERVE_RECORD deviceRecord = Record(VUD_LOCATION_WORD, 0x400, 0, 202);
    EXPECT_EQ(_VudDorvRecoverySubIds(Handle(), &image_, &imageRecord, &deviceRecord), VUD_SUCCESS);
    for (uint32_t pair = 0; pair < 5; pair++) {
        SCOPED_TRACE(pair);
        EXPECT_EQ(words_[0x103 + 2 * pair], pair < 4 ? 0x1111 : 0);
        EXPECT_EQ(words_[0x104 + 2 * pair], pair < 4 ? 0x2222 : 0);
    }
}

// Port MAC addresses: the device list at 0x420 (count word, then three
// words per MAC), the image list at 0x140 (word count, then four words per
// MAC); the per-PF tables through image word 7 (0x500): the PF numbers at
// the sum of words 0x515/0x516, the MAC table at the sum of 0x50B/0x50C.
class DorvPortMacs : public DorvRecovery {
protected:
    static constexpr uint32_t kDeviceList = 0x420;
    static constexpr uint32_t kImageList = 0x140;
    static constexpr uint32_t kPfTable = 0x600;
    static constexpr uint32_t kMacTable = 0x680;

    DorvPortMacs()
    {
        Header(VUD_DORV_SECURE_MACS_VALID);
        adapter_.PutWord(kDeviceList, 0x0002);
        for (uint32_t i = 0; i < 6; i++) {
            adapter_.PutWord(kDeviceList + 1 + i, static_cast<uint16_t>(0xA000 + i));
        }
        words_[kImageList] = 8;
        words_[7] = 0x500;
        words_[0x515] = kPfTable - 0x100;
        words_[0x516] = 0x100;
        words_[0x50B] = kMacTable - 0x80;
        words_[0x50C] = 0x80;
    }

    uint32_t Restore(VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
    {
        return _VudDorvRecoveryMacAddresses(Handle(), &image_, ImageRecord, DeviceRecord);
    }
};

TEST_F(DorvPortMacs, MacListAndPerPfTable)
{
    words_[kPfTable] = 0;
    words_[kPfTable + 2] = 1;
    words_[kPfTable + 4] = 0;  // repeats the first PF: two entries
    VUD_PRESERVE_RECORD imageRecord = Record(VUD_LOCATION_WORD, kImageList, 0, 112);
    VUD_PRESERVE_RECORD deviceRecord = Record(VUD_LOCATION_WORD, kDeviceList, 0, 112);
    imageRecord.Attribute = kResolveOnly;
    deviceRecord.Attribute = kResolveOnly;
    EXPECT_EQ(Restore(&imageRecord, &deviceRecord), VUD_SUCCESS);
    const struct Expected {
        uint32_t Word;
        uint16_t Value;
    } expected[] = {
        // The MAC list: MAC r at image list + 1 + 4r.
        {kImageList + 1, 0xA000}, {kImageList + 2, 0xA001}, {kImageList + 3, 0xA002}, {kImageList + 4, 0},
        {kImageList + 5, 0xA003}, {kImageList + 6, 0xA004}, {kImageList + 7, 0xA005}, {kImageList + 8, 0},
        // The per-PF table: PF v at M + 2v, M + 2v + 1 and M + 2v + 11.
        {kMacTable, 0xA000}, {kMacTable + 1, 0xA001}, {kMacTable + 11, 0xA002},
        {kMacTable + 2, 0xA003}, {kMacTable + 3, 0xA004}, {kMacTable + 13, 0xA005},
        {kMacTable + 4, 0}, {kMacTable + 5, 0}, {kMacTable + 15, 0},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(testing::Message() << "image word " << std::hex << e.Word);
        EXPECT_EQ(words_[e.Word], e.Value);
    }
    EXPECT_EQ(imageRecord.Location.Offset1, kImageList + 1);
    EXPECT_EQ(imageRecord.Size, 8u);
    EXPECT_EQ(deviceRecord.Location.Offset1, kDeviceList + 1);
    EXPECT_EQ(deviceRecord.Size, 6u);
}

TEST_F(DorvPortMacs, RepeatedFirstPfWritesOneMacOnly)
{
    words_[kPfTable] = 1;
    words_[kPfTable + 2] = 1;
    VUD_PRESERVE_RECORD imageRecord = Record(VUD_LOCATION_WORD, kImageList, 0, 112);
    VUD_PRESERVE_RECORD deviceRecord = Record(VUD_LOCATION_WORD, kDeviceList, 0, 112);
    EXPECT_EQ(Restore(&imageRecord, &deviceRecord), VUD_SUCCESS);
    EXPECT_EQ(words_[kMacTable + 2], 0xA000);
    EXPECT_EQ(words_[kMacTable + 3], 0xA001);
    EXPECT_EQ(words_[kMacTable + 13], 0xA002);
    EXPECT_EQ(words_[kMacTable], 0);
    EXPECT_EQ(words_[kMacTable + 4], 0);
    EXPECT_EQ(imageRecord.Location.Offset1, kImageList);  // not resolve-only: unchanged
}

TEST_F(DorvPortMacs, InvalidMacsInTheHeaderCannotBeRestored)
{
    Header(VUD_DORV_SECURE_PBA_VALID);
    VUD_PRESERVE_RECORD imageRecord = Record(VUD_LOCATION_WORD, kImageList, 0, 112);
    VUD_PRESERVE_RECORD deviceRecord = Record(VUD_LOCATION_WORD, kDeviceList, 0, 112);
    EXPECT_EQ(Restore(&imageRecord, &deviceRecord), VUD_RECOVERY_ERROR);
    EXPECT_EQ(words_[kImageList + 1], 0);
}

// MNG MAC addresses: the device word at 0x450 (kind in the low byte, count
// in the high byte) with the MACs from 0x450 + 13; the image list at 0x700,
// twelve words per MAC.
TEST_F(DorvRecovery, ManageabilityMacAddresses)
{
    for (uint32_t i = 0; i < 6; i++) {
        adapter_.PutWord(0x450 + 13 + i, static_cast<uint16_t>(0xB000 + i));
    }
    const struct Row {
        const char *Name;
        uint16_t Header;
        uint16_t DeviceWord;
        bool OemFlow3;
        uint32_t Status;
        uint32_t Copied;
    } rows[] = {
        {"two MACs", VUD_DORV_SECURE_MNG_MACS_VALID, 0x0204, false, VUD_SUCCESS, 2},
        {"kind above 4", VUD_DORV_SECURE_MNG_MACS_VALID, 0x0205, false, VUD_SUCCESS, 0},
        {"none to restore", VUD_DORV_SECURE_MNG_MACS_VALID, 0x0001, false, VUD_SUCCESS, 0},
        {"not valid", VUD_DORV_SECURE_MACS_VALID, 0x0204, false, VUD_RECOVERY_ERROR, 0},
        {"OEM flow 3", VUD_DORV_SECURE_MNG_MACS_VALID, 0x0204, true, VUD_SUCCESS, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        std::fill(words_.begin(), words_.end(), 0);
        Header(row.Header);
        adapter_.PutWord(0x450, row.DeviceWord);
        if (row.OemFlow3) {
            VudSetFlag(VUD_RUN_OEM_FLOW3);
        }
        VUD_PRESERVE_RECORD imageRecord = Record(VUD_LOCATION_WORD, 0x700, 0, 111);
        VUD_PRESERVE_RECORD deviceRecord = Record(VUD_LOCATION_WORD, 0x450, 0, 111);
        EXPECT_EQ(_VudDorvRecoveryMngMacAddresses(Handle(), &image_, &imageRecord, &deviceRecord), row.Status);
        VudClearFlag(VUD_RUN_OEM_FLOW3);
        for (uint32_t mac = 0; mac < 2; mac++) {
            for (uint32_t k = 0; k < 3; k++) {
                SCOPED_TRACE(testing::Message() << "MAC " << mac << " word " << k);
                const uint16_t value = mac < row.Copied ? static_cast<uint16_t>(0xB000 + 3 * mac + k) : 0;
                EXPECT_EQ(words_[0x700 + 12 * mac + k], value);
            }
        }
    }
}

TEST_F(DorvRecovery, OneMacAddressCopy)
{
    for (uint32_t i = 0; i < 9; i++) {
        adapter_.PutWord(0x480 + i, static_cast<uint16_t>(0xC000 + i));
    }
    EXPECT_EQ(_VudDorvRecoveryMacAddress(Handle(), &image_, 0x480, 0x200, 4, 2), VUD_SUCCESS);
    EXPECT_EQ(words_[0x208], 0xC006);
    EXPECT_EQ(words_[0x209], 0xC007);
    EXPECT_EQ(words_[0x20A], 0xC008);
    EXPECT_EQ(words_[0x20B], 0);
    adapter_.FailingWords.insert(0x481);
    EXPECT_EQ(_VudDorvRecoveryMacAddress(Handle(), &image_, 0x480, 0x200, 4, 0), VUD_UPDATE_ERROR);
}

TEST_F(DorvRecovery, NumberOfPfsAndHeaderBits)
{
    uint32_t count = 0;
    EXPECT_EQ(_VudDorvDetermineNumberOfPfs(Handle(), &count), VUD_SUCCESS);
    EXPECT_EQ(count, 16u);
    Header(VUD_DORV_SECURE_PBA_VALID | VUD_DORV_SECURE_MACS_VALID);
    bool set = false;
    EXPECT_EQ(_VudDorvCheckSecureSectionHeaderBit(Handle(), VUD_DORV_SECURE_PBA_VALID | VUD_DORV_SECURE_MACS_VALID,
                                                  &set),
              VUD_SUCCESS);
    EXPECT_TRUE(set);
    EXPECT_EQ(_VudDorvCheckSecureSectionHeaderBit(Handle(), VUD_DORV_SECURE_PBA_VALID | VUD_DORV_SECURE_DEVICE_ID,
                                                  &set),
              VUD_SUCCESS);
    EXPECT_FALSE(set);
    adapter_.FailingWords.insert(kArea + VUD_DORV_SECURE_HEADER_WORD);
    EXPECT_EQ(_VudDorvCheckSecureSectionHeaderBit(Handle(), VUD_DORV_SECURE_PBA_VALID, &set), VUD_DEVICE_ERROR);
}

}  // namespace
