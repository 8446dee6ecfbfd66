// flashwright -i -o end to end on a simulated 100-gigabit adapter, field by
// field against what the adapter holds: the ETrack ID of the active NVM
// bank's shadow RAM copy, the option ROM's CIVD of the active bank and its
// enable field, the VPD the PFA keeps (state, size and every field in the
// XML), the serial number of the PCI Express capability, and the alternate
// and SAN addresses that the family does not keep (zero, and left out of
// the XML). The expected values are read from the adapter's flash file
// itself; each case first changes that flash (or the firmware's NVM
// configuration) the way another board or firmware state would have it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"
#include "xml_lint.h"

namespace {

const char kHost[] = "[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n"
                     "serial = 0x1122334455667788\n";

// Shadow RAM words and rules of the family's flash.
constexpr uint32_t kControlWord = 0x00;
constexpr uint32_t kVpdPointer = 0x2F;
constexpr uint32_t kAltPointer = 0x3E;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint32_t kPfaPointer = 0x40;
constexpr uint32_t kNvmPointer = 0x42;
constexpr uint32_t kOromPointer = 0x44;
constexpr uint16_t kNvmBankBit = 0x20;
constexpr uint16_t kOromBankBit = 0x08;
constexpr uint32_t kCssLengthByte = 4;  // security header length in dwords
constexpr uint32_t kCopyETrackByte = 90; // ETrack ID in a bank's shadow RAM copy, low word first
constexpr uint32_t kShadowRamWords = 0x8000;
constexpr uint32_t kSkippedWords = 512;
constexpr uint16_t kChecksumTarget = 0xBABA;
constexpr uint16_t kVpdTlv = 0x2F;

std::string ReadAll(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const std::string &Path, const std::string &Bytes)
{
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out << Bytes;
}

uint16_t Word(const std::string &Flash, uint32_t Byte)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(Flash[Byte]) | static_cast<uint8_t>(Flash[Byte + 1]) << 8);
}

void PutWord(std::string *Flash, uint32_t Byte, uint16_t Value)
{
    (*Flash)[Byte] = static_cast<char>(Value & 0xFF);
    (*Flash)[Byte + 1] = static_cast<char>(Value >> 8);
}

uint32_t PointerBytes(uint16_t Pointer) { return Pointer & 0x8000 ? (Pointer & 0x7FFFu) * 0x1000u : Pointer * 2u; }

// The checksum word of the shadow RAM copy at offset 0 after a change.
void FixChecksum(std::string *Flash)
{
    const uint16_t vpd = Word(*Flash, 2 * kVpdPointer);
    const uint16_t alt = Word(*Flash, 2 * kAltPointer);
    uint16_t sum = 0;
    for (uint32_t w = 0; w < kShadowRamWords; w++) {
        const bool skipped = w == kChecksumWord || (w >= vpd && w < vpd + kSkippedWords) ||
                             (w >= alt && w < alt + kSkippedWords);
        if (!skipped) {
            sum = static_cast<uint16_t>(sum + Word(*Flash, 2 * w));
        }
    }
    PutWord(Flash, 2 * kChecksumWord, static_cast<uint16_t>(kChecksumTarget - sum));
}

// The CIVD of the active option-ROM bank, "major.build.patch"; empty when
// the bank holds no CIVD record.
std::string ActiveCivd(const std::string &Flash)
{
    const uint32_t size = Word(Flash, 2 * (kOromPointer + 1)) * 0x1000u;
    uint32_t bank = PointerBytes(Word(Flash, 2 * kOromPointer));
    if (Word(Flash, 2 * kControlWord) & kOromBankBit) {
        bank += size;
    }
    for (uint32_t at = bank; at + 512 <= bank + size; at += 512) {
        if (Flash.compare(at, 4, "$CIV") == 0) {
            const uint32_t civd = Word(Flash, at + 5) | static_cast<uint32_t>(Word(Flash, at + 7)) << 16;
            return std::to_string(civd >> 24) + "." + std::to_string((civd >> 8) & 0xFFFF) + "." +
                   std::to_string(civd & 0xFF);
        }
    }
    return std::string();
}

// The byte offset of the ETrack ID in the shadow RAM copy of the active NVM
// bank: after the bank's security header, on a 64-byte boundary.
uint32_t BankETrackOffset(const std::string &Flash)
{
    uint32_t bank = PointerBytes(Word(Flash, 2 * kNvmPointer));
    if (Word(Flash, 2 * kControlWord) & kNvmBankBit) {
        bank += Word(Flash, 2 * (kNvmPointer + 1)) * 0x1000u;
    }
    const uint32_t headerWords = 2u * Word(Flash, bank + kCssLengthByte) + 8;
    return bank + ((2 * headerWords + 62) & ~63u) + kCopyETrackByte;
}

