// flashwright -u -b on a simulated J46, J47, J47EM_X and J47EM_A whose flash and
// newer image hold values of their own in every word the update keeps of a device (the
// adapter's flash and the image are generated with kept-word seeds whose
// bits all differ): afterwards each word the preservation table of the
// generation names holds the device's old bits under the record's mask and
// the image's under the rest, the PBA, VPD, iSCSI and VLAN blocks and the
// manageability sections by their own rules; the CRC-covered section
// carries a right CRC-8; and every other Shadow RAM word, the excluded ones
// among them, is the image's, but for the words an update derives (the
// checksum, the module and FPA pointers, the CRC word).
#include <iterator>
#include <set>

#include "sim_fw10_i.h"
#include "sim_fw10_nvm_layout.h"
#include "sim_fw10_update_image.h"
#include "sim_host.h"
#include "tesk_update_host.h"

namespace {

using namespace tesk_e2e;

constexpr uint8_t kOldSeed = 0x5A;
constexpr uint8_t kImageSeed = 0xA5; // every bit other than the old seed's
constexpr uint16_t kPointerValue = 0x7FFF;
constexpr uint32_t kSectorWords = 2048;
constexpr uint32_t kManageabilityWord = 0x0F;
constexpr uint32_t kCrcSection = 4;
// A flash program in the middle of every generation's module writes.
constexpr char kDamagedWrite[] = "200";

// How a kept record's words are found and how many there are.
enum class Rule : uint8_t {
    Plain,   // Size words at the location
    Pba,     // the two words, or the block word 0x16 points to when word 0x15 is 0xFAFA
    Iscsi,   // the block's second word counts its bytes
    Vlan,    // the high byte of the block's second word counts its bytes
    Section, // the section's first word counts the words after it
};

// One record of a preservation table, as test data: where (type 0: word
// Offset1; 1: pointer word Offset1 + Offset2; 2: inside the sub-module that
// the pointer at pointer word Offset1 + Offset2 designates, + Offset3),
// how many words and which bits are the device's.
struct Kept {
    const char *name;
    uint8_t type;
    uint32_t offset1, offset2, offset3;
    uint32_t size;
    uint16_t mask;
    Rule rule;
};

// J46: its table keeps the serial MAC of block 6, bit 8 of the second word
// of the sections behind words 7 and 8, both LAN MAC addresses, the PBA, the
// iSCSI and VLAN blocks, the blocks behind words 0x27 and 0x28, the VPD
// (128 words), words 0x30-0x36, the alternate MAC block and bits 1-0 of word
// 0x38.
const std::vector<Kept> kJ46Kept = {
    {"serial MAC", 1, 0x06, 0x11, 0, 3, 0xFFFF, Rule::Plain},
    {"section 7", 1, 0x07, 0x01, 0, 1, 0x0100, Rule::Plain},
    {"section 8", 1, 0x08, 0x01, 0, 1, 0x0100, Rule::Plain},
    {"LAN 0 MAC", 1, 0x09, 0x01, 0, 3, 0xFFFF, Rule::Plain},
    {"LAN 1 MAC", 1, 0x0A, 0x01, 0, 3, 0xFFFF, Rule::Plain},
    {"PBA", 0, 0x15, 0, 0, 2, 0xFFFF, Rule::Pba},
    {"iSCSI", 1, 0x17, 0, 0, 1, 0xFFFF, Rule::Iscsi},
    {"VLAN", 1, 0x20, 0, 0, 1, 0xFFFF, Rule::Vlan},
    {"block 0x27", 1, 0x27, 0, 0, 9, 0xFFFF, Rule::Plain},
    {"block 0x28", 1, 0x28, 0, 0, 6, 0xFFFF, Rule::Plain},
    {"VPD", 1, 0x2F, 0, 0, 128, 0xFFFF, Rule::Plain},
    {"words 0x30-0x36", 0, 0x30, 0, 0, 7, 0xFFFF, Rule::Plain},
    {"alternate MAC", 1, 0x37, 0, 0, 6, 0xFFFF, Rule::Plain},
    {"word 0x38", 0, 0x38, 0, 0, 1, 0x0003, Rule::Plain},
};

// J47: its table keeps the masked bits of word 1, block 6's serial MAC and
// its words 7, 8 (bit 0), 0x0A (bit 5), 0x10, 0x11 and 0x1C, bit 3 of the
// third word of the sections behind words 7 and 8, the LAN blocks' MAC
// addresses and words 4-6, the manageability sections 2-6, word 0x10, the
// PBA, the iSCSI and VLAN blocks, the blocks behind 0x27 and 0x28, word
// 0x2C, the VPD (512 words), words 0x30-0x36, the alternate MAC block and
// the masked bits of word 0x38.
const std::vector<Kept> kJ47Kept = {
    {"word 1", 0, 0x01, 0, 0, 1, 0x8F0A, Rule::Plain},
    {"serial MAC", 1, 0x06, 0x04, 0, 4, 0xFFFF, Rule::Plain},
    {"block 6 word 8", 1, 0x06, 0x08, 0, 1, 0x0001, Rule::Plain},
    {"block 6 word 0x0A", 1, 0x06, 0x0A, 0, 1, 0x0020, Rule::Plain},
    {"block 6 word 0x10", 1, 0x06, 0x10, 0, 1, 0xFFFF, Rule::Plain},
    {"block 6 word 0x11", 1, 0x06, 0x11, 0, 1, 0xFFFF, Rule::Plain},
    {"block 6 word 0x1C", 1, 0x06, 0x1C, 0, 1, 0xFFFF, Rule::Plain},
    {"section 7", 1, 0x07, 0x02, 0, 1, 0x0008, Rule::Plain},
    {"section 8", 1, 0x08, 0x02, 0, 1, 0x0008, Rule::Plain},
    {"LAN 0 MAC", 1, 0x09, 0x01, 0, 3, 0xFFFF, Rule::Plain},
    {"LAN 0 words 4-5", 1, 0x09, 0x04, 0, 2, 0xFFFF, Rule::Plain},
    {"LAN 0 word 6", 1, 0x09, 0x06, 0, 1, 0xFFFF, Rule::Plain},
    {"LAN 1 MAC", 1, 0x0A, 0x01, 0, 3, 0xFFFF, Rule::Plain},
    {"LAN 1 words 4-5", 1, 0x0A, 0x04, 0, 2, 0xFFFF, Rule::Plain},
    {"LAN 1 word 6", 1, 0x0A, 0x06, 0, 1, 0xFFFF, Rule::Plain},
    {"manageability section 2", 2, 0x0F, 0x02, 0, 1, 0xFFFF, Rule::Section},
    {"manageability section 3", 2, 0x0F, 0x03, 0, 1, 0xFFFF, Rule::Section},
    {"manageability section 4", 2, 0x0F, 0x04, 0, 1, 0xFFFF, Rule::Section},
    {"manageability section 5", 2, 0x0F, 0x05, 0, 1, 0xFFFF, Rule::Section},
    {"manageability section 6", 2, 0x0F, 0x06, 0, 1, 0xFFFF, Rule::Section},
    {"word 0x10", 0, 0x10, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"PBA", 0, 0x15, 0, 0, 2, 0xFFFF, Rule::Pba},
    {"iSCSI", 1, 0x17, 0, 0, 1, 0xFFFF, Rule::Iscsi},
    {"VLAN", 1, 0x20, 0, 0, 1, 0xFFFF, Rule::Vlan},
    {"block 0x27", 1, 0x27, 0, 0, 9, 0xFFFF, Rule::Plain},
    {"block 0x28", 1, 0x28, 0, 0, 6, 0xFFFF, Rule::Plain},
    {"word 0x2C", 0, 0x2C, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"VPD", 1, 0x2F, 0, 0, 512, 0xFFFF, Rule::Plain},
    {"words 0x30-0x36", 0, 0x30, 0, 0, 7, 0xFFFF, Rule::Plain},
    {"alternate MAC", 1, 0x37, 0, 0, 6, 0xFFFF, Rule::Plain},
    {"word 0x38", 0, 0x38, 0, 0, 1, 0x01EF, Rule::Plain},
};

// The exclusion tables: the words and areas a verification skips (the
// update may change them: bank and pointer words, the checksum, areas the
// firmware rewrites). Skipped or not, the update writes them as any other
// word: the kept bits the device's, the derived words derived, the rest
// the image's. Records whose pointer is not set in this layout name nothing.
// X6, J46.
const std::vector<Kept> kJ46Excluded = {
    {"word 0", 0, 0x00, 0, 0, 1, 0xFFFF, Rule::Plain},    {"word 1", 0, 0x01, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"word 4", 0, 0x04, 0, 0, 1, 0xFFFF, Rule::Plain},    {"word 5", 0, 0x05, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"word 0x0F", 0, 0x0F, 0, 0, 1, 0xFFFF, Rule::Plain}, {"word 0x38", 0, 0x38, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"word 0x3E", 0, 0x3E, 0, 0, 1, 0xFFFF, Rule::Plain}, {"word 0x3F", 0, 0x3F, 0, 0, 1, 0xFFFF, Rule::Plain},
};
// What X5 (J47), X3 (J47EM_X) and X4 (J47EM_A) share.
const std::vector<Kept> kJ47FamilyExcluded = {
    {"word 0", 0, 0x00, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"section 3", 1, 0x03, 0, 0, 1, 0xFFFF, Rule::Section},
    {"word 4", 0, 0x04, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"word 5", 0, 0x05, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"block 6 word 2", 1, 0x06, 0x02, 0, 1, 0xFFFF, Rule::Plain},
    {"block 6 word 0x10", 1, 0x06, 0x10, 0, 1, 0xFFFF, Rule::Plain},
    {"block 6 word 0x11", 1, 0x06, 0x11, 0, 1, 0xFFFF, Rule::Plain},
    {"block 6 word 0x20", 1, 0x06, 0x20, 0, 1, 0xFFFF, Rule::Plain},
    {"section 7 words 0-1", 1, 0x07, 0x00, 0, 2, 0xFFFF, Rule::Plain},
    {"section 8 words 0-1", 1, 0x08, 0x00, 0, 2, 0xFFFF, Rule::Plain},
    {"LAN 0 word 6", 1, 0x09, 0x06, 0, 1, 0xFFFF, Rule::Plain},
    {"LAN 1 word 6", 1, 0x0A, 0x06, 0, 1, 0xFFFF, Rule::Plain},
    {"section 0x0B", 1, 0x0B, 0, 0, 1, 0xFFFF, Rule::Section},
    {"section 0x0C", 1, 0x0C, 0, 0, 1, 0xFFFF, Rule::Section},
    {"section 0x0D", 1, 0x0D, 0, 0, 1, 0xFFFF, Rule::Section},
    {"section 0x0E", 1, 0x0E, 0, 0, 1, 0xFFFF, Rule::Section},
    {"words 0x25-0x26", 0, 0x25, 0, 0, 2, 0xFFFF, Rule::Plain},
    {"word 0x27", 0, 0x27, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"block 0x27", 1, 0x27, 0, 0, 7, 0xFFFF, Rule::Plain},
    {"word 0x37", 0, 0x37, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"alternate MAC", 1, 0x37, 0, 0, 6, 0xFFFF, Rule::Plain},
    {"word 0x3A", 0, 0x3A, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"word 0x3F", 0, 0x3F, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"word 0x40", 0, 0x40, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"word 0x41", 0, 0x41, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"word 0x42", 0, 0x42, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"section 0x42", 1, 0x42, 0, 0, 1, 0xFFFF, Rule::Section},
    {"word 0x45", 0, 0x45, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"word 0x50", 0, 0x50, 0, 0, 1, 0xFFFF, Rule::Plain},
};
// What X5 and X3 add: word 2 of the sections behind words 7 and 8 and word
// 0 of both LAN blocks.
const std::vector<Kept> kJ47AndEmXExcluded = {
    {"section 7 word 2", 1, 0x07, 0x02, 0, 1, 0xFFFF, Rule::Plain},
    {"section 8 word 2", 1, 0x08, 0x02, 0, 1, 0xFFFF, Rule::Plain},
    {"LAN 0 word 0", 1, 0x09, 0x00, 0, 1, 0xFFFF, Rule::Plain},
    {"LAN 1 word 0", 1, 0x0A, 0x00, 0, 1, 0xFFFF, Rule::Plain},
};
// X5 adds the masked bits of word 1, word 2 and its section, words 0x43 and
// 0x46-0x4B; X3 the masked bits of word 1 and the section behind word 4; X4
// these two and words 0x49, 0x4D and 0x4E.
const std::vector<Kept> kJ47Excluded = {
    {"word 1", 0, 0x01, 0, 0, 1, 0x73F5, Rule::Plain},
    {"word 2", 0, 0x02, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"section 2", 1, 0x02, 0, 0, 1, 0xFFFF, Rule::Section},
    {"word 0x43", 0, 0x43, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"words 0x46-0x4B", 0, 0x46, 0, 0, 6, 0xFFFF, Rule::Plain},
};
const std::vector<Kept> kJ47EmXExcluded = {
    {"word 1", 0, 0x01, 0, 0, 1, 0x70F5, Rule::Plain},
    {"section 4", 1, 0x04, 0, 0, 1, 0xFFFF, Rule::Section},
};
const std::vector<Kept> kJ47EmAExcluded = {
    {"word 1", 0, 0x01, 0, 0, 1, 0x70F5, Rule::Plain}, {"section 4", 1, 0x04, 0, 0, 1, 0xFFFF, Rule::Section},
    {"word 0x49", 0, 0x49, 0, 0, 1, 0xFFFF, Rule::Plain}, {"word 0x4D", 0, 0x4D, 0, 0, 1, 0xFFFF, Rule::Plain},
    {"word 0x4E", 0, 0x4E, 0, 0, 1, 0xFFFF, Rule::Plain},
};

// A pointer word's target as a word offset (bit 15: 4 KiB sectors); -1 when
// the pointer is not set.
int64_t Pointer(const FlashView &Flash, uint32_t Word)
{
    const uint16_t value = Flash.Word(Word);
    const uint32_t low = value & kPointerValue;
    if (low == 0 || low == kPointerValue) {
        return -1;
    }
    return (value & kSectorUnits) != 0 ? static_cast<int64_t>(low) * kSectorWords : low;
}

// The first word of a record on a flash, -1 when a pointer on its way is not set.
int64_t Start(const FlashView &Flash, const Kept &K)
{
    if (K.type == 0) {
        return K.offset1;
    }
    const int64_t module = Pointer(Flash, K.offset1);
    if (module < 0 || K.type == 1) {
        return module < 0 ? -1 : module + K.offset2;
    }
    const uint32_t at = static_cast<uint32_t>(module + K.offset2);
    const int64_t sub = Pointer(Flash, at);
    return sub < 0 ? -1 : at + sub + K.offset3;
}

// The words a record covers on a flash (empty when it is not set there).
std::vector<uint32_t> Covered(const FlashView &Flash, const Kept &K)
{
    int64_t start = Start(Flash, K);
    uint32_t count = K.size;
    if (start < 0) {
        return {};
    }
    const uint32_t first = static_cast<uint32_t>(start);
    switch (K.rule) {
    case Rule::Plain:
        break;
    case Rule::Pba:
        if (Flash.Word(first) == kPbaString) {
            start = Flash.Word(first + 1);
            count = Flash.Word(static_cast<uint32_t>(start));
        }
        break;
    case Rule::Iscsi:
        count = Flash.Word(first + 1) / 2u;
        break;
    case Rule::Vlan:
        count = (Flash.Word(first + 1) >> 8) / 2u;
        break;
    case Rule::Section:
        count = Flash.Word(first) + 1u;
        break;
    }
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < count; i++) {
        words.push_back(static_cast<uint32_t>(start) + i);
    }
    return words;
}

