// An image made for another device, on every family and image format:
// flashwright -u -b refuses it before anything is written, with exit code 28
// and the error line that names the adapter's device ID and the image's, as
// the 1-gigabit EEPROM road always has; the adapter's NVM stays byte for
// byte as it was. An NVM image is refused with the configuration, before
// any update step starts, and the inventory with the same configuration
// refuses it alike; an EEPROM image is refused by its update step. Each family's image is the one simhost builds for the adapter,
// built again with --device for another device (of the same generation
// where the family has one, else of another generation).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>

#include "foreign_image_cases.h"

namespace {

using namespace foreignimage;

TEST_P(ForeignImage, IsRefusedBeforeAnyWriteWithTheEepromRoadsExitAndMessage)
{
    ASSERT_TRUE(m_host.Ok()) << m_host.Error();
    const ForeignCase &c = GetParam();
    MakeImage(c.otherDevice);
    const std::string before = Nvm();
    ASSERT_FALSE(before.empty());
    const std::string line = RefusalLine();

    ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(28, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
    const std::string log = m_work.Read("update.log");
    EXPECT_NE(std::string::npos, log.find(line)) << line << log;
    EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
    EXPECT_EQ(std::string::npos, log.find("update successful.")) << log;
    EXPECT_TRUE(before == Nvm()) << "the adapter's NVM changed";
    if (std::string(c.road) == "EEPROM") {
        return; // an EEPROM image is read by its update step alone
    }
    EXPECT_EQ(std::string::npos, log.find("update started.")) << log;

    ProgramRun inventory = Run({"-i", "-c", "update.cfg", "-l", "inventory.log"});
    EXPECT_EQ(28, inventory.ExitCode) << inventory.Out << inventory.Err;
    EXPECT_NE(std::string::npos, m_work.Read("inventory.log").find(line)) << m_work.Read("inventory.log");
    EXPECT_TRUE(before == Nvm()) << "the adapter's NVM changed";
}

// A 1-gigabit flash image whose device and vendor ID words are blank names
// no device: it is not refused as another device's, and the update writes
// it.
class BlankIdentityImage : public ForeignImage {};

TEST_P(BlankIdentityImage, IsWritten)
{
    constexpr uint32_t kDeviceIdWord = 0x0D;
    constexpr uint32_t kVendorIdWord = 0x0E;
    constexpr uint32_t kChecksumWord = 0x3F;
    constexpr uint16_t kChecksumTarget = 0xBABA;
    ASSERT_TRUE(m_host.Ok()) << m_host.Error();
    MakeImage(GetParam().ownDevice);
    const std::string path = m_work.Path() + "/" + GetParam().imageFile;
    std::string image = ReadFile(path);
    ASSERT_GT(image.size(), 2u * (kChecksumWord + 1));
    auto put = [&image](uint32_t Word, uint16_t Value) {
        image[2 * Word] = static_cast<char>(Value & 0xFF);
        image[2 * Word + 1] = static_cast<char>(Value >> 8);
    };
    put(kDeviceIdWord, 0xFFFF);
    put(kVendorIdWord, 0xFFFF);
    uint16_t sum = 0;
    for (uint32_t word = 0; word < kChecksumWord; word++) {
        sum = static_cast<uint16_t>(sum + (static_cast<uint8_t>(image[2 * word]) |
                                           static_cast<uint8_t>(image[2 * word + 1]) << 8));
    }
    put(kChecksumWord, static_cast<uint16_t>(kChecksumTarget - sum));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << image;

    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err << m_work.Read("update.log");
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(std::string::npos, log.find("image is for another device")) << log;
    EXPECT_NE(std::string::npos, log.find("Updated from")) << log;
}

// The adapter's own image, damaged: one bit of the Shadow RAM's (or the
// EEPROM's) checksum word changed. Every family refuses it before anything
// is written, as an incorrect image (exit 23) on the NVM road and with the
// checksum's error line (exit 6) on the EEPROM road; the adapter's NVM stays
// byte for byte as it was.
class DamagedImage : public ForeignImage {};

TEST_P(DamagedImage, IsRefusedBeforeAnyWrite)
{
    constexpr uint32_t kChecksumByte = 2 * 0x3F;
    constexpr size_t kPackageHeaderSizeByte = 17;
    constexpr size_t kJ63FlashBytes = 0x800000;
    ASSERT_TRUE(m_host.Ok()) << m_host.Error();
    const ForeignCase &c = GetParam();
    MakeImage(c.ownDevice);
    const std::string path = m_work.Path() + "/" + c.imageFile;
    std::string image = ReadFile(path);
    const std::string name = c.name;
    const bool eeprom = std::string(c.road) == "EEPROM";
    if (eeprom) {
        // EEPROM text: four hexadecimal digits a word; the low digit of
        // word 0x3F changes.
        size_t seen = 0;
        for (size_t i = 0; i < image.size(); i++) {
            if (std::isxdigit(static_cast<unsigned char>(image[i])) != 0 && ++seen == 4 * 0x3F + 4) {
                image[i] = static_cast<char>(image[i] == '0' ? '1' : '0');
                break;
            }
        }
    } else {
        size_t start = 0;
        if (name == "Sivo") {
            start = static_cast<uint8_t>(image[kPackageHeaderSizeByte]) |
                    static_cast<size_t>(static_cast<uint8_t>(image[kPackageHeaderSizeByte + 1])) << 8;
        } else if (name == "J63") {
            start = image.size() - kJ63FlashBytes;
        }
        ASSERT_GT(image.size(), start + kChecksumByte);
        image[start + kChecksumByte] = static_cast<char>(image[start + kChecksumByte] ^ 0x01);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << image;
    const std::string before = Nvm();
    ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(eeprom ? 6 : 23, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
    const std::string log = m_work.Read("update.log");
    const std::string line =
        eeprom ? std::string("Error:   EEPROM image checksum is wrong") : "Incorrect image " + std::string(c.imageFile) + ".\n";
    EXPECT_NE(std::string::npos, log.find(line)) << line << log;
    EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
    EXPECT_EQ(std::string::npos, log.find("update successful.")) << log;
    EXPECT_TRUE(before == Nvm()) << "the adapter's NVM changed";
}

INSTANTIATE_TEST_SUITE_P(Families, DamagedImage, ::testing::ValuesIn(kCases), CaseName);

INSTANTIATE_TEST_SUITE_P(Q70Flash, BlankIdentityImage, ::testing::Values(kCases[6]), CaseName);

INSTANTIATE_TEST_SUITE_P(Families, ForeignImage, ::testing::ValuesIn(kCases), CaseName);

} // namespace
