// The iSCSI record of a function: its offset checks, its cache, and every
// field's setter and getter.
#include <string>

#include "drevkep_fixture.h"

namespace {

class DrevRecordTest : public DrevTest {
protected:
    // A 1-gigabit context of the function with a 2712-byte block at 0x100.
    DREV_ADAPTER Record(uint32_t Function = 1, uint16_t Pointer = 0x100)
    {
        DREV_ADAPTER a = Open(0, Function);
        IscsiBlock(0x3D, Pointer, 2712);
        fake.Eeprom[0x33] = 0x4010;
        for (uint32_t i = 0; i < DREV_ISCSI_RECORD_WORDS && Pointer + 148u + 302u * Function + i < 0x1000; i++) {
            fake.Eeprom[Pointer + 148u + 302u * Function + i] = 0;
        }
        return a;
    }
    // Byte Offset of the function's record in the NVM.
    uint8_t Byte(uint32_t Offset, uint32_t Function = 1) const
    {
        uint16_t word = fake.Eeprom[0x100 + 148 + 302 * Function + Offset / 2];
        return (uint8_t)(Offset % 2 == 0 ? word & 0xFF : word >> 8);
    }
    // The port field (bytes 20-21) of the function's record.
    void SetPort(uint16_t Value, uint32_t Function = 1) { fake.Eeprom[0x100 + 148 + 302 * Function + 10] = Value; }
    void SetByte(uint32_t Offset, uint8_t Value, uint32_t Function = 1)
    {
        uint16_t &word = fake.Eeprom[0x100 + 148 + 302 * Function + Offset / 2];
        word = Offset % 2 == 0 ? (uint16_t)((word & 0xFF00) | Value) : (uint16_t)((word & 0x00FF) | Value << 8);
    }
};

TEST_F(DrevRecordTest, RecordOffsetsStayInsideTheBlockAndTheNvm)
{
    for (uint32_t function = 0; function < 4; function++) {
        SetUp();
        DREV_ADAPTER a = Record(function);
        uint32_t word = 0;
        ASSERT_EQ(DREV_SUCCESS, DrevGetIscsiRecordOffset(&a, &word));
        EXPECT_EQ(0x100u + 148 + 302 * function, word);
        uint32_t block = 0;
        ASSERT_EQ(DREV_SUCCESS, DrevGetIscsiBlockOffset(&a, &block));
        EXPECT_EQ(0x100u, block);
    }
    uint32_t word = 0;
    DREV_ADAPTER a = Record(4);  // a 2712-byte block holds four records
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevGetIscsiRecordOffset(&a, &word));
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevSetRecordPort(&a, 3260));
    a = Record(1);
    fake.Eeprom[0x33] = 0x4003;  // no iSCSI capability
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevGetIscsiBlockOffset(&a, &word));
    DREV_ADAPTER big = Open(7);
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevGetIscsiBlockOffset(&big, &word));
    big.FamilyKind = 9;
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevGetIscsiBlockOffset(&big, &word));
}

TEST_F(DrevRecordTest, ARecordPassingTheEndOfTheNvmIsNeverWritten)
{
    DREV_ADAPTER a = Record(3, 0x0C00);  // 0x0C00 + 148 + 906 + 302 passes 0x1000
    std::vector<uint16_t> before = fake.Eeprom;
    uint8_t record[DREV_ISCSI_RECORD_BYTES] = {};
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevWriteIscsiRecord(&a, record));
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevReadIscsiRecord(&a, record));
    EXPECT_EQ(before, fake.Eeprom);
    EXPECT_EQ(0u, fake.ChecksumUpdates);
}

TEST_F(DrevRecordTest, TheCacheAnswersOnlyTheContextItWasReadFor)
{
    DREV_ADAPTER a = Record(1);
    SetPort(0x34);
    uint16_t port = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordPort(&a, &port));
    EXPECT_EQ(0x34, port);
    SetPort(0x35);  // changed behind the library's back
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordPort(&a, &port));
    EXPECT_EQ(0x34, port);  // answered from the cache

    // Another context of another function reads its own record.
    Kind(0, 0);
    DREV_ADAPTER b = {};
    ASSERT_EQ(DREV_SUCCESS, DrevInitAdapter(fake.Handle(), &b));
    SetPort(0x77, 0);
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordPort(&b, &port));
    EXPECT_EQ(0x77, port);

    // A released context, or the same storage made for another adapter, reads anew.
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordPort(&a, &port));
    SetPort(0x36);
    DrevReleaseAdapter(&a);
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordPort(&a, &port));
    EXPECT_EQ(0x36, port);
    SetPort(0x37);
    Kind(0, 1);
    ASSERT_EQ(DREV_SUCCESS, DrevInitAdapter(fake.Handle(), &a));
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordPort(&a, &port));
    EXPECT_EQ(0x37, port);

    // Any write through the library drops it.
    SetPort(0x38);
    ASSERT_EQ(DREV_SUCCESS, DrevWriteWord(&b, 0x10, 0));
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordPort(&a, &port));
    EXPECT_EQ(0x38, port);
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordPort(&a, 3260));
    SetPort(0x39);
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordPort(&a, &port));
    EXPECT_EQ(0x39, port);
}

