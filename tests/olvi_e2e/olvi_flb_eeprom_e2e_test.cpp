// flashwright -u on a simulated server-family 1-gigabit adapter whose
// configuration entry names an FLB file as its EEPROM image: the words of
// simhost's EEPROM image as an NVM component, in the forms an FLB may hold
// it (each NVM type mask the format reads back, the adapter's entry after
// another device's, wildcard subsystem and variant, another device's NVM
// component first). Each leaves the adapter holding the words the EEPROM
// text image leaves on a twin adapter. An FLB without an NVM component for
// the adapter is refused and the EEPROM stays as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "olvi_update_host.h"

namespace {

using namespace olvi_e2e;

constexpr uint32_t kMaskNvm = 0x4002;
constexpr size_t kHeaderBase = 151;  // the fixed header and the terminating device entry
constexpr size_t kEntriesAt = 139;
constexpr size_t kEntrySize = 12;

void Put16(std::string *B, size_t At, uint16_t V)
{
    (*B)[At] = static_cast<char>(V & 0xFF);
    (*B)[At + 1] = static_cast<char>(V >> 8);
}
void Put32(std::string *B, size_t At, uint32_t V)
{
    Put16(B, At, static_cast<uint16_t>(V & 0xFFFF));
    Put16(B, At + 2, static_cast<uint16_t>(V >> 16));
}

struct Entry {
    uint16_t device;
    uint16_t subvendor;
    uint16_t subdevice;
    uint16_t variant;
};

// One FLB component as the container format lays it out: magic, header
// length, checksum, data length, vendor, name, version, type mask, the
// device entries and the terminating one, then the data.
std::string FlbComponent(uint32_t Mask, const std::vector<Entry> &Entries, const std::string &Data)
{
    std::string header(kHeaderBase + kEntrySize * Entries.size(), '\0');
    header.replace(0, 4, "FLB3");
    Put32(&header, 4, static_cast<uint32_t>(header.size()));
    Put32(&header, 9, static_cast<uint32_t>(Data.size()));
    Put16(&header, 13, 0x8086);
    header.replace(15, 9, "Nvm Image");
    Put32(&header, 99, Mask);
    for (size_t i = 0; i < Entries.size(); i++) {
        const size_t at = kEntriesAt + kEntrySize * i;
        Put16(&header, at, 0x8086);
        Put16(&header, at + 2, Entries[i].device);
        Put16(&header, at + 4, Entries[i].subvendor);
        Put16(&header, at + 6, Entries[i].subdevice);
        Put16(&header, at + 8, Entries[i].variant);
    }
    uint8_t sum = 0;
    for (char c : header) {
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    }
    header[8] = static_cast<char>(0x100 - sum);
    return header + Data;
}

std::string LittleEndian(const std::vector<uint16_t> &Words)
{
    std::string bytes;
    for (uint16_t w : Words) {
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>(w >> 8));
    }
    return bytes;
}

constexpr uint16_t kOtherDevice = 0x1EF1;

struct FlbCase {
    const char *name;
    // The FLB of the adapter's device ID and the image's words.
    std::function<std::string(uint16_t, const std::string &)> flb;
    bool updates;
};

void PrintTo(const FlbCase &C, std::ostream *Out) { *Out << C.name; }

const FlbCase kFlbCases[] = {
    {"one NVM component, any subsystem and variant",
     [](uint16_t D, const std::string &W) { return FlbComponent(kMaskNvm, {{D, 0xFFFF, 0xFFFF, 0xFFFF}}, W); }, true},
    {"type mask 0x4000", [](uint16_t D, const std::string &W) {
         return FlbComponent(0x4000, {{D, 0xFFFF, 0xFFFF, 0xFFFF}}, W);
     }, true},
    {"type mask 0x4001", [](uint16_t D, const std::string &W) {
         return FlbComponent(0x4001, {{D, 0xFFFF, 0xFFFF, 0xFFFF}}, W);
     }, true},
    {"the adapter's entry after another device's", [](uint16_t D, const std::string &W) {
         return FlbComponent(kMaskNvm, {{kOtherDevice, 0x8086, 0x0001, 0}, {D, 0xFFFF, 0xFFFF, 0xFFFF}}, W);
     }, true},
    {"another device's NVM component first", [](uint16_t D, const std::string &W) {
         return FlbComponent(kMaskNvm, {{kOtherDevice, 0xFFFF, 0xFFFF, 0xFFFF}}, std::string(W.size(), '\x5A')) +
                FlbComponent(kMaskNvm, {{D, 0xFFFF, 0xFFFF, 0xFFFF}}, W);
     }, true},
    {"only another device's NVM component", [](uint16_t, const std::string &W) {
         return FlbComponent(kMaskNvm, {{kOtherDevice, 0xFFFF, 0xFFFF, 0xFFFF}}, W);
     }, false},
};

class OlviFlbEeprom : public OlviHost, public ::testing::WithParamInterface<FlbCase> {
protected:
    OlviFlbEeprom() : OlviHost(kQ61) {}
};

TEST_P(OlviFlbEeprom, UpdatesAsTheTextImageOrIsRefusedUntouched)
{
    const FlbCase &c = GetParam();
    MakeImage();
    const std::string text = m_work.Read("olvi.eep");
    std::ofstream(m_work.Path() + "/olvi.flb", std::ios::binary)
        << c.flb(m_gen.deviceId, LittleEndian(WordsOfText(text)));
    std::string config = m_work.Read("update.cfg");
    const size_t at = config.find("olvi.eep");
    ASSERT_NE(std::string::npos, at) << config;
    config.replace(at, 8, "olvi.flb");
    std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary | std::ios::trunc) << config;

    const std::vector<uint16_t> before = Eeprom();
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    if (!c.updates) {
        EXPECT_NE(0, run.ExitCode) << run.Out << run.Err << log;
        ExpectLines(log, {"Error:   FLB file doesn't contain NVM image for specified device.\n"});
        EXPECT_EQ(std::string::npos, log.find("EEPROM update successful.")) << log;
        EXPECT_EQ(before, Eeprom()) << "the EEPROM changed";
        return;
    }
    ASSERT_EQ(0, run.ExitCode) << run.Out << run.Err << log;
    const std::vector<uint16_t> now = Eeprom();
    EXPECT_NE(before, now);
    // The twin's entry names the text image.
    std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary | std::ios::trunc)
        << config.replace(at, 8, "olvi.eep");
    const std::vector<uint32_t> differences = Differences(TwinAfterUpdate(text), now);
    EXPECT_TRUE(differences.empty()) << differences.size() << " words:" << HexList(differences);
}

INSTANTIATE_TEST_SUITE_P(Flbs, OlviFlbEeprom, ::testing::ValuesIn(kFlbCases),
                         [](const ::testing::TestParamInfo<FlbCase> &info) {
                             return "f" + std::to_string(info.index) + "_" + CaseNameOf(info.param.name);
                         });

}  // namespace
