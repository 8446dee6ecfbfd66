// Text, number and address helpers of the image helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wyxmacfamily.h"
#include "wyxplatform.h"
#include "wyxstatus.h"
#include "wyxsupport.h"

namespace {

TEST(WyxStatus, TableHoldsEveryCodeInOrder)
{
    ASSERT_EQ(19u, WyxStatusTextCount);
    EXPECT_EQ(0x0001u, WyxStatusTexts[0].Code);
    EXPECT_STREQ("Invalid adapter selected", WyxStatusTexts[0].Text);
    EXPECT_STREQ("Option ROM area in the flash is not supported for this device", WyxStatusTexts[11].Text);
    EXPECT_EQ(0x5007u, WyxStatusTexts[18].Code);
    EXPECT_STREQ("Invalid FLB File Format", WyxStatusTexts[18].Text);
}

TEST(WyxStatus, MakesSeverityThreeComponentE)
{
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxMakeStatus(WYX_CODE_BAD_PARAMETER));
    EXPECT_EQ(WYX_STATUS_EEPROM_WORD_OUT_OF_BOUNDS, WyxMakeStatus(WYX_CODE_EEPROM_WORD_OUT_OF_BOUNDS));
    EXPECT_EQ(WYX_STATUS_INVALID_FLB_FORMAT, WyxMakeStatus(WYX_CODE_INVALID_FLB_FORMAT));
}

TEST(WyxStrings, NCopyPadsOrLeavesUnterminated)
{
    char buffer[8];
    memset(buffer, 'x', sizeof(buffer));
    WyxStrNCpy(buffer, "abc", 5);
    EXPECT_EQ(0, memcmp(buffer, "abc\0\0xxx", 8));
    memset(buffer, 'x', sizeof(buffer));
    WyxStrNCpy(buffer, "abc", 2);
    EXPECT_EQ(0, memcmp(buffer, "abxxxxxx", 8));
    memset(buffer, 'x', sizeof(buffer));
    WyxStrNCpy(buffer, "abc", 0);
    EXPECT_EQ('x', buffer[0]);
    EXPECT_EQ(nullptr, WyxStrNCpy(nullptr, "abc", 3));
}

TEST(WyxStrings, CatNCatChrStrLen)
{
    char buffer[16] = "ab";
    WyxStrCat(buffer, "cd");
    EXPECT_STREQ("abcd", buffer);
    WyxStrCat(buffer, nullptr);
    EXPECT_STREQ("abcd", buffer);
    memset(buffer, 'x', sizeof(buffer));
    strcpy(buffer, "ab");
    WyxStrNCat(buffer, "cdef", 2);
    EXPECT_STREQ("abcd", buffer);
    EXPECT_EQ(0u, WyxStrLen(nullptr));
    EXPECT_EQ(4u, WyxStrLen(buffer));
    EXPECT_EQ(buffer + 2, WyxStrChr(buffer, 'c'));
    EXPECT_EQ(buffer + 4, WyxStrChr(buffer, '\0'));
    EXPECT_EQ(nullptr, WyxStrChr(buffer, 'z'));
    EXPECT_EQ(nullptr, WyxStrChr(nullptr, 'a'));
    EXPECT_EQ(buffer + 1, WyxStrStr(buffer, "bc"));
    EXPECT_EQ(buffer, WyxStrStr(buffer, ""));
    EXPECT_EQ(nullptr, WyxStrStr(buffer, "cb"));
    char lower[4];
    WyxToLower(lower, "AbZ", 4);
    EXPECT_STREQ("abz", lower);
}

TEST(WyxNumbers, UnsignedAndByteTexts)
{
    struct Case {
        uint32_t Value;
        uint32_t Base;
        const char *Plain;
        const char *Byte;
    } cases[] = {
        {0, 16, "0", "00"},      {0x5, 16, "5", "05"},    {0x123, 16, "123", "123"},
        {255, 2, "11111111", "11111111"}, {1, 2, "1", "01"}, {0xFFFFFFFF, 16, "FFFFFFFF", "FFFFFFFF"},
        {42, 10 | 0x10000, "42", "42"},
    };
    for (const Case &c : cases) {
        char buffer[40];
        EXPECT_STREQ(c.Plain, WyxUToA(c.Value, buffer, c.Base)) << c.Value;
        EXPECT_STREQ(c.Byte, WyxByteToText(c.Value, buffer, c.Base)) << c.Value;
    }
}

