// The port and FCoE address blocks, their world-wide-name prefix words and
// the world-wide-name texts.
#include <cstring>

#include "drevkep_fixture.h"

namespace {

const uint8_t kPortMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const uint8_t kFcoeMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};
const uint8_t kUnset[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

class DrevAddress : public DrevTest {
protected:
    // Port block at 0x200, FCoE block at 0x300, FCoE capability on.
    DREV_ADAPTER Blocks(uint32_t Function = 0)
    {
        DREV_ADAPTER a = Open(5, Function);
        fake.Eeprom[0x33] = 0x4020;
        fake.Eeprom[0x28] = 0x200;
        fake.Eeprom[0x27] = 0x300;
        PutMac(PortWord(Function), kPortMac);
        PutMac(FcoeWord(Function), kFcoeMac);
        return a;
    }
    static uint32_t PortWord(uint32_t Function) { return Function == 1 ? 0x203 : 0x200; }
    static uint32_t FcoeWord(uint32_t Function) { return Function == 1 ? 0x304 : 0x301; }
    void PutMac(uint32_t Word, const uint8_t *Mac)
    {
        for (uint32_t i = 0; i < 3; i++) {
            fake.Eeprom[Word + i] = (uint16_t)(Mac[2 * i] | Mac[2 * i + 1] << 8);
        }
    }
    bool MacAt(uint32_t Word, const uint8_t *Mac) const
    {
        for (uint32_t i = 0; i < 3; i++) {
            if (fake.Eeprom[Word + i] != (uint16_t)(Mac[2 * i] | Mac[2 * i + 1] << 8)) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(DrevAddress, ReadingTheMacsOfFunctionsZeroToTwo)
{
    for (uint32_t function = 0; function < 3; function++) {
        SetUp();
        DREV_ADAPTER a = Blocks(function);
        uint8_t mac[6] = {};
        ASSERT_EQ(DREV_SUCCESS, DrevReadPortMac(&a, mac)) << function;
        EXPECT_EQ(0, memcmp(mac, kPortMac, 6)) << function;
        ASSERT_EQ(DREV_SUCCESS, DrevReadFcoeMac(&a, mac)) << function;
        EXPECT_EQ(0, memcmp(mac, kFcoeMac, 6)) << function;
    }
}

TEST_F(DrevAddress, ReadRefusals)
{
    struct Case {
        const char *Name;
        void (*Change)(WyxFakeAdapter &);
        uint32_t Code;
    } cases[] = {
        {"FCoE bit off", [](WyxFakeAdapter &f) { f.Eeprom[0x33] = 0x4010; }, DREV_NOT_ENABLED},
        {"pointer 0", [](WyxFakeAdapter &f) { f.Eeprom[0x28] = 0; }, DREV_NOT_ENABLED},
        {"pointer FFFF", [](WyxFakeAdapter &f) { f.Eeprom[0x28] = 0xFFFF; }, DREV_NOT_ENABLED},
        {"pointer 7FFF", [](WyxFakeAdapter &f) { f.Eeprom[0x28] = 0x7FFF; }, DREV_NOT_ENABLED},
        {"unset", [](WyxFakeAdapter &f) { f.Eeprom[0x200] = f.Eeprom[0x201] = f.Eeprom[0x202] = 0xFFFF; },
         DREV_NOT_SET},
        {"past the end", [](WyxFakeAdapter &f) { f.Eeprom[0x28] = 0x0FFE; }, DREV_NVM_ACCESS_FAILED},
        {"read failure", [](WyxFakeAdapter &f) { f.ReadFails.insert(0x201); }, DREV_NVM_ACCESS_FAILED},
    };
    for (const Case &c : cases) {
        SetUp();
        DREV_ADAPTER a = Blocks();
        c.Change(fake);
        uint8_t mac[6] = {};
        EXPECT_EQ(c.Code, DrevReadPortMac(&a, mac)) << c.Name;
        if (c.Code == DREV_NOT_ENABLED || c.Code == DREV_NOT_SET) {
            EXPECT_EQ(0, memcmp(mac, kUnset, 6)) << c.Name;
        }
    }
}

TEST_F(DrevAddress, Writing)
{
    DREV_ADAPTER a = Blocks(1);
    uint8_t mac[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    ASSERT_EQ(DREV_SUCCESS, DrevWritePortMac(&a, mac));
    EXPECT_TRUE(MacAt(0x203, mac));
    ASSERT_EQ(DREV_SUCCESS, DrevWriteFcoeMac(&a, mac));
    EXPECT_TRUE(MacAt(0x304, mac));
    EXPECT_EQ(2u, fake.ChecksumUpdates);
    fake.Eeprom[0x27] = 0xFFFF;
    EXPECT_EQ(DREV_NOT_ENABLED, DrevWriteFcoeMac(&a, mac));
    EXPECT_EQ(0, memcmp(mac, kUnset, 6));  // the caller's buffer is marked unset
    uint8_t other[6] = {1, 2, 3, 4, 5, 6};
    fake.Eeprom[0x28] = 0x0FFE;  // the address would pass the end: nothing is written
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevWritePortMac(&a, other));
    EXPECT_EQ(0xFFFF, fake.Eeprom[0x0FFE]);
    fake.Eeprom[0x33] = 0x4000;
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevWritePortMac(&a, other));
    EXPECT_EQ(2u, fake.ChecksumUpdates);
}

TEST_F(DrevAddress, CompareFallBackAndCopies)
{
    DREV_ADAPTER a = Blocks();
    EXPECT_EQ(DREV_SUCCESS, DrevCompareMacs(&a));
    PutMac(0x301, kPortMac);
    EXPECT_EQ(DREV_NOT_SET, DrevCompareMacs(&a));
    PutMac(0x301, kUnset);
    uint8_t mac[6] = {};
    ASSERT_EQ(DREV_SUCCESS, DrevReadFcoeMacOrPortMac(&a, mac));
    EXPECT_EQ(0, memcmp(mac, kPortMac, 6));

    // An unset FCoE MAC keeps the old port MAC before the port MAC changes.
    uint8_t fresh[6] = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5};
    ASSERT_EQ(DREV_SUCCESS, DrevWritePortMacKeepingFcoe(&a, fresh));
    EXPECT_TRUE(MacAt(0x301, kPortMac));
    EXPECT_TRUE(MacAt(0x200, fresh));
    uint8_t again[6] = {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5};
    ASSERT_EQ(DREV_SUCCESS, DrevWritePortMacKeepingFcoe(&a, again));
    EXPECT_TRUE(MacAt(0x301, kPortMac));  // set already: left alone
    EXPECT_TRUE(MacAt(0x200, again));

    PutMac(0x301, kFcoeMac);
    ASSERT_EQ(DREV_SUCCESS, DrevCopyFcoeMacToPortMac(&a));
    EXPECT_TRUE(MacAt(0x200, kFcoeMac));
    EXPECT_TRUE(MacAt(0x301, kFcoeMac));
    PutMac(0x200, kPortMac);
    ASSERT_EQ(DREV_SUCCESS, DrevMoveFcoeMacToPortMac(&a));
    EXPECT_TRUE(MacAt(0x200, kFcoeMac));
    EXPECT_TRUE(MacAt(0x301, kUnset));
    EXPECT_EQ(DREV_NOT_SET, DrevMoveFcoeMacToPortMac(&a));
}

TEST_F(DrevAddress, PrefixWords)
{
    DREV_ADAPTER a = Blocks();
    uint8_t bytes[2] = {};
    EXPECT_EQ(DREV_NOT_SET, DrevReadWwnPrefix(&a, DREV_PREFIX_NODE_NAME, bytes));
    fake.Eeprom[0x308] = 0;
    EXPECT_EQ(DREV_NOT_SET, DrevReadWwnPrefix(&a, DREV_PREFIX_NODE_NAME, bytes));
    fake.Eeprom[0x308] = 0x2001;
    ASSERT_EQ(DREV_SUCCESS, DrevReadWwnPrefix(&a, DREV_PREFIX_NODE_NAME, bytes));
    EXPECT_EQ(0x20, bytes[0]);
    EXPECT_EQ(0x01, bytes[1]);
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevReadWwnPrefix(&a, 9, bytes));

    ASSERT_EQ(DREV_SUCCESS, DrevWriteWwnPrefix(&a, DREV_PREFIX_PORT_NAME, "10:02:00:11:22:33:44:55"));
    EXPECT_EQ(0x1002, fake.Eeprom[0x307]);
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevWriteWwnPrefix(&a, DREV_PREFIX_PORT_NAME, "10:03:00:11:22:33:44:66"));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevWriteWwnPrefix(&a, DREV_PREFIX_PORT_NAME, "10:03:00:11:22:33:44"));
    EXPECT_EQ(0x1002, fake.Eeprom[0x307]);
    ASSERT_EQ(DREV_SUCCESS, DrevClearWwnPrefix(&a, DREV_PREFIX_PORT_NAME));
    EXPECT_EQ(0xFFFF, fake.Eeprom[0x307]);

    for (uint16_t pointer : {(uint16_t)0, (uint16_t)0x7FFF, (uint16_t)0xFFFF}) {
        fake.Eeprom[0x28] = pointer;
        EXPECT_EQ(DREV_NOT_ENABLED, DrevReadWwnPrefix(&a, DREV_PREFIX_NODE_NAME, bytes)) << pointer;
        fake.Eeprom[0x28] = 0x200;
        fake.Eeprom[0x27] = pointer;
        EXPECT_EQ(DREV_NOT_ENABLED, DrevReadWwnPrefix(&a, DREV_PREFIX_NODE_NAME, bytes)) << pointer;
        fake.Eeprom[0x27] = 0x300;
    }
}