uint8_t Crc8(uint8_t Crc, uint8_t Byte)
{
    Crc ^= Byte;
    for (int bit = 0; bit < 8; bit++) {
        Crc = static_cast<uint8_t>((Crc & 0x80) != 0 ? (Crc << 1) ^ 0x07 : Crc << 1);
    }
    return Crc;
}

class TeskPreserveRun : public TeskUpdateRun {
protected:
    TeskPreserveRun() : m_deviceId(static_cast<uint16_t>(std::stoul(m_gen.device, nullptr, 16))) {}

    const std::vector<Kept> &KeptRecords() const { return m_gen.moduleSizeWord != 0 ? kJ47Kept : kJ46Kept; }
    std::vector<Kept> ExcludedRecords() const
    {
        if (m_gen.moduleSizeWord == 0) {
            return kJ46Excluded;
        }
        std::vector<Kept> records = kJ47FamilyExcluded;
        const std::string device = m_gen.device;
        const bool emA = device == kJ47EmA.device;
        if (!emA) {
            records.insert(records.end(), kJ47AndEmXExcluded.begin(), kJ47AndEmXExcluded.end());
        }
        const std::vector<Kept> &own = device == kJ47.device ? kJ47Excluded : emA ? kJ47EmAExcluded : kJ47EmXExcluded;
        records.insert(records.end(), own.begin(), own.end());
        return records;
    }

