// The NVM of the simulated 10-gigabit adapters of the older generations, as
// the family's code reaches it: the words a new adapter is made with (the
// host's MAC addresses, the PBA forms, the versions, the checksum word of
// each generation's layout, the manageability CRC-8s) read back through
// EERD, an image file taken word for word, the J46 commit of the Shadow RAM
// into the flash bank with EEC bits 23, 25 and 26, the J47 family's Shadow
// RAM commands 0x31, 0x33 and 0x36 with their mailbox layout, and the NVM
// that stops answering.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <memory>
#include <string>
#include <vector>

#include "kep_platform.h"
#include "kepbytes.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw10_hostif_flash_host.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_fw10_test_host.h"
#include "sim_host_fixture.h"

namespace {
// This one register carries both the bit-banged EEPROM lines that SpiLines moves and the update,
// done and bank-valid bits that the commit and flush tests look at.
constexpr uint32_t kEec = 0x10010;

std::string Adapter(const char *name, uint16_t deviceId, unsigned bus, const std::string &extra = std::string())
{
    char text[200];
    // The fixed text takes about 80 characters of the 200, so a short name fits. Only this part is
    // bound by the buffer; extra is appended as a string and can be of any length.
    std::snprintf(text, sizeof text,
                  "[adapter %s]\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\ndriver = teskn\nfamily = 10g\n", name, bus,
                  deviceId);
    return text + extra;
}

// The helpers give two views of a word: EerdWord and EewrWord go through the registers and need a
// part that answers, while FileWord looks at the stored NVM behind them. The tests set one view
// against the other, so a word engine that agrees only with itself would not pass.
class SimFw10NvmTest : public SimFw10HostTest {
protected:
    // The virtual clock lets AdvanceUs decide how much time has passed, so the polling limits and
    // the EEPROM's busy time do not depend on the speed of the test machine. The two lines put in
    // front mean that line numbers here differ from those in the refusal tests, which use "[host]"
    // alone.
    void Start(const std::string &description) { StartHost("[host]\nvirtual_clock = yes\n" + description); }
    // One word through EERD, polled as the family polls it; -1 when the
    // done bit never rises.
    static int32_t EerdWord(SimDevice *device, uint32_t word)
    {
        // The address and the start bit go out in a single write. The loop then polls at most 100
        // times with 5 us between polls, so a part that stays silent costs 500 us of simulated
        // time and not an endless loop.
        Write(device, SIM_FW10_EERD, (word << SIM_FW10_EERD_ADDRESS_SHIFT) | SIM_FW10_EERD_START);
        for (int poll = 0; poll < 100; poll++) {
            uint32_t eerd = Read(device, SIM_FW10_EERD);
            if ((eerd & SIM_FW10_EERD_DONE) != 0) {
                // An erased word comes back as 0xFFFF, which is 65535 in the wider return type and
                // so stays distinct from the -1 of a read that did not complete.
                return static_cast<int32_t>(eerd >> SIM_FW10_EERD_DATA_SHIFT);
            }
            AdvanceUs(5);
        }
        return -1;
    }
    static bool EewrWord(SimDevice *device, uint32_t word, uint16_t data)
    {
        // EEWR uses the same field layout as EERD, with the data filled in by the caller. A true
        // result says that the word engine finished; on the generations with a flash bank the word
        // is then in the Shadow RAM, and a commit or flush is still needed to carry it further.
        Write(device, SIM_FW10_EEWR,
              (word << SIM_FW10_EERD_ADDRESS_SHIFT) | (static_cast<uint32_t>(data) << SIM_FW10_EERD_DATA_SHIFT) |
                  SIM_FW10_EERD_START);
        for (int poll = 0; poll < 100; poll++) {
            if ((Read(device, SIM_FW10_EEWR) & SIM_FW10_EERD_DONE) != 0) {
                return true;
            }
            AdvanceUs(5);
        }
        return false;
    }
    static std::vector<uint16_t> EerdWords(SimDevice *device, uint32_t count)
    {
        std::vector<uint16_t> words;
        for (uint32_t i = 0; i < count; i++) {
            // The cast turns a timed-out read (-1) into 0xFFFF, the value of an erased word.
            // Callers notice such a read through their content checks, not through a status.
            words.push_back(static_cast<uint16_t>(EerdWord(device, i)));
        }
        return words;
    }
    static uint16_t FileWord(SimDevice *device, uint32_t byteOffset)
    {
        // The offset counts bytes, so callers pass 2 * word. Offset 0 is the EEPROM or Shadow RAM
        // and SIM_FW10_FLASH_BASE starts the flash. Bytes are taken low first: 0x11, 0x22 gives
        // 0x2211.
        uint8_t bytes[2] = {};
        EXPECT_TRUE(SimDeviceReadNvm(device, byteOffset, bytes, 2));
        return KepGetLe16(bytes);
    }
};

// ---- Checksum layouts, as the family's code adds them up -------------------------------

enum class Layout { Generic, J46, J47 };

// A word beyond the vector reads as erased. The checksum and CRC walks follow pointers and lengths
// taken from the content itself, and this keeps a wild value from indexing outside the vector.
uint16_t At(const std::vector<uint16_t> &w, uint32_t i) { return i < w.size() ? w[i] : 0xFFFF; }

// The sum the checksum word must bring to 0xBABA, checksum word included.
uint16_t LayoutSum(Layout layout, const std::vector<uint16_t> &w)
{
    const uint32_t size = static_cast<uint32_t>(w.size());
    // The sum is gathered in 32 bits and cut to 16 at the end, so carries out of the low word do
    // not count. If all other covered words add up to 0x12345, the checksum word has to be 0xBABA
    // - 0x2345 = 0x9775.
    uint32_t sum = 0;
    // The J47 layout covers two header words beyond the checksum word at 0x3F. The other layouts
    // end with the checksum word.
    const uint32_t last = layout == Layout::J47 ? 0x41 : 0x3F;
    for (uint32_t i = 0; i <= last; i++) {
        sum += At(w, i);
    }
    // The walk ends at word 0x0E, so the manageability block behind word 15 is not part of this
    // sum. Its modules carry CRC-8s of their own, which the tests check separately.
    const uint32_t firstPointer = layout == Layout::J47 ? 2 : 3;
    for (uint32_t p = firstPointer; p <= 0x0E; p++) {
        const uint16_t at = At(w, p);
        // A pointer of 0 or 0xFFFF means that there is no section. The Shadow RAM layouts also
        // pass over words 4 and 5 and any pointer outside the Shadow RAM, such as 0x0800 with 2048
        // words. In the generic layout an outside pointer falls out below instead, because At
        // returns 0xFFFF for its length.
        if (at == 0 || at == 0xFFFF || (layout != Layout::Generic && (p == 4 || p == 5 || at >= size))) {
            continue;
        }
        // These J47 sections have a fixed size and no length word, so the sum starts at their very
        // first word: 0x24 words behind pointer 6, 8 words behind pointers 7 and 8. Reading their
        // first word as a length would add the wrong range.
        if (layout == Layout::J47 && (p == 6 || p == 7 || p == 8)) {
            const uint32_t fixed = p == 6 ? 0x24 : 8;
            for (uint32_t i = 0; i < fixed; i++) {
                sum += At(w, at + i);
            }
            continue;
        }
        // The length word itself is not added; the loop below starts at the word after it. In the
        // Shadow RAM layouts the last word must lie inside: with 2048 words a section at 2000
        // counts with length 47, which ends at word 2047, and is left out with length 48.
        const uint16_t length = At(w, at);
        if (length == 0 || length == 0xFFFF || (layout != Layout::Generic && at + length >= size)) {
            continue;
        }
        for (uint32_t i = 1; i <= length; i++) {
            sum += At(w, at + i);
        }
    }
    return static_cast<uint16_t>(sum);
}

uint8_t Crc8(uint8_t crc, uint16_t word)
{
    // The low byte goes in first, then the high byte, each most significant bit first with
    // polynomial 0x07. From crc 0 the word 0x0001 gives 0x07 after its low byte and 0x15 after its
    // high byte. The crc argument chains calls, and both validity checks start from 0.
    for (uint8_t byte : {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)}) {
        crc ^= byte;
        for (int bit = 0; bit < 8; bit++) {
            crc = static_cast<uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
        }
    }
    return crc;
}

