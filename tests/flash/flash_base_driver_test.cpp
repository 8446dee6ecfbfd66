// Register and flash access through the base driver of a simulated
// 10-gigabit adapter: stand-alone NVM requests, the flash at 0x20000 in the
// driver's NVM space (the same bytes the serial chip holds).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "esxinbasedriver_i.h"
#include "esxinflash_i.h"
#include "flash_test_folder.h"
#include "family_adapter_fixture.h"
#include "flash_test_adapter.h"
#include "kepflashquery.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {
using Bytes = std::vector<uint8_t>;

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// A 10-gigabit adapter (0x10FB) with a serial flash, connected to its base driver.
FamilyAdapterSetup DriverSetup(const std::string &faults)
{
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::BaseDriver;
    setup.AdapterLines = "nvm_size = 0x30000\nflash_jedec = 0xEF4010\n";
    setup.MoreSections = faults;
    return setup;
}

KEP_STATUS WindowSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = 0x20000;
    return KEP_SUCCESS;
}
KEP_STATUS ImageType(void *, uint32_t Size, uint32_t *Type)
{
    *Type = Size / 2;
    return KEP_SUCCESS;
}
KEP_STATUS SecurityOff(KEP_ADAPTER_HANDLE, bool *Disabled)
{
    *Disabled = true;
    return KEP_SUCCESS;
}

class BaseDriverFlash : public ::testing::Test {
protected:
    virtual std::string Faults() const { return std::string(); }

    void SetUp() override
    {
        adapter_ = std::make_unique<FamilyAdapter>(TestFamily::Gigabit10, DriverSetup(Faults()));
        ASSERT_EQ("", adapter_->Error());
        record_ = adapter_->Record();
        record_->FlashInfo.FlashId = 0xEF40;
        record_->FlashInfo.FlashSize = 0x10000;
        record_->FlashInfo.WindowSize = 0x10000;
        KEP_ADAPTER_FUNCTION_TABLE &table = record_->FunctionTable;
        table.GetFlashWindowSize = WindowSize;
        table.ReadFlash8 = _KepBaseDriverReadFlash8;
        table.ReadFlash32 = _KepBaseDriverReadFlash32;
        table.WriteFlash8 = _KepBaseDriverWriteFlash8;
        table.ReadMacRegister32 = _KepBaseDriverReadMacRegister32;
        table.WriteMacRegister32 = _KepBaseDriverWriteMacRegister32;
        folder_.ClearDebugText();
    }
    void FillNvm(uint32_t offset, const Bytes &bytes) { adapter_->FillNvm(offset, bytes); }
    Bytes Nvm(uint32_t offset, uint32_t length) { return adapter_->Nvm(offset, length); }

    FlashTestFolder folder_;
    std::unique_ptr<FamilyAdapter> adapter_;
    KEP_ADAPTER_STRUCTURE *record_ = nullptr;
};
} // namespace

TEST_F(BaseDriverFlash, FlashOffsetsStartAtTheWindowOffsetOfTheDriversNvm)
{
    FillNvm(0x20000, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    FillNvm(0x0, {0xAA});
    uint8_t byte = 0;
    uint16_t word = 0;
    uint32_t dword = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepBaseDriverReadFlash8(record_, 0, &byte));
    EXPECT_EQ(0x11, byte);
    ASSERT_EQ(KEP_SUCCESS, _KepBaseDriverReadFlash16(record_, 2, &word));
    EXPECT_EQ(0x4433, word);
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, _KepBaseDriverReadFlash16(record_, 3, &word));
    ASSERT_EQ(KEP_SUCCESS, _KepBaseDriverReadFlash32(record_, 4, &dword));
    EXPECT_EQ(0x88776655u, dword);
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, _KepBaseDriverReadFlash32(record_, 2, &dword));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepBaseDriverReadFlash32(record_, 0xFFFD, &dword));
    EXPECT_EQ(KEP_SUCCESS, _KepBaseDriverReadFlash8(record_, 0xFFFF, &byte));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepBaseDriverReadFlash8(nullptr, 0, &byte));

    ASSERT_EQ(KEP_SUCCESS, _KepBaseDriverWriteFlash32(record_, 0x100, 0xDDCCBBAA));
    ASSERT_EQ(KEP_SUCCESS, _KepBaseDriverWriteFlash16(record_, 0x104, 0x1234));
    ASSERT_EQ(KEP_SUCCESS, _KepBaseDriverWriteFlash8(record_, 0x106, 0x56));
    EXPECT_EQ((Bytes{0xAA, 0xBB, 0xCC, 0xDD, 0x34, 0x12, 0x56}), Nvm(0x20100, 7));
    EXPECT_EQ(0xAA, Nvm(0, 1)[0]);
}

