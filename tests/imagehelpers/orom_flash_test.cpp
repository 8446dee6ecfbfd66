// Versions and capability bits of the option ROM in an adapter's flash, read
// through the access table from an in-memory adapter, and the versions of
// image buffers (option ROM or FLB).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orom_fixture.h"
#include "wyx_fake_adapter.h"
#include "wyxcivd.h"
#include "wyxeeprom.h"
#include "wyxorom.h"

using namespace oromfixture;

namespace {

const uint32_t kStart = 0x2000;

class OromFlash : public ::testing::Test {
protected:
    void SetUp() override
    {
        _WyxResetEepromStateForTest();
        fake.Kind(31, 0, 0x1533);  // option ROM at 0x2000 up to the flash end
        fake.Eeprom[3] = 0;
        fake.Eeprom[0x10] = 0;
        fake.FlashSize = kStart + 0x4000;
        fake.ModuleBase = kStart;
    }
    void Place(const std::vector<uint8_t> &Chain, uint32_t At = kStart)
    {
        memcpy(fake.Flash.data() + At, Chain.data(), Chain.size());
    }
    KEP_STATUS Read()
    {
        memset(&versions, 0xCC, sizeof(versions));
        capabilities = 0xCCCC;
        return WyxGetAdapterFlashFirmwareVersions(fake.Handle(), &versions, &capabilities);
    }
    void ExpectSlot(uint32_t Slot, uint8_t A, uint8_t B, uint8_t C)
    {
        const uint8_t expected[4] = {A, B, C, 0};
        EXPECT_EQ(0, memcmp(expected, versions.Slot[Slot], 4))
            << "slot " << Slot << ": " << (int)versions.Slot[Slot][0] << "." << (int)versions.Slot[Slot][1] << "."
            << (int)versions.Slot[Slot][2];
    }
    // "$CLP" of four blocks with an iSCSI image at slot 19, two x64 UEFI
    // images, FCode, and a legacy image that is not PXE.
    std::vector<uint8_t> Combo()
    {
        std::vector<uint8_t> clp = SignedImage("$CLP", 0x1203, 4);
        std::vector<uint8_t> iscsi = SignedImage("$iSCSI", 0x2104);
        memcpy(&clp[1536], iscsi.data(), 512);
        SetSlot(clp.data(), WYX_OROM_SLOT_19, 1536, 1);
        ImageShape fcode;
        fcode.CodeType = 1;
        fcode.Revision = 0x0102;
        std::vector<uint8_t> chain;
        Append(chain, {clp, EfiImage(0x8664, 0x0215), EfiImage(0x8664, 0x0215), MakeImage(fcode), MakeImage({})});
        return chain;
    }
    WyxFakeAdapter fake;
    WYX_COMBO_VERSIONS versions;
    uint16_t capabilities = 0;
};

TEST_F(OromFlash, ComboVersionsAndCapabilities)
{
    Place(Combo());
    ASSERT_EQ(0u, Read());
    EXPECT_EQ(WYX_CAPABILITY_CLP | WYX_CAPABILITY_ISCSI | WYX_CAPABILITY_UEFI_X64 | WYX_CAPABILITY_LEGACY,
              capabilities);
    ExpectSlot(0, 1, 2, 3);
    ExpectSlot(1, 1, 2, 3);        // the CLP version stands for iSCSI
    ExpectSlot(3, 0, 2, 15);       // decimal build
    ExpectSlot(15, 0, 2, 0x15);    // the second x64 image: the revision as it is
    ExpectSlot(16, 0x01, 0x02, 0);  // FCode: the revision's bytes swapped
    ExpectSlot(2, 0, 0, 0);
    EXPECT_GT(fake.ModuleReads, 0u);
}

TEST_F(OromFlash, ByteReadsWhenModuleReadsFail)
{
    Place(Combo());
    fake.ModuleReadFails = true;
    ASSERT_EQ(0u, Read());
    EXPECT_EQ(0xD8, capabilities);
    ExpectSlot(15, 0, 2, 0x15);
    EXPECT_EQ(0u, fake.SerialReads);
}

TEST_F(OromFlash, HeadersPastTheFlashSizeComeFromSerialReads)
{
    // A 40-gigabit adapter: the area is the option-ROM module, larger than
    // the flash size the access layer reports.
    fake.Kind(0x50001, 5, 0x1572);
    fake.Eeprom[5] = kStart;
    fake.ModuleSize = 0x4000;
    fake.FlashSize = kStart + 0x400;
    fake.ModuleReadFails = true;
    ImageShape pxe;
    pxe.Undi = true;
    pxe.PxeVersion[0] = 1;
    pxe.PxeVersion[1] = 2;
    pxe.PxeVersion[2] = 3;
    std::vector<uint8_t> chain;
    Append(chain, {SignedImage("$iFCoE", 0x1100), EfiImage(0xAA64, 0x0321), EfiImage(0x1C2, 0x0101), MakeImage(pxe)});
    Place(chain);
    ASSERT_EQ(0u, Read());
    EXPECT_GT(fake.SerialReads, 0u);
    EXPECT_EQ(WYX_CAPABILITY_FCOE | WYX_CAPABILITY_UEFI_AARCH64 | WYX_CAPABILITY_UEFI_IA32 | WYX_CAPABILITY_PXE,
              capabilities);
    ExpectSlot(4, 1, 1, 0);
    ExpectSlot(8, 0, 3, 21);
    ExpectSlot(7, 0, 1, 1);
    ExpectSlot(2, 1, 2, 3);
}

TEST_F(OromFlash, DirectoryImages)
{
    // "$LDR" with a 40G interface image (slot 46) and "$ISE" (slot 19)
    // behind it; "$ISE" names its iSCSI image (slot 19) and an OCD (46).
    std::vector<uint8_t> ldr = SignedImage("$LDR", 0x1500);
    SetSlot(ldr.data(), WYX_OROM_SLOT_46, 512, 1);
    SetSlot(ldr.data(), WYX_OROM_SLOT_19, 1024, 1);
    std::vector<uint8_t> ise = SignedImage("$ISE", 0x1600);
    SetSlot(ise.data(), WYX_OROM_SLOT_19, 512, 1);
    SetSlot(ise.data(), WYX_OROM_SLOT_46, 1024, 1);
    std::vector<uint8_t> chain;
    Append(chain, {ldr, SignedImage("$SC40", 0x1700), ise, SignedImage("$iSCSI", 0x1800), SignedImage("$OCD", 0x1900)});
    Place(chain);
    ASSERT_EQ(0u, Read());
    ExpectSlot(10, 1, 5, 0);
    ExpectSlot(12, 1, 7, 0);
    ExpectSlot(11, 1, 6, 0);
    ExpectSlot(9, 1, 9, 0);
    ExpectSlot(1, 1, 8, 0);  // the "$ISE" version, then the iSCSI image's own
    EXPECT_EQ(WYX_CAPABILITY_CLP | WYX_CAPABILITY_ISCSI | WYX_CAPABILITY_OCD, capabilities);
}

TEST_F(OromFlash, WalkEndsOnAZeroSizeOrOversizedImage)
{
    std::vector<uint8_t> first = SignedImage("$iSCSI", 0x1000);
    PutLe16(&first[kPcirAt + 0x10], 0);
    std::vector<uint8_t> chain;
    Append(chain, {first, SignedImage("$iFCoE", 0x1000)});
    Place(chain);
    ASSERT_EQ(0u, Read());
    EXPECT_EQ(WYX_CAPABILITY_ISCSI, capabilities);
    PutLe16(&chain[kPcirAt + 0x10], 0x7FFF);
    Place(chain);
    ASSERT_EQ(0u, Read());
    EXPECT_EQ(WYX_CAPABILITY_ISCSI, capabilities);
    // Nothing at the start: no versions, no bits.
    std::fill(fake.Flash.begin(), fake.Flash.end(), 0xFF);
    ASSERT_EQ(0u, Read());
    EXPECT_EQ(0, capabilities);
    EXPECT_FALSE(WyxIsComponentVersionSet(&versions, 0));
}

TEST_F(OromFlash, Failures)
{
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetAdapterFlashFirmwareVersions(fake.Handle(), nullptr, &capabilities));
    fake.LocationFails = true;
    EXPECT_EQ(WYX_STATUS_INVALID_ADAPTER, Read());
    fake.LocationFails = false;
    fake.FlashSize = kStart + 63;
    EXPECT_EQ(WYX_STATUS_FLASH_OPERATION_FAILED, Read());
    fake.FlashSize = kStart + 0x4000;
    Place(Combo());
    fake.ModuleReadFails = true;
    fake.Flash8Fails.insert(kStart + 2048 + kPcirAt + 0x12);  // the first x64 image's revision
    EXPECT_EQ(WYX_STATUS_FLASH_OPERATION_FAILED, Read());
    ExpectSlot(0, 1, 2, 3);  // the slots filled before the failure stay
}

