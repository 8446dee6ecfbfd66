// The manageability CRC sets of the 1-gigabit MAC ids on images: for each
// MAC id and mode, which module, ASF1 and sideband CRCs the update
// recomputes and which it leaves, that a check passes after the update and
// fails before it, the tolerated and the fatal failures of the
// firmware-module sets, and the CRC kind of each MAC id.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "fumo_mac_type.h"
#include "kepeepromcrc.h"
#include "kepmactypes.h"
#include "olvi_image.h"
#include "olvi_image_module.h"

namespace {

constexpr uint32_t kWords = 0x800;
constexpr uint16_t kUnset = 0xEE;
constexpr uint32_t kFw = 0x300;         // firmware module pointer P (word 0x51)
constexpr uint32_t kOemTable = 0x340;   // Q (word P + 12)

// An image with a module behind every pointer word the sets may use; the
// words whose CRC a set may store start with an unset CRC.
class CrcImage {
public:
    CrcImage() : m_words(kWords, 0) {}

    // A module (length 4, CRC in the high byte of its first word).
    void Module(uint32_t PointerWord)
    {
        const uint32_t start = Next();
        m_words[PointerWord] = static_cast<uint16_t>(start);
        m_words[start] = static_cast<uint16_t>(kUnset << 8 | 4);
        for (uint32_t i = 1; i < 4; i++) {
            m_words[start + i] = static_cast<uint16_t>(0x1234 * (start + i));
        }
        m_crcWords[PointerWord] = start;
    }
    // A sideband block (length word, stored CRC, data).
    void Sideband(uint32_t PointerWord)
    {
        const uint32_t start = Next();
        m_words[PointerWord] = static_cast<uint16_t>(start);
        m_words[start] = 3;
        m_words[start + 1] = kUnset;
        for (uint32_t i = 2; i < 5; i++) {
            m_words[start + i] = static_cast<uint16_t>(0x4321 * (start + i));
        }
        m_crcWords[0x10000 + PointerWord] = start + 1;
    }
    // The ASF1 region starting at word Region, its CRC in the high byte of word CrcWord.
    void Asf1(uint32_t CrcWord, uint32_t Region)
    {
        for (uint32_t w = Region; w < CrcWord; w++) {
            if (m_words[w] == 0) {
                m_words[w] = static_cast<uint16_t>(0x3B1D * w + 0x77);
            }
        }
        m_words[CrcWord] = static_cast<uint16_t>(kUnset << 8 | 0x11);
        m_crcWords[0x20000 + CrcWord] = CrcWord;
    }
    uint16_t &operator[](uint32_t Word) { return m_words[Word]; }
    std::vector<uint16_t> &Words() { return m_words; }
    // The word holding the CRC of a module pointer word.
    uint32_t ModuleCrcWord(uint32_t PointerWord) const { return m_crcWords.at(PointerWord); }
    uint32_t SidebandCrcWord(uint32_t PointerWord) const { return m_crcWords.at(0x10000 + PointerWord); }
    const std::map<uint32_t, uint32_t> &AllCrcWords() const { return m_crcWords; }

private:
    uint32_t Next()
    {
        const uint32_t start = m_next;
        m_next += 8;
        return start;
    }
    std::vector<uint16_t> m_words;
    std::map<uint32_t, uint32_t> m_crcWords;   // key -> word holding the CRC
    uint32_t m_next = 0x600;
};

// The firmware module of MAC ids 67-72: P at 0x51, its module pointers,
// three OEM modules behind Q, the PHY sideband block, and the management
// mode word M at K + 1.
void FirmwareModules(CrcImage &I, uint16_t Mode)
{
    I[0x51] = kFw;
    for (uint32_t offset : {3u, 5u, 6u, 7u, 8u, 11u, 13u, 14u}) {
        I.Module(kFw + offset);
    }
    I[kFw + 12] = kOemTable;
    for (uint32_t i = 0; i < 3; i++) {
        I.Module(kOemTable + i);
    }
    I.Sideband(kFw + 15);
    const uint32_t k = I[kFw + 3];
    I[k + 1] = Mode;
}

enum Kind { ModuleCrc, SidebandCrc, Asf1Crc };
struct Expect {
    Kind What;
    uint32_t Word;   // pointer word, or the ASF1 CRC word
};

struct Row {
    const char *Name;
    uint64_t MacId;
    void (*Build)(CrcImage &);
    std::vector<Expect> Updated;
};

void Old(CrcImage &I, uint16_t Mode)
{
    I[0x13] = Mode;
    for (uint32_t p : {0xFAu, 0xFBu, 0xFCu, 0xFDu}) {
        I.Module(p);
    }
    I.Asf1(0xF7, 0x40);
}
// The mode word, the module pointers, and the pointer word that holds one
// more module in pass-through mode or else points at the ASF1 block at 0x500.
void ModulesOrAsf1(CrcImage &I, uint32_t ModeWord, uint16_t Mode, std::initializer_list<uint32_t> Modules,
                   uint32_t Shared)
{
    I[ModeWord] = Mode;
    for (uint32_t p : Modules) {
        I.Module(p);
    }
    if (Mode == OLVI_MNG_MODE_PASS_THROUGH) {
        I.Module(Shared);
    } else {
        I[Shared] = 0x500;
        I.Asf1(0x500 + 0xB7, 0x500);
    }
}
void Q66(CrcImage &I, uint16_t Mode) { ModulesOrAsf1(I, 0x13, Mode, {0x45u, 0x48u, 0x40u, 0x46u, 0x47u}, 0x44); }
void Server(CrcImage &I, uint16_t Mode) { ModulesOrAsf1(I, 0x54, Mode, {0x50u, 0x57u, 0x58u, 0x59u, 0x5Bu}, 0x56); }
void Q64(CrcImage &I, uint16_t Mode)
{
    I[0x54] = Mode;
    for (uint32_t p : {0x57u, 0x11u, 0x91u, 0xD1u, 0x111u}) {
        I.Sideband(p);
    }
}

const uint16_t kPass = OLVI_MNG_MODE_PASS_THROUGH;
const uint32_t P = kFw;

const Row kRows[] = {
    {"MAC id 7", KEP_MAC_TYPE_1G_7, [](CrcImage &I) { Old(I, 0); }, {{Asf1Crc, 0xF7}}},
    {"MAC id 8", KEP_MAC_TYPE_1G_8, [](CrcImage &I) { Old(I, kPass); }, {{Asf1Crc, 0xF7}}},
    {"MAC id 20, not pass-through", KEP_MAC_TYPE_1G_20, [](CrcImage &I) { Old(I, 0); },
     {{Asf1Crc, 0xF7}, {ModuleCrc, 0xFA}, {ModuleCrc, 0xFB}}},
    {"MAC id 20, pass-through", KEP_MAC_TYPE_1G_20, [](CrcImage &I) { Old(I, kPass); },
     {{Asf1Crc, 0xF7}, {ModuleCrc, 0xFA}, {ModuleCrc, 0xFB}, {ModuleCrc, 0xFC}, {ModuleCrc, 0xFD}}},
    {"MAC id 30, first port's region", KEP_MAC_TYPE_1G_30,
     [](CrcImage &I) {
         I[0x10] = 0x0002;
         I.Asf1(0xF7, 0x40);
         I.Asf1(0x137, 0x80);
     },
     {{Asf1Crc, 0xF7}}},
    {"MAC id 30, second port's region", KEP_MAC_TYPE_1G_30,
     [](CrcImage &I) {
         I[0x10] = 0x0001;
         I.Asf1(0xF7, 0x40);
         I.Asf1(0x137, 0x80);
     },
     {{Asf1Crc, 0x137}}},
    {"MAC id 40, not pass-through", KEP_MAC_TYPE_1G_40, [](CrcImage &I) { Q66(I, 0); },
     {{Asf1Crc, 0x5B7}, {ModuleCrc, 0x45}}},
    {"MAC id 40, pass-through", KEP_MAC_TYPE_1G_40, [](CrcImage &I) { Q66(I, kPass); },
     {{ModuleCrc, 0x45}, {ModuleCrc, 0x48}, {ModuleCrc, 0x44}, {ModuleCrc, 0x40}, {ModuleCrc, 0x46},
      {ModuleCrc, 0x47}}},
    {"MAC id 63, not pass-through", KEP_MAC_TYPE_1G_63, [](CrcImage &I) { Server(I, 0); },
     {{Asf1Crc, 0x5B7}, {ModuleCrc, 0x50}, {ModuleCrc, 0x57}}},
    {"MAC id 64, pass-through", KEP_MAC_TYPE_1G_64, [](CrcImage &I) { Server(I, kPass); },
     {{ModuleCrc, 0x50}, {ModuleCrc, 0x57}, {ModuleCrc, 0x56}, {ModuleCrc, 0x58}, {ModuleCrc, 0x59},
      {ModuleCrc, 0x5B}}},
    {"MAC id 66, not pass-through", KEP_MAC_TYPE_1G_66, [](CrcImage &I) { Q64(I, 0x0100); }, {}},
    {"MAC id 66, pass-through", KEP_MAC_TYPE_1G_66, [](CrcImage &I) { Q64(I, kPass); },
     {{SidebandCrc, 0x57}, {SidebandCrc, 0x11}, {SidebandCrc, 0x91}, {SidebandCrc, 0xD1}, {SidebandCrc, 0x111}}},
    {"MAC id 67, not pass-through", KEP_MAC_TYPE_1G_67, [](CrcImage &I) { FirmwareModules(I, 0); },
     {{ModuleCrc, P + 3}, {ModuleCrc, P + 7}, {ModuleCrc, P + 11}, {ModuleCrc, kOemTable},
      {ModuleCrc, kOemTable + 1}, {ModuleCrc, kOemTable + 2}, {SidebandCrc, P + 15}}},
    {"MAC id 69, pass-through", KEP_MAC_TYPE_1G_69, [](CrcImage &I) { FirmwareModules(I, kPass); },
     {{ModuleCrc, P + 3}, {ModuleCrc, P + 7}, {ModuleCrc, P + 11}, {ModuleCrc, kOemTable},
      {ModuleCrc, kOemTable + 1}, {ModuleCrc, kOemTable + 2}, {SidebandCrc, P + 15}, {ModuleCrc, P + 6},
      {ModuleCrc, P + 5}, {ModuleCrc, P + 8}, {ModuleCrc, P + 13}, {ModuleCrc, P + 14}}},
    {"MAC id 70, pass-through with bit 13", KEP_MAC_TYPE_1G_70,
     [](CrcImage &I) { FirmwareModules(I, kPass | 0x2000); },
     {{ModuleCrc, P + 3}, {ModuleCrc, P + 7}, {ModuleCrc, P + 11}, {ModuleCrc, kOemTable},
      {ModuleCrc, kOemTable + 1}, {ModuleCrc, kOemTable + 2}, {SidebandCrc, P + 15}, {ModuleCrc, P + 6}}},
    {"MAC id 67, pass-through with bit 14", KEP_MAC_TYPE_1G_67,
     [](CrcImage &I) { FirmwareModules(I, kPass | 0x4000); },
     {{ModuleCrc, P + 3}, {ModuleCrc, P + 7}, {ModuleCrc, P + 11}, {ModuleCrc, kOemTable},
      {ModuleCrc, kOemTable + 1}, {ModuleCrc, kOemTable + 2}, {SidebandCrc, P + 15}, {ModuleCrc, P + 6},
      {ModuleCrc, P + 5}, {ModuleCrc, P + 8}, {ModuleCrc, P + 13}, {ModuleCrc, P + 14}}},
    {"MAC id 72, not pass-through", KEP_MAC_TYPE_1G_72, [](CrcImage &I) { FirmwareModules(I, 0); },
     {{ModuleCrc, P + 3}, {ModuleCrc, P + 7}, {ModuleCrc, P + 11}}},
    {"MAC id 72, pass-through", KEP_MAC_TYPE_1G_72, [](CrcImage &I) { FirmwareModules(I, kPass); },
     {{ModuleCrc, P + 3}, {ModuleCrc, P + 7}, {ModuleCrc, P + 11}, {ModuleCrc, P + 6}, {ModuleCrc, P + 5}}},
    {"MAC id 68", KEP_MAC_TYPE_1G_68, [](CrcImage &I) { FirmwareModules(I, kPass); }, {}},
    {"MAC id 71", KEP_MAC_TYPE_1G_71, [](CrcImage &I) { FirmwareModules(I, kPass); }, {}},
    {"MAC id 65 without modules", KEP_MAC_TYPE_1G_65, [](CrcImage &) {}, {}},
};

uint32_t CrcWordOf(const CrcImage &I, const Expect &E)
{
    switch (E.What) {
    case ModuleCrc:
        return I.ModuleCrcWord(E.Word);
    case SidebandCrc:
        return I.SidebandCrcWord(E.Word);
    case Asf1Crc:
        return E.Word;
    }
    return 0;
}

TEST(OlviMngCrc, EachMacIdRecomputesItsOwnCrcsAndNoOthers)
{
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.Name);
        OlviImageModule m(row.MacId, fumo_Q60, kWords);
        CrcImage image;
        row.Build(image);
        const std::vector<uint16_t> before = image.Words();
        std::vector<uint16_t> words = before;