class BusyThrice : public BaseDriverFlash {
    std::string Faults() const override { return "[faults]\nport0.nvm_busy = 3\n"; }
};

class BusyForever : public BaseDriverFlash {
    std::string Faults() const override { return "[faults]\nport0.nvm_busy = always\n"; }
};

TEST_F(BusyThrice, RegistersGoUnshiftedAndRetryWhileTheDriverIsBusy)
{
    FillNvm(0x40, {0x78, 0x56, 0x34, 0x12});
    uint64_t start = SimClockNow();
    uint32_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepBaseDriverReadMacRegister32(record_, 0x40, &value));
    EXPECT_EQ(0x12345678u, value);
    EXPECT_GE(SimClockNow() - start, 30000000u); // three 10 ms waits
    EXPECT_LT(SimClockNow() - start, 40000000u);
    ASSERT_EQ(KEP_SUCCESS, _KepBaseDriverWriteMacRegister32(record_, 0x44, 0xCAFEF00D));
    EXPECT_EQ((Bytes{0x0D, 0xF0, 0xFE, 0xCA}), Nvm(0x44, 4));
}

TEST_F(BusyForever, ARegisterReadGivesUpAfterAThousandSends)
{
    uint64_t start = SimClockNow();
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_FLASH_BUSY, _KepBaseDriverReadMacRegister32(record_, 0x40, &value));
    EXPECT_GE(SimClockNow() - start, 9990000000u); // 999 waits of 10 ms: about 10 s
    EXPECT_LT(SimClockNow() - start, 10100000000u);
    // Flash accesses are not retried.
    uint8_t byte = 0;
    start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_FLASH_BUSY, _KepBaseDriverReadFlash8(record_, 0, &byte));
    EXPECT_LT(SimClockNow() - start, 10000000u);
}

TEST_F(BaseDriverFlash, ImageReadAndVerifyTheFlashTheChipHolds)
{
    Bytes image = FlashTestPattern(0x10000, 6);
    FillNvm(0x20000, image);
    std::vector<uint32_t> dwords(0x4000, 0);
    uint32_t length = 0x8000;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepTeskBaseDriverReadFlashImage(record_, dwords.data(), &length, nullptr));
    EXPECT_EQ(0x10000u, length);
    length = 0x10004;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskBaseDriverReadFlashImage(record_, dwords.data(), &length, nullptr));
    EXPECT_EQ(0x10000u, length);
    static std::vector<uint32_t> progress;
    progress.clear();
    ASSERT_EQ(KEP_SUCCESS, _KepTeskBaseDriverReadFlashImage(record_, dwords.data(), &length,
                                                             [](uint32_t p) { progress.push_back(p); }));
    for (uint32_t i = 0; i < 0x10000; i++) {
        ASSERT_EQ(image[i], static_cast<uint8_t>(dwords[i / 4] >> (8 * (i % 4)))) << i;
    }
    EXPECT_EQ((std::vector<uint32_t>{25, 50, 75, 100}), progress);
    EXPECT_EQ(adapter_->Acquired(), adapter_->Released());
    EXPECT_EQ(5u, adapter_->Acquired()); // taken again after every 4096 dwords

    uint32_t mismatch = 0;
    EXPECT_EQ(KEP_SUCCESS, _KepBaseDriverVerifyFlash(record_, 0, image.data(), 0x10000, &mismatch, nullptr));
    image[0x9876] ^= 0x80;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              _KepBaseDriverVerifyFlash(record_, 0, image.data(), 0x10000, &mismatch, nullptr));
    EXPECT_EQ(0x9876u, mismatch);
    EXPECT_EQ(adapter_->Acquired(), adapter_->Released());
    folder_.ClearDebugText();
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepBaseDriverVerifyFlash(record_, 0, image.data(), 0xFFFF, &mismatch, nullptr));
    EXPECT_TRUE(Contains(folder_.DebugText(), "There is a mismatch between flash and file sizes\n"));

    record_->FlashInfo.FlashId = 0xFFFF; // no flash
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST,
              _KepBaseDriverVerifyFlash(record_, 0, image.data(), 0x10000, &mismatch, nullptr));
}