TEST_F(OromFlash, CivdFromFlash)
{
    WYX_CIVD civd;
    std::vector<uint8_t> record = MakeCivd(0x0A0B0C0D, "flash");
    Place(Combo());
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxGetCivdFromFlash(fake.Handle(), &civd));
    Place(record, kStart + 0x1000);
    ASSERT_EQ(0u, WyxGetCivdFromFlash(fake.Handle(), &civd));
    EXPECT_EQ(0x0A0B0C0Du, WyxGetCivdVersion(&civd));
    fake.Flash[kStart + 0x1000 + 20] ^= 1;
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxGetCivdFromFlash(fake.Handle(), &civd));
    fake.Flash[kStart + 0x1000 + 20] ^= 1;
    fake.Flash8Fails.insert(kStart + 0x1000 + 5);
    EXPECT_EQ(WYX_STATUS_FLASH_OPERATION_FAILED, WyxGetCivdFromFlash(fake.Handle(), &civd));
    // Past the option-ROM area it is not looked for.
    fake.Flash8Fails.clear();
    fake.FlashSize = kStart + 0x1000;
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxGetCivdFromFlash(fake.Handle(), &civd));
    fake.Kind(51, 0, 0x10A7);  // no option-ROM area
    EXPECT_EQ(WYX_STATUS_FLASH_OPERATION_FAILED, WyxGetCivdFromFlash(fake.Handle(), &civd));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetCivdFromFlash(fake.Handle(), nullptr));
}

