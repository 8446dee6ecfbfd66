// The rule tables of the 100-gigabit firmware-service, link and shadow-RAM
// operations: activation flags, link speeds, FEC codes, the old-firmware
// rule, the read-only words and the PFA walk of a buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kepmactypes.h"
#include "kepstatus.h"
#include "sivo_eeprom.h"
#include "sivo_link_ops.h"

// Calls the rule functions with fixed inputs and compares what they return and what they write
// through their out-parameters. No adapter is brought up: the inputs are plain values or a local
// word buffer, and the read-only and PFA functions get nullptr as their first argument. The tests
// share no state, so their order does not matter. Several cases pin which rule wins when two could
// apply, so a change to the order of checks in a function shows up here.
TEST(SivoActivationFlags, FlagWordsMapToTheWriteActivateValue)
{
    struct Case {
        uint32_t FlagWord;
        uint16_t Value;
        bool EmprAccepted;
        bool ClearEmprAvailable;
    };
    // 0x200 overrides 0x80: 0x280 gives 0x0 and no EMPR acceptance, while 0x80 alone gives 0x2.
    // The higher flags add to a base value, 0x6 without 0x80 and 0x2 with it: 0x1000 | 0x2000
    // gives 0x6 + 0x8 + 0x10 = 0x1E, and 0x80 | 0x1000 gives 0x2 + 0x8 = 0xA.
    const Case cases[] = {
        {0x0, 0x100, false, false},     {0x80, 0x2, true, false},       {0x200, 0x0, false, false},
        {0x280, 0x0, false, false},     {0x400, 0x4, false, false},     {0x1, 0x6, false, false},
        {0x1000 | 0x2000, 0x1E, false, true}, {0x4000, 0x26, false, false}, {0x4000 | 0x10000, 0x66, false, false},
        {0x10000, 0x46, false, false},  {0x80 | 0x1000, 0xA, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("flag word " + std::to_string(c.FlagWord));
        // Both start as true, so a false expectation holds only if the function writes the output
        // itself.
        bool accepted = true;
        bool clear = true;
        EXPECT_EQ(c.Value, _KepSivoActivationFlags(c.FlagWord, &accepted, &clear));
        EXPECT_EQ(c.EmprAccepted, accepted);
        EXPECT_EQ(c.ClearEmprAvailable, clear);
    }
}

TEST(SivoLinkSpeed, EachLinkSpeedBitHasItsSpeedCode)
{
    // Indexed by bit position and not in ascending order: bit 3 (0x0008) gives 1024, but bit 5
    // (0x0020) gives 128.
    const uint32_t codes[] = {2, 8, 32, 1024, 2048, 128, 256, 4096, 512, 8192, 0x4000, 0x8000};
    for (uint32_t bit = 0; bit < 12; bit++) {
        SCOPED_TRACE(bit);
        EXPECT_EQ(codes[bit], _KepSivoSpeedCodeOfLinkSpeed(static_cast<uint16_t>(1u << bit)));
    }
    EXPECT_EQ(0u, _KepSivoSpeedCodeOfLinkSpeed(0x8000));
    // Two valid bits together give 0, so the value must match one speed exactly; it is not
    // searched for its lowest or highest bit.
    EXPECT_EQ(0u, _KepSivoSpeedCodeOfLinkSpeed(0x0003));
}

TEST(SivoFecCodes, CapabilitiesModesAndRequestedFlags)
{
    // Bit 1 is set even with no capability; 0x01 or 0x80 adds 4 and 0x40 adds 8, so 0xC1 gives 1 +
    // 4 + 8 = 13.
    EXPECT_EQ(1u, _KepSivoFecCapabilitiesOf(0x00));
    EXPECT_EQ(5u, _KepSivoFecCapabilitiesOf(0x01));
    EXPECT_EQ(5u, _KepSivoFecCapabilitiesOf(0x80));
    EXPECT_EQ(9u, _KepSivoFecCapabilitiesOf(0x40));
    EXPECT_EQ(13u, _KepSivoFecCapabilitiesOf(0xC1));

    // The first argument takes precedence: options 0x0A contain 0x02, which alone gives mode 4,
    // yet 0x80 makes the result 2.
    EXPECT_EQ(2u, _KepSivoFecModeOf(0x80, 0x0A));
    EXPECT_EQ(4u, _KepSivoFecModeOf(0x00, 0x02));
    EXPECT_EQ(8u, _KepSivoFecModeOf(0x00, 0x10));
    EXPECT_EQ(1u, _KepSivoFecModeOf(0x00, 0x01));

    struct Case {
        uint32_t Flags;
        uint8_t Caps;
        uint8_t Options;
    };
    // Flags 0x04 and 0x08 together are a case of their own: 0x0C gives capability 0x80 and no
    // options, not the union of 0x0A and 0x14.
    const Case cases[] = {{0x2, 0x80, 0x00}, {0x0C, 0x80, 0x00}, {0x04, 0x00, 0x0A}, {0x08, 0x00, 0x14}, {0x0, 0x00, 0x00}};
    for (const Case &c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.Flags));
        uint8_t caps = 0;
        uint8_t options = 0;
        _KepSivoApplyFecFlags(c.Flags, &caps, &options);
        EXPECT_EQ(c.Caps, caps);
        EXPECT_EQ(c.Options, options);
    }
}