// An older-layout module: first word = CRC-8 << 8 | length, the CRC over
// the module with the first word's high byte taken as 0.
bool OlderModuleCrcValid(const std::vector<uint16_t> &w, uint32_t start)
{
    // The length counts the first word too and has only eight bits, so a module covers at most 255
    // words.
    const uint32_t length = At(w, start) & 0xFF;
    uint8_t crc = 0;
    for (uint32_t i = 0; i < length; i++) {
        crc = Crc8(crc, i == 0 ? static_cast<uint16_t>(At(w, start) & 0xFF) : At(w, start + i));
    }
    // A length of 0 has to be refused explicitly: the loop would not run, the CRC would stay 0,
    // and an all-zero first word would then pass as a valid module.
    return length != 0 && crc == (At(w, start) >> 8);
}

// A J47 section: length word, covered words, then a word with the CRC-8 in
// its high byte.
bool J47SectionCrcValid(const std::vector<uint16_t> &w, uint32_t start)
{
    // Here the length word counts itself and is covered by the CRC. With length 4 the covered
    // words are start to start + 3, and the CRC stands in the high byte of word start + 4.
    const uint32_t length = At(w, start);
    uint8_t crc = 0;
    for (uint32_t i = 0; i < length; i++) {
        crc = Crc8(crc, At(w, start + i));
    }
    // The whole word is compared, so the low byte beside the CRC must be 0. As in the older
    // layout, an empty section does not count as valid.
    return length != 0 && At(w, start + length) == static_cast<uint16_t>(crc << 8);
}

std::vector<uint8_t> MacAt(const std::vector<uint16_t> &w, uint32_t at)
{
    // Address bytes lie low byte first in each word: 00:1B:21:3C:4D:50 is stored as 0x1B00,
    // 0x3C21, 0x504D. Callers pass the LAN block's pointer plus 1 to step over the block's first
    // word.
    std::vector<uint8_t> mac;
    for (uint32_t i = 0; i < 3; i++) {
        mac.push_back(static_cast<uint8_t>(At(w, at + i)));
        mac.push_back(static_cast<uint8_t>(At(w, at + i) >> 8));
    }
    return mac;
}

std::string PbaString(const std::vector<uint16_t> &w)
{
    // Word 0x16 is a pointer only when word 0x15 holds 0xFAFA; with a legacy number it is the
    // number's low half, so the caller must know which form it has before calling this.
    const uint16_t block = At(w, 0x16);
    std::string text;
    // The block's first word is a length that counts itself, hence the start at 1 and the strict
    // comparison. Ten characters such as "G12345-000" need five words and so a length of 6.
    // Characters stand high byte first, the reverse of MacAt, and zero bytes are skipped as
    // padding.
    for (uint32_t i = 1; i < At(w, block); i++) {
        for (uint8_t c : {static_cast<uint8_t>(At(w, block + i) >> 8), static_cast<uint8_t>(At(w, block + i))}) {
            if (c != 0) {
                text += static_cast<char>(c);
            }
        }
    }
    return text;
}

TEST_F(SimFw10NvmTest, GeneratedContentHoldsTheHostsWordsWithTheGenerationsChecksum)
{
    const std::string macs = "mac_address = 00:1B:21:3C:4D:50, 00:1B:21:3C:4D:51\n";
    struct Row {
        const char *name;
        uint16_t deviceId;
        std::string extra;
        Layout layout;
        uint32_t words;      // EEPROM or Shadow RAM words
        uint16_t sizeWord;   // word 0: the size code and the signature bits 7-6
        bool checksumValid;
        const char *pba;     // the string, or "" for the legacy number 0x12345678
        uint16_t version[2]; // words 41 and 42, or word 24 and 0
        bool manageability;  // a block with modules behind word 15
    };
    // In the serial EEPROM rows, word 0 carries the size code above the signature: 0x0840 has code
    // 8 for 64 << 8 = 16384 words, 0x0240 has code 2 for 64 << 2 = 256. Rows without
    // eeprom_version show the default version, and 0x01020304 splits into 0x0102 and 0x0304.
    const Row rows[] = {
        {"j21", 0x10C6, macs + "eeprom_version = 0x01020304\n", Layout::Generic, 16384, 0x0840, true, "G12345-000",
         {0x0102, 0x0304}, true},
        {"j21small", 0x10C6, macs + "eeprom_address_bits = 8\neeprom_pba = 0x12345678\n", Layout::Generic, 256, 0x0240, true,
         "", {0x0002, 0x0010}, true},
        {"j23", 0x10FB, macs + "eeprom_pba = H98765-001\n", Layout::Generic, 16384, 0x0840, true, "H98765-001",
         {0x0002, 0x0010}, true},
        {"j23broken", 0x10FB, macs + "eeprom_checksum = broken\n", Layout::Generic, 16384, 0x0840, false,
         "G12345-000", {0x0002, 0x0010}, true},
        {"j46", 0x1528, macs + "eeprom_version = 0x2345\n", Layout::J46, 2048, 0x0040, true, "G12345-000", {0x2345, 0},
         false},
        {"j46flash", 0x1528, macs + "nvm_size = 0x120000\n", Layout::J46, 2048, 0x0440, true, "G12345-000",
         {0x1380, 0}, false},
        {"j47", 0x1563, macs + "eeprom_version = 0x1A05\n", Layout::J47, 8192, 0x0040, true, "G12345-000", {0x1A05, 0},
         true},
        {"j47emx", 0x15AD, macs + "eeprom_pba = 0x12345678\n", Layout::J47, 8192, 0x0040, true, "", {0x2004, 0}, true},
        {"j47written", 0x15AD, macs + "eeprom_pba = 123456-078\n", Layout::J47, 8192, 0x0040, true, "", {0x2004, 0},
         true},
        {"j47ema", 0x15C2, macs + "eeprom_checksum = broken\n", Layout::J47, 8192, 0x0040, false, "G12345-000",
         {0x2004, 0}, true},
    };
    std::string description;
    unsigned bus = 0x20;
    for (const Row &row : rows) {
        // Each row gets a bus of its own, so all the adapters can stand side by side in one
        // description and their locations do not clash. The same eeprom_etrack goes to every row,
        // which lets the loop below check it with fixed values.
        description += Adapter(row.name, row.deviceId, bus++, row.extra + "eeprom_etrack = 0x8001ABCD\n");
    }
    Start(description);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Device(row.name);
        ASSERT_NE(device, nullptr);
        // The whole EEPROM or Shadow RAM is read through EERD and not from the file, so the checks
        // below also cover the word engine over its full address range.
        const std::vector<uint16_t> w = EerdWords(device, row.words);
        EXPECT_EQ(w[0], row.sizeWord);
        // Comparing the outcome with checksumValid makes the check work both ways: a row with a
        // broken checksum fails here if its sum comes out right after all.
        EXPECT_EQ(LayoutSum(row.layout, w) == 0xBABA, row.checksumValid) << std::hex << LayoutSum(row.layout, w);
        // The LAN blocks behind words 9 and 10 hold the host's addresses.
        EXPECT_EQ(MacAt(w, At(w, 9) + 1), (std::vector<uint8_t>{0x00, 0x1B, 0x21, 0x3C, 0x4D, 0x50}));
        EXPECT_EQ(MacAt(w, At(w, 10) + 1), (std::vector<uint8_t>{0x00, 0x1B, 0x21, 0x3C, 0x4D, 0x51}));
        // The two spellings 0x12345678 and 123456-078 must end up as the same two words, so both
        // use the empty string in the table.
        if (std::string(row.pba).empty()) {
            EXPECT_EQ(At(w, 0x15), 0x1234);
            EXPECT_EQ(At(w, 0x16), 0x5678);
        } else {
            EXPECT_EQ(At(w, 0x15), 0xFAFA);
            EXPECT_EQ(PbaString(w), row.pba);
        }
        if (row.layout == Layout::Generic) {
            EXPECT_EQ(At(w, 41), row.version[0]);
            EXPECT_EQ(At(w, 42), row.version[1]);
        } else {
            EXPECT_EQ(At(w, 24), row.version[0]);
        }
        // The etrack number is stored low word first, 0x8001ABCD as 0xABCD and then 0x8001. The
        // two-word version of the serial EEPROM parts is stored the other way round, high word
        // first.
        EXPECT_EQ(At(w, 45), 0xABCD);
        EXPECT_EQ(At(w, 46), 0x8001);
        // The manageability modules' CRC-8s.
        const uint16_t base = At(w, 15);
        // J46 rows are left out even where a flash is present, because their word 15 then points
        // into the flash and not into the words read here. The next test follows that pointer.
        if (row.manageability && row.layout == Layout::Generic) {
            for (uint32_t slot : {0u, 5u}) {
                EXPECT_TRUE(OlderModuleCrcValid(w, At(w, base + slot))) << "slot " << slot;
            }
        } else if (row.manageability) {
            EXPECT_TRUE(J47SectionCrcValid(w, base));
            // The second section's pointer is relative to the word that holds it, not to the start
            // of the NVM. With base 0x200 and a value of 0x10 the section starts at 0x200 + 1 +
            // 0x10 = 0x211.
            const uint16_t relative = At(w, base + 1);
            EXPECT_TRUE(J47SectionCrcValid(w, base + 1 + relative));
        }
    }
    // The serial MAC address sits in block 6 of J23 (+17) and J47 (+4).
    SimDevice *j23 = Device("j23");
    const uint16_t block6 = static_cast<uint16_t>(EerdWord(j23, 6));
    // 0xAA00 stands for the address bytes 00 AA. This adapter was given 00:1B:... through
    // mac_address, so the check also shows that the key sets the LAN addresses and leaves the
    // serial address alone.
    EXPECT_EQ(EerdWord(j23, block6 + 17), 0xAA00);
}