        ASSERT_EQ(KEP_SUCCESS, _KepOlviUpdateManageabilityCrcs(m.Handle(), words.data(), kWords, true));
        std::map<uint32_t, bool> expected;
        for (const Expect &e : row.Updated) {
            expected[CrcWordOf(image, e)] = true;
        }
        for (uint32_t w = 0; w < kWords; w++) {
            if (expected.count(w) != 0) {
                EXPECT_NE(before[w], words[w]) << "CRC word " << w << " was not recomputed";
            } else {
                EXPECT_EQ(before[w], words[w]) << "word " << w << " changed";
            }
        }
        // What the update stored, a check accepts; the unset CRCs it refuses.
        EXPECT_EQ(KEP_SUCCESS, _KepOlviUpdateManageabilityCrcs(m.Handle(), words.data(), kWords, false));
        std::vector<uint16_t> unset = before;
        if (!row.Updated.empty()) {
            EXPECT_NE(KEP_SUCCESS, _KepOlviUpdateManageabilityCrcs(m.Handle(), unset.data(), kWords, false));
        }
        EXPECT_EQ(before, unset) << "a check changes nothing";
        EXPECT_TRUE(m.Store().Written.empty()) << "an image's CRCs never reach the device";
    }
}

TEST(OlviMngCrc, AnAbsentFirmwareModuleIsLoggedButSucceeds)
{
    for (uint64_t macId : {KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_69, KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_72}) {
        SCOPED_TRACE(macId);
        OlviImageModule m(macId, fumo_Q60, kWords);
        CrcImage image;
        FirmwareModules(image, kPass);
        image[0x51] = 0xFFFF;
        const std::vector<uint16_t> before = image.Words();
        EXPECT_EQ(KEP_SUCCESS, _KepOlviUpdateManageabilityCrcs(m.Handle(), image.Words().data(), kWords, true));
        EXPECT_EQ(before, image.Words());
    }
}