TEST(SivoOldFirmware, VersionBordersByMacType)
{
    struct Case {
        uint64_t MacType;
        uint8_t Major, Minor, Patch;
        bool Old;
    };
    // The border is 1.17.0 for W26 and 1.15.2 for W26_2. The cases for 2.0.0 and 1.16.0 show that
    // a higher major or minor number settles the matter before the lower parts are compared.
    const Case cases[] = {
        {KEP_MAC_TYPE_100G_W26, 1, 16, 9, true},   {KEP_MAC_TYPE_100G_W26, 1, 17, 0, false},
        {KEP_MAC_TYPE_100G_W26, 2, 0, 0, false},   {KEP_MAC_TYPE_100G_W26_2, 1, 14, 9, true},
        {KEP_MAC_TYPE_100G_W26_2, 1, 15, 1, true}, {KEP_MAC_TYPE_100G_W26_2, 1, 15, 2, false},
        {KEP_MAC_TYPE_100G_W26_2, 1, 16, 0, false}, {KEP_MAC_TYPE_100G_W27, 1, 1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.MacType) + " " + std::to_string(c.Major) + "." + std::to_string(c.Minor) + "." +
                     std::to_string(c.Patch));
        EXPECT_EQ(c.Old, _KepSivoIsOldFirmware(c.MacType, c.Major, c.Minor, c.Patch));
    }
}

TEST(SivoReadOnlyWords, TheThirtyTwoListedWords)
{
    const uint32_t listed[] = {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                               0x16, 0x132, 0x27, 0x28, 0x2F, 0x30, 0x31, 0x37, 0x38, 0x3A, 0x3B,
                               0x3C, 0x3D, 0x3E, 0x40, 0x41, 0x42, 0x44, 0x48, 0x4D, 0x4E};
    uint32_t count = 0;
    // The total and the membership check work together: 32 hits below 0x400 plus 32 distinct
    // listed words that all hit leave no room for an unlisted one. A word added to the rule must
    // be added to both.
    for (uint32_t word = 0; word < 0x400; word++) {
        if (_KepSivoIsShadowRamWordReadOnly(nullptr, word)) {
            count++;
        }
    }
    EXPECT_EQ(32u, count);
    for (uint32_t word : listed) {
        EXPECT_TRUE(_KepSivoIsShadowRamWordReadOnly(nullptr, word)) << word;
    }
    EXPECT_FALSE(_KepSivoIsShadowRamWordReadOnly(nullptr, 0x32));
    EXPECT_FALSE(_KepSivoIsShadowRamWordReadOnly(nullptr, 0x3F));
}

TEST(SivoPfaBuffer, TlvSearch)
{
    // Length word, TLV 0x16 (2 words), TLV 0x10F (4 words), TLV 0x20 (5 words, runs past the end).
    std::vector<uint16_t> pfa = {12, 0x16, 2, 0xA, 0xB, 0x10F, 4, 1, 2, 3, 4, 0x20, 5, 9};
    struct Case {
        uint16_t Type;
        uint16_t Count;
        KEP_STATUS Expected;
        uint32_t Offset;
    };
    // Offsets count from the start of the buffer and point at the data, past the type and length
    // words. The walk starts at index 1, finds 0x16 with data at 3, steps 2 words to 0x10F at 5,
    // whose data is at 7 to 10. A search for 0x99 then meets the overlong 0x20 at 11 and fails.
    const Case cases[] = {
        {0x16, 14, KEP_SUCCESS, 3},
        {0x10F, 14, KEP_SUCCESS, 7},
        {0x10F, 10, KEP_STATUS_EEPROM_IMAGE_BAD, 0}, // its data would end past the words given
        {0x20, 14, KEP_STATUS_EEPROM_IMAGE_BAD, 0},
        {0x99, 14, KEP_STATUS_EEPROM_IMAGE_BAD, 0},
        {0x16, 0, KEP_INVALID_PARAMETER, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.Type) + " count " + std::to_string(c.Count));
        // A value no case expects, so the zero offset on failure is shown to be written by the
        // function, even for a count of 0.
        uint32_t offset = 0xFFFF;
        EXPECT_EQ(c.Expected, _KepSivoFindPfaSubmoduleOffsetInBuffer(nullptr, c.Type, pfa.data(), c.Count, &offset));
        EXPECT_EQ(c.Offset, offset);
    }
    uint16_t *data = nullptr;
    uint16_t length = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoFindPfaSubmoduleInBuffer(nullptr, 0x10F, pfa.data(), 14, &data, &length));
    // The result points into the caller's buffer, so it is valid only as long as that buffer; the
    // length is in words.
    EXPECT_EQ(pfa.data() + 7, data);
    EXPECT_EQ(4, length);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoFindPfaSubmoduleInBuffer(nullptr, 0xFFFF, pfa.data(), 14, &data, &length));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoFindPfaSubmoduleInBuffer(nullptr, 0x16, nullptr, 14, &data, &length));
}
