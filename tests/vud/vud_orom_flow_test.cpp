// The option-ROM flows of a device whose flash holds a synthetic combo
// option ROM (legacy PXE, EFI, iSCSI and a CIVD record): the inventory of
// its components by both slot-6 readers and their lines in the text
// inventory, the update decision, and an update from an FLB built here,
// which writes and verifies the new image and leaves the flash outside
// the option-ROM area alone. The flash is an in-memory byte array behind a
// registered adapter record; the image helpers answer from their in-memory
// adapter (MAC type 70: the area starts at 0x2000 and runs to the flash end).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "devicemodel_fixture.h"
#include "flb_fixture.h"
#include "orom_fixture.h"
#include "test_adapter.h"
#include "vud_device_runflags.h"
#include "vud_gen_device.h"
#include "vud_inventory.h"
#include "vud_inventory_text.h"
#include "vud_orom.h"
#include "vud_test_support.h"
#include "wyx_fake_adapter.h"
#include "wyxeeprom.h"

namespace {

using flbfixture::Component;
using oromfixture::ImageShape;

// Makes the area 0x12000 - 0x2000 = 0x10000 bytes, the 65536 that the verification message prints
// as the device size.
constexpr uint32_t kStart = 0x2000;
constexpr uint32_t kFlashSize = 0x12000;
// Used for the fake adapter's identity and for the device entries of the FLB, so the built
// components belong to this device.
const WYX_4PART_DEVICE_ID kDevice = {0x8086, 0x1533, 0x8086, 0x0001};

std::vector<uint8_t> *g_flash = nullptr;
// Counts the calls of Flash8 alone, failed ones included; 16- and 32-bit reads leave it unchanged.
uint32_t g_byteReads = 0;

KEP_STATUS Flash8(KEP_ADAPTER_HANDLE, uint32_t Offset, uint8_t *Value)
{
    g_byteReads++;
    if (Offset >= g_flash->size()) {
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    *Value = (*g_flash)[Offset];
    return 0;
}

KEP_STATUS Flash16(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t *Value)
{
    // The last valid offset is the size less 2, since both bytes must lie inside the flash.
    if (Offset + 2 > g_flash->size()) {
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    *Value = oromfixture::Le16(g_flash->data() + Offset);
    return 0;
}

KEP_STATUS Flash32(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
{
    if (Offset + 4 > g_flash->size()) {
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    *Value = oromfixture::Le32(g_flash->data() + Offset);
    return 0;
}

KEP_STATUS FlashSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = static_cast<uint32_t>(g_flash->size());
    return 0;
}

KEP_STATUS ChecksumUpdated(KEP_ADAPTER_HANDLE) { return 0; }

uint32_t OromSupported(VUD_DEVICE *, bool *Supported)
{
    *Supported = true;
    return 0;
}

// The preboot words belong to another module; here they are written.
uint32_t PrebootWordsWritten(VUD_DEVICE *, void *, const uint8_t *, uint32_t, void *) { return 0; }

// A PXE image that carries the version and the test device's ID. In the flash and in the FLB it
// fills one 512-byte block.
std::vector<uint8_t> Pxe(uint8_t Major, uint8_t Minor, uint8_t Build)
{
    ImageShape shape;
    shape.Undi = true;
    shape.PxeVersion[0] = Major;
    shape.PxeVersion[1] = Minor;
    shape.PxeVersion[2] = Build;
    shape.Device = kDevice.DeviceId;
    return oromfixture::MakeImage(shape);
}

struct Seen {
    uint32_t Type;
    std::vector<uint8_t> Version;  // major, minor, build
    uint32_t Flags;
};

// Builds a device whose operation slots hold the real generic option-ROM functions over the
// in-memory flash. Only the support answer and the step after the update are replaced.
class OromFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        KEP_ADAPTER_FUNCTION_TABLE &table = record_->FunctionTable;
        table.ReadFlash8 = Flash8;
        table.ReadFlash16 = Flash16;
        table.ReadFlash32 = Flash32;
        table.GetFlashSize = FlashSize;
        table.UpdateEepromChecksum = ChecksumUpdated;
        _WyxResetEepromStateForTest();
        fake_.Kind(70, 0, kDevice.DeviceId);
        fake_.Vendor.SubsystemVendorId = kDevice.SubsystemVendorId;
        fake_.Vendor.SubsystemId = kDevice.SubsystemDeviceId;
        fake_.Eeprom[3] = 0;  // bit 11 clear: the flash is in use
        fake_.Eeprom[0x10] = 0;
        fake_.FlashSize = kFlashSize;
        fake_.Flash.assign(kFlashSize, 0xFF);
        g_flash = &fake_.Flash;
        VUD_FUNCTION *function = devices_.Add("0000:18:00.0", kDevice.DeviceId);
        ASSERT_NE(function, nullptr);
        // Connects the device record to the in-memory flash, through which its functions read and
        // write.
        function->AdapterNode->AdapterHandle = record_;
        device_ = devices_.Device(0);
        device_->Tdi.VudFuncIsOromSupported = OromSupported;
        device_->Tdi.VudFuncInventoryDeviceOrom = _VudGenInventoryOromCombo;
        device_->Tdi.VudFuncInventoryOrom = _VudGenInventoryOrom;
        device_->Tdi.VudFuncUpdateOrom = _VudGenUpdateOrom;
        device_->Tdi.VudFuncOromPostUpdateActions = PrebootWordsWritten;
        // Comes after the flash has been sized and erased, since it copies the chain into the
        // vector.
        PlaceChain();
    }
    void TearDown() override
    {
        // The record belongs to adapter_, so the device list gives it up before the members are
        // destroyed.
        devices_.Function(0, 0)->AdapterNode->AdapterHandle = nullptr;
        g_flash = nullptr;
        vudtest::ResetLibraryState();
    }

    // PXE 1.2.3, EFI 2.0.15, iSCSI 3.1.5, then the CIVD record 1.515.4.
    void PlaceChain()
    {
        std::vector<uint8_t> chain;
        // The version words read digit by digit: 0x2015 is 2.0.15 and 0x3105 is 3.1.5.
        oromfixture::Append(chain, {Pxe(1, 2, 3), oromfixture::EfiImage(0x8664, 0x2015),
                                    oromfixture::SignedImage("$iSCSI", 0x3105)});
        // Follows the three 512-byte images directly and therefore starts at kStart + 0x600, on a
        // 512-byte step.
        std::vector<uint8_t> civd = oromfixture::MakeCivd(kDeviceCivd, "Combo");
        chain.insert(chain.end(), civd.begin(), civd.end());
        std::memcpy(fake_.Flash.data() + kStart, chain.data(), chain.size());
    }

    std::vector<Seen> Components() const
    {
        std::vector<Seen> seen;
        for (VUD_LIST_NODE *node = VudListGetHead(&device_->Orom.Components); node != nullptr;
             node = VudListGetNext(node)) {
            const auto *c = static_cast<const VUD_OROM_COMPONENT *>(VudListGetItemData(node));
            // A component that is both on the device and in the new image shows its device
            // version; the image version appears only for one that the device lacks.
            const uint8_t *v = (c->Flags & VUD_OROM_COMPONENT_ON_DEVICE) != 0 ? c->DeviceVersion : c->ImageVersion;
            seen.push_back({c->Type, {v[0], v[1], v[2]}, c->Flags});
        }
        return seen;
    }

    // An FLB for the device: PXE 1.3.0 and EFI 2.0.16 with a CIVD, and the
    // rule that allows PXE with EFI.
    void WriteFlb()
    {
        std::vector<Component> components = {
            {WYX_IMAGE_TYPE_PXE, {kDevice}, Pxe(1, 3, 0), 1, 3, 0},
            {WYX_IMAGE_TYPE_UEFIX64, {kDevice}, oromfixture::EfiImage(0x8664, 0x2016), 2, 0, 16},
            {WYX_IMAGE_TYPE_CIVD, {kDevice}, oromfixture::MakeCivd(kImageCivd, "Combo")},
            {WYX_IMAGE_TYPE_COMBO_RULES, {}, flbfixture::RulesData({{kDevice.DeviceId, 0x3 | 0x8}})},
        };
        std::vector<uint8_t> flb = flbfixture::BuildFlb(components);
        std::FILE *file = std::fopen(flbPath_.c_str(), "wb");
        // An ASSERT in a helper ends the helper and not the test, so after a failure here the test
        // goes on without an image path.
        ASSERT_NE(file, nullptr);
        std::fwrite(flb.data(), 1, flb.size(), file);
        std::fclose(file);
        std::snprintf(device_->Orom.ImagePath, sizeof(device_->Orom.ImagePath), "%s", flbPath_.c_str());
        // Also sets the new CIVD. A test that needs another value has to assign it after this
        // call, as the decision and availability tests do.
        device_->Orom.Civd = kImageCivd;
    }

    // The new image's components: what the entry asks for.
    void AskFor(std::initializer_list<std::pair<uint32_t, std::vector<uint8_t>>> Wanted)
    {
        // Starts from all zeros, so a type that is not asked for goes in as 0.0.0.
        WYX_COMBO_VERSIONS versions = {};
        for (const auto &w : Wanted) {
            std::memcpy(versions.Slot[WyxGetVersionIndexForImageType(w.first)], w.second.data(), 3);
        }
        ASSERT_EQ(_VudSetOromVersions(device_, &versions), 0u);
    }

    // Printed as 1.515.4: the top byte 0x01, the middle word 0x0203 = 515 and the low byte 0x04.
    // The new image's 0x01020400 gives 1.516.0 in the same way.
    static constexpr uint32_t kDeviceCivd = 0x01020304u;
    static constexpr uint32_t kImageCivd = 0x01020400u;
    WyxFakeAdapter fake_;
    TestAdapter adapter_;
    KEP_ADAPTER_STRUCTURE *record_ = adapter_.Record();
    HandMadeDevices devices_;
    VUD_DEVICE *device_ = nullptr;
    // Made only for its directory, in which boot.flb is written. It has to stay declared before
    // flbPath_, whose initializer asks it for the path.
    vudtest::TempFile directory_{"", "unused"};
    std::string flbPath_ = directory_.Directory() + "/boot.flb";
};

TEST_F(OromFlow, BothDeviceReadersListTheChainsComponentsAndCivd)
{
    const struct {
        const char *Name;
        uint32_t (*Reader)(VUD_DEVICE *);
    } readers[] = {{"whole area", _VudGenInventoryOromCombo}, {"image by image", _VudGenInventoryOromOnDevice}};
    const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> expected = {
        {WYX_IMAGE_TYPE_PXE, {1, 2, 3}}, {WYX_IMAGE_TYPE_UEFIX64, {2, 0, 15}}, {WYX_IMAGE_TYPE_ISCSI, {3, 1, 5}}};
    for (const auto &r : readers) {
        SCOPED_TRACE(r.Name);
        (void)VudListFree(&device_->Orom.Components);
        // Together with the emptied list this makes the second reader find everything itself.
        device_->Orom.SecondVersion = 0;
        device_->Tdi.VudFuncInventoryDeviceOrom = r.Reader;
        ASSERT_EQ(_VudInventoryDeviceOrom(device_), 0u);
        EXPECT_EQ(device_->Orom.SecondVersion, kDeviceCivd);
        std::vector<Seen> seen = Components();
        // With the count equal and each expected type found, nothing is missing or added. The
        // order is left open, so the two readers may differ in it.
        ASSERT_EQ(seen.size(), expected.size());
        for (const auto &e : expected) {
            bool found = false;
            for (const Seen &s : seen) {
                if (s.Type == e.first) {
                    found = true;
                    EXPECT_EQ(s.Version, e.second) << "type " << e.first;
                    // Compared as a whole: a reader of the device must not mark a component as
                    // part of the new image.
                    EXPECT_EQ(s.Flags, VUD_OROM_COMPONENT_ON_DEVICE) << "type " << e.first;
                }
            }
            EXPECT_TRUE(found) << "type " << e.first;
        }
    }
}

TEST_F(OromFlow, TextInventoryPrintsTheComponentsOnTheDeviceAndInTheUpdate)
{
    WriteFlb();
    ASSERT_EQ(_VudInventoryDeviceOrom(device_), 0u);
    AskFor({{WYX_IMAGE_TYPE_PXE, {1, 3, 0}}, {WYX_IMAGE_TYPE_UEFIX64, {2, 0, 16}}});
    // Set by hand, so the printing is tested without the decision.
    device_->Orom.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
    device_->Flags |= VUD_FLAG_SELECTED;
    devices_.Function(0, 0)->Flags |= VUD_FLAG_SELECTED;
    vudtest::LogCapture log;
    ASSERT_EQ(_VudLogInventoryDeviceText(device_), 0u);
    std::string text = log.Text();
    // Lines with a computed checksum are matched only up to the word "checksum ". The two CIVD
    // lines differ by value: 1.515.4 on the device, 1.516.0 in the update.
    for (const char *line : {"\t  CIVD                 : 1.515.4\n", "\t  PXE                  : 1.2.3, checksum ",
                             "\t  EFI                  : 2.0.15, checksum None\n",
                             "\t  ISCSI                : 3.1.5, checksum ", "\t  CIVD                 : 1.516.0\n",
                             "\t  PXE                  : 1.3.0\n", "\t  EFI                  : 2.0.16\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }
}

TEST_F(OromFlow, DecisionByCivdAndComponents)
{
    WriteFlb();
    ASSERT_EQ(_VudInventoryDeviceOrom(device_), 0u);
    // One older component alone gives action 3 with comment 3. The downgrade switch turns this
    // into 2, and so does a newer component next to the older one. A higher CIVD or a dropped
    // iSCSI is enough for 2 as well.
    const struct {
        const char *Name;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Image;
        uint32_t Civd;
        bool Downgrade;
        uint32_t RunFlags;
        uint64_t Expected;
    } cases[] = {
        {"equal", {{1, {1, 2, 3}}, {7, {2, 0, 15}}, {3, {3, 1, 5}}}, kDeviceCivd, false, 0, 1},
        {"equal, skip verification", {{1, {1, 2, 3}}, {7, {2, 0, 15}}, {3, {3, 1, 5}}}, kDeviceCivd, false,
         VUD_RUN_SKIP_VERIFY, VUD_ACTION_AND_COMMENT(3, 2)},
        {"equal components, higher CIVD", {{1, {1, 2, 3}}, {7, {2, 0, 15}}, {3, {3, 1, 5}}}, kImageCivd, false, 0, 2},
        {"component removed", {{1, {1, 2, 3}}, {7, {2, 0, 15}}}, kImageCivd, false, 0, 2},
        {"older alone", {{1, {1, 2, 2}}, {7, {2, 0, 15}}, {3, {3, 1, 5}}}, kImageCivd, false, 0,
         VUD_ACTION_AND_COMMENT(3, 3)},
        {"older with downgrade", {{1, {1, 2, 2}}, {7, {2, 0, 15}}, {3, {3, 1, 5}}}, kImageCivd, true, 0, 2},
        {"older then newer", {{1, {1, 2, 2}}, {7, {2, 0, 16}}, {3, {3, 1, 5}}}, kImageCivd, false, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        for (VUD_LIST_NODE *n = VudListGetHead(&device_->Orom.Components); n != nullptr; n = VudListGetNext(n)) {
            auto *record = static_cast<VUD_OROM_COMPONENT *>(VudListGetItemData(n));
            // Takes back what an earlier case asked for. Otherwise iSCSI would still count as part
            // of the image in "component removed".
            record->Flags &= ~VUD_OROM_COMPONENT_IN_IMAGE;
        }
        WYX_COMBO_VERSIONS versions = {};
        for (const auto &w : c.Image) {
            std::memcpy(versions.Slot[WyxGetVersionIndexForImageType(w.first)], w.second.data(), 3);
        }
        ASSERT_EQ(_VudSetOromVersions(device_, &versions), 0u);
        // Replaces the value that WriteFlb stored, so each row decides between an equal and a
        // higher CIVD.
        device_->Orom.Civd = c.Civd;
        device_->Orom.DowngradeAllowed = c.Downgrade ? 1 : 0;
        // Cleared each time, or the skip-verification flag of the second row would stay set for
        // the rows after it.
        _VudResetRunFlagsStateForTest();
        VudSetFlag(c.RunFlags);
        EXPECT_EQ(_VudGenDetermineOromAction(device_, true), c.Expected);
    }
    _VudResetRunFlagsStateForTest();
}

// The availability check of the next run over the device list: the
// option ROM alone makes a device's update available, a device that has no
// option ROM to read offers nothing without failing the check, and a reader
// that fails ends it.
TEST_F(OromFlow, NextRunAvailabilityByTheOptionRom)
{
    using Reader = uint32_t (*)(VUD_DEVICE *);
    // Stands for a device that has an option ROM whose reading fails, as opposed to one with
    // nothing to read.
    const Reader failing = [](VUD_DEVICE *) -> uint32_t { return VUD_INVENTORY_ERROR; };
    const struct {
        const char *Name;
        bool Supported;  // the family's option-ROM support answer
        Reader Read;     // the device's option-ROM reader, none when null
        bool Flb;        // the entry names an FLB
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Image;
        uint32_t Civd;
        uint32_t Status;
        bool Available;
    } cases[] = {
        {"newer FLB", true, _VudGenInventoryOromCombo, true, {{1, {1, 3, 0}}, {7, {2, 0, 16}}}, kImageCivd, 0, true},
        {"FLB as on the device", true, _VudGenInventoryOromCombo, true,
         {{1, {1, 2, 3}}, {7, {2, 0, 15}}, {3, {3, 1, 5}}}, kDeviceCivd, 0, false},
        {"adapter without option ROM", false, _VudGenInventoryOromCombo, true, {{1, {1, 3, 0}}}, kImageCivd, 0, false},
        {"no option-ROM reader, no FLB", true, nullptr, false, {}, 0, 0, false},
        {"entry without FLB", true, _VudGenInventoryOromCombo, false, {}, 0, 0, false},
        {"reader fails", true, failing, true, {{1, {1, 3, 0}}}, kImageCivd, VUD_INVENTORY_ERROR, false},
    };
    // The two NVM operations succeed and do nothing, which leaves the option ROM as the only
    // source of an update.
    device_->Tdi.VudFuncReadETrackId = [](VUD_DEVICE *, uint32_t) -> uint32_t { return 0; };
    device_->Tdi.VudFuncGetNvmVersion = [](VUD_DEVICE *) -> uint32_t { return 0; };
    device_->Flags |= VUD_FLAG_MATCHED;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        (void)VudListFree(&device_->Orom.Components);
        device_->Orom.SecondVersion = 0;
        // Emptied so that the rows without an FLB do not inherit the path of an earlier row.
        device_->Orom.ImagePath[0] = '\0';
        device_->Tdi.VudFuncIsOromSupported = c.Supported ? OromSupported : nullptr;
        device_->Tdi.VudFuncInventoryDeviceOrom = c.Read;
        if (c.Flb) {
            WriteFlb();
        }
        WYX_COMBO_VERSIONS versions = {};
        for (const auto &w : c.Image) {
            std::memcpy(versions.Slot[WyxGetVersionIndexForImageType(w.first)], w.second.data(), 3);
        }
        ASSERT_EQ(_VudSetOromVersions(device_, &versions), 0u);
        // Must follow WriteFlb, which sets the higher CIVD. The row "FLB as on the device" needs
        // the device's own value here.
        device_->Orom.Civd = c.Civd;
        // Starts at the opposite of the expected value, so the check has to write the field in
        // both directions.
        device_->UpdateAvailable = c.Available ? 0 : 1;
        vudtest::LogCapture log(0xFFFFFFFF);
        EXPECT_EQ(_VudDetermineUpdateAvailability(devices_.List()), c.Status);
        // After a failed check the field is not looked at; the message must still be absent.
        if (c.Status == 0) {
            EXPECT_EQ(device_->UpdateAvailable, c.Available ? 1u : 0u);
        }
        EXPECT_EQ(log.Contains("Update available for: Orom \n"), c.Available) << log.Text();
    }
}

TEST_F(OromFlow, UpdateFromFlbWritesTheNewComboAndVerifiesIt)
{
    WriteFlb();
    ASSERT_EQ(_VudInventoryDeviceOrom(device_), 0u);
    AskFor({{WYX_IMAGE_TYPE_PXE, {1, 3, 0}}, {WYX_IMAGE_TYPE_UEFIX64, {2, 0, 16}}});
    // Marks the last byte before the area, so a write or erase that starts one byte too early
    // shows up in the comparison.
    fake_.Flash[kStart - 1] = 0x5A;  // outside the area
    std::vector<uint8_t> before(fake_.Flash.begin(), fake_.Flash.begin() + kStart);
    vudtest::LogCapture log;
    uint32_t mask = 0;
    ASSERT_EQ(_VudUpdateOromModule(device_, &mask), 0u) << log.Text();
    EXPECT_EQ(device_->Orom.Action.Action, VUD_ACTION_DONE);
    EXPECT_EQ(device_->Orom.Action.Result, 0u);
    EXPECT_TRUE(log.Contains("OROM verification finished")) << log.Text();
    // The versions are printed in hex without a leading zero: 0x01020304 becomes 1020304.
    EXPECT_TRUE(log.Contains("  Updated from 1020304 to 1020400\n")) << log.Text();
    EXPECT_EQ(std::vector<uint8_t>(fake_.Flash.begin(), fake_.Flash.begin() + kStart), before);
    // What the device holds now: the new PXE and EFI, no iSCSI, the new CIVD.
    (void)VudListFree(&device_->Orom.Components);
    ASSERT_EQ(_VudInventoryDeviceOrom(device_), 0u);
    EXPECT_EQ(device_->Orom.SecondVersion, kImageCivd);
    std::vector<Seen> seen = Components();
    // Two components and not three: the iSCSI image of the old chain is gone, because the new
    // combo does not contain it.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Type, WYX_IMAGE_TYPE_PXE);
    EXPECT_EQ(seen[0].Version, (std::vector<uint8_t>{1, 3, 0}));
    EXPECT_EQ(seen[1].Type, WYX_IMAGE_TYPE_UEFIX64);
    EXPECT_EQ(seen[1].Version, (std::vector<uint8_t>{2, 0, 16}));
}

TEST_F(OromFlow, ImageLargerThanTheAreaIsRefusedBeforeAnyWrite)
{
    WriteFlb();
    ASSERT_EQ(_VudInventoryDeviceOrom(device_), 0u);
    AskFor({{WYX_IMAGE_TYPE_PXE, {1, 3, 0}}, {WYX_IMAGE_TYPE_UEFIX64, {2, 0, 16}}});
    // An area of 1 KiB: the two 512-byte images and the CIVD record do not fit.
    fake_.FlashSize = kStart + 1024;
    // Only the size given to the image helpers shrinks. The vector keeps its full length, so the
    // comparison also covers the bytes behind the small area.
    std::vector<uint8_t> before = fake_.Flash;
    vudtest::LogCapture log;
    EXPECT_EQ(_VudGenUpdateOrom(device_), VUD_IMAGE_SIZE_MISMATCH);
    EXPECT_TRUE(log.Contains("\tOROM image size exceeds Flash size.\n")) << log.Text();
    EXPECT_EQ(fake_.Flash, before);
    // The call list is searched as well, because writing the same bytes back would leave the flash
    // equal.
    for (const std::string &call : fake_.Calls) {
        EXPECT_EQ(call.find("write"), std::string::npos) << call;
        EXPECT_EQ(call.find("erase"), std::string::npos) << call;
    }
}

TEST_F(OromFlow, ChainRunningPastTheAreaIsRefusedByTheReaders)
{
    // The first image claims more blocks than the area holds.
    std::vector<uint8_t> pxe = Pxe(1, 2, 3);
    // 255 * 512 = 130560 bytes, against an area of 0x4000 = 16384.
    pxe[oromfixture::kPcirAt + 0x10] = 0xFF;  // 255 blocks
    // The length byte of the ROM header is raised too, so both length fields make the same claim.
    pxe[2] = 0xFF;
    std::memcpy(fake_.Flash.data() + kStart, pxe.data(), pxe.size());
    fake_.FlashSize = kStart + 0x4000;
    fake_.Flash.resize(kStart + 0x4000);
    // Taken after the resize, so that it compares with the shortened flash.
    std::vector<uint8_t> before = fake_.Flash;
    EXPECT_EQ(_VudGenInventoryOromCombo(device_), VUD_OUT_OF_MEMORY);
    // The refusal leaves no half-built list behind.
    EXPECT_EQ(VudListGetSize(&device_->Orom.Components), 0u);
    // The module's inventory then asks for an update that rewrites the area;
    // reading changed nothing.
    WriteFlb();
    // The module's inventory turns the reader's failure into success plus a required update, so a
    // damaged area can still be rewritten.
    EXPECT_EQ(_VudInventoryOrom(device_), 0u);
    EXPECT_EQ(device_->Orom.Action.Action, VUD_ACTION_UPDATE_REQUIRED);
    EXPECT_EQ(fake_.Flash, before);
}

TEST_F(OromFlow, VerificationOfAnImageLargerThanTheAreaFailsBeforeReading)
{
    // One byte more than the area holds: 65536 + 1 = 65537.
    std::vector<uint8_t> image(kFlashSize - kStart + 1, 0);
    g_byteReads = 0;
    vudtest::LogCapture log;
    EXPECT_EQ(_VudVerifyOrom(device_, image.data(), static_cast<uint32_t>(image.size()), nullptr),
              VUD_DIFFERENCE_FOUND);
    // No byte was read, so the size alone decided.
    EXPECT_EQ(g_byteReads, 0u);
    EXPECT_TRUE(log.Contains("OROM and buffer image size verification error (Device=65536, Buffer=65537).\n"))
        << log.Text();
    // The area itself compares equal; one changed byte is found.
    std::vector<uint8_t> area(fake_.Flash.begin() + kStart, fake_.Flash.begin() + kStart + 0x800);
    // An image shorter than the area is fine; only its own 0x800 bytes are compared.
    EXPECT_EQ(_VudVerifyOrom(device_, area.data(), static_cast<uint32_t>(area.size()), nullptr), 0u);
    // Flipping one bit makes the byte differ whatever it held, and the message has to name this
    // offset.
    area[0x321] ^= 1;
    EXPECT_EQ(_VudVerifyOrom(device_, area.data(), static_cast<uint32_t>(area.size()), nullptr),
              VUD_DIFFERENCE_FOUND);
    EXPECT_TRUE(log.Contains("Difference found at offset 0x321 [")) << log.Text();
}

TEST_F(OromFlow, PreservationCopiesTheAreaIntoTheNewImageAsFarAsItReaches)
{
    // Shorter than the 0x10000-byte area, so the buffer's size has to limit the copy. The 0xEE
    // filler lets bytes left uncopied stand out.
    std::vector<uint8_t> buffer(0x800, 0xEE);
    VUD_IMAGE_HANDLE image = {};
    image.Kind = VUD_IMAGE_FLASH;
    // The vector keeps ownership of the memory, so this handle is not given to
    // _VudFreeImageHandle.
    image.Data = buffer.data();
    image.DataSize = static_cast<uint32_t>(buffer.size());
    ASSERT_EQ(_VudPreserveOrom(device_, &image), 0u);
    EXPECT_EQ(buffer, std::vector<uint8_t>(fake_.Flash.begin() + kStart, fake_.Flash.begin() + kStart + 0x800));
}

TEST_F(OromFlow, CivdScanFindsTheRecordOnA512ByteStep)
{
    const struct {
        const char *Name;
        uint8_t NameLength;
        bool Place;
        uint32_t Status;
        uint32_t Version;
    } cases[] = {
        {"record", 5, true, 0, kDeviceCivd},
        {"name too long", 32, true, VUD_INVENTORY_ERROR, 0},
        {"no record", 5, false, 0, 0},
    };
    // 0x2000 + 0x600 = 0x2600, directly behind the three images of PlaceChain.
    constexpr uint32_t kCivdAt = kStart + 3 * 512;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Writes the chain anew, which undoes the bytes that the previous case changed.
        PlaceChain();
        // The name length of the record. 5 fits "Combo"; 32 is refused with an error, not
        // shortened.
        fake_.Flash[kCivdAt + 9] = c.NameLength;
        if (!c.Place) {
            // Spoils the first byte of the record, so the scan no longer recognizes it. A missing
            // record is not an error: the status stays 0.
            fake_.Flash[kCivdAt] = 0;
        }
        EXPECT_EQ(_VudGetCivd(device_), c.Status);
        // The first case leaves a version in the record, so the zeros expected after it show that
        // the scan clears it both on an error and when nothing is found.
        EXPECT_EQ(WyxGetCivdVersion(&device_->Orom.CivdRecord), c.Version);
    }
}

}  // namespace