TEST_F(SimFw10NvmTest, J46FirmwareModuleInFlashHoldsTheManageabilityPointersAndTheVersionBlock)
{
    Start(Adapter("j46", 0x1528, 0x30, "nvm_size = 0x120000\n"));
    SimDevice *device = Device("j46");
    const std::vector<uint16_t> w = EerdWords(device, 2048);
    const uint16_t pointer = w[15];
    // Bit 15 of word 15 says that the rest is a flash position in 4096-byte units. If it were
    // clear the calculation below would have no meaning, so the test stops here. A value of 0x8002
    // leads to SIM_FW10_FLASH_BASE + 0x2000.
    ASSERT_EQ(pointer & 0x8000, 0x8000);
    const uint32_t base = SIM_FW10_FLASH_BASE + (pointer & 0x7FFFu) * 4096u;
    for (uint32_t slot : {0u, 5u}) {
        // Only the table of pointers lies in the flash. The pointers themselves are word addresses
        // in the Shadow RAM, which is why the module is checked in w and not read from the flash.
        EXPECT_TRUE(OlderModuleCrcValid(w, FileWord(device, base + 2 * slot))) << "slot " << slot;
    }
    for (uint32_t slot : {6u, 7u, 8u, 10u}) {
        EXPECT_EQ(FileWord(device, base + 2 * slot), 0u) << "slot " << slot;
    }
    // The firmware's version: "DATE:21-7-17 REV:2.3".
    const uint16_t n = FileWord(device, base + 8);
    // n is the count in the module's word 4, and the version block starts right after the n words
    // that follow it, at word n + 5 or byte 2 * n + 10. Year 21 and month 7 make 0x1507, day 17
    // makes 0x0011, and revision 2.3 makes 0x0203.
    EXPECT_EQ(FileWord(device, base + 2 * n + 10), 0x1507);
    EXPECT_EQ(FileWord(device, base + 2 * n + 12), 0x0011);
    EXPECT_EQ(FileWord(device, base + 2 * n + 14), 0x0203);
    // The first bank holds the Shadow RAM's words and is the valid one.
    for (uint32_t i = 0; i < 2048; i++) {
        ASSERT_EQ(FileWord(device, SIM_FW10_FLASH_BASE + 2 * i), w[i]) << "word " << i;
    }
    // The bit tells which bank is in force: clear means the first bank, set means the second.
    EXPECT_EQ(Read(device, kEec) & SIM_FW10_EEC_SECTOR1_VALID, 0u);
}

// ---- Image files ---------------------------------------------------------------------------