std::string BankETrack(const std::string &Flash)
{
    const uint32_t at = BankETrackOffset(Flash);
    char text[9];
    std::snprintf(text, sizeof text, "%04X%04X", Word(Flash, at + 2), Word(Flash, at));
    return text;
}

// The byte offset of the VPD TLV's type word in the PFA; 0 when none.
uint32_t VpdTlv(const std::string &Flash)
{
    const uint32_t pfa = Word(Flash, 2 * kPfaPointer);
    const uint32_t end = pfa + Word(Flash, 2 * pfa);
    for (uint32_t w = pfa + 1; w + 1 < end; w += 2 + Word(Flash, 2 * (w + 1))) {
        if (Word(Flash, 2 * w) == kVpdTlv) {
            return 2 * w;
        }
    }
    return 0;
}

// What the inventory shows of a VPD: its size in bytes (up to its end tag)
// and its fields as the XML lists them; nothing for a VPD without a known
// resource tag or end tag.
struct ShownVpd {
    uint32_t Size = 0;
    std::vector<std::string> XmlLines;
};

ShownVpd ParseVpd(const std::string &Flash)
{
    ShownVpd shown;
    const uint32_t tlv = VpdTlv(Flash);
    if (tlv == 0) {
        return shown;
    }
    const std::string vpd = Flash.substr(tlv + 4, 2u * Word(Flash, tlv + 2));
    for (uint32_t at = 0; at < vpd.size();) {
        const uint8_t tag = static_cast<uint8_t>(vpd[at]);
        if (tag == 0x78) {
            shown.Size = at + 1;
            return shown;
        }
        if ((tag != 0x82 && tag != 0x90 && tag != 0x91) || at + 3 > vpd.size()) {
            break;
        }
        const uint32_t length = static_cast<uint8_t>(vpd[at + 1]) | static_cast<uint8_t>(vpd[at + 2]) << 8;
        if (tag == 0x82) {
            shown.XmlLines.push_back("\t\t\t<VPDField type=\"String\">" + vpd.substr(at + 3, length) + "</VPDField>\n");
        } else {
            for (uint32_t f = at + 3; f + 3 <= at + 3 + length;) {
                const std::string key = vpd.substr(f, 2);
                const uint32_t size = static_cast<uint8_t>(vpd[f + 2]);
                if (key == "RV") {
                    char checksum[8];
                    std::snprintf(checksum, sizeof checksum, "%X", static_cast<uint8_t>(vpd[f + 3]));
                    shown.XmlLines.push_back("\t\t\t<VPDField type=\"Checksum\" key=\"RV\">" + std::string(checksum) +
                                             "</VPDField>\n");
                } else {
                    shown.XmlLines.push_back(std::string("\t\t\t<VPDField type=\"") +
                                             (tag == 0x90 ? "Readable" : "Writable") + "\" key=\"" + key + "\">" +
                                             vpd.substr(f + 3, size) + "</VPDField>\n");
                }
                f += 3 + size;
            }
        }
        at += 3 + length;
    }
    return ShownVpd(); // a VPD that cannot be read shows nothing
}

