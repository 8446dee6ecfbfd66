// Devices in firmware recovery mode: a 40-gigabit adapter of a simulated
// host whose family answers the firmware-mode query with recovery gets the
// generic recovery operations in its table, and those inventory it, check
// the configured image and build the recovery image (which is released
// whenever the manufacturing data cannot be carried over). The recovery
// preservation table and the PBA carry-over are checked on their own.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../vud/vud_test_support.h"
#include "device_priv_i.h"
#include "devicegen_i.h"
#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "program_runner.h"
#include "test_adapter.h"
#include "vud_device_filter.h"
#include "vud_device_image.h"
#include "vud_device_init.h"
#include "vud_eepmap.h"
#include "vud_device_list.h"
#include "vud_family_device_rules.h"
#include "vud_family_table.h"
#include "vud_image.h"
#include "vud_image_access.h"
#include "vud_nvm_location.h"
#include "vud_recovery.h"

namespace {

// ---- The table ------------------------------------------------------------------------

// The recovery rows of the families, the 40-gigabit family's first, then
// the 10-gigabit family's; the other families have none.
constexpr uint32_t kRecoveryRows = 7;

std::vector<const VUD_RECOVERY_CONFIG_RECORD *> RecoveryRows()
{
    std::vector<const VUD_RECOVERY_CONFIG_RECORD *> rows;
    for (KEP_MODULE_ID module : {KEP_MODULE_ID_40G, KEP_MODULE_ID_10G, KEP_MODULE_ID_1G, KEP_MODULE_ID_100G}) {
        const VUD_FAMILY_FILLER_ROW *family = _VudFindFamilyFillers(module);
        const VUD_FAMILY_DEVICE_RULES *rules = family != nullptr ? family->DeviceRules : nullptr;
        for (uint32_t i = 0; rules != nullptr && i < rules->RecoveryRowCount; i++) {
            rows.push_back(&rules->RecoveryRows[i]);
        }
    }
    return rows;
}

const VUD_RECOVERY_CONFIG_RECORD &RecoveryRow(uint32_t Index)
{
    static const std::vector<const VUD_RECOVERY_CONFIG_RECORD *> rows = RecoveryRows();
    return *rows.at(Index);
}

TEST(RecoveryTable, EveryRowIsFoundThroughItsFamily)
{
    std::vector<const VUD_RECOVERY_CONFIG_RECORD *> rows = RecoveryRows();
    ASSERT_EQ(kRecoveryRows, rows.size());
    // Each row of the image kind is the one the look-up by its MAC type and
    // kind finds, the first row of its MAC type the one of the device kind.
    for (const VUD_RECOVERY_CONFIG_RECORD *row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row->MacType << " kind " << row->Kind);
        const VUD_RECOVERY_CONFIG_RECORD *found = nullptr;
        EXPECT_EQ(0u, _VudFindRecoveryDeviceConfigRecord(row->MacType, row->Kind, &found));
        if (row->Kind == VUD_RECOVERY_KIND_IMAGE) {
            EXPECT_EQ(row, found);
        }
        EXPECT_EQ(0u, _VudFindRecoveryDeviceConfigRecord(row->MacType, VUD_RECOVERY_KIND_DEVICE, &found));
        EXPECT_EQ(row->MacType, found->MacType);
        EXPECT_TRUE(found == row || found + 1 == row) << "the first row of the MAC type";
    }
}