TEST_F(SimFw10NvmTest, AnImageFileIsTakenWordForWordAndABadOneIsRefusedWithItsReason)
{
    // Image files in the host directory, named relative to it.
    auto bytesOf = [](size_t count) {
        // Steps of 7 repeat only after 256 bytes and neighbours always differ, so swapped or
        // shifted bytes show up in the comparison. The first two bytes are 1 and 8, which makes
        // word 0 0x0801.
        std::string bytes;
        for (size_t i = 0; i < count; i++) {
            bytes += static_cast<char>(i * 7 + 1);
        }
        return bytes;
    };
    // The sizes sit at the limits: 200 bytes leave part of a 256-word EEPROM unfilled, 514 is one
    // word more than its 512 bytes, and 7 does not divide into words.
    const std::map<std::string, std::string> files = {
        {"good.bin", bytesOf(200)}, {"large.bin", bytesOf(514)}, {"odd.bin", bytesOf(7)}};
    struct Row {
        const char *name;
        uint16_t deviceId;
        std::string path;
        bool ok;
        const char *reason;
    };
    const Row rows[] = {
        {"j23 image", 0x10FB, "good.bin", true, ""},
        {"j47 image", 0x1563, "good.bin", true, ""},
        {"larger than the 256-word EEPROM", 0x10FB, "large.bin", false, "holds 514 bytes"},
        {"half a word", 0x1528, "odd.bin", false, "holds 7 bytes"},
        {"missing", 0x1528, "none.bin", false, "cannot read eeprom_image"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Only the J23 rows get 8 address bits, which shrinks their EEPROM to 256 words and makes
        // large.bin too big for it.
        const std::string extra = "eeprom_image = " + row.path + "\n" +
                                  (row.deviceId == 0x10FB ? "eeprom_address_bits = 8\n" : "") + "nvm_size = 0x40000\n";
        TempSimHost host("[host]\n" + Adapter("a", row.deviceId, 0x40, extra), files);
        ASSERT_EQ(host.Ok(), row.ok) << host.Error();
        if (!row.ok) {
            EXPECT_NE(host.Error().find(row.reason), std::string::npos) << host.Error();
            continue;
        }
        SimDevice *device = Device("a");
        for (uint32_t i = 0; i < 100; i++) {
            // The expected word is built from the same formula as the file, low byte first. For
            // word 1, bytes 2 and 3 are 15 and 22, so the value is 0x160F.
            const uint16_t expected = static_cast<uint16_t>(((2 * i) * 7 + 1) & 0xFF) |
                                      static_cast<uint16_t>((((2 * i + 1) * 7 + 1) & 0xFF) << 8);
            ASSERT_EQ(EerdWord(device, i), expected) << "word " << i;
        }
        EXPECT_EQ(EerdWord(device, 100), 0xFFFF); // past the image: erased
        if (row.deviceId == 0x1563) {
            EXPECT_EQ(FileWord(device, SIM_FW10_FLASH_BASE + 2), EerdWord(device, 1)); // and in the first bank
        }
    }
}

// simhost, a process of its own, makes the adapter's NVM file from the
// image or stops with the reason.
TEST(SimFw10NvmImage, SimhostMakesTheNvmFromTheImageOrRefusesWithTheReason)
{
    // This host serves only for its temporary directory. The hosts under test are made by the
    // simhost command in directories below it.
    TempSimHost scratch;
    ASSERT_TRUE(scratch.Ok());
    // The image lies in the host directory the command creates, named
    // relative to it.
    std::string image;
    // The bytes run from 0xA0 to 0xDF, so none equals the erased value 0xFF and the end of the
    // image can be seen in the NVM file.
    for (int i = 0; i < 64; i++) {
        image += static_cast<char>(0xA0 + i);
    }
    struct Row {
        const char *name;
        uint16_t deviceId;
        std::string lines;
        int exitCode;
        const char *output;
        std::vector<uint32_t> copies; // where the NVM file holds the image
    };
    const Row rows[] = {
        {"J23 EEPROM", 0x10FB, "eeprom_image = image.bin\n", 0, "", {0}},
        {"J47 Shadow RAM and its first bank", 0x1563, "eeprom_image = image.bin\nnvm_size = 0x40000\n", 0, "",
         {0, SIM_FW10_FLASH_BASE}},
        {"missing image", 0x1528, "eeprom_image = image.bin.none\n", 1, "cannot read eeprom_image", {}},
        {"a path out of the host directory", 0x10FB, "eeprom_image = ../image.bin\n", 1, "line 7", {}},
    };
    int index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own description and host directory, so an NVM file left by one row
        // cannot satisfy the checks of the next.
        const std::string description = scratch.Directory() + "/d" + std::to_string(index) + ".ini";
        const std::string directory = scratch.Directory() + "/h" + std::to_string(index++);
        std::ofstream(description) << "[host]\n" + Adapter("a", row.deviceId, 0x10, row.lines);
        ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
        // The image has to be in place before simhost runs, because the adapter's NVM is made from
        // it during the create command.
        std::ofstream(directory + "/image.bin", std::ios::binary) << image;
        // This second copy is what "../image.bin" would reach from the host directory. Since the
        // file does exist there, that row can fail only because of the path, with the line number,
        // and not because the image cannot be read.
        std::ofstream(scratch.Directory() + "/image.bin", std::ios::binary) << image;
        // Standard error is joined to the pipe so that the reason for a refusal is captured. If
        // simhost hangs, timeout ends it and exits with 124, which matches no row, so the test
        // fails instead of blocking.
        const std::string command = "timeout 60 " + std::string(KEP_TEST_SIMHOST) + " create '" + directory +
                                    "' --description '" + description + "' 2>&1";
        FILE *pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        size_t got = 0;
        // The output is drained to its end before pclose, so simhost can finish writing and its
        // own exit status is what the next check sees.
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.exitCode) << output;
        EXPECT_NE(output.find(row.output), std::string::npos) << output;
        std::string nvm;
        std::ifstream in(directory + "/state/a/nvm.bin", std::ios::binary);
        nvm.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Refused rows list no copies, so for them this loop does not run and a missing nvm.bin,
        // read as an empty string, does no harm.
        for (uint32_t at : row.copies) {
            ASSERT_GE(nvm.size(), at + 66u);
            for (int i = 0; i < 64; i++) {
                // The cast is needed because char may be signed; without it bytes from 0xA0 up
                // could compare as negative numbers.
                ASSERT_EQ(static_cast<uint8_t>(nvm[at + i]), 0xA0 + i) << "byte " << at + i;
            }
            EXPECT_EQ(static_cast<uint8_t>(nvm[at + 64]), 0xFF) << "erased after the image";
        }
    }
}

