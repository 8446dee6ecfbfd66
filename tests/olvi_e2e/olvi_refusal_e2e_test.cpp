// flashwright -u on a simulated server-family 1-gigabit adapter refuses,
// before anything is written, an EEPROM image made for another device (its
// device ID word 0x0D or vendor ID word 0x0E not the adapter's own: exit code
// 28), an image shorter than the adapter's EEPROM and an image whose own
// checksum or manageability CRCs are wrong, or whose PBA block lies outside
// it (exit code 6); the EEPROM stays
// byte for byte as it was. An adapter whose own device ID word
// is blank names no device, and the image is written. The simulated
// adapter's and simhost image1's EEPROM words carry the PCI identity, so
// that image1's image for another device ID is refused too.
#include "kepvendorid.h"
#include "olvi_update_host.h"

namespace {

using namespace olvi_e2e;

constexpr uint32_t kDeviceIdWord = 0x0D;
constexpr uint32_t kVendorIdWord = 0x0E;
constexpr uint16_t kBlank = 0xFFFF;
// Word 8 reading 0xFAFA: word 9 points to the PBA block, its first word its
// length; the parts here hold 1,024 words.
constexpr uint32_t kPbaFlagWord = 0x08;
constexpr uint16_t kPbaBlockFlag = 0xFAFA;
constexpr uint32_t kPbaPointerWord = 0x09;
constexpr uint16_t kPartWords = 1024;

std::string FileBytes(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The words with a right checksum of the first section.
std::vector<uint16_t> Checksummed(std::vector<uint16_t> Words)
{
    Words[kChecksumWord] = 0;
    Words[kChecksumWord] = static_cast<uint16_t>(kChecksumTarget - Sum(Words, kChecksumWord));
    return Words;
}

// The adapter's own words with its PCI identity in words 0x0D and 0x0E.
std::vector<uint16_t> IdentifiedWords(const Generation &G, uint16_t DeviceWord)
{
    std::vector<uint16_t> words = OwnWords(G);
    words[kDeviceIdWord] = DeviceWord;
    words[kVendorIdWord] = KEP_VENDOR_ID;
    return Checksummed(words);
}

struct RefusalCase {
    const char *name;
    bool blankDevice;       // the adapter's own device ID word is 0xFFFF
    uint16_t imageDevice;   // the image's word 0x0D; 0: the adapter's device ID
    uint16_t imageVendor;   // the image's word 0x0E
    uint32_t dropWords;     // words cut off the end of the image; a value above 1 halves it
    int exitCode;
    std::vector<std::string> lines; // lines the log must carry
    bool notCompatible;             // the report names the image not compatible
    uint16_t builtFor = 0;          // non-zero: the image simhost image1 builds for this device ID
    uint32_t flipWord = 0;          // non-zero: the word of the image whose low bit is changed
    bool keepChecksum = false;      // the checksum word made right again after the change
    std::vector<std::pair<uint32_t, uint16_t>> setWords = {}; // words set, the checksum made right again
};

std::string ForeignLine(uint16_t Device, uint16_t ImageDevice, uint16_t ImageVendor)
{
    return "Error:   EEPROM image is for another device (Device: device ID 0x" + Hex(Device, 4) +
           ", vendor ID 0x8086; Image: device ID 0x" + Hex(ImageDevice, 4) + ", vendor ID 0x" +
           Hex(ImageVendor, 4) + ").\n";
}

const char kNotCompatible[] = "id=\"28\">The Requested image is not compatible with the selected adapter.";

class OlviRefusal : public ::testing::TestWithParam<const Generation *> {
protected:
    // The run of one case on a host of its own; the EEPROM before and after.
    void RunCase(const RefusalCase &C)
    {
        const Generation &g = *GetParam();
        const std::vector<uint16_t> own = IdentifiedWords(g, C.blankDevice ? kBlank : g.deviceId);
        TempSimHost host(HostText(g), {{"old.bin", SimFw1EepromBytes(own)}});
        ASSERT_TRUE(host.Ok()) << host.Error();
        TempDirectory work;
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image1", work.Path() + "/olvi.eep", "--host", host.Directory(),
                                                        "--adapter", "nic0", "--config", work.Path() + "/update.cfg"});
        ASSERT_EQ(0, made.ExitCode) << made.Err;
        if (C.builtFor != 0) {
            const std::vector<std::string> arguments = {"image1",    work.Path() + "/olvi.eep", "--host",
                                                        host.Directory(), "--adapter",  "nic0",
                                                        "--device",       "0x" + Hex(C.builtFor, 4)};
            ProgramRun other = RunProgram(KEP_TEST_SIMHOST, arguments);
            ASSERT_EQ(0, other.ExitCode) << other.Err;
        }
        std::vector<uint16_t> image = WordsOfText(work.Read("olvi.eep"));
        ASSERT_EQ(own.size(), image.size());
        if (C.builtFor == 0) {
            image[kDeviceIdWord] = C.imageDevice != 0 ? C.imageDevice : g.deviceId;
            image[kVendorIdWord] = C.imageVendor;
            image = Checksummed(image);
        }
        for (const auto &[index, value] : C.setWords) {
            image[index] = value;
            image = Checksummed(image);
        }
        if (C.flipWord != 0) {
            image[C.flipWord] ^= 1;
            if (C.keepChecksum) {
                image = Checksummed(image);
            }
        }
        image.resize(C.dropWords > 1 ? image.size() / 2 : image.size() - C.dropWords);
        std::ofstream(work.Path() + "/olvi.eep", std::ios::binary | std::ios::trunc) << SimFw1EepText(image);

        const std::string nvm = host.Directory() + "/state/nic0/nvm.bin";
        const std::string before = FileBytes(nvm);
        ASSERT_EQ(SimFw1EepromBytes(own), before.substr(0, own.size() * 2)) << "the adapter starts from its own words";
        ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT,
                                    {"-u", "-c", "update.cfg", "-l", "update.log", "-o", "report.xml"},
                                    FlashwrightOptions(work.Path(), false));
        EXPECT_EQ(C.exitCode, run.ExitCode) << run.Out << run.Err;
        const std::string log = work.Read("update.log");
        for (const std::string &line : C.lines) {
            EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
        }
        const std::string report = work.Read("report.xml");
        EXPECT_EQ(C.notCompatible, report.find(kNotCompatible) != std::string::npos) << report;
        const std::string after = FileBytes(nvm);
        if (C.exitCode != 0) {
            EXPECT_EQ(std::string::npos, log.find("EEPROM update successful.")) << log;
            EXPECT_TRUE(before == after) << "the EEPROM changed";
            return;
        }
        EXPECT_NE(std::string::npos, log.find("EEPROM update successful.")) << log;
        const std::vector<uint16_t> now = WordsOfBytes(after, static_cast<uint32_t>(own.size()));
        EXPECT_EQ(image[kDeviceIdWord], now[kDeviceIdWord]) << "the image's device ID written";
        EXPECT_EQ(image[kReplacedWord], now[kReplacedWord]) << "the image's words written";
        EXPECT_EQ(kChecksumTarget, Sum(now, kChecksumWord));
    }
};