    // The adapter with kept words of the old seed in its flash (and its
    // running Shadow RAM), and the image of the image seed with
    // "update.cfg" naming it.
    void Prepare()
    {
        SimHost host;
        std::string error;
        ASSERT_TRUE(SimHostParseDescription(HostText(m_gen), &host, &error)) << error;
        ASSERT_EQ(1u, host.adapters.size());
        const SimAdapter &adapter = host.adapters[0];
        SimFw10FlashImageSpec own = SimFw10FactoryFlashSpec(adapter);
        own.keptWordsSeed = kOldSeed;
        std::string flash;
        ASSERT_TRUE(SimFw10BuildFlashImage(own, &flash, &error)) << error;
        std::string nvm = Flash();
        ASSERT_EQ(nvm.size(), kFlashBase + flash.size());
        nvm.replace(0, m_gen.bankBytes, flash.substr(0, m_gen.bankBytes));
        nvm.replace(kFlashBase, flash.size(), flash);
        std::ofstream(m_host.Directory() + "/state/nic0/nvm.bin", std::ios::binary | std::ios::trunc) << nvm;

        SimFw10ImageSpec spec;
        spec.keptWordsSeed = kImageSeed;
        std::vector<uint8_t> image;
        ASSERT_TRUE(SimFw10BuildUpdateImage(adapter, spec, &image, &error)) << error;
        std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc)
            << std::string(image.begin(), image.end());
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary | std::ios::trunc)
            << SimFw10ConfigEntry(adapter, spec, "tesk.bin");
    }

    // The words an update derives: the checksum, the module and FPA
    // pointers and, on the J47 family, the CRC word of the CRC-covered
    // section.
    std::set<uint32_t> Derived(const FlashView &Flash) const
    {
        std::set<uint32_t> words = {kChecksumWord, m_gen.fpaWord};
        for (uint32_t w : m_gen.moduleWords) {
            if (w != 0) {
                words.insert(w);
            }
        }
        const int64_t section = CrcSection(Flash);
        if (section >= 0) {
            words.insert(static_cast<uint32_t>(section) + Flash.Word(static_cast<uint32_t>(section)));
        }
        return words;
    }
    // The start of the CRC-covered section (behind pointer 4 of the
    // manageability block), -1 on J46 or when not set.
    int64_t CrcSection(const FlashView &Flash) const
    {
        if (m_gen.moduleSizeWord == 0) {
            return -1;
        }
        return Start(Flash, Kept{"CRC section", 2, kManageabilityWord, kCrcSection, 0, 1, 0xFFFF, Rule::Section});
    }

    const uint16_t m_deviceId;
};