TEST(OlviMngCrc, TheFirmwareModuleSetToleratesOnlyItsNamedFailures)
{
    struct Case {
        const char *Name;
        uint64_t MacId;
        uint32_t BrokenPointer;   // set to 0xFFFF
        KEP_STATUS Status;
        uint32_t StillUpdated;    // a pointer word whose module is updated all the same (0: none)
        uint32_t NotReached;      // a pointer word whose module is not reached
    };
    const Case cases[] = {
        {"MAC id 67, common parameters", KEP_MAC_TYPE_1G_67, P + 3, KEP_STATUS_EEPROM_READ_FAILED, 0, P + 11},
        {"MAC id 67, flexible filters", KEP_MAC_TYPE_1G_67, P + 7, KEP_SUCCESS, P + 11, 0},
        {"MAC id 67, traffic types", KEP_MAC_TYPE_1G_67, P + 11, KEP_STATUS_EEPROM_READ_FAILED, P + 7, kOemTable},
        {"MAC id 67, OEM module", KEP_MAC_TYPE_1G_67, kOemTable + 1, KEP_STATUS_EEPROM_READ_FAILED, kOemTable,
         kOemTable + 2},
        {"MAC id 69, PT LAN 1", KEP_MAC_TYPE_1G_69, P + 8, KEP_STATUS_EEPROM_READ_FAILED, P + 5, P + 13},
        {"MAC id 72, flexible filters", KEP_MAC_TYPE_1G_72, P + 7, KEP_SUCCESS, P + 5, 0},
        {"MAC id 72, sideband configuration", KEP_MAC_TYPE_1G_72, P + 6, KEP_STATUS_EEPROM_READ_FAILED, P + 11,
         P + 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviImageModule m(c.MacId, fumo_Q60, kWords);
        CrcImage image;
        FirmwareModules(image, kPass);
        image[c.BrokenPointer] = 0xFFFF;
        const std::vector<uint16_t> before = image.Words();
        EXPECT_EQ(c.Status, _KepOlviUpdateManageabilityCrcs(m.Handle(), image.Words().data(), kWords, true));
        if (c.StillUpdated != 0) {
            const uint32_t w = image.ModuleCrcWord(c.StillUpdated);
            EXPECT_NE(before[w], image[w]);
        }
        if (c.NotReached != 0) {
            const uint32_t w = image.ModuleCrcWord(c.NotReached);
            EXPECT_EQ(before[w], image[w]);
        }
    }
}

TEST(OlviMngCrc, TheDevicesCrcsAreUpdatedInPlaceWithoutAnImage)
{
    OlviImageModule m(KEP_MAC_TYPE_1G_63, fumo_Q60, kWords);
    CrcImage image;
    Server(image, kPass);
    m.Words() = image.Words();
    EXPECT_NE(KEP_SUCCESS, KepValidateManageabilityCrcs(m.Handle(), nullptr, 0));
    ASSERT_EQ(KEP_SUCCESS, KepUpdateManageabilityCrcs(m.Handle(), nullptr, 0));
    EXPECT_EQ(KEP_SUCCESS, KepValidateManageabilityCrcs(m.Handle(), nullptr, 0));
    EXPECT_TRUE(m.WasWritten(image.ModuleCrcWord(0x5B)));
    EXPECT_FALSE(m.WasWritten(0x5B));
}

TEST(OlviMngCrc, TheCrcKindOfEachMacId)
{
    const std::map<uint64_t, uint32_t> kinds = {
        {KEP_MAC_TYPE_1G_1, 0},  {KEP_MAC_TYPE_1G_7, 1},  {KEP_MAC_TYPE_1G_8, 1},  {KEP_MAC_TYPE_1G_11, 2},
        {KEP_MAC_TYPE_1G_13, 2}, {KEP_MAC_TYPE_1G_20, 2}, {KEP_MAC_TYPE_1G_30, 1}, {KEP_MAC_TYPE_1G_31, 1},
        {KEP_MAC_TYPE_1G_40, 2}, {KEP_MAC_TYPE_1G_50, 0}, {KEP_MAC_TYPE_1G_63, 2}, {KEP_MAC_TYPE_1G_64, 2},
        {KEP_MAC_TYPE_1G_65, 0}, {KEP_MAC_TYPE_1G_66, 0}, {KEP_MAC_TYPE_1G_67, 0}, {KEP_MAC_TYPE_1G_72, 0},
    };
    for (const auto &[macId, kind] : kinds) {
        SCOPED_TRACE(macId);
        OlviImageModule m(macId, fumo_Q60, 0x40);
        EXPECT_EQ(kind, KepGetManageabilityCrcType(m.Handle(), nullptr, 0));
    }
    EXPECT_EQ(0u, _KepOlviGetManageabilityCrcKind(UnregisteredHandle(), nullptr, 0));
}

} // namespace