TEST(RecoveryTable, RowsInOrderWithTheirArrays)
{
    const struct {
        uint64_t MacType;
        uint32_t Kind;
        uint32_t Preserve;
        uint32_t Crc;
    } rows[kRecoveryRows] = {
        {KEP_MAC_TYPE_40G_GENERATION_2, 0, 4, 4},      {KEP_MAC_TYPE_40G_GENERATION_2, 0xA000, 4, 4},
        {KEP_MAC_TYPE_40G_GENERATION_1, 0, 5, 4},      {KEP_MAC_TYPE_40G_GENERATION_1, 0xA000, 5, 4},
        {KEP_MAC_TYPE_10G_J47EM_X, 0xA000, 3, 0},      {KEP_MAC_TYPE_10G_J47EM_A, 0xA000, 3, 0},
        {KEP_MAC_TYPE_10G_J47, 0xA000, 3, 0},
    };
    ASSERT_EQ(kRecoveryRows, RecoveryRows().size());
    for (uint32_t i = 0; i < kRecoveryRows; i++) {
        SCOPED_TRACE(i);
        const VUD_RECOVERY_CONFIG_RECORD &row = RecoveryRow(i);
        EXPECT_EQ(rows[i].MacType, row.MacType);
        EXPECT_EQ(rows[i].Kind, row.Kind);
        EXPECT_EQ(rows[i].Preserve, row.PreserveCount);
        EXPECT_EQ(rows[i].Crc, row.CrcCount);
        EXPECT_EQ(rows[i].Crc == 0, row.CrcAreas == nullptr);
        for (uint32_t r = 0; r < row.PreserveCount; r++) {
            EXPECT_EQ(0xFFFF, row.Preserve[r].Mask);
        }
    }
    // The rows of one MAC type share their CRC areas; the 10-gigabit rows
    // one preserve list.
    EXPECT_EQ(RecoveryRow(0).CrcAreas, RecoveryRow(1).CrcAreas);
    EXPECT_EQ(RecoveryRow(4).Preserve, RecoveryRow(6).Preserve);

    // A few records: the first generation's manageability MAC address on the
    // device and in the image, a 10-gigabit MAC address, a CRC area.
    const VUD_PRESERVE_RECORD &onDevice = RecoveryRow(2).Preserve[3];
    EXPECT_EQ(111u, onDevice.Id);
    EXPECT_EQ(VUD_LOCATION_POINTER, onDevice.Location.Type);
    EXPECT_EQ(0x59u, onDevice.Location.Offset1);
    EXPECT_EQ(9u, onDevice.Location.Offset2);
    EXPECT_EQ(nullptr, onDevice.Function);
    const VUD_PRESERVE_RECORD &inImage = RecoveryRow(3).Preserve[3];
    EXPECT_EQ(111u, inImage.Id);
    EXPECT_EQ(VUD_LOCATION_SUBMODULE, inImage.Location.Type);
    EXPECT_EQ(0x48u, inImage.Location.Offset1);
    EXPECT_EQ(0x17u, inImage.Location.Offset2);
    EXPECT_EQ(1u, inImage.Location.Offset3);
    EXPECT_NE(nullptr, inImage.Function);
    const VUD_PRESERVE_RECORD &tenGigabit = RecoveryRow(6).Preserve[2];
    EXPECT_EQ(3u, tenGigabit.Id);
    EXPECT_EQ(3u, tenGigabit.Size);
    EXPECT_EQ(0xAu, tenGigabit.Location.Offset1);
    EXPECT_EQ(1u, tenGigabit.Location.Offset2);
    const VUD_NVM_LOCATION &crc = RecoveryRow(2).CrcAreas[1];
    EXPECT_EQ(VUD_LOCATION_POINTER, crc.Type);
    EXPECT_EQ(0xEu, crc.Offset1);
}

TEST(RecoveryTable, LookUpByMacTypeAndKind)
{
    const struct {
        uint64_t MacType;
        uint32_t Kind;
        uint32_t Status;
        int Row;
    } cases[] = {
        {KEP_MAC_TYPE_40G_GENERATION_1, 0, 0, 2},
        {KEP_MAC_TYPE_40G_GENERATION_1, 0xA000, 0, 3},
        {KEP_MAC_TYPE_40G_GENERATION_2, 0xA000, 0, 1},
        {KEP_MAC_TYPE_10G_J47, 0, 0, 6},  // kind 0: the first row of the MAC type
        {KEP_MAC_TYPE_10G_J47, 0xA000, 0, 6},
        {KEP_MAC_TYPE_10G_J47, 0x1234, VUD_INVALID_PARAMETER, -1},
        {0x70001, 0, VUD_INVALID_PARAMETER, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.MacType << " kind " << c.Kind);
        const VUD_RECOVERY_CONFIG_RECORD *row = nullptr;
        EXPECT_EQ(c.Status, _VudFindRecoveryDeviceConfigRecord(c.MacType, c.Kind, &row));
        EXPECT_EQ(c.Row < 0 ? nullptr : &RecoveryRow(c.Row), row);
        EXPECT_EQ(c.Status, _VudFindRecoveryDeviceConfigRecord(c.MacType, c.Kind, nullptr));
    }
}

// ---- A 40-gigabit adapter in recovery mode ----------------------------------------------

uint32_t g_flashSize = 0;
KEP_STATUS g_validation = KEP_SUCCESS;
uint32_t g_validations = 0;
bool g_secureAreaReadable = true;
std::vector<uint16_t> g_words;  // the damaged device's NVM words