TEST(SimFw10NvmKeys, BadValuesOfTheNvmKeysAreRefusedWithTheirLine)
{
    struct Row {
        const char *line;
        bool good;
        // A value the parser takes but the adapter cannot carry is refused
        // at its section's header line, with the reason.
        const char *refusal = "line 7: ";
    };
    const Row rows[] = {
        {"mac_address = 00:1B:21:3C:4D:50", true},
        {"mac_address = 00:1B:21:3C:4D:50, 00:1b:21:3c:4d:51", true},
        {"mac_address = 00:1B:21:3C:4D", false},
        {"mac_address = 00:1B:21:3C:4D:5G", false},
        {"mac_address = 00:1B:21:3C:4D:50, 00:1B:21:3C:4D:51, 00:1B:21:3C:4D:52", true},
        {"mac_address = 00:1B:21:3C:4D:50,", false},
        {"eeprom_pba = G12345-000", true},
        {"eeprom_pba = 0x12345678", true},
        {"eeprom_pba = 0x123456789", false},
        {"eeprom_pba = G12345 000", false},
        {"eeprom_address_bits = 8", true},
        {"eeprom_address_bits = 12", false, "line 2: [adapter a] has an EEPROM it cannot carry: "},
        {"eeprom_page = 32", true},
        {"eeprom_page = 48", false, "line 2: [adapter a] has an EEPROM it cannot carry: "},
        {"eeprom_page = 512", false, "line 2: [adapter a] has an EEPROM it cannot carry: "},
        {"eeprom_words = 256", false, "line 2: [adapter a] has an EEPROM it cannot carry: "},
        {"eeprom = spi", false, "line 2: [adapter a] has an EEPROM it cannot carry: "},
        {"eeprom_write_us = 10", true},
        {"eeprom_write_us = 2000000", false},
        {"eeprom_valid = no", true},
        {"eeprom_version = 0x01020304", true},
        {"eeprom_checksum = broken", true},
        {"eeprom_checksum = wrong", false},
        {"eeprom_image = images/j23.bin", true},
        {"eeprom_image = ../j23.bin", false},
        {"eeprom_image = j23 image.bin", false},
        {"eeprom_etrack = 0x80001234", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        SimHost host;
        std::string error;
        const std::string text = "[host]\n" + Adapter("a", 0x10FB, 0x10) + row.line + "\n";
        // The description is only parsed and no adapter is started, so images/j23.bin is accepted
        // although this test creates no such file. Whether an image can be read and fits is tested
        // with the image files above.
        EXPECT_EQ(SimHostParseDescription(text, &host, &error), row.good) << error;
        if (!row.good) {
            // Searching backwards from position 0 finds the text only at the very start, so the
            // line number has to lead the message.
            EXPECT_EQ(error.rfind(row.refusal, 0), 0u) << error;
        }
    }
}

// ---- J21 and J23: the serial EEPROM behind EEC ------------------------------------------------

// The host's side of the EEPROM lines, moved the way the family's code
// moves them: request and grant, chip select, clock and data one register
// write at a time, most significant bit first.
struct SpiLines {
    SimDevice *device;
    // This is the register value as last driven. A step changes one line in it and Put writes the
    // whole value, so the other lines keep their level. Acquire fills it from the register first,
    // which carries the remaining EEC bits along.
    uint32_t eec = 0;

    void Put() { EXPECT_TRUE(SimDeviceWriteRegister(device, kEec, eec)); }
    uint32_t Get()
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(device, kEec, &value));
        return value;
    }
    bool Acquire()
    {
        // The request goes out alone and the grant is read back before clock or chip select move;
        // without the grant the lines do not belong to the host.
        eec = Get() | SIM_FW10_EEC_REQUEST;
        Put();
        if ((Get() & SIM_FW10_EEC_GRANT) == 0) {
            return false;
        }
        // Chip select is active low, so clearing its bit selects the part. The clock starts low
        // because Out and In both begin a bit with a rising edge.
        eec &= ~(SIM_FW10_EEC_SK | SIM_FW10_EEC_CS);
        Put();
        return true;
    }
    void Release()
    {
        // The part is deselected while the request still stands, since deselecting is what ends a
        // command. Only the second write gives the lines back.
        eec = (eec | SIM_FW10_EEC_CS) & ~SIM_FW10_EEC_SK;
        Put();
        eec &= ~SIM_FW10_EEC_REQUEST;
        Put();
    }
    void Standby()
    {
        // Raising chip select ends whatever command was running, and lowering it again makes the
        // part take the next bits as a new opcode. That is why each command below begins with this
        // call.
        eec |= SIM_FW10_EEC_CS;
        Put();
        eec &= ~SIM_FW10_EEC_CS;
        Put();
    }
    void Out(uint32_t data, int count)
    {
        for (int bit = count - 1; bit >= 0; bit--) {
            // The data line is set in a write of its own before the clock rises, so it is stable
            // when the part samples it. Opcode 0x05 goes out as 0, 0, 0, 0, 0, 1, 0, 1.
            eec = ((data >> bit) & 1u) != 0 ? eec | SIM_FW10_EEC_DI : eec & ~SIM_FW10_EEC_DI;
            Put();
            eec |= SIM_FW10_EEC_SK;
            Put();
            eec &= ~SIM_FW10_EEC_SK;
            Put();
        }
        eec &= ~SIM_FW10_EEC_DI;
        Put();
    }
    uint32_t In(int count)
    {
        uint32_t value = 0;
        eec &= ~(SIM_FW10_EEC_DI | SIM_FW10_EEC_DO);
        for (int bit = 0; bit < count; bit++) {
            eec |= SIM_FW10_EEC_SK;
            Put();
            // The bit is sampled while the clock is high and shifted in from the right, so the
            // first bit received ends up on top. In(16) therefore returns the first byte in the
            // high half.
            value = (value << 1) | ((Get() & SIM_FW10_EEC_DO) != 0 ? 1u : 0u);
            eec &= ~SIM_FW10_EEC_SK;
            Put();
        }
        return value;
    }
    uint8_t Status()
    {
        Standby();
        // Opcode 0x05 reads the status register. Bit 0 is set while a write is being programmed,
        // and bit 1 shows the write enable.
        Out(0x05, 8);
        return static_cast<uint8_t>(In(8));
    }
    // Words from a word address; with 8 address bits the opcode carries
    // byte address bit 8 (0x0B).
    std::vector<uint16_t> ReadWords(uint32_t word, uint32_t count, uint32_t addressBits, uint8_t opcode = 0)
    {
        Standby();
        // The part is addressed in bytes. With 8 address bits, word 0x83 is byte 0x106 and goes
        // out as opcode 0x0B with address 0x06; with 16 bits the opcode stays 0x03. A nonzero
        // opcode argument overrides this choice, so a test can pair either opcode with any
        // address.
        const uint32_t byte = 2 * word;
        Out(opcode != 0 ? opcode : (addressBits == 8 && byte >= 0x100 ? 0x0B : 0x03), 8);
        Out(byte & (addressBits == 8 ? 0xFFu : 0xFFFFu), static_cast<int>(addressBits));
        std::vector<uint16_t> words;
        for (uint32_t i = 0; i < count; i++) {
            // The part sends the lower byte first and In puts it on top, so the halves are swapped
            // back: bytes 0x11, 0x22 arrive as 0x1122 and become 0x2211, as FileWord gives them.
            // One address serves all the words, since the part moves on by itself.
            const uint32_t swapped = In(16);
            words.push_back(static_cast<uint16_t>((swapped >> 8) | ((swapped & 0xFF) << 8)));
        }
        return words;
    }
    // One write command of several words; with enable false no WREN first.
    void WriteWords(uint32_t word, const std::vector<uint16_t> &words, uint32_t addressBits, bool enable = true)
    {
        // Write enable has to be a command of its own, closed by the Standby that follows, before
        // the part accepts the write opcode. It lasts for one write, so it is sent again for each
        // call.
        if (enable) {
            Standby();
            Out(0x06, 8);
        }
        Standby();
        const uint32_t byte = 2 * word;
        Out(addressBits == 8 && byte >= 0x100 ? 0x0A : 0x02, 8);
        Out(byte & (addressBits == 8 ? 0xFFu : 0xFFFFu), static_cast<int>(addressBits));
        for (uint16_t w : words) {
            // The bytes are swapped so that the low one goes out first, which matches the order
            // ReadWords and FileWord expect.
            Out(static_cast<uint32_t>((w >> 8) | ((w & 0xFF) << 8)), 16);
        }
        Standby(); // the write is programmed when the part is deselected
    }
};