TEST(WyxNumbers, DecimalAndHexDigits)
{
    uint32_t count = 99;
    EXPECT_EQ(123u, WyxParseDecimal("123abc", &count));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(0u, WyxParseDecimal("x1", &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ((uint16_t)70000u, WyxParseDecimal("70000", nullptr));  // 16-bit arithmetic
    uint8_t value = 0;
    EXPECT_TRUE(WyxHexDigitValue('f', &value));
    EXPECT_EQ(15, value);
    EXPECT_TRUE(WyxHexDigitValue('A', &value));
    EXPECT_EQ(10, value);
    EXPECT_FALSE(WyxHexDigitValue('g', &value));
}

TEST(WyxIpv4, AcceptedAndRefusedTexts)
{
    struct Case {
        const char *Text;
        bool Ip;
        bool Mask;
    } cases[] = {
        {"10.0.0.1", true, false},
        {"", true, true},
        {"255.255.255.0", true, true},
        {"0.0.0.0", true, true},
        {"255.255.255.255", true, true},
        {"128.0.0.0", true, true},
        {"255.0.255.0", true, false},
        {"010.000.000.001", true, false},
        {"0000000010.0.0.1", true, false},
        {"10..0.1", false, false},
        {"10.0.0.256", false, false},
        {"1.2.3.4.5", false, false},
        {"1.2.3", false, false},
        {".1.2.3", false, false},
        {"1.2.3.", false, false},
        {"1.2.3.x", false, false},
        {"1000.2.3.4", false, false},
        {" 1.2.3.4", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.Ip, WyxIsIpText(c.Text)) << c.Text;
        EXPECT_EQ(c.Mask, WyxIsMaskText(c.Text)) << c.Text;
    }
    EXPECT_FALSE(WyxIsIpText(nullptr));
    std::string longText(129, '1');
    EXPECT_FALSE(WyxIsIpText(longText.c_str()));
}

TEST(WyxIpv4, TextAndValue)
{
    EXPECT_EQ(0xC0A80001u, WyxTextToIp("192.168.0.1"));
    EXPECT_EQ(0xC0A80001u, WyxTextToIp("[192.168.0.1]"));
    EXPECT_EQ(0u, WyxTextToIp("192.168.0"));
    char buffer[16];
    EXPECT_STREQ("192.168.0.1", WyxIpToText(buffer, 0xC0A80001u));
    EXPECT_STREQ("0.0.0.0", WyxIpToText(buffer, 0));
}

TEST(WyxNames, NameCharacters)
{
    EXPECT_TRUE(WyxIsNameText("iqn.1991-05.com:target-1"));
    EXPECT_TRUE(WyxIsNameText(""));
    EXPECT_FALSE(WyxIsNameText("a b"));
    EXPECT_FALSE(WyxIsNameText("a_b"));
    EXPECT_FALSE(WyxIsNameText(nullptr));
}

TEST(WyxWwn, AcceptedAndRefusedTexts)
{
    struct Case {
        const char *Text;
        bool Accepted;
    } cases[] = {
        {"20:00:00:1B:21:AB:cd:EF", true},
        {"20:00:00:1B:21:AB:CD", false},
        {"20:00:00:1B:21:AB:CD:EF:", false},
        {"20-00-00-1B-21-AB-CD-EF", false},
        {"2000:00:1B:21:AB:CD:EF:", false},
        {"20:00:00:1B:21:AB:CD:EG", false},
        {"", false},
    };
    for (const Case &c : cases) {
        uint8_t wwn[8] = {0};
        KEP_STATUS status = WyxParseWwn(c.Text, wwn);
        EXPECT_EQ(c.Accepted ? 0u : WYX_STATUS_BAD_PARAMETER, status) << c.Text;
    }
    uint8_t wwn[8];
    ASSERT_EQ(0u, WyxParseWwn("20:00:00:1B:21:AB:cd:EF", wwn));
    const uint8_t expected[8] = {0x20, 0, 0, 0x1B, 0x21, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(0, memcmp(expected, wwn, 8));
    char text[24];
    EXPECT_EQ(0u, WyxWwnToText(wwn, text));
    EXPECT_STREQ("20:00:00:1B:21:AB:CD:EF", text);
}

TEST(WyxMac, AcceptedAndRefusedTexts)
{
    struct Case {
        const char *Text;
        bool Accepted;
        uint32_t Consumed;
    } cases[] = {
        {"00:1b:21:AB:cd:EF", true, 17},
        {"00-1B-21-AB-CD-EF", true, 17},
        {"00:1B-21:AB-CD:EF", true, 17},
        {"001B21ABCDEF", true, 12},
        {"001B21ABCDEF:", true, 12},
        {"00:1B:21:AB:CD:EF rest", true, 17},
        {"001B:21:AB:CD:EF", false, 0},
        {"00:1B:21:AB:CD", false, 0},
        {"00:1B:21ABCDEF", false, 0},
        {"0:01B:21:AB:CD:EF", false, 0},
        {"00::1B:21:AB:CD:EF", false, 0},
        {"00.1B.21.AB.CD.EF", false, 0},
        {"", false, 0},
    };
    for (const Case &c : cases) {
        const char *cursor = c.Text;
        uint8_t mac[6] = {0};
        KEP_STATUS status = WyxParseMacText(&cursor, mac);
        EXPECT_EQ(c.Accepted ? 0u : WYX_STATUS_BAD_PARAMETER, status) << c.Text;
        EXPECT_EQ(c.Consumed, (uint32_t)(cursor - c.Text)) << c.Text;
    }
    const char *cursor = "00:1b:21:AB:cd:EF";
    uint8_t mac[6];
    ASSERT_EQ(0u, WyxParseMacText(&cursor, mac));
    char text[18];
    EXPECT_EQ(0u, WyxMacToText(mac, text, 1));
    EXPECT_STREQ("00:1B:21:AB:CD:EF", text);
    EXPECT_EQ(0u, WyxMacToText(mac, text, 0x100));  // only the low byte counts
    EXPECT_STREQ("001B21ABCDEF", text);
    uint8_t copy[6];
    WyxCopyMac(mac, copy);
    EXPECT_EQ(0, memcmp(mac, copy, 6));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxParseMacText(nullptr, mac));
}

TEST(WyxHexBytes, SeparatorsStopsAndLoneDigits)
{
    struct Case {
        const char *Text;
        uint32_t Maximum;
        uint32_t Count;
        char Stop;
        uint8_t Bytes[4];
    } cases[] = {
        {"01:02-03", 4, 3, '\0', {1, 2, 3, 0}},
        {"\"0A,0b.\"", 4, 2, '\0', {0x0A, 0x0B, 0, 0}},
        {"0102030405", 2, 2, '0', {1, 2, 0, 0}},
        {"01 02", 4, 1, ' ', {1, 0, 0, 0}},
        {"010", 4, 1, '\0', {1, 0, 0, 0}},
        {"0:1", 4, 1, '\0', {1, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        uint8_t bytes[4] = {0};
        char stop = 'x';
        EXPECT_EQ(c.Count, WyxParseHexBytes(c.Text, bytes, c.Maximum, &stop)) << c.Text;
        EXPECT_EQ(c.Stop, stop) << c.Text;
        EXPECT_EQ(0, memcmp(c.Bytes, bytes, c.Count)) << c.Text;
    }
    uint8_t bytes[4] = {0};
    WyxParseHexBytes("12A", bytes, 4, nullptr);
    EXPECT_EQ(0xA0, bytes[1]);  // the lone high digit is stored but not counted
}

TEST(WyxPercentages, SharesSumToHundredAndRespectFloors)
{
    struct Case {
        uint32_t Count;
        uint8_t Shares[4];
        uint8_t Floors[4];
        uint8_t Expected[4];
    } cases[] = {
        {3, {50, 50, 0}, {0, 0, 0}, {50, 49, 1}},
        {2, {30, 70}, {0, 0}, {30, 70}},
        {2, {1, 1}, {0, 0}, {50, 50}},
        {3, {0, 0, 0}, {0, 0, 0}, {34, 33, 33}},
        {2, {200, 50}, {0, 0}, {80, 20}},
        {2, {30, 70}, {40, 0}, {40, 70}},
        {4, {97, 1, 1, 1}, {0, 0, 0, 0}, {97, 1, 1, 1}},
        {4, {255, 1, 1, 1}, {0, 0, 0, 0}, {97, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        uint32_t work[4];
        uint8_t output[4];
        ASSERT_EQ(0u, WyxNormalizePercentages(c.Count, c.Shares, work, c.Floors, output));
        EXPECT_EQ(0, memcmp(c.Expected, output, c.Count)) << (int)c.Shares[0] << " " << (int)output[0] << " "
                                                          << (int)output[1];
    }
    uint32_t work[1];
    uint8_t share[1] = {1};
    uint8_t output[1];
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxNormalizePercentages(0, share, work, share, output));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxNormalizePercentages(101, share, work, share, output));
}

TEST(WyxMacFamily, ClassificationOrder)
{
    struct Case {
        uint64_t MacType;
        uint32_t Module;
        uint16_t DeviceId;
        uint32_t Family;
    } cases[] = {
        {0x30007, 3, 0x1563, 18}, {0x30001, 3, 0x10FB, 14}, {1, 0, 0, 3},       {3, 0, 0, 2},
        {99, 0, 0x1003, 4},       {6, 0, 0, 5},             {8, 0, 0, 6},       {12, 0, 0, 7},
        {20, 0, 0, 8},            {31, 0, 0, 9},            {40, 0, 0, 10},     {50, 0, 0x104A, 11},
        {52, 0, 0x10C5, 11},      {51, 0, 0x10D3, 12},      {54, 0, 0x1502, 12}, {54, 0, 0x10D3, 0xFFFFFFFF},
        {64, 0, 0, 13},           {68, 0, 0, 15},           {72, 0, 0, 15},     {71, 0, 0, 0xFFFFFFFF},
        {0x30005, 0, 0, 14},      {0x50003, 5, 0, 16},      {0x70002, 7, 0, 17}, {0x50002, 5, 0, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.Family, _WyxClassifyMacFamily(c.MacType, c.Module, c.DeviceId)) << std::hex << c.MacType;
    }
}

TEST(WyxPlatform, PciRecordCarriesTheFourIds)
{
    WYX_4PART_DEVICE_ID id = {0x8086, 0x1592, 0x8086, 0x0002};
    uint8_t record[WYX_PCI_CONFIG_RECORD_SIZE];
    memset(record, 0xEE, sizeof(record));
    _WyxBuildPciConfigRecord(&id, record);
    EXPECT_EQ(0x86, record[0]);
    EXPECT_EQ(0x80, record[1]);
    EXPECT_EQ(0x92, record[2]);
    EXPECT_EQ(0x15, record[3]);
    EXPECT_EQ(0x86, record[0x2C]);
    EXPECT_EQ(0x02, record[0x2E]);
    uint32_t nonZero = 0;
    for (uint8_t b : record) {
        nonZero += b != 0;
    }
    EXPECT_EQ(7u, nonZero);
}

}  // namespace

TEST(WyxPlatform, HundredGigabitTypesFromTheFamilyTable)
{
    const WYX_4PART_DEVICE_ID e810 = {0x8086, 0x1592, 0x8086, 0x0002};
    const WYX_4PART_DEVICE_ID other = {0x8086, 0x12D0, 0x8086, 0x0001};
    const WYX_4PART_DEVICE_ID none = {0x8086, 0x10FB, 0x8086, 0x0001};
    EXPECT_TRUE(WyxIsMacType70002(&e810));
    EXPECT_FALSE(WyxIsMacType70003(&e810));
    EXPECT_TRUE(WyxIsMacType70003(&other));
    EXPECT_FALSE(WyxIsMacType70002(&none));
    EXPECT_FALSE(WyxIsMacType70003(nullptr));
}
