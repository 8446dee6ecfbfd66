// PFA TLVs over small hand-built PFAs: the walk in images and on a device
// (a TLV running past the end, an empty PFA, a header at the last word),
// reads and writes with their bounds, the PFA of an image, and the
// carry-over of TLV words from the EEPROM map into the device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fake_device_test.h"
#include "kepmactypes.h"
#include "kepos_memory.h"
#include "vud_pfa.h"
#include "../vud/vud_test_support.h"

namespace {

using Words = std::vector<uint16_t>;

// A handle of the kind over a copy of the words (host order for kinds 1
// and 10; a kind-1 handle counts words).
VUD_IMAGE_HANDLE WordImage(uint32_t Kind, const Words &W)
{
    VUD_IMAGE_HANDLE handle = {};
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(W.empty() ? 2 : 2 * W.size()));
    if (!W.empty()) {
        std::memcpy(buffer, W.data(), 2 * W.size());
    }
    handle.Kind = Kind;
    handle.Buffer = buffer;
    handle.Data = buffer;
    handle.BufferSize = static_cast<uint32_t>(2 * W.size());
    handle.DataSize = Kind == VUD_IMAGE_EEPROM ? static_cast<uint32_t>(W.size()) : handle.BufferSize;
    return handle;
}

Words ImageWords(const VUD_IMAGE_HANDLE &Image)
{
    uint32_t count = Image.Kind == VUD_IMAGE_EEPROM ? Image.DataSize : Image.DataSize / 2;
    Words w(count);
    std::memcpy(w.data(), Image.Data, 2 * static_cast<size_t>(count));
    return w;
}

// A PFA: its length word, then TLVs 0x10 (2 words), 0x2F (3 words), 0x20
// (1 word).
const Words kPfa = {13, 0x10, 2, 0xA1, 0xA2, 0x2F, 3, 0xB1, 0xB2, 0xB3, 0x20, 1, 0xC1};