TEST_F(OromFlash, VersionsFromImageBuffers)
{
    std::vector<uint8_t> chain = Combo();
    ASSERT_EQ(0u, WyxGetVersionsFromImage(fake.Handle(), chain.data(), (uint32_t)chain.size(), &versions));
    ExpectSlot(0, 1, 2, 3);
    ExpectSlot(3, 0, 2, 15);

    const WYX_4PART_DEVICE_ID ours = {0x8086, 0x1533, 0x8086, 0x0001};
    const WYX_4PART_DEVICE_ID other = {0x8086, 0x1000, 0x8086, 0x0001};
    std::vector<uint8_t> flb;
    struct {
        uint32_t Type;
        const WYX_4PART_DEVICE_ID *Device;
        uint8_t Major;
    } parts[] = {{1, &ours, 4}, {1, &other, 9}, {7, &ours, 5}, {15, &ours, 6}, {12, &ours, 7}};
    for (const auto &p : parts) {
        std::vector<uint8_t> bytes(512, 0);
        uint32_t space = (uint32_t)bytes.size();
        uint8_t data[16] = {};
        ASSERT_EQ(0u, WyxAddFlbComponent(bytes.data(), &space, p.Type, "c", p.Device, 1, data, sizeof(data)));
        bytes.resize(space);
        EXPECT_EQ(0u, WyxSetFlbComponentVersion(bytes.data(), p.Major, 1, 2));
        flb.insert(flb.end(), bytes.begin(), bytes.end());
    }
    ASSERT_EQ(0u, WyxGetVersionsFromImage(fake.Handle(), flb.data(), (uint32_t)flb.size(), &versions));
    ExpectSlot(2, 4, 1, 2);
    ExpectSlot(3, 5, 1, 2);
    ExpectSlot(13, 0, 0, 0);  // shared 10G is not reported from an FLB
    ExpectSlot(4, 0, 0, 0);

    WYX_IMAGE_TYPE_LIST list;
    ASSERT_EQ(0u, WyxListFlbImageTypes(flb.data(), (uint32_t)flb.size(), &list));
    EXPECT_EQ(1u, list.Types[0]);
    EXPECT_EQ(7u, list.Types[1]);
    EXPECT_EQ(0u, list.Types[2]);  // shared 10G's mask reads back as type 0
    EXPECT_EQ(WYX_STATUS_WYX_ERROR, WyxListFlbImageTypes(flb.data(), (uint32_t)flb.size() - 1, &list));

    PutLe32(&flb[WYX_FLB_HEADER_TYPE_MASK], 0x1000000);  // a compressed master first
    EXPECT_EQ(0u, WyxUpdateFlbHeaderChecksum(flb.data()));
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE,
              WyxGetVersionsFromImage(fake.Handle(), flb.data(), (uint32_t)flb.size(), &versions));
    std::vector<uint8_t> other2(64, 0);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetVersionsFromImage(fake.Handle(), other2.data(), 64, &versions));
    std::vector<uint8_t> broken = Combo();
    broken.resize(1000);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE,
              WyxGetVersionsFromImage(fake.Handle(), broken.data(), 1000, &versions));
}

}  // namespace