KEP_STATUS RecoveryMode(KEP_ADAPTER_HANDLE, uint32_t *Mode)
{
    *Mode = 4;
    return KEP_SUCCESS;
}

KEP_STATUS InRecovery(KEP_DEVICE_LOCATION Location, void *Device, KEP_ADAPTER_HANDLE *Handle, uint32_t Flags)
{
    KEP_STATUS status = KepInitializeAdapter(Location, Device, Handle, Flags);
    if (status == KEP_SUCCESS && Location.Bus == 0x18) {
        _KepGetAdapterStructure(*Handle)->FunctionTable.GetFirmwareRecoveryMode = RecoveryMode;
    }
    return status;
}

KEP_STATUS FlashSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = g_flashSize;
    return g_flashSize == 0 ? KEP_STATUS_NOT_IMPLEMENTED : KEP_SUCCESS;
}

KEP_STATUS Serial(KEP_ADAPTER_HANDLE, void *Number)
{
    uint64_t serial = 0x0011223344556677ull;
    std::memcpy(Number, &serial, sizeof(serial));
    return KEP_SUCCESS;
}

KEP_STATUS Validate(KEP_ADAPTER_HANDLE, uint32_t, void *, uint32_t)
{
    g_validations++;
    return g_validation;
}

KEP_STATUS ReadWord(KEP_ADAPTER_HANDLE, uint32_t Word, uint16_t *Value)
{
    if (Word >= g_words.size()) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    *Value = g_words[Word];
    return KEP_SUCCESS;
}

KEP_STATUS EepromSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = static_cast<uint32_t>(g_words.size());
    return KEP_SUCCESS;
}

// The family's secure-area operation: the ETrack ID at word 0x40.
uint32_t SecureETrackId(VUD_DEVICE *Device)
{
    if (!g_secureAreaReadable) {
        return VUD_DEVICE_ERROR;
    }
    return _VudGenReadETrackIdFromSecureArea(Device, {VUD_LOCATION_WORD, 0x40, 0, 0, 0});
}

class RecoveryDeviceTest : public DeviceHostTest {
protected:
    RecoveryDeviceTest() : DeviceHostTest(kFamilyHost) {}
    void SetUp() override
    {
        DeviceHostTest::SetUp();
        g_flashSize = 0x200000;
        g_validation = KEP_SUCCESS;
        g_validations = 0;
        g_secureAreaReadable = true;
        g_words.assign(0x800, 0);
        g_words[0x40] = 0x1234;
        g_words[0x41] = 0x8000;
        // The secure area (pointer word 0x59) holds its manufacturing device
        // identification and image version (header bits 0 and 1), so that the
        // family's check of the manufacturing data lets an image build go on.
        g_words[0x59] = 0x0100;
        g_words[0x0101] = 0x0003;
        _BroxSetKepInitializeAdapterForTest(InRecovery);
        ASSERT_EQ(0u, VudGetDevicesList(&devices_));
        ASSERT_EQ(0u, VudFilterDevicesByPciSegmentBus(&devices_, "00:024"));
        ASSERT_EQ(0u, VudInitializeDevices(&devices_));
        device_ = Device(0);
        ASSERT_NE(nullptr, device_);
        KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(device_));
        ASSERT_NE(nullptr, record);
        record->FunctionTable.GetFlashSize = FlashSize;
        record->FunctionTable.ReadSerialNumber = Serial;
        record->FunctionTable.ValidateImageForUpdate = Validate;
        record->FunctionTable.ReadEeprom16 = ReadWord;
        record->FunctionTable.GetEepromSize = EepromSize;
        record->EepromInfo = {static_cast<uint32_t>(g_words.size()), 0, 1, 1, 0, 0, 0, 0, 0, 0};
        device_->Tdi.VudFuncReadETrackIdFromSecureArea = SecureETrackId;
        { std::ofstream(work_.Path() + "/nvm.bin", std::ios::binary) << std::string(4096, '\x5A'); }
        log_ = std::make_unique<vudtest::LogCapture>();
    }
    void TearDown() override
    {
        log_.reset();
        DeviceHostTest::TearDown();
    }
    void NewLog()
    {
        log_.reset();
        log_ = std::make_unique<vudtest::LogCapture>();
    }
    std::string Image() const { return work_.Path() + "/nvm.bin"; }

    VUD_DEVICE *device_ = nullptr;
    TempDirectory work_;
    std::unique_ptr<vudtest::LogCapture> log_;
};