TEST(PfaTlvBuffer, WalkFindsOnlyWhatLiesInsideTheArea)
{
    struct Case {
        const char *Name;
        Words Pfa;
        uint32_t Start, End;
        uint16_t Type;
        uint32_t Status, Offset, Length;
        uint16_t FoundType;
    };
    const Case cases[] = {
        {"first TLV", kPfa, 1, 13, 0x10, 0, 1, 2, 0x10},
        {"middle TLV", kPfa, 1, 13, 0x2F, 0, 5, 3, 0x2F},
        {"last TLV", kPfa, 1, 13, 0x20, 0, 10, 1, 0x20},
        {"any type takes the first", kPfa, 5, 13, VUD_TLV_ANY_TYPE, 0, 5, 3, 0x2F},
        {"absent type", kPfa, 1, 13, 0x30, VUD_TLV_NOT_FOUND, 0, 0, 0x30},
        {"empty PFA", {1}, 1, 1, VUD_TLV_ANY_TYPE, VUD_TLV_NOT_FOUND, 0, 0, VUD_TLV_ANY_TYPE},
        {"a TLV jumping past the end ends the walk", {6, 0x10, 9, 1, 2, 3, 0x20, 0}, 1, 6, 0x20, VUD_TLV_NOT_FOUND,
         0, 0, 0x20},
        {"a header at the last word is cut", {4, 0x10, 0, 0x20, 0, 0}, 1, 4, 0x30, VUD_INVALID_PARAMETER, 0, 0, 0x30},
        {"a TLV whose data runs past the end is still found", {4, 0x10, 5, 1}, 1, 4, 0x10, 0, 1, 5, 0x10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        VUD_IMAGE_HANDLE image = WordImage(VUD_IMAGE_PFA, c.Pfa);
        VUD_TLV tlv = {c.Type, 0, nullptr};
        uint32_t offset = 0;
        EXPECT_EQ(_VudGetTlvOffsetInBuffer(&image, c.Start, c.End, &tlv, &offset), c.Status);
        EXPECT_EQ(offset, c.Offset);
        EXPECT_EQ(tlv.Length, c.Length);
        EXPECT_EQ(tlv.Type, c.FoundType);
        _VudFreeImageHandle(&image);
    }
}

TEST(PfaTlvBuffer, ReadsAndWritesStopAtTheEndOfTheArea)
{
    // Reading allocates the data; data past the end is refused.
    VUD_IMAGE_HANDLE image = WordImage(VUD_IMAGE_PFA, kPfa);
    VUD_TLV tlv = {0x2F, 0, nullptr};
    ASSERT_EQ(_VudReadTlvFromBuffer(&image, 1, 13, &tlv), 0u);
    EXPECT_EQ(Words(tlv.Data, tlv.Data + tlv.Length), (Words{0xB1, 0xB2, 0xB3}));
    _VudFreeTlv(&tlv);
    tlv = {0x2F, 0, nullptr};
    EXPECT_EQ(_VudReadTlvFromBuffer(&image, 1, 9, &tlv), VUD_INVALID_PARAMETER);
    EXPECT_EQ(tlv.Data, nullptr);

    struct Case {
        const char *Name;
        uint32_t End;
        Words Data;
        bool NullData;
        uint32_t Status;
        Words After;
    };
    const Words all = kPfa;
    const Case cases[] = {
        {"whole TLV", 13, {1, 2, 3}, false, 0, {13, 0x10, 2, 0xA1, 0xA2, 0x2F, 3, 1, 2, 3, 0x20, 1, 0xC1}},
        {"shorter data", 13, {7}, false, 0, {13, 0x10, 2, 0xA1, 0xA2, 0x2F, 3, 7, 0xB2, 0xB3, 0x20, 1, 0xC1}},
        {"a zero length writes nothing", 13, {}, false, 0, all},
        {"longer than the TLV", 13, {1, 2, 3, 4}, false, VUD_INVALID_PARAMETER, all},
        {"without data", 13, {}, true, VUD_INVALID_PARAMETER, all},
        {"past the end keeps what lies before it", 9, {1, 2, 3}, false, VUD_INVALID_PARAMETER,
         {13, 0x10, 2, 0xA1, 0xA2, 0x2F, 3, 1, 2, 0xB3, 0x20, 1, 0xC1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        VUD_IMAGE_HANDLE target = WordImage(VUD_IMAGE_PFA, kPfa);
        Words data = c.Data;
        VUD_TLV write = {0x2F, static_cast<uint32_t>(data.size()), c.NullData ? nullptr : data.data()};
        if (!c.NullData && data.empty()) {
            write.Data = &data.emplace_back(0);
            write.Length = 0;
        }
        EXPECT_EQ(_VudWriteTlvToBuffer(&target, 1, c.End, &write), c.Status);
        EXPECT_EQ(ImageWords(target), c.After);
        _VudFreeImageHandle(&target);
    }
    VUD_TLV absent = {0x44, 1, tlv.Data};
    EXPECT_EQ(_VudWriteTlvToBuffer(&image, 1, 13, &absent), VUD_TLV_NOT_FOUND);
    _VudFreeImageHandle(&image);
}

class PfaDevice : public FakeDeviceTest {
protected:
    static constexpr uint32_t kPfaOffset = 0x100;

    PfaDevice() : FakeDeviceTest(KEP_MAC_TYPE_100G_W26) {}
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        PutPfa(kPfa);
    }

    void PutPfa(const Words &Pfa)
    {
        adapter_->PutWord(0x40, kPfaOffset);
        for (size_t i = 0; i < Pfa.size(); i++) {
            adapter_->PutWord(static_cast<uint32_t>(kPfaOffset + i), Pfa[i]);
        }
        device_->Pfa = {0x2F, {0x49, 0x4E}, 0x40, 1, kPfaOffset, static_cast<uint32_t>(Pfa[0])};
    }
    Words DevicePfa(size_t Count) const
    {
        return Words(adapter_->Eeprom.begin() + kPfaOffset, adapter_->Eeprom.begin() + kPfaOffset + Count);
    }
};

TEST_F(PfaDevice, SearchAndReadStayInsideThePfa)
{
    struct Case {
        const char *Name;
        Words Pfa;
        uint16_t Type;
        uint32_t SearchStatus, Offset, ReadStatus;
        Words Data;
    };
    const Case cases[] = {
        {"TLV in the middle", kPfa, 0x2F, 0, kPfaOffset + 5, 0, {0xB1, 0xB2, 0xB3}},
        {"TLV ending at the last word", kPfa, 0x20, 0, kPfaOffset + 10, 0, {0xC1}},
        {"absent", kPfa, 0x77, VUD_TLV_NOT_FOUND, 0, VUD_TLV_NOT_FOUND, {}},
        {"empty PFA", {1}, 0x2F, VUD_TLV_NOT_FOUND, 0, VUD_TLV_NOT_FOUND, {}},
        {"last TLV running past the PFA", {5, 0x10, 0, 0x2F, 4, 0xB1}, 0x2F, 0, kPfaOffset + 3,
         VUD_INVALID_PARAMETER, {}},
        {"header at the last word", {4, 0x10, 0, 0x2F}, 0x2F, VUD_INVALID_PARAMETER, 0, VUD_INVALID_PARAMETER, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PutPfa(c.Pfa);
        // A read of the word after the PFA would fail with a device error.
        adapter_->FailingWords = {kPfaOffset + c.Pfa[0]};
        VUD_TLV tlv = {c.Type, 0, nullptr};
        uint32_t offset = 0;
        EXPECT_EQ(_VudSearchTlv(device_, &tlv, &offset), c.SearchStatus);
        EXPECT_EQ(offset, c.Offset);
        uint16_t data[8] = {};
        VUD_TLV read = {c.Type, 0, data};
        EXPECT_EQ(VudReadTlv(device_, &read), c.ReadStatus);
        if (c.ReadStatus == 0) {
            EXPECT_EQ(Words(data, data + read.Length), c.Data);
        }
    }
}

TEST_F(PfaDevice, WriteTlvAndWholePfa)
{
    uint16_t data[] = {0x11, 0x22};
    VUD_TLV tlv = {0x10, 2, data};
    EXPECT_EQ(_VudWriteTlv(device_, kPfaOffset + 1, kPfaOffset + 13, &tlv), 0u);
    EXPECT_EQ(DevicePfa(5), (Words{13, 0x10, 2, 0x11, 0x22}));
    tlv.Length = 0;
    EXPECT_EQ(_VudWriteTlv(device_, kPfaOffset + 1, kPfaOffset + 13, &tlv), 0u);
    adapter_->FailingWords = {kPfaOffset + 4};
    tlv.Length = 2;
    EXPECT_EQ(_VudWriteTlv(device_, kPfaOffset + 1, kPfaOffset + 13, &tlv), VUD_DEVICE_ERROR);
    adapter_->FailingWords.clear();

    Words whole(13);
    EXPECT_EQ(_VudReadPfaData(device_, whole.data()), 0u);
    EXPECT_EQ(whole, DevicePfa(13));
    EXPECT_EQ(_VudReadPfaData(device_, nullptr), VUD_INVALID_PARAMETER);
    adapter_->FailingWords = {kPfaOffset + 12};
    EXPECT_EQ(_VudReadPfaData(device_, whole.data()), VUD_DEVICE_ERROR);
}

TEST_F(PfaDevice, PfaOfAnImageByKind)
{
    Words nvm(0x200, 0);
    nvm[0x40] = 0x120;
    nvm[0x120] = 9;
    VUD_IMAGE_HANDLE eeprom = WordImage(VUD_IMAGE_EEPROM, nvm);
    VUD_IMAGE_HANDLE pfa = WordImage(VUD_IMAGE_PFA, kPfa);
    VUD_IMAGE_HANDLE orom = WordImage(VUD_IMAGE_OROM, kPfa);
    VUD_NVM_OFFSET at = {};
    uint32_t length = 0;
    EXPECT_EQ(_VudGetPfaOffset(device_, &eeprom, &at, &length), 0u);
    EXPECT_EQ(at.Offset, 0x120u);
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(_VudGetPfaOffset(device_, &pfa, &at, &length), 0u);
    EXPECT_EQ(at.Offset, 0u);
    EXPECT_EQ(length, 13u);
    EXPECT_EQ(_VudGetPfaOffset(device_, &orom, &at, &length), VUD_INVALID_PARAMETER);
    // A zero PFA length leaves the length as it was.
    eeprom.Data[2 * 0x120] = 0;
    length = 77;
    EXPECT_EQ(_VudGetPfaOffset(device_, &eeprom, &at, &length), 0u);
    EXPECT_EQ(length, 77u);
    for (VUD_IMAGE_HANDLE *h : {&eeprom, &pfa, &orom}) {
        _VudFreeImageHandle(h);
    }
    uint32_t pointer = 0;
    EXPECT_EQ(_VudGetPfaPointer(device_, &pointer), VUD_NOT_SUPPORTED);
    device_->Tdi.VudFuncGetPfaParameter = [](VUD_DEVICE *, uint32_t *Word) {
        *Word = 0x40;
        return 0u;
    };
    EXPECT_EQ(_VudGetPfaPointer(device_, &pointer), 0u);
    EXPECT_EQ(pointer, 0x40u);
    EXPECT_EQ(_VudGetPfaPointer(device_, nullptr), VUD_NOT_SUPPORTED);
}

VUD_NVMMAP_ITEM TlvItem(uint32_t Selector, uint16_t Type, uint16_t Offset, Words Values)
{
    VUD_NVMMAP_ITEM item = {};
    item.Id = Selector;
    item.Type = VUD_NVMMAP_RECORD_TLV;
    item.Body.Tlv.Type = Type;
    item.Body.Tlv.Offset = Offset;
    item.Body.Tlv.Count = static_cast<uint8_t>(Values.size());
    std::copy(Values.begin(), Values.end(), item.Body.Tlv.Values);
    return item;
}

TEST_F(PfaDevice, CarryOverModesInAnImage)
{
    // Target: the device's PFA as an image; source: a new NVM image whose PFA
    // holds other TLV data.
    Words nvm(0x200, 0);
    nvm[0x40] = 0x100;
    const Words newPfa = {14, 0x10, 2, 0xE1, 0xE2, 0x2F, 3, 0xF1, 0xF2, 0xF3, 0x20, 2, 0xD1, 0xD2};
    std::copy(newPfa.begin(), newPfa.end(), nvm.begin() + 0x100);
    struct Case {
        const char *Name;
        uint32_t Mode;
        VUD_NVMMAP_ITEM Item;
        uint32_t Status;
        Words After;
    };
    const Case cases[] = {
        {"mode 1 takes the source's TLV", VUD_TLV_MODE_KEEP_DEVICE, TlvItem(1, 0x2F, 0, {}), 0,
         {13, 0x10, 2, 0xA1, 0xA2, 0x2F, 3, 0xF1, 0xF2, 0xF3, 0x20, 1, 0xC1}},
        {"mode 1 refuses a size mismatch", VUD_TLV_MODE_KEEP_DEVICE, TlvItem(1, 0x20, 0, {}), VUD_INDEX_OUT_OF_RANGE,
         kPfa},
        {"mode 3 puts the entry's words at its offset", VUD_TLV_MODE_FROM_IMAGE, TlvItem(3, 0x2F, 1, {0x55, 0x66}), 0,
         {13, 0x10, 2, 0xA1, 0xA2, 0x2F, 3, 0xB1, 0x55, 0x66, 0x20, 1, 0xC1}},
        {"mode 3 refuses words past the TLV", VUD_TLV_MODE_FROM_IMAGE, TlvItem(3, 0x2F, 2, {0x55, 0x66}),
         VUD_INDEX_OUT_OF_RANGE, kPfa},
        {"mode 3 without words copies the source's", VUD_TLV_MODE_FROM_IMAGE, TlvItem(3, 0x10, 0, {}), 0,
         {13, 0x10, 2, 0xE1, 0xE2, 0x2F, 3, 0xB1, 0xB2, 0xB3, 0x20, 1, 0xC1}},
        {"unknown TLV", VUD_TLV_MODE_FROM_IMAGE, TlvItem(3, 0x99, 0, {1}), VUD_TLV_NOT_FOUND, kPfa},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        VUD_IMAGE_HANDLE target = WordImage(VUD_IMAGE_PFA, kPfa);
        VUD_IMAGE_HANDLE source = WordImage(VUD_IMAGE_EEPROM, nvm);
        EXPECT_EQ(_VudModifyTlvInBuffer(device_, &c.Item.Body.Tlv, c.Mode, &target, &source), c.Status);
        EXPECT_EQ(ImageWords(target), c.After);
        _VudFreeImageHandle(&target);
        _VudFreeImageHandle(&source);
    }
}

TEST_F(PfaDevice, ModifyPfaWritesTheMapsTlvsToTheDevice)
{
    Words nvm(0x200, 0);
    nvm[0x40] = 0x100;
    const Words newPfa = {13, 0x10, 2, 0xE1, 0xE2, 0x2F, 3, 0xF1, 0xF2, 0xF3, 0x20, 1, 0xD1};
    std::copy(newPfa.begin(), newPfa.end(), nvm.begin() + 0x100);
    VUD_LIST map;
    VudListInitialize(&map);
    const VUD_NVMMAP_ITEM items[] = {TlvItem(1, 0x10, 0, {}), TlvItem(3, 0x10, 1, {0x77}), TlvItem(3, 0x2F, 0, {})};
    for (const VUD_NVMMAP_ITEM &item : items) {
        ASSERT_EQ(VudListAddItemData(&map, &item, sizeof(item)), 0u);
    }
    VUD_IMAGE_HANDLE pfa = WordImage(VUD_IMAGE_PFA, DevicePfa(13));
    VUD_IMAGE_HANDLE image = WordImage(VUD_IMAGE_EEPROM, nvm);
    EXPECT_EQ(_VudModifyPfa(device_, &map, &pfa, &image, nullptr), 0u);
    EXPECT_EQ(DevicePfa(13), (Words{13, 0x10, 2, 0xA1, 0x77, 0x2F, 3, 0xF1, 0xF2, 0xF3, 0x20, 1, 0xC1}));
    // Nothing in the map: nothing written.
    VUD_LIST none;
    VudListInitialize(&none);
    EXPECT_EQ(_VudModifyPfa(device_, &none, &pfa, &image, nullptr), 0u);
    _VudFreeImageHandle(&pfa);
    _VudFreeImageHandle(&image);
    EXPECT_EQ(VudListFree(&map), 0u);
}

TEST_F(PfaDevice, WriteTlvListGoesOnAfterAFailure)
{
    VUD_IMAGE_HANDLE image = WordImage(VUD_IMAGE_PFA, {13, 0x10, 2, 1, 2, 0x49, 1, 5, 0x20, 1, 9});
    VUD_LIST types;
    VudListInitialize(&types);
    EXPECT_EQ(_VudWriteTlvListToDevice(device_, &types, &image), VUD_NO_UPDATE_FILE);
    uint16_t list[] = {0x49, 0x10, 0x20};
    for (uint16_t &type : list) {
        ASSERT_EQ(VudListAddItem(&types, &type), 0u);
    }
    // The feature-configuration type goes to the feature writer; the others
    // into the PFA, the last TLV ending on the PFA's last word excluded.
    EXPECT_EQ(_VudWriteTlvListToDevice(device_, &types, &image), VUD_INVALID_PARAMETER);
    EXPECT_EQ(DevicePfa(13), (Words{13, 0x10, 2, 1, 2, 0x2F, 3, 0xB1, 0xB2, 0xB3, 0x20, 1, 0xC1}));
    EXPECT_EQ(VudListFree(&types), 0u);
    _VudFreeImageHandle(&image);
}

TEST(PfaTlvCompare, ComparesTheLeadingType)
{
    uint16_t a[] = {0x10, 1};
    uint16_t b[] = {0x10, 2};
    uint16_t c[] = {0x11, 1};
    EXPECT_EQ(_VudCompareTlvType(a, b), 0u);
    EXPECT_EQ(_VudCompareTlvType(a, c), 1u);
    EXPECT_EQ(_VudCompareTlvType(a, nullptr), 1u);
}

}  // namespace
