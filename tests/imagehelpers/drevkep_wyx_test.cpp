// The image helpers' use of the boot configuration: the boot-configuration
// checks and the 40-gigabit family's option-ROM enable bit.
#include "drevkep_fixture.h"
#include "wyxeeprom.h"
#include "wyxflash.h"

namespace {

class DrevWyx : public DrevTest {
protected:
    void SetUp() override
    {
        DrevTest::SetUp();
        _WyxResetEepromStateForTest();
        fake.Kind(0x50003, 5, 0x1572);
        fake.Eeprom[8] = 0x200;
        fake.Eeprom[0x48] = 0x300;
        fake.Eeprom[0x303] = 0;
    }
    // Word 0x48's block and register 0xBE000 together forbid the enable bit.
    void Forbid()
    {
        fake.Eeprom[0x303] = 0x0004;
        fake.Registers[0xBE000] = 0x8;
    }
    KEP_ADAPTER_HANDLE h() const { return fake.Handle(); }
};

TEST_F(DrevWyx, BootConfigUsable)
{
    EXPECT_TRUE(WyxIsBootConfigUsable(h()));
    EXPECT_TRUE(WyxIsDorvBootConfigUsable(h()));
    Forbid();
    EXPECT_FALSE(WyxIsBootConfigUsable(h()));
    EXPECT_FALSE(WyxIsDorvBootConfigUsable(h()));
    fake.Kind(0x70002, 7, 0x1592);  // only the 40-gigabit family asks
    EXPECT_FALSE(WyxIsBootConfigUsable(h()));
    EXPECT_TRUE(WyxIsDorvBootConfigUsable(h()));
    fake.ModuleId = 4;  // the library cannot be set up: usable
    EXPECT_TRUE(WyxIsBootConfigUsable(h()));
}

TEST_F(DrevWyx, OptionRomEnableBitOfThe40GigabitFamily)
{
    struct Case {
        uint32_t Port;
        uint16_t Word;
        bool Enabled;
    } cases[] = {{0, 0x0000, true}, {0, 0x0008, false}, {1, 0xFFF7, true}, {3, 0x0008, false}};
    for (const Case &c : cases) {
        fake.FamilyPort = c.Port;
        fake.Eeprom.assign(0x1000, 0);
        fake.Eeprom[8] = 0x200;
        fake.Eeprom[0x200 + 2 * c.Port + 4] = c.Word;
        bool enabled = !c.Enabled;
        ASSERT_EQ(0u, WyxIsFlashFirmwareEnabled(h(), &enabled)) << c.Port;
        EXPECT_EQ(c.Enabled, enabled) << c.Port << " " << c.Word;
    }
    fake.FamilyPort = 1;
    fake.Eeprom[0x206] = 0x1234;
    ASSERT_EQ(0u, WyxSetFlashFirmwareEnabled(h(), false));
    EXPECT_EQ(0x123C, fake.Eeprom[0x206]);
    ASSERT_EQ(0u, WyxSetFlashFirmwareEnabled(h(), true));
    EXPECT_EQ(0x1234, fake.Eeprom[0x206]);
    EXPECT_EQ(2u, fake.ChecksumUpdates);
}

TEST_F(DrevWyx, NoEnableBitWhileTheBootConfigForbidsIt)
{
    Forbid();
    fake.Eeprom[0x204] = 0x0000;
    bool enabled = false;
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxIsFlashFirmwareEnabled(h(), &enabled));
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxSetFlashFirmwareEnabled(h(), false));
    EXPECT_EQ(0x0000, fake.Eeprom[0x204]);
    EXPECT_EQ(0u, fake.ChecksumUpdates);
}

}  // namespace