TEST_F(RecoveryDeviceTest, FamilyInstallsTheRecoveryOperations)
{
    EXPECT_NE(0u, device_->Flags & VUD_FLAG_RECOVERY_MODE);
    EXPECT_EQ(KEP_MAC_TYPE_40G_GENERATION_1, KepGetMacType(_VudGetDeviceAdapterHandle(device_)));
    EXPECT_EQ(&_VudGenRecoveryInventoryNvm, device_->Tdi.VudFuncInventoryNvm);
    EXPECT_EQ(&_VudClearNvmVersion, device_->Tdi.VudFuncGetNvmVersion);
    EXPECT_EQ(&_VudGenRecoveryInventoryOrom, device_->Tdi.VudFuncInventoryOrom);
    EXPECT_EQ(&_VudGenRecoveryValidateImageSignature, device_->Tdi.VudFuncValidateImageSignature);
    EXPECT_EQ(&_VudGenRecoveryCreateNvmImage, device_->Tdi.VudFuncCreateNvmImage);

    // The lists of the adapter's MAC type: the image list with the CRC areas,
    // and the device list of the first row.
    VUD_PRESERVE_RECORD *imageList = nullptr, *deviceList = nullptr;
    VUD_NVM_LOCATION *crc = nullptr;
    uint32_t imageCount = 0, deviceCount = 0, crcCount = 0;
    EXPECT_EQ(0u, _VudGetRecoveryNvmArray(_VudGetDeviceAdapterHandle(device_), &imageList, &imageCount, &deviceList,
                                          &deviceCount, &crc, &crcCount));
    EXPECT_EQ(RecoveryRow(3).Preserve, imageList);
    EXPECT_EQ(5u, imageCount);
    EXPECT_EQ(RecoveryRow(2).Preserve, deviceList);
    EXPECT_EQ(5u, deviceCount);
    EXPECT_EQ(RecoveryRow(3).CrcAreas, crc);
    EXPECT_EQ(4u, crcCount);
}

TEST_F(RecoveryDeviceTest, InventoryOfTheNvm)
{
    const bool shadowRam = _VudIsShadowRamSupported(device_);
    const struct {
        const char *Name;
        bool ImageNamed;
        bool SecureArea;
        KEP_STATUS Validation;
        uint32_t Result;
        uint32_t Action, Comment;
        uint32_t Validations;
    } rows[] = {
        {"no image", false, true, KEP_SUCCESS, 0, VUD_ACTION_SKIP, VUD_COMMENT_NO_IMAGE, 0},
        {"valid image", true, true, KEP_SUCCESS, 0, VUD_ACTION_UPDATE_REQUIRED, VUD_COMMENT_RECOVERY_WRITE, 1},
        {"no signature check", true, true, KEP_STATUS_NOT_IMPLEMENTED, 0, VUD_ACTION_UPDATE_REQUIRED,
         VUD_COMMENT_RECOVERY_WRITE, 1},
        {"lower security revision", true, true, KEP_STATUS_LOWER_SECURITY_REVISION, VUD_LOWER_SECURITY_REVISION,
         VUD_ACTION_SKIP, VUD_COMMENT_ROLLBACK_BLOCKED, 1},
        {"invalid image", true, true, KEP_STATUS_NOT_ENOUGH_SPACE, VUD_NO_IMAGE_FILE, VUD_ACTION_SKIP,
         VUD_COMMENT_VALIDATION_FAILED, 1},
        {"secure area unreadable", false, false, KEP_SUCCESS, VUD_INVENTORY_ERROR, VUD_ACTION_SKIP,
         VUD_COMMENT_NO_IMAGE, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        NewLog();
        device_->Nvm.Action = {};
        device_->Previous.ETrackId = 0;
        std::snprintf(device_->Nvm.ImagePath, VUD_PATH_SIZE, "%s", row.ImageNamed ? Image().c_str() : "");
        g_secureAreaReadable = row.SecureArea;
        g_validation = row.Validation;
        g_validations = 0;
        EXPECT_EQ(row.Result, device_->Tdi.VudFuncInventoryNvm(device_, nullptr));
        EXPECT_EQ(row.Action, device_->Nvm.Action.Action);
        EXPECT_EQ(row.Comment, device_->Nvm.Action.ActionComment);
        EXPECT_EQ(row.Validations, g_validations);
        EXPECT_EQ(row.SecureArea ? 0x80001234u : 0u, device_->Eeprom.Versions.DeviceETrackId);
        EXPECT_EQ(row.Action == VUD_ACTION_UPDATE_REQUIRED ? 0x80001234u : 0u,
                  device_->Previous.ETrackId);
        EXPECT_STREQ("0011223344556677", device_->Eeprom.SerialNumber);
        EXPECT_EQ(0x200000u, device_->FlashSize);
        EXPECT_EQ(0u, device_->Eeprom.Versions.DeviceNvmVersion[0]);
        std::string log = shadowRam ? "\tShadow RAM inventory started.\n\tShadow RAM inventory finished.\n" : "";
        EXPECT_EQ(log, log_->Text());
    }

    // Without the flash size nothing else is read (neither the slot nor the
    // flash part the adapter identified at bring-up gives one).
    NewLog();
    g_flashSize = 0;
    _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(device_))->FlashInfo.FlashId = 0;
    EXPECT_EQ(VUD_INVENTORY_ERROR, device_->Tdi.VudFuncInventoryNvm(device_, nullptr));
    EXPECT_EQ("Error:   \tCan't read flash size.\n", log_->Text());
}