// A field of the VPD changed in place (same length), with the checksum of
// its read-only section kept right.
void ChangeVpdField(std::string *Flash, const std::string &Key, const std::string &Value)
{
    const uint32_t start = VpdTlv(*Flash) + 4;
    uint32_t sum = 0;
    for (uint32_t at = start;; at++) {
        if (Flash->compare(at, 2, Key) == 0 && static_cast<uint8_t>((*Flash)[at + 2]) == Value.size()) {
            Flash->replace(at + 3, Value.size(), Value);
        }
        if (Flash->compare(at, 2, "RV") == 0) {
            for (uint32_t b = start; b < at + 3; b++) {
                sum += static_cast<uint8_t>((*Flash)[b]);
            }
            (*Flash)[at + 3] = static_cast<char>(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
            return;
        }
    }
}

struct Case {
    const char *Name;
    std::function<void(std::string *)> Change;
    const char *VpdStatus;
    // The firmware's NVM configuration fields, when not the factory ones.
    const char *NvmConfig = nullptr;
};

TEST(SivoInventoryFields, InventoryShowsWhatTheFlashHolds)
{
    const Case cases[] = {
        {"factory flash", [](std::string *) {}, "Valid"},
        {"second option-ROM bank active, another engineering change level",
         [](std::string *f) {
             PutWord(f, 2 * kControlWord, static_cast<uint16_t>(Word(*f, 2 * kControlWord) | kOromBankBit));
             ChangeVpdField(f, "EC", "B07");
         },
         "Valid"},
        // The ETrack ID comes from the NVM bank's copy, not from the
        // running shadow RAM's words.
        {"another ETrack ID in the bank's copy", [](std::string *f) { PutWord(f, BankETrackOffset(*f), 0xC0DE); },
         "Valid"},
        {"no VPD in the PFA", [](std::string *f) { PutWord(f, VpdTlv(*f), 0x7FF0); }, "Not set"},
        {"damaged VPD", [](std::string *f) { (*f)[VpdTlv(*f) + 4] = 0x11; }, "Corrupted"},
        // With the option ROM disabled for the PF its CIVD is not read.
        {"option ROM disabled", [](std::string *) {}, "Valid", "feature_0017 = 2\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TempSimHost host(kHost);
        ASSERT_TRUE(host.Ok()) << host.Error();
        TempDirectory work;
        const ProgramOptions options = FlashwrightOptions(work.Path());
        // The first run brings the adapter up with its factory flash.
        ASSERT_EQ(0, RunProgram(KEP_TEST_FLASHWRIGHT, {"-i"}, options).ExitCode);
        const std::string nvm = host.Directory() + "/state/nic0/nvm.bin";
        std::string flash = ReadAll(nvm);
        ASSERT_GE(flash.size(), 0x1000000u);
        c.Change(&flash);
        FixChecksum(&flash);
        WriteAll(nvm, flash);
        std::remove((host.Directory() + "/state/nic0/shadow_ram.bin").c_str());
        if (c.NvmConfig != nullptr) {
            WriteAll(host.Directory() + "/state/nic0/nvm_config.txt", c.NvmConfig);
        }

        ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "run.log", "-o", "report.xml"}, options);
        EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
        const std::string log = work.Read("run.log");
        const std::string report = work.Read("report.xml");
        EXPECT_TRUE(XmlWellFormed(work.Path() + "/report.xml"));
        const std::string civd = c.NvmConfig == nullptr ? ActiveCivd(flash) : "0.0.0";
        const std::string etrack = BankETrack(flash);
        const ShownVpd vpd = ParseVpd(flash);
        ASSERT_FALSE(ActiveCivd(flash).empty());
        ASSERT_EQ(std::string(c.VpdStatus) == "Valid", !vpd.XmlLines.empty());

        const std::string shown = std::string(c.VpdStatus) == "Valid" ? std::to_string(vpd.Size) : "0";
        for (const std::string &line :
             {"\t  CIVD                 : " + civd + "\n", "\tETrackId               : " + etrack + "\n", "\tVPD status             : " + std::string(c.VpdStatus) + "\n",
              "\tVPD size               : " + shown + "\n", std::string("\tSerialNumber           : 1122334455667788\n"),
              std::string("\tAlt MAC                : 000000000000\n"),
              std::string("\tSAN MAC                : 000000000000\n")}) {
            SCOPED_TRACE(line);
            EXPECT_NE(std::string::npos, log.find(line)) << log;
        }
        // The family keeps no SAN or alternate address: nothing to warn about.
        for (const char *text : {"SAN MAC address is not set", "Alternate MAC address is not set"}) {
            EXPECT_EQ(std::string::npos, log.find(text)) << log;
        }
        EXPECT_EQ(std::string(c.VpdStatus) == "Corrupted", log.find("Warning: VPD is not valid.\n") != std::string::npos)
            << log;

        std::string block;
        for (const std::string &line : vpd.XmlLines) {
            block += line;
        }
        if (!block.empty()) {
            EXPECT_NE(std::string::npos, report.find("\t\t<VPD>\n" + block + "\t\t</VPD>\n")) << report;
        } else {
            EXPECT_EQ(std::string::npos, report.find("<VPD>")) << report;
        }
        // A VPD that is not valid asks for the NVM to be written again.
        const char *update = std::string(c.VpdStatus) == "Corrupted" ? "1" : "0";
        EXPECT_NE(std::string::npos,
                  report.find("\t\t<Module type=\"NVM\" version=\"" + etrack + "\" update=\"" + update + "\">\n"))
            << report;
        EXPECT_NE(std::string::npos, report.find("\t\t<MACAddresses>\n\t\t\t<MAC address=\"00A0C93B0000\">\n"
                                                 "\t\t\t</MAC>\n\t\t</MACAddresses>\n"))
            << report;
    }
}

} // namespace
