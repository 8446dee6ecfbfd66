// Flash parts named by ID and the adapter's flash part as text: the IDs
// that mean "no flash", the table's name or its generic record, the
// family's own answer, the identified part and the unknown ID.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device_priv_i.h"
#include "kepflash.h"

namespace {

TEST(FlashPartName, ByFlashId)
{
    struct Case {
        uint16_t Id;
        KEP_STATUS Status;
        const char *Name;
    } cases[] = {
        {0x0000, 0xC86A200Du, nullptr}, {0x9090, 0xC86A200Du, nullptr}, {0x9292, 0xC86A200Du, nullptr},
        {0xE700, 0xC86A200Du, nullptr}, {0xFFFF, 0xC86A200Du, nullptr}, {0xBF41, 0, "SST 25VF016B"},
        {0x1234, 0, "Generic JEDEC Flash"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Id);
        const char *name = nullptr;
        EXPECT_EQ(KepGetFlashPartName(c.Id, &name), c.Status);
        if (c.Name != nullptr) {
            EXPECT_STREQ(name, c.Name);
        }
        EXPECT_EQ(KepGetFlashPartName(c.Id, nullptr), c.Status);
    }
}

KEP_STATUS g_familyAnswer = 0;
KEP_STATUS g_idAnswer = 0;
uint16_t g_id = 0;

class FlashPartNameString : public ::testing::Test {
protected:
    void SetUp() override
    {
        KEP_DEVICE_LOCATION location = {};
        ASSERT_EQ(_KepCreateAdapterHandle(&location, &record_), 0u);
    }
    void TearDown() override { _KepDestroyAdapterHandle(record_); }

    std::string Name(KEP_STATUS Expected, uint32_t Size = 64)
    {
        char buffer[64] = {};
        uint32_t length = Size;
        EXPECT_EQ(KepGetFlashPartNameString(record_, buffer, &length, 0, 0, 0), Expected);
        length_ = length;
        return buffer;
    }

    KEP_ADAPTER_STRUCTURE *record_ = nullptr;
    uint32_t length_ = 0;
};

TEST_F(FlashPartNameString, FromTheRecordedFlashId)
{
    record_->FlashInfo.FlashId = 0xBF41;
    EXPECT_EQ(Name(0), "SST 25VF016B");
    EXPECT_EQ(length_, 12u);
    record_->FlashInfo.FlashId = 0x9292;
    EXPECT_EQ(Name(0xC86A200Du), "No FLASH");
    EXPECT_EQ(length_, 8u);
    record_->FlashInfo.FlashId = 0xFFFF;
    EXPECT_EQ(Name(0xC86A200Du), "No FLASH");
    // The part the flash detection identified wins over the ID's record.
    record_->FlashInfo.FlashId = 0xBF41;
    record_->FlashInfo.SerialFlashIdentified = 1;
    record_->FlashInfo.PartName = "Own Part";
    EXPECT_EQ(Name(0), "Own Part");
    record_->FlashInfo.PartName = nullptr;
    EXPECT_EQ(Name(0xC86A200Du), "No FLASH");
}

TEST_F(FlashPartNameString, FamilyAnswersAndFlashIdFailures)
{
    record_->FunctionTable.GetFlashPartNameText = [](KEP_ADAPTER_HANDLE, char *Buffer, uint32_t *Length, uint32_t,
                                                     uint32_t, uint32_t) {
        if (g_familyAnswer == 0) {
            std::strcpy(Buffer, "Family Part");
            *Length = 11;
        }
        return g_familyAnswer;
    };
    g_familyAnswer = 0;
    EXPECT_EQ(Name(0), "Family Part");
    g_familyAnswer = 0xC86A2052u;
    EXPECT_EQ(Name(0xC86A2052u), "");
    g_familyAnswer = 0xC86A0003u;  // not implemented: the generic answer
    record_->FunctionTable.GetFlashId = [](KEP_ADAPTER_HANDLE, uint16_t *Id) {
        *Id = g_id;
        return g_idAnswer;
    };
    g_id = 0xABCD;
    g_idAnswer = 0x086A200Eu;
    EXPECT_EQ(Name(0x086A200Eu), "Unknown [ABCD]");
    g_idAnswer = 0xC86A200Du;
    EXPECT_EQ(Name(0xC86A200Du), "No FLASH");
    g_idAnswer = 0xC86A2052u;
    EXPECT_EQ(Name(0xC86A2052u), "");
    g_idAnswer = 0;
    g_id = 0xBF41;
    EXPECT_EQ(Name(0, 5), "SST ");  // cut to the buffer, the length is the name's
    EXPECT_EQ(length_, 12u);
    uint32_t length = 64;
    EXPECT_EQ(KepGetFlashPartNameString(record_, nullptr, nullptr, 0, 0, 0), KEP_INVALID_PARAMETER);
    EXPECT_EQ(KepGetFlashPartNameString(nullptr, nullptr, &length, 0, 0, 0), 0xC86A2001u);
}

}  // namespace