TEST_F(RecoveryDeviceTest, OptionRomGoesWithTheNvmImage)
{
    const struct {
        bool Nvm, Orom;
        uint32_t Action, Comment;
    } rows[] = {
        {true, true, VUD_ACTION_UPDATE_REQUIRED, VUD_COMMENT_RECOVERY_WRITE},
        {false, true, VUD_ACTION_NONE, 0},
        {true, false, VUD_ACTION_NONE, 0},
    };
    for (const auto &row : rows) {
        device_->Orom.Action = {VUD_ACTION_SKIP, 7, 0};
        std::snprintf(device_->Nvm.ImagePath, VUD_PATH_SIZE, "%s", row.Nvm ? "nvm.bin" : "");
        std::snprintf(device_->Orom.ImagePath, VUD_PATH_SIZE, "%s", row.Orom ? "orom.flb" : "");
        EXPECT_EQ(0u, _VudGenRecoveryInventoryOrom(device_));
        EXPECT_EQ(row.Action, device_->Orom.Action.Action);
        EXPECT_EQ(row.Comment, device_->Orom.Action.ActionComment);
    }
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudGenRecoveryInventoryOrom(nullptr));
}

TEST_F(RecoveryDeviceTest, SignatureCheckOfTheConfiguredImage)
{
    std::snprintf(device_->Nvm.ImagePath, VUD_PATH_SIZE, "%s", Image().c_str());
    EXPECT_EQ(0u, _VudGenRecoveryValidateImageSignature(device_));
    EXPECT_EQ(1u, g_validations);
    EXPECT_EQ(nullptr, device_->Nvm.Image.Data);  // the loaded copy is released

    // A missing image file: not written.
    device_->Nvm.Action = {VUD_ACTION_UPDATE_REQUIRED, VUD_COMMENT_RECOVERY_WRITE, 0};
    std::snprintf(device_->Nvm.ImagePath, VUD_PATH_SIZE, "%s", (work_.Path() + "/missing.bin").c_str());
    EXPECT_NE(0u, _VudGenRecoveryValidateImageSignature(device_));
    EXPECT_EQ(VUD_ACTION_SKIP, device_->Nvm.Action.Action);
    EXPECT_EQ(1u, g_validations);
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudGenRecoveryValidateImageSignature(nullptr));
}

// An image whose manufacturing data could not be carried over is released
// before the builder returns: nothing is left to be written.
TEST_F(RecoveryDeviceTest, ImageWithoutItsManufacturingDataIsNeverHandedOut)
{
    std::snprintf(device_->Nvm.ImagePath, VUD_PATH_SIZE, "%s", Image().c_str());
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGenRecoveryCreateNvmImage(device_, nullptr, &image);
    EXPECT_NE(0u, status);
    EXPECT_EQ(nullptr, image.Data);
    EXPECT_EQ(nullptr, image.Buffer);
    EXPECT_EQ(std::string("Warning: Restore manufacturing data failed. Please check your device configuration to avoid "
                          "network outages.\n"),
              log_->Text());
    // The CRC areas of the MAC type are kept with the device.
    EXPECT_EQ(RecoveryRow(3).CrcAreas, device_->CrcArray.Items);
    EXPECT_EQ(4u, device_->CrcArray.Count);

    // A family that finds the damaged NVM's manufacturing data unusable stops
    // the build before the image is even read.
    NewLog();
    device_->Tdi.VudFuncValidateManufacturingData = [](VUD_DEVICE *, VUD_LIST *, VUD_IMAGE_HANDLE *) -> uint32_t {
        return VUD_RECOVERY_ERROR;
    };
    EXPECT_EQ(VUD_RECOVERY_ERROR, _VudGenRecoveryCreateNvmImage(device_, nullptr, &image));
    EXPECT_EQ(nullptr, image.Data);
    EXPECT_EQ("", log_->Text());
}