TEST_F(DrevRecordTest, FlagBitsStateAndCode)
{
    DREV_ADAPTER a = Record();
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordFlag0(&a, true));
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordFlag1(&a, true));
    EXPECT_EQ(0x03, Byte(0));
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordFlag0(&a, false));
    bool flag = true;
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordFlag0(&a, &flag));
    EXPECT_FALSE(flag);
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordFlag1(&a, &flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordState(&a, 6));  // AND 3
    EXPECT_EQ(0x0A, Byte(0));
    bool is = false;
    ASSERT_EQ(DREV_SUCCESS, DrevIsRecordState2(&a, &is));
    EXPECT_TRUE(is);
    ASSERT_EQ(DREV_SUCCESS, DrevIsRecordState1(&a, &is));
    EXPECT_FALSE(is);
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordMode(&a, 3));
    EXPECT_EQ(0x2A, Byte(0));
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordMode(&a, 0));  // (0 - 1) AND 3
    EXPECT_EQ(0x3A, Byte(0));
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordCode(&a, 5));
    EXPECT_EQ(21, Byte(1));
    EXPECT_EQ(7u, fake.ChecksumUpdates);  // one per setter
}

TEST_F(DrevRecordTest, StateStep)
{
    struct Case {
        uint8_t State;
        bool Argument;
        uint8_t After;
    } cases[] = {{0, true, 1}, {0, false, 0}, {1, true, 2}, {1, false, 1},
                 {2, false, 1}, {2, true, 2}, {3, true, 2}, {3, false, 2}};
    for (const Case &c : cases) {
        SetUp();
        DREV_ADAPTER a = Record();
        SetByte(0, (uint8_t)(0xC1 | c.State << 2));
        ASSERT_EQ(DREV_SUCCESS, DrevStepRecordState(&a, c.Argument));
        EXPECT_EQ(0xC1 | c.After << 2, Byte(0)) << (int)c.State << " " << c.Argument;
        EXPECT_EQ(1u, fake.ChecksumUpdates);  // written back even when unchanged
    }
}

TEST_F(DrevRecordTest, Addresses)
{
    struct Case {
        uint32_t Field;
        const char *Text;
        uint32_t Code;
    } cases[] = {
        {DREV_IP_ADDRESS_A, "192.168.1.10", DREV_SUCCESS}, {DREV_IP_MASK, "255.255.240.0", DREV_SUCCESS},
        {DREV_IP_ADDRESS_B, "10.0.0.1", DREV_SUCCESS},      {DREV_IP_ADDRESS_C, "", DREV_SUCCESS},
        {DREV_IP_MASK, "255.0.255.0", DREV_INVALID_ARGUMENT}, {DREV_IP_ADDRESS_A, "256.1.1.1", DREV_INVALID_ARGUMENT},
        {DREV_IP_ADDRESS_A, "0010.010.010.010", DREV_INVALID_ARGUMENT},  // 16 characters
        {7, "1.2.3.4", DREV_INVALID_ARGUMENT},             {DREV_IP_ADDRESS_A, nullptr, DREV_INVALID_ARGUMENT},
    };
    for (const Case &c : cases) {
        SetUp();
        DREV_ADAPTER a = Record();
        ASSERT_EQ(c.Code, DrevSetRecordIp(&a, c.Field, c.Text)) << c.Field;
        if (c.Code == DREV_SUCCESS) {
            char text[16] = {};
            ASSERT_EQ(DREV_SUCCESS, DrevGetRecordIp(&a, c.Field, text, sizeof(text)));
            EXPECT_STREQ(c.Text[0] == '\0' ? "0.0.0.0" : c.Text, text);
        }
    }
    DREV_ADAPTER a = Record();
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordIp(&a, DREV_IP_ADDRESS_A, "192.168.1.10"));
    EXPECT_EQ(10, Byte(2));  // 0xC0A8010A, low byte first
    EXPECT_EQ(0xC0, Byte(5));
    char small[15];
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevGetRecordIp(&a, DREV_IP_ADDRESS_A, small, sizeof(small)));
}