TEST_P(TeskPreserveRun, EveryKeptWordIsTheDevicesAndEveryOtherTheImages)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const FlashView old(FlashBytes(), m_gen);
    const FlashView offered(Image(), m_gen);
    ASSERT_EQ(old.Bytes().size(), offered.Bytes().size()) << "the image is the whole flash";
    ASSERT_EQ(kPba, old.Pba());

    // Every record is set on both, in the same place, and the adapter's
    // words differ from the image's under its mask, so that keeping them
    // is seen.
    std::vector<uint16_t> expected(old.Words());
    std::vector<bool> kept(old.Words(), false);
    for (uint32_t w = 0; w < old.Words(); w++) {
        expected[w] = offered.Word(w);
    }
    for (const Kept &k : KeptRecords()) {
        SCOPED_TRACE(k.name);
        const std::vector<uint32_t> words = Covered(old, k);
        ASSERT_FALSE(words.empty()) << "not set on the adapter";
        ASSERT_EQ(words, Covered(offered, k)) << "the image has it elsewhere";
        bool differs = false;
        for (uint32_t w : words) {
            ASSERT_LT(w, old.Words());
            differs = differs || ((old.Word(w) ^ offered.Word(w)) & k.mask) != 0;
            expected[w] = static_cast<uint16_t>((old.Word(w) & k.mask) | (offered.Word(w) & ~k.mask));
            kept[w] = kept[w] || k.mask == 0xFFFF;
        }
        EXPECT_TRUE(differs) << "the adapter's words are the image's";
    }

    ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << m_work.Read("update.log");
    ExpectLines(m_work.Read("update.log"), {"\tFlash update successful.\n"});

    const FlashView now(FlashBytes(), m_gen);
    const FlashView running(RunningShadowRam(), m_gen);
    for (const FlashView *after : {&now, &running}) {
        SCOPED_TRACE(after == &now ? "flash bank" : "running Shadow RAM");
        std::set<uint32_t> derived = Derived(offered);
        const std::set<uint32_t> derivedNow = Derived(*after);
        derived.insert(derivedNow.begin(), derivedNow.end());
        std::vector<uint32_t> keptWrong, otherWrong;
        for (uint32_t w = 0; w < old.Words(); w++) {
            if (derived.count(w) != 0 || after->Word(w) == expected[w]) {
                continue;
            }
            (kept[w] || expected[w] != offered.Word(w) ? keptWrong : otherWrong).push_back(w);
        }
        std::string values;
        for (size_t i = 0; i < keptWrong.size() && i < 8; i++) {
            const uint32_t w = keptWrong[i];
            values += "\n  0x" + Hex(w, 3) + ": old 0x" + Hex(old.Word(w), 4) + ", image 0x" + Hex(offered.Word(w), 4) +
                      ", now 0x" + Hex(after->Word(w), 4);
        }
        EXPECT_TRUE(keptWrong.empty()) << keptWrong.size() << " kept words not the device's:" << values;
        EXPECT_TRUE(otherWrong.empty()) << otherWrong.size() << " words not the image's:" << HexList(otherWrong);
        // The words the verification skips are written as the others.
        for (const Kept &x : ExcludedRecords()) {
            SCOPED_TRACE(std::string("excluded ") + x.name);
            for (uint32_t w : Covered(old, x)) {
                if (w < old.Words() && derived.count(w) == 0) {
                    EXPECT_EQ(expected[w], after->Word(w)) << "word 0x" << Hex(w, 3);
                }
            }
        }

        // The checksum word is what the adapter's own rule makes of the
        // merged words; the CRC-8 of the CRC-covered section is in the high
        // byte of the word after it.
        std::vector<uint16_t> words(after->Words());
        for (uint32_t w = 0; w < after->Words(); w++) {
            words[w] = after->Word(w);
        }
        EXPECT_EQ(SimFw10NvmChecksum(SimFw10MacType(m_deviceId), words), words[kChecksumWord]) << "the checksum";
        const int64_t section = CrcSection(*after);
        if (m_gen.moduleSizeWord != 0) {
            ASSERT_GE(section, 0);
            const uint32_t s = static_cast<uint32_t>(section);
            const uint32_t length = after->Word(s);
            uint8_t crc = 0;
            for (uint32_t i = 0; i < length; i++) {
                const uint16_t word = after->Word(s + i);
                crc = Crc8(Crc8(crc, static_cast<uint8_t>(word)), static_cast<uint8_t>(word >> 8));
            }
            EXPECT_EQ(crc, after->Word(s + length) >> 8) << "the CRC-8 of the section at 0x" << Hex(s, 3);
        }
    }
    // The adapter takes the merged words (its checksum and CRCs right): the
    // inventory shows the image's ETrack ID with nothing left to update.
    ExpectLines(Inventory(0), {m_gen.adapterLine, "\tETrackId               : " + offered.ETrack() + "\n",
                               "\tNVM update             : Update Not Available\n"});
}