TEST_F(RecoveryDeviceTest, MacTypeWithoutRecoveryRowsIsRefused)
{
    std::snprintf(device_->Nvm.ImagePath, VUD_PATH_SIZE, "%s", Image().c_str());
    _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(device_))->MacType = 0x70001;
    VUD_IMAGE_HANDLE image = {};
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudGenRecoveryCreateNvmImage(device_, nullptr, &image));
    EXPECT_EQ(nullptr, image.Data);
}

TEST_F(RecoveryDeviceTest, SecureAreaReaders)
{
    g_words[0x50] = 0xA000;
    g_words[0x51] = 0x12C9;
    g_words[0x52] = 0x5634;
    VUD_FUNCTION *function = device_->DefaultFunction;
    EXPECT_EQ(0u, _VudGenReadMacAddressFromSecureArea(function, {VUD_LOCATION_WORD, 0x50, 0, 0, 0}));
    const uint8_t expected[6] = {0x00, 0xA0, 0xC9, 0x12, 0x34, 0x56};
    EXPECT_EQ(0, std::memcmp(expected, function->LanMacAddress, 6));
    EXPECT_EQ(0u, _VudGenReadETrackIdFromSecureArea(device_, {VUD_LOCATION_WORD, 0x40, 0, 0, 0}));
    EXPECT_EQ(0x80001234u, device_->Eeprom.Versions.DeviceETrackId);

    // Words past what the device reads fail the reader.
    g_words.resize(0x52);
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudGenReadMacAddressFromSecureArea(function, {VUD_LOCATION_WORD, 0x50, 0, 0, 0}));
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudGenReadMacAddressFromSecureArea(nullptr, {VUD_LOCATION_WORD, 0x50, 0, 0, 0}));
}

// ---- The PBA of a recovery image ----------------------------------------------------------

TEST(RecoveryPba, BlockLongerThanSixWordsIsCutInTheImage)
{
    TestAdapter adapter;
    const struct {
        const char *Name;
        uint16_t First, Second, Length;
        uint16_t LengthAfter;
    } rows[] = {
        {"block of 9 words", VUD_RECOVERY_PBA_BLOCK_MARK, 0x30, 9, 6},
        {"block of 4 words", VUD_RECOVERY_PBA_BLOCK_MARK, 0x30, 4, 4},
        {"PBA in place", 0x1234, 0x5678, 9, 9},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint8_t> bytes(0x80, 0);
        VUD_IMAGE_HANDLE image = {};
        image.Kind = VUD_IMAGE_FLASH;
        image.Data = bytes.data();
        image.DataSize = static_cast<uint32_t>(bytes.size());
        ASSERT_EQ(0u, _VudSetImageValue16(&image, 0x15, row.First));
        ASSERT_EQ(0u, _VudSetImageValue16(&image, 0x16, row.Second));
        ASSERT_EQ(0u, _VudSetImageValue16(&image, 0x30, row.Length));
        VUD_PRESERVE_RECORD pba = {{VUD_LOCATION_WORD, 0x15, 0, 0, 0}, 5, 0, 0, 0xFFFF, 11, 0, nullptr};
        VUD_PRESERVE_RECORD second = {{VUD_LOCATION_POINTER, 0x59, 4, 0, 0}, 5, 0, 0, 0xFFFF, 11, 0, nullptr};
        // The copy of the records is the preservation engine's: on an
        // adapter without NVM words its failure to read them comes back.
        EXPECT_EQ(VUD_NVM_READ_FAILED, _VudRecoveryPba(adapter.Handle(), &image, &pba, &second));
        uint16_t length = 0;
        ASSERT_EQ(0u, _VudGetImageValue16(&image, 0x30, &length));
        EXPECT_EQ(row.LengthAfter, length);
        // The caller's records are unchanged.
        EXPECT_EQ(5u, pba.Size);
        EXPECT_EQ(0x15u, pba.Location.Offset1);
        EXPECT_EQ(5u, second.Size);
    }
}

}  // namespace