TEST_F(SimFw10NvmTest, SerialEepromReadsEitherAddressWidthAndItsSizeShowsInEec)
{
    Start(Adapter("wide", 0x10C6, 0x70) + Adapter("narrow", 0x10FB, 0x71, "eeprom_address_bits = 8\n"));
    const struct {
        const char *name;
        uint32_t addressBits;
        uint32_t eecSize; // EEC bits 14-11 and 10
        std::vector<uint32_t> firstWords;
    } rows[] = {
        {"wide", 16, (8u << 11) | SIM_FW10_EEC_ADDR16, {0, 9, 0x79, 0x3FFE, 0x3FFF}}, // the last wraps to word 0
        {"narrow", 8, 2u << 11, {0, 9, 126, 127, 128, 0xB8, 254, 255}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Device(row.name);
        SpiLines lines{device};
        EXPECT_EQ(Read(device, kEec) & (SIM_FW10_EEC_SIZE_MASK | SIM_FW10_EEC_ADDR16), row.eecSize);
        ASSERT_TRUE(lines.Acquire());
        EXPECT_EQ(lines.Status() & 1u, 0u);
        for (uint32_t first : row.firstWords) {
            // Two words are read from each start so that a single command runs across the borders:
            // from word 127 to 128 the byte address passes 0x100, and from the last word the part
            // goes back to word 0.
            const std::vector<uint16_t> words = lines.ReadWords(first, 2, row.addressBits);
            for (uint32_t i = 0; i < 2; i++) {
                // The size code from EEC gives the modulus: code 8 is 64 << 8 = 16384 words, so
                // 0x3FFF + 1 is word 0, and code 2 is 256 words, so 255 + 1 is word 0.
                const uint32_t word = (first + i) % (64u << ((row.eecSize >> 11) & 0xF));
                EXPECT_EQ(words[i], FileWord(device, 2 * word)) << "word " << first + i;
            }
        }
        lines.Release();
    }
    // With 8 address bits, byte address bit 8 is the opcode's bit 3: the
    // plain opcode at byte 0 reads word 0, the A8 one word 128.
    SimDevice *narrow = Device("narrow");
    // Two different known values go behind the same address byte 0. If the part ignored the
    // opcode's address bit, both reads below would return the same word.
    ASSERT_TRUE(SimDeviceWriteNvm(narrow, 0, std::vector<uint8_t>{0x11, 0x22}.data(), 2));
    ASSERT_TRUE(SimDeviceWriteNvm(narrow, 256, std::vector<uint8_t>{0x33, 0x44}.data(), 2));
    SpiLines lines{narrow};
    ASSERT_TRUE(lines.Acquire());
    EXPECT_EQ(lines.ReadWords(0, 1, 8, 0x03)[0], 0x2211);
    EXPECT_EQ(lines.ReadWords(0, 1, 8, 0x0B)[0], 0x4433);
    lines.Release();
}

TEST_F(SimFw10NvmTest, SerialEepromWritesNeedWriteEnableWrapInTheirPageAndKeepThePartBusy)
{
    Start(Adapter("j21", 0x10C6, 0x72, "eeprom_page = 16\n") +
          Adapter("j23", 0x10FB, 0x73, "eeprom_address_bits = 8\neeprom_page = 8\n") +
          Adapter("slow", 0x10C6, 0x71, "eeprom_write_us = 20000\n"));
    const struct {
        const char *name;
        uint32_t addressBits;
        uint32_t pageWords;
        uint32_t first;  // the last word of a page
        uint32_t busyUs; // the programming time
    } rows[] = {
        {"j21", 16, 8, 0x207, 5000},
        {"j23", 8, 4, 0x83, 5000},     // above word 128: the A8 opcode
        {"slow", 16, 32, 0x21F, 20000}, // the default 64-byte page, the host's write time
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Device(row.name);
        SpiLines lines{device};
        ASSERT_TRUE(lines.Acquire());
        // For the j23 row, word 0x83 with 4-word pages gives 0x83 - 3 = 0x80 as the page start.
        const uint32_t pageStart = row.first - (row.first % row.pageWords);
        std::vector<uint16_t> before;
        for (uint32_t i = 0; i < row.pageWords; i++) {
            before.push_back(FileWord(device, 2 * (pageStart + i)));
        }
        // Without write enable nothing is written.
        lines.WriteWords(row.first, {0xDEAD}, row.addressBits, false);
        // row.first is the last word of its page, so its old value is the last entry in before.
        EXPECT_EQ(FileWord(device, 2 * row.first), before[row.pageWords - 1]);
        EXPECT_EQ(lines.Status() & 1u, 0u) << "a refused write keeps the part ready";
        // Three words from the last word of a page: the two after it wrap to
        // the page's start; nothing beyond the page changes.
        const uint16_t after = FileWord(device, 2 * (pageStart + row.pageWords));
        // In the j23 row the three words land in 0x83, 0x80 and 0x81, while word 0x84, the first
        // of the next page, must keep its value.
        lines.WriteWords(row.first, {0xA001, 0xA002, 0xA003}, row.addressBits);
        // The new words are visible in the NVM as soon as the part is deselected; the programming
        // time shows only in the status.
        EXPECT_EQ(FileWord(device, 2 * row.first), 0xA001);
        EXPECT_EQ(FileWord(device, 2 * pageStart), 0xA002);
        EXPECT_EQ(FileWord(device, 2 * (pageStart + 1)), 0xA003);
        EXPECT_EQ(FileWord(device, 2 * (pageStart + row.pageWords)), after);
        // Busy until the write time has passed on the seam's clock; a write
        // sent meanwhile is dropped, and the write enable fell with the write.
        EXPECT_EQ(lines.Status() & 1u, 1u);
        // WriteWords sends a write enable first, and that has to be dropped as well. If the busy
        // part took it, the status check after the wait would not read 0.
        lines.WriteWords(row.first, {0xBEEF}, row.addressBits);
        // The two steps bracket the write time: with 5000 us the part is still busy at 4000 and
        // ready at 5500.
        AdvanceUs(row.busyUs - 1000);
        EXPECT_EQ(lines.Status() & 1u, 1u);
        AdvanceUs(1500);
        EXPECT_EQ(lines.Status(), 0u) << "ready, write enable clear";
        EXPECT_EQ(FileWord(device, 2 * row.first), 0xA001);
        // No write enable is sent this time, so the refusal shows that the enable given for the
        // first write did not outlast it.
        lines.WriteWords(row.first, {0xBEEF}, row.addressBits, false);
        EXPECT_EQ(FileWord(device, 2 * row.first), 0xA001);
        lines.Release();
    }
}

TEST_F(SimFw10NvmTest, SerialEepromAndItsWordEnginesShareTheWordsAcrossProcesses)
{
    Start(Adapter("j23", 0x10FB, 0x74) + Adapter("dead", 0x10C6, 0x75) +
          "[faults]\ndead.eeprom_silent = high\n");
    SimDevice *device = Device("j23");
    SpiLines lines{device};
    // Each road writes a word that the other reads back, EEWR to the lines and the lines to EERD,
    // so a separate copy behind either one would show.
    ASSERT_TRUE(EewrWord(device, 0x200, 0x1357));
    ASSERT_TRUE(lines.Acquire());
    EXPECT_EQ(lines.ReadWords(0x200, 1, 16)[0], 0x1357);
    lines.WriteWords(0x201, {0x2468}, 16);
    lines.Release();
    EXPECT_EQ(EerdWord(device, 0x201), 0x2468);
    // Without the request the lines reach nothing.
    lines.eec = SIM_FW10_EEC_CS;
    lines.Put();
    lines.Standby();
    lines.Out(0x05, 8);
    EXPECT_EQ(lines.In(8), 0u);
    m_host->Reload();
    // The device is looked up again after Reload, and after SetFault further down, so the tests do
    // not go on with the earlier pointer.
    device = Device("j23");
    EXPECT_EQ(EerdWord(device, 0x200), 0x1357);
    EXPECT_EQ(EerdWord(device, 0x201), 0x2468);
    // A part that stops answering: its status reads all ones (busy for
    // ever), a read all ones, and a write lands nowhere.
    SimDevice *dead = Device("dead");
    SpiLines deadLines{dead};
    ASSERT_TRUE(deadLines.Acquire());
    EXPECT_EQ(deadLines.Status(), 0xFFu);
    EXPECT_EQ(deadLines.ReadWords(9, 1, 16)[0], 0xFFFF);
    const uint16_t before = FileWord(dead, 2 * 0x30);
    // The complement differs from the stored word in every bit, so even a partly landed write
    // would show. The cast is needed because ~ works on int.
    deadLines.WriteWords(0x30, {static_cast<uint16_t>(~before)}, 16);
    deadLines.Release();
    EXPECT_EQ(FileWord(dead, 2 * 0x30), before);
    EXPECT_EQ(EerdWord(dead, 0x30), -1);
    // Stuck low instead: the status reads ready (all zeros), a read all
    // zeros, and a write still lands nowhere.
    ASSERT_TRUE(m_host->SetFault("dead.eeprom_silent", "low"));
    dead = Device("dead");
    SpiLines lowLines{dead};
    ASSERT_TRUE(lowLines.Acquire());
    // In this mode a caller that polls the busy bit sees a ready part at once, unlike the all-ones
    // mode. Only the data, or a read back after a write, gives it away.
    EXPECT_EQ(lowLines.Status(), 0x00u);
    EXPECT_EQ(lowLines.ReadWords(9, 1, 16)[0], 0x0000);
    lowLines.WriteWords(0x30, {static_cast<uint16_t>(~before)}, 16);
    lowLines.Release();
    EXPECT_EQ(FileWord(dead, 2 * 0x30), before);
    EXPECT_EQ(EerdWord(dead, 0x30), -1);
}

// ---- J46: the Shadow RAM committed into the flash -------------------------------------------

TEST_F(SimFw10NvmTest, J46CommitWritesTheShadowRamIntoTheOtherBankAndSurvivesANewProcess)
{
    Start(Adapter("j46", 0x1528, 0x50, "nvm_size = 0x30000\n"));
    SimDevice *device = Device("j46");
    // A J46 bank is 4096 bytes, the size of the 2048-word Shadow RAM, and the second bank follows
    // the first directly.
    const uint32_t bank[2] = {SIM_FW10_FLASH_BASE, SIM_FW10_FLASH_BASE + 4096};
    ASSERT_TRUE(EewrWord(device, 0x30, 0x5AA5));
    // Written to the Shadow RAM only, until the commit.
    EXPECT_EQ(FileWord(device, 2 * 0x30), 0x5AA5);
    EXPECT_NE(FileWord(device, bank[0] + 2 * 0x30), 0x5AA5);
    const struct {
        const char *name;
        uint32_t written;   // the bank the commit writes
        bool sector1Valid;  // EEC bit 25 afterwards
    } commits[] = {
        {"first commit: into the second bank", 1, true},
        {"second commit: back into the first", 0, false},
    };
    for (const auto &commit : commits) {
        SCOPED_TRACE(commit.name);
        ASSERT_NE(Read(device, kEec) & SIM_FW10_EEC_FLASH_UPDATE_DONE, 0u);
        // The update bit is added to the value just read, so the other EEC bits are written back
        // as they were. The next read already shows the commit finished, with the done bit set and
        // the request bit cleared.
        Write(device, kEec, Read(device, kEec) | SIM_FW10_EEC_FLASH_UPDATE);
        const uint32_t eec = Read(device, kEec);
        EXPECT_NE(eec & SIM_FW10_EEC_FLASH_UPDATE_DONE, 0u);
        EXPECT_EQ(eec & SIM_FW10_EEC_FLASH_UPDATE, 0u);
        EXPECT_EQ((eec & SIM_FW10_EEC_SECTOR1_VALID) != 0, commit.sector1Valid);
        for (uint32_t i = 0; i < 2048; i++) {
            ASSERT_EQ(FileWord(device, bank[commit.written] + 2 * i), FileWord(device, 2 * i)) << "word " << i;
        }
        EXPECT_EQ(FileWord(device, bank[commit.written]) & 0xC0, 0x40);
        // Bits 7-6 of word 0 are a bank's signature: 01 marks it valid. The commit has to clear
        // the old bank's signature as well, or two banks would claim to be the current one.
        EXPECT_EQ(FileWord(device, bank[1 - commit.written]) & 0xC0, 0x00); // no longer valid
        // This write comes after the first commit, so the second one has something new to carry
        // and cannot pass by leaving the old bank as it was.
        ASSERT_TRUE(EewrWord(device, 0x31, 0x1234));
    }
    // The next process finds the Shadow RAM and the flash as this one left them.
    m_host->Reload();
    device = Device("j46");
    EXPECT_EQ(EerdWord(device, 0x30), 0x5AA5);
    EXPECT_EQ(EerdWord(device, 0x31), 0x1234);
    // After two commits the first bank is in force again, and the new process has to find this
    // from the NVM alone.
    EXPECT_EQ(Read(device, kEec) & SIM_FW10_EEC_SECTOR1_VALID, 0u);
    EXPECT_EQ(FileWord(device, bank[0] + 2 * 0x30), 0x5AA5);
}

TEST_F(SimFw10NvmTest, AnNvmThatStopsAnsweringCompletesNothing)
{
    Start(Adapter("j46", 0x1528, 0x58, "nvm_size = 0x30000\n") + Adapter("j47", 0x1563, 0x59) +
          "[faults]\nj46.eeprom_silent = high\nj47.eeprom_silent = low\n");
    SimDevice *j46 = Device("j46");
    const uint16_t before = FileWord(j46, 2 * 0x30);
    EXPECT_EQ(EerdWord(j46, 0x30), -1);
    EXPECT_FALSE(EewrWord(j46, 0x30, static_cast<uint16_t>(before ^ 0xFFFF)));
    EXPECT_EQ(FileWord(j46, 2 * 0x30), before);
    const uint16_t flashBefore = FileWord(j46, SIM_FW10_FLASH_BASE + 4096);
    Write(j46, kEec, Read(j46, kEec) | SIM_FW10_EEC_FLASH_UPDATE);
    // The done bit has to stay clear over ten polls, 50 ms of simulated time, so that a commit
    // which merely runs late is not mistaken for one that does not happen.
    for (int poll = 0; poll < 10; poll++) {
        EXPECT_EQ(Read(j46, kEec) & SIM_FW10_EEC_FLASH_UPDATE_DONE, 0u);
        AdvanceUs(5000);
    }
    // This is word 0 of the second bank, which a finished commit would overwrite with a valid
    // signature.
    EXPECT_EQ(FileWord(j46, SIM_FW10_FLASH_BASE + 4096), flashBefore);
    // Either level stops the word engine; once the switch is off the same
    // word is served.
    SimDevice *j47 = Device("j47");
    EXPECT_EQ(EerdWord(j47, 9), -1);
    // The second try shows that a read started after an unanswered one gets no answer either.
    EXPECT_EQ(EerdWord(j47, 9), -1);
    ASSERT_TRUE(m_host->SetFault("j47.eeprom_silent", "off"));
    j47 = Device("j47");
    EXPECT_EQ(EerdWord(j47, 9), FileWord(j47, 2 * 9));
}

// ---- J47 family: the Shadow RAM over the host interface --------------------------------------

using hostif_flash::Mailbox;
using hostif_flash::Send;

std::vector<uint8_t> ReadCommand(uint32_t byteAddress, uint16_t byteCount)
{
    // The second byte, 6, is the length of the request after its 4-byte header: four address bytes
    // and two count bytes, both high byte first. Word 9 has byte address 0x12 and gives 00 00 00
    // 12, then 00 02. Zeros fill the command up to 16 bytes.
    return {SIM_FW10_HI_CMD_SR_READ, 6, 0, SIM_FW10_HI_NO_CHECKSUM, static_cast<uint8_t>(byteAddress >> 24),
            static_cast<uint8_t>(byteAddress >> 16), static_cast<uint8_t>(byteAddress >> 8),
            static_cast<uint8_t>(byteAddress), static_cast<uint8_t>(byteCount >> 8), static_cast<uint8_t>(byteCount),
            0, 0, 0, 0, 0, 0};
}

std::vector<uint8_t> WriteCommand(uint32_t byteAddress, uint16_t data, uint16_t byteCount = 2)
{
    // The length of 10 is made of the address, the count, two unused bytes and the data. The
    // address goes high byte first but the data low byte first: 0xC0DE for word 0x123 gives
    // address 00 00 02 46 and data DE C0. byteCount can be changed so that a test can ask for more
    // than the one word carried.
    return {SIM_FW10_HI_CMD_SR_WRITE, 10, 0, SIM_FW10_HI_NO_CHECKSUM, static_cast<uint8_t>(byteAddress >> 24),
            static_cast<uint8_t>(byteAddress >> 16), static_cast<uint8_t>(byteAddress >> 8),
            static_cast<uint8_t>(byteAddress), static_cast<uint8_t>(byteCount >> 8), static_cast<uint8_t>(byteCount),
            0, 0, static_cast<uint8_t>(data), static_cast<uint8_t>(data >> 8), 0, 0};
}

TEST_F(SimFw10NvmTest, J47ShadowRamReadsLeaveTheWordsInTheMailboxFromDwordThree)
{
    Start(Adapter("j47", 0x1563, 0x60) + Adapter("j47ema", 0x15C2, 0x61));
    const struct {
        const char *name;
        const char *adapter;
        uint32_t firstWord;
        uint16_t words;
    } rows[] = {
        {"one word", "j47", 0x09, 1},
        {"three words: the last dword's high half is not the Shadow RAM's", "j47", 0x40, 3},
        {"the most one command moves", "j47", 0x100, 512},
        {"up to the Shadow RAM's end", "j47ema", 8192 - 4, 4},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Device(row.adapter);
        const Mailbox box = Send(device, ReadCommand(2 * row.firstWord, static_cast<uint16_t>(2 * row.words)),
                                 12 + 2u * row.words + 4);
        ASSERT_TRUE(box.completed);
        // The 12-byte reply header: command, the 12-bit length of what follows
        // the first dword (bits 10-8 in bits 7-5 of the status byte), status 1.
        const uint32_t length = 8u + 2u * row.words;
        EXPECT_EQ(box.bytes[0], SIM_FW10_HI_CMD_SR_READ);
        EXPECT_EQ(box.bytes[1], length & 0xFF);
        EXPECT_EQ(box.bytes[2] & 0x1F, SIM_FW10_HI_STATUS_OK);
        // The length outgrows one byte in the 512-word row: 8 + 1024 = 0x408 puts 0x08 in byte 1
        // and 4 in the top bits of the status byte, 0x81 with status 1. Shifted left by 3 that is
        // 0x408, and the mask keeps 0x400. For the same reason the status is compared under 0x1F.
        EXPECT_EQ(((box.bytes[2] << 3) & 0xF00u) | box.bytes[1], length);
        for (uint32_t j = 0; j < row.words; j++) {
            // Each dword holds two words, the even one in its low half. With three words the last
            // sits in the low half of the second data dword, and the other half is not looked at.
            const uint32_t dword = KepGetLe32(&box.bytes[12 + 4 * (j / 2)]);
            const uint16_t word = static_cast<uint16_t>(j % 2 == 0 ? dword : dword >> 16);
            ASSERT_EQ(word, FileWord(device, 2 * (row.firstWord + j))) << "word " << j;
        }
    }
}

TEST_F(SimFw10NvmTest, J47ShadowRamWriteAndFlushReachTheFlashBank)
{
    Start(Adapter("j47", 0x1563, 0x62, "nvm_size = 0x40000\n"));
    SimDevice *device = Device("j47");
    // A J47 bank holds 8192 words, so the second one begins 0x4000 bytes after the first.
    const uint32_t bank1 = SIM_FW10_FLASH_BASE + 0x4000;
    Mailbox written = Send(device, WriteCommand(2 * 0x123, 0xC0DE));
    ASSERT_TRUE(written.completed);
    EXPECT_EQ(written.bytes[0], SIM_FW10_HI_CMD_SR_WRITE);
    EXPECT_EQ(written.bytes[2], SIM_FW10_HI_STATUS_OK);
    Mailbox back = Send(device, ReadCommand(2 * 0x123, 2));
    EXPECT_EQ(KepGetLe16(&back.bytes[12]), 0xC0DE);
    // The write command changes the Shadow RAM only. Without this check the test could not tell
    // whether the flush below does the work or the word was in the flash already.
    EXPECT_NE(FileWord(device, bank1 + 2 * 0x123), 0xC0DE);

    // The flush carries no data, so its length is 0 and the command is just the 4-byte header.
    // Like the J46 commit, it fills the bank not in use, here the second, and then makes that one
    // valid.
    Mailbox flushed = Send(device, {SIM_FW10_HI_CMD_SR_FLUSH, 0, 0, SIM_FW10_HI_NO_CHECKSUM});
    ASSERT_TRUE(flushed.completed);
    EXPECT_EQ(flushed.bytes[2], SIM_FW10_HI_STATUS_OK);
    EXPECT_EQ(FileWord(device, bank1 + 2 * 0x123), 0xC0DE);
    EXPECT_NE(Read(device, kEec) & SIM_FW10_EEC_SECTOR1_VALID, 0u);
    EXPECT_EQ(SimFwCommandCount(device, SIM_FW10_HI_CMD_SR_FLUSH), 1u);
    m_host->Reload();
    EXPECT_EQ(EerdWord(Device("j47"), 0x123), 0xC0DE);
}

TEST_F(SimFw10NvmTest, ShadowRamCommandsOutsideTheirLimitsOrGenerationFail)
{
    Start(Adapter("j47", 0x1563, 0x64) + Adapter("j46", 0x1528, 0x65) +
          Adapter("j47silent", 0x15AD, 0x66) + "[faults]\nj47silent.eeprom_silent = high\n");
    const struct {
        const char *name;
        const char *adapter;
        std::vector<uint8_t> command;
        bool completed;
        uint8_t status;
    } rows[] = {
        {"odd byte address", "j47", ReadCommand(3, 2), true, SIM_FW10_HI_STATUS_FAILED},
        {"more than 1024 bytes", "j47", ReadCommand(0, 1026), true, SIM_FW10_HI_STATUS_FAILED},
        {"past the Shadow RAM", "j47", ReadCommand(2 * 8192, 2), true, SIM_FW10_HI_STATUS_FAILED},
        {"a write of two words", "j47", WriteCommand(0x40, 1, 4), true, SIM_FW10_HI_STATUS_FAILED},
        {"not J46's firmware", "j46", ReadCommand(0, 2), true, SIM_FW10_HI_STATUS_FAILED},
        {"an NVM that stops answering", "j47silent", ReadCommand(0, 2), false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Device(row.adapter);
        // Byte offset 0x40 is word 0x20, the very word the two-word write row aims at, so a
        // refused write that still changed something would be caught.
        const uint16_t word20 = FileWord(device, 0x40);
        Mailbox box = Send(device, row.command);
        EXPECT_EQ(box.completed, row.completed);
        // When the command does not complete there is no reply to judge, so the status is looked
        // at only for the others. A refusal still completes, with the failed status; only the
        // silent NVM leaves the command open.
        if (row.completed) {
            EXPECT_EQ(box.bytes[2] & 0x1F, row.status);
        }
        EXPECT_EQ(FileWord(device, 0x40), word20);
    }
}
} // namespace