// A flash program the chip lands damaged (one bit of a page lost), among the
// module writes of the update: the verification against the merged image
// finds it, the update fails and says so, and the next inventory still
// offers the update.
TEST_P(TeskPreserveRun, AWriteLandedDamagedIsFoundByTheVerification)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    ASSERT_TRUE(m_host.SetFault("nic0.write_corrupt", kDamagedWrite));
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(6, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"Difference found in module ", "Error:   \tFlash update failed.\n"});
    EXPECT_EQ(std::string::npos, log.find("\tFlash update successful.\n")) << log;
    ASSERT_TRUE(m_host.SetFault("nic0.write_corrupt", "off"));
    ExpectLines(Inventory(51), {m_gen.adapterLine, "\tNVM update             : Update Required\n"});
}

// The host key kept_words_seed makes the same adapter: a new host whose
// description carries the old seed holds, in its flash and its running
// Shadow RAM, the bytes the runs above write by hand.
TEST_P(TeskPreserveRun, TheHostKeyMakesTheAdapterOfTheSeed)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const std::string made = Flash();
    TempSimHost seeded(HostText(m_gen) + "kept_words_seed = 0x" + Hex(kOldSeed, 2) + "\n");
    ASSERT_TRUE(seeded.Ok()) << seeded.Error();
    std::ifstream in(seeded.Directory() + "/state/nic0/nvm.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(made.size(), bytes.size());
    EXPECT_TRUE(made == bytes) << "the seeded host's NVM differs from the hand-made one";
}

INSTANTIATE_TEST_SUITE_P(Generations, TeskPreserveRun, ::testing::Values(&kJ46, &kJ47, &kJ47EmX, &kJ47EmA),
                         PrintName);

} // namespace