TEST_F(DrevRecordTest, NumbersAndValue)
{
    DREV_ADAPTER a = Record();
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordByteValue(&a, 0x1FE));
    uint8_t byte = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordByteValue(&a, &byte));
    EXPECT_EQ(0xFE, byte);
    EXPECT_EQ(0x00, Byte(15));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevSetRecordPort(&a, 1023));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevSetRecordPort(&a, 0x10000));
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordPort(&a, 1024));
    uint16_t port = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordPort(&a, &port));
    EXPECT_EQ(1024, port);
    EXPECT_FALSE(DrevIsRecordValueSet(&a));
    ASSERT_EQ(DREV_SUCCESS, DrevSetRecordValue(&a, 0x1234));
    EXPECT_TRUE(DrevIsRecordValueSet(&a));
    uint16_t value = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordValue(&a, &value));
    EXPECT_EQ(0x1234, value);
    EXPECT_EQ(0x34, Byte(424));
    ASSERT_EQ(DREV_SUCCESS, DrevClearRecordValue(&a));
    EXPECT_FALSE(DrevIsRecordValueSet(&a));
    fake.ReadFails.insert(0x3D);
    DrevResetLayerStateForTest();
    EXPECT_FALSE(DrevIsRecordValueSet(&a));
}

TEST_F(DrevRecordTest, Texts)
{
    const std::string name223(223, 'a');
    const std::string name224(224, 'a');
    const std::string name127(127, 'b');
    const std::string name128(128, 'b');
    struct Case {
        uint32_t Field;
        std::string Text;
        uint32_t Code;
    } cases[] = {
        {DREV_TEXT_NAME_A, "iqn.2001-04.com.example:storage", DREV_SUCCESS},
        {DREV_TEXT_NAME_A, name223, DREV_SUCCESS},
        {DREV_TEXT_NAME_A, name224, DREV_INVALID_ARGUMENT},
        {DREV_TEXT_NAME_A, "has space", DREV_INVALID_ARGUMENT},
        {DREV_TEXT_NAME_B, name127, DREV_SUCCESS},
        {DREV_TEXT_NAME_B, name128, DREV_INVALID_ARGUMENT},
        {DREV_TEXT_SHORT_A, "", DREV_SUCCESS},
        {DREV_TEXT_SHORT_A, "abcdefghijk", DREV_INVALID_ARGUMENT},
        {DREV_TEXT_SHORT_A, "abcdefghijkl", DREV_SUCCESS},
        {DREV_TEXT_SHORT_B, "abcdefghijklmnop", DREV_SUCCESS},
        {DREV_TEXT_SHORT_B, "abcdefghijklmnopq", DREV_INVALID_ARGUMENT},
        {DREV_TEXT_SHORT_B, "abcdefghijk_mnop", DREV_INVALID_ARGUMENT},
        {23, "abc", DREV_INVALID_ARGUMENT},
    };
    for (const Case &c : cases) {
        SetUp();
        DREV_ADAPTER a = Record();
        for (uint32_t i = 0; i < 302; i++) {
            fake.Eeprom[0x100 + 148 + 302 + i] = 0x4141;  // the field is zeroed before the text
        }
        ASSERT_EQ(c.Code, DrevSetRecordText(&a, c.Field, c.Text.c_str())) << c.Field << " " << c.Text;
        if (c.Code == DREV_SUCCESS) {
            char text[300];
            ASSERT_EQ(DREV_SUCCESS, DrevGetRecordText(&a, c.Field, text, sizeof(text)));
            EXPECT_EQ(c.Text, text);
            EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevGetRecordText(&a, c.Field, text, (uint32_t)c.Text.size()));
        }
    }
    DREV_ADAPTER a = Record();
    SetByte(DREV_TEXT_SHORT_A, 0xFF);
    SetByte(DREV_TEXT_SHORT_A + 1, 'x');
    char text[4] = {'?', '?', '?', '?'};
    ASSERT_EQ(DREV_SUCCESS, DrevGetRecordText(&a, DREV_TEXT_SHORT_A, text, sizeof(text)));
    EXPECT_STREQ("", text);
}

TEST_F(DrevRecordTest, BlockNameAndHeader)
{
    DREV_ADAPTER a = Record(0);
    ASSERT_EQ(DREV_SUCCESS, DrevSetIscsiBlockName(&a, "Boot-Agent.1"));
    EXPECT_EQ(0x6F42, fake.Eeprom[0x103]);  // "Bo", low byte first
    EXPECT_EQ(0x0000, fake.Eeprom[0x100 + 130]);
    char name[32];
    ASSERT_EQ(DREV_SUCCESS, DrevGetIscsiBlockName(&a, name, sizeof(name)));
    EXPECT_STREQ("Boot-Agent.1", name);
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevGetIscsiBlockName(&a, name, 12));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevSetIscsiBlockName(&a, std::string(224, 'x').c_str()));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevSetIscsiBlockName(&a, "no spaces"));
    uint16_t header[DREV_ISCSI_HEADER_WORDS] = {};
    ASSERT_EQ(DREV_SUCCESS, DrevReadIscsiBlockHeader(&a, header));
    EXPECT_EQ(0x5369, header[0]);
    EXPECT_EQ(2712, header[1]);
    fake.Eeprom[0x103] = 0x41FF;
    ASSERT_EQ(DREV_SUCCESS, DrevGetIscsiBlockName(&a, name, 1));
    EXPECT_STREQ("", name);
}

}  // namespace