TEST_F(BaseDriverFlash, AnImageWrittenThroughTheDriverVerifies)
{
    Bytes image = FlashTestPattern(0x10000, 12);
    for (uint32_t i = 0; i < 0x10000; i += 4) {
        uint32_t dword = static_cast<uint32_t>(image[i]) | static_cast<uint32_t>(image[i + 1]) << 8 |
                         static_cast<uint32_t>(image[i + 2]) << 16 | static_cast<uint32_t>(image[i + 3]) << 24;
        ASSERT_EQ(KEP_SUCCESS, _KepBaseDriverWriteFlash32(record_, i, dword)) << i;
    }
    EXPECT_EQ(image, Nvm(0x20000, 0x10000));
    uint32_t mismatch = 0;
    EXPECT_EQ(KEP_SUCCESS, _KepBaseDriverVerifyFlash(record_, 0, image.data(), 0x10000, &mismatch, nullptr));
}

TEST_F(BaseDriverFlash, ReadDataStopsAtTheFlashSizeTheFamilyReports)
{
    FillNvm(0x20000, FlashTestPattern(0x10000, 1));
    record_->FlashInfo.WindowSize = 0x8000; // the family reports less than the part holds
    std::vector<uint32_t> dwords(0x4000, 0xFFFFFFFF);
    ASSERT_EQ(KEP_SUCCESS, _KepTeskBaseDriverReadFlashData(record_, 0x7FF0, 0x20, dwords.data(), nullptr));
    EXPECT_TRUE(Contains(folder_.DebugText(), "FlashSize 8000\n"));
    EXPECT_NE(0xFFFFFFFFu, dwords[3]);
    EXPECT_EQ(0xFFFFFFFFu, dwords[4]);
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE,
              _KepTeskBaseDriverReadFlashData(record_, 0x8000, 0x20, dwords.data(), nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskBaseDriverReadFlashData(record_, 0xFFF0, 0x20, dwords.data(), nullptr));
    EXPECT_TRUE(Contains(folder_.DebugText(), "Trying to read beyond flash size!"));
}

TEST_F(BaseDriverFlash, ImageTypeAndSecurityCheckEntryPoints)
{
    uint32_t type = 0;
    bool disabled = false;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetFlashImageType(record_, nullptr, 8, &type));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepIsSecurityCheckDisabled(record_, &disabled));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepIsSecurityCheckDisabled(record_, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepIsSecurityCheckDisabled(nullptr, &disabled));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetFlashImageType(nullptr, nullptr, 8, &type));
    record_->FunctionTable.GetFlashImageType = ImageType;
    record_->FunctionTable.IsSecurityCheckDisabled = SecurityOff;
    EXPECT_EQ(KEP_SUCCESS, KepGetFlashImageType(record_, nullptr, 8, &type));
    EXPECT_EQ(4u, type);
    EXPECT_EQ(KEP_SUCCESS, KepIsSecurityCheckDisabled(record_, &disabled));
    EXPECT_TRUE(disabled);
}