TEST_P(OlviRefusal, ForeignOrShortImagesLeaveTheEepromAsItWas)
{
    const uint16_t device = GetParam()->deviceId;
    const uint16_t other = static_cast<uint16_t>(device + 1);
    const uint16_t otherGeneration = device == kQ61.deviceId ? kQ73.deviceId : kQ61.deviceId;
    const std::string shorter =
        "Error:   Verification failed: Buffer is smaller than Device EEPROM size (Device=1024, ";
    const std::string checksum = "Error:   EEPROM image checksum is wrong (Image=0x";
    const std::string crcs = "Error:   EEPROM image manageability CRCs are wrong [0x";
    // Q73 keeps the device's PBA block: the preservation reading the image's
    // refuses it (with no line of its own) before the image's check runs.
    const std::vector<std::string> pbaBlock = {device == kQ61.deviceId ? "Error:   EEPROM image PBA block at word 0x"
                                                                       : "\tEEPROM update failed.\n"};
    // The pointer word of the generation's first manageability module.
    const uint32_t module = device == kQ61.deviceId ? 0x50 : 0x51;
    const RefusalCase cases[] = {
        {"another device ID", false, other, KEP_VENDOR_ID, 0, 28, {ForeignLine(device, other, KEP_VENDOR_ID)}, true},
        {"another vendor ID", false, 0, 0x10EC, 0, 28, {ForeignLine(device, device, 0x10EC)}, true},
        {"both IDs blank in the image", false, kBlank, kBlank, 0, 28, {ForeignLine(device, kBlank, kBlank)}, true},
        {"shorter by one word", false, 0, KEP_VENDOR_ID, 1, 6, {shorter + "Buffer=1023).\n"}, false},
        {"half the part's size", false, 0, KEP_VENDOR_ID, 2, 6, {shorter + "Buffer=512).\n"}, false},
        {"the adapter's device ID word blank", true, 0, KEP_VENDOR_ID, 0, 0, {}, false},
        {"simhost image1's image for another device", false, 0, KEP_VENDOR_ID, 0, 28,
         {ForeignLine(device, otherGeneration, KEP_VENDOR_ID)}, true, otherGeneration},
        {"a covered word changed", false, 0, KEP_VENDOR_ID, 0, 6, {checksum}, false, 0, 0x20},
        {"the checksum word changed", false, 0, KEP_VENDOR_ID, 0, 6, {checksum}, false, 0, kChecksumWord},
        {"a manageability pointer changed, checksum kept", false, 0, KEP_VENDOR_ID, 0, 6, {crcs}, false, 0, module, true},
        {"a PBA block pointer past the image, checksum kept", false, 0, KEP_VENDOR_ID, 0, 6, pbaBlock, false, 0, 0,
         false, {{kPbaFlagWord, kPbaBlockFlag}, {kPbaPointerWord, kPartWords}}},
        {"a PBA block running past the image, checksum kept", false, 0, KEP_VENDOR_ID, 0, 6, pbaBlock, false, 0, 0,
         false, {{kPbaFlagWord, kPbaBlockFlag}, {kPbaPointerWord, kPartWords - 4}, {kPartWords - 4, 8}}},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        RunCase(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviRefusal, ::testing::Values(&kQ61, &kQ73), PrintName);

} // namespace
