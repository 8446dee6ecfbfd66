// The newer EEPROM images simhost image1 builds for 1-gigabit adapters: the
// part's size, the newer version and ETrack ID, the placeholder identity, a
// valid checksum, and the manageability modules of each generation with CRCs
// the emulator's own checker accepts (and rejects once a covered word
// changes); adapters without a serial EEPROM get none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fumo_mac_type.h"
#include "olvi_devids.h"
#include "sim_fw1_update_image.h"
#include "sim_host.h"

namespace {

uint16_t DeviceIdOf(uint32_t macType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == macType &&
            olvi_identify_device_id(olvi_device_id_table[i].DeviceId) == olvi_device_id_table[i].DeviceId) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

SimAdapter AdapterOf(uint32_t macType, const std::string &keys)
{
    char text[240];
    std::snprintf(text, sizeof text,
                  "[host]\n[adapter a0]\nfamily = 1g\nlocation = 0000:40:00.0\ndevice = 0x%04X\ndriver = xoln\n"
                  "mac_address = 00:aa:bb:cc:dd:01\n",
                  DeviceIdOf(macType));
    SimHost host;
    std::string error;
    EXPECT_TRUE(SimHostParseDescription(text + keys, &host, &error)) << error;
    return host.adapters.empty() ? SimAdapter() : host.adapters[0];
}

uint16_t Sum(const std::vector<uint16_t> &words, uint32_t first, uint32_t count)
{
    uint16_t sum = 0;
    for (uint32_t i = first; i < first + count; i++) {
        sum = static_cast<uint16_t>(sum + words[i]);
    }
    return sum;
}

TEST(SimFw1UpdateImage, EachGenerationGetsItsModulesWithRightCrcs)
{
    const struct {
        const char *name;
        uint32_t macType;
        const char *keys;
        uint32_t words;
        bool modules;
        uint32_t firstModule; // behind the firmware module's 16 pointer words on Q73 and Q74
    } cases[] = {
        {"Q60, 1K words", fumo_Q60, "eeprom_words = 1024\n", 1024, true, 0x140},
        {"Q61, 16K words", fumo_Q61, "eeprom_words = 16384\n", 16384, true, 0x140},
        {"Q64, 512 words", fumo_Q64, "eeprom_words = 512\n", 512, true, 0x140},
        {"Q73, 1K words", fumo_Q73, "eeprom_words = 1024\n", 1024, true, 0x150},
        {"Q74, 1K words", fumo_Q74, "eeprom_words = 1024\n", 1024, true, 0x150},
        {"Q61, 256 words: too small for modules", fumo_Q61, "", 256, false, 0},
        {"Q36: no manageability modules", fumo_Q36, "", 256, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SimAdapter adapter = AdapterOf(c.macType, std::string("eeprom_version = 0x3040\n") + c.keys);
        std::vector<uint16_t> words;
        std::string error;
        ASSERT_TRUE(SimFw1BuildUpdateImage(adapter, SimFw1ImageSpec(), &words, &error)) << error;
        ASSERT_EQ(c.words, words.size());
        EXPECT_EQ(0x3050, words[5]) << "one minor version newer";
        EXPECT_EQ(0x0A71, words[0x42]);
        EXPECT_EQ(0x8000, words[0x43]);
        EXPECT_EQ(0x1B00, words[0]) << "the placeholder MAC address 00:1b:21:00:00:00";
        EXPECT_EQ(0x0000, words[2]);
        EXPECT_EQ(0xBABA, Sum(words, 0, 0x40));
        std::string why;
        EXPECT_TRUE(SimFw1ManageabilityCrcsRight(adapter.deviceId, words, &why)) << why;
        const std::vector<uint32_t> covered = SimFw1ManageabilityWords(adapter.deviceId, words);
        EXPECT_EQ(c.modules, !covered.empty());
        // Every word of a module, changed, is a CRC found wrong (the pointer
        // and mode words before the modules are their layout, not their content).
        for (uint32_t w : covered) {
            if (w < c.firstModule) {
                continue;
            }
            std::vector<uint16_t> changed = words;
            changed[w] ^= 0x0001;
            EXPECT_FALSE(SimFw1ManageabilityCrcsRight(adapter.deviceId, changed, &why)) << "word 0x" << std::hex << w;
        }
    }
}

TEST(SimFw1UpdateImage, ChosenVersionsAndAnotherDevicesLayout)
{
    const SimAdapter adapter = AdapterOf(fumo_Q61, "eeprom_words = 1024\neeprom_etrack = 0x12345678\n");
    SimFw1ImageSpec spec;
    EXPECT_EQ(0x12345678u + 0x15u, SimFw1ImageEtrack(adapter, spec));
    // An ETrack ID without 8 in its top four bits keeps its high half in word 0x42.
    spec.nvmVersion = 0x4321;
    spec.etrack = 0x1234ABCD;
    std::vector<uint16_t> words;
    std::string error;
    ASSERT_TRUE(SimFw1BuildUpdateImage(adapter, spec, &words, &error)) << error;
    EXPECT_EQ(0x4321, words[5]);
    EXPECT_EQ(0x1234, words[0x42]);
    EXPECT_EQ(0xABCD, words[0x43]);
    // The layout of another generation: Q73's firmware module behind word 0x51.
    spec.deviceId = DeviceIdOf(fumo_Q73);
    ASSERT_TRUE(SimFw1BuildUpdateImage(adapter, spec, &words, &error)) << error;
    EXPECT_EQ(0x140, words[0x51]);
    std::string why;
    EXPECT_TRUE(SimFw1ManageabilityCrcsRight(spec.deviceId, words, &why)) << why;

    const struct {
        const char *name;
        SimAdapter adapter;
    } refused[] = {
        {"a 1g adapter without a serial EEPROM", AdapterOf(fumo_Q70, "")},
        {"a generation with integrated NVM only", AdapterOf(fumo_Q71, "")},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        error.clear();
        EXPECT_FALSE(SimFw1BuildUpdateImage(r.adapter, SimFw1ImageSpec(), &words, &error));
        EXPECT_NE(std::string::npos, error.find("has no serial EEPROM")) << error;
    }
}

TEST(SimFw1UpdateImage, EepromTextHasEightWordsALine)
{
    EXPECT_EQ("0001 0002 0003 0004 0005 0006 0007 0008\n0009 000A\n",
              SimFw1EepText({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(std::string("\x34\x12\xCD\xAB", 4), SimFw1EepromBytes({0x1234, 0xABCD}));
    EXPECT_EQ("2.01", SimFw1VersionText(0x2010));
    EXPECT_EQ("A.BC", SimFw1VersionText(0xABC5));
    EXPECT_EQ(0x1B, SimFw1Crc8({0x01, 0x02}));
    EXPECT_EQ(0x00, SimFw1Crc8({}));
}

} // namespace