TEST_F(DrevAddress, WorldWideNameTexts)
{
    DREV_ADAPTER a = Blocks();
    char text[DREV_WWN_TEXT_SIZE];
    ASSERT_EQ(DREV_SUCCESS, DrevGetDefaultWwnText(&a, DREV_PREFIX_NODE_NAME, text, sizeof(text)));
    EXPECT_STREQ("20:00:00:11:22:33:44:66", text);
    PutMac(0x301, kUnset);
    ASSERT_EQ(DREV_SUCCESS, DrevGetDefaultWwnText(&a, DREV_PREFIX_PORT_NAME, text, sizeof(text)));
    EXPECT_STREQ("10:00:00:11:22:33:44:55", text);
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevGetDefaultWwnText(&a, DREV_PREFIX_PORT_NAME, text, 23));

    PutMac(0x301, kFcoeMac);
    fake.Eeprom[0x307] = 0x1005;
    ASSERT_EQ(DREV_SUCCESS, DrevGetWwnText(&a, DREV_PREFIX_PORT_NAME, text, sizeof(text)));
    EXPECT_STREQ("10:05:00:11:22:33:44:55", text);
    ASSERT_EQ(DREV_SUCCESS, DrevGetWwnText(&a, DREV_PREFIX_NODE_NAME, text, sizeof(text)));
    EXPECT_STREQ("20:00:00:11:22:33:44:55", text);  // unset, but the FCoE MAC is its own
    PutMac(0x301, kPortMac);
    EXPECT_EQ(DREV_NOT_SET, DrevGetWwnText(&a, DREV_PREFIX_NODE_NAME, text, sizeof(text)));
}

}  // namespace
