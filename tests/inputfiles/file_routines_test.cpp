// Image files and the library's file routines: type detection, image reads
// by kind, the user-settings file, saving, removing a directory, copying
// and the search by pattern.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "inputfiles_support.h"
#include "kepos_memory.h"
#include "vud_device.h"
#include "vud_device_runflags.h"
#include "vud_file.h"
#include "vud_status.h"
#include "wyxflb.h"

namespace {

using inputtest::BuildFlb;
using inputtest::Write;

class FileRoutinesTest : public inputtest::FileTest {};

std::string Binary(size_t Size, char Fill = 'A') { return std::string(Size, Fill); }

TEST_F(FileRoutinesTest, FileTypes)
{
    struct Case {
        std::string content;
        uint32_t type;
    } cases[] = {
        {Binary(41), VUD_FILE_TYPE_BIN},
        {Binary(40), VUD_FILE_TYPE_UNKNOWN},
        {"FLB" + Binary(60), VUD_FILE_TYPE_FLB},
        {";" + Binary(60), VUD_FILE_TYPE_EEP},
        {"\n" + Binary(60), VUD_FILE_TYPE_EEP},
        {"ABCD" + std::string(" ") + Binary(60), VUD_FILE_TYPE_EEP},  // the fifth byte is a blank
        {Binary(40) + "\r" + Binary(4), VUD_FILE_TYPE_EEP},
        // One line of eight words is 40 bytes: too short to be recognised.
        {"1234 5678 9ABC DEF0 1234 5678 9ABC DEF0\n", VUD_FILE_TYPE_UNKNOWN},
        {"1234 5678 9ABC DEF0 1234 5678 9ABC DEF0\n0001\n", VUD_FILE_TYPE_EEP},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(VudDetermineFileType(Make("image", test.content).c_str()), test.type) << test.content;
    }
    EXPECT_EQ(VudDetermineFileType(Path("absent").c_str()), VUD_FILE_TYPE_UNKNOWN);
    EXPECT_EQ(VudDetermineFileType(dir_.Path().c_str()), VUD_FILE_TYPE_UNKNOWN);
}

TEST_F(FileRoutinesTest, EepromTextImages)
{
    std::string name = Make("image.eep", "; header comment\n1234 ABCD ; words\n\n0001 0002 0003 0004 0005 0006 0007 0008\n");
    uint32_t size = 0;
    ASSERT_EQ(_VudReadImageFromEep(name.c_str(), nullptr, &size), 0u);
    EXPECT_EQ(size, 20u);
    std::vector<uint8_t> buffer(size);
    ASSERT_EQ(_VudReadImageFromEep(name.c_str(), buffer.data(), &size), 0u);
    EXPECT_EQ(buffer[0], 0x34);
    EXPECT_EQ(buffer[1], 0x12);
    EXPECT_EQ(buffer[3], 0xAB);
    EXPECT_EQ(buffer[18], 0x08);
    // A buffer too small for the words.
    uint32_t small = 4;
    EXPECT_EQ(_VudReadImageFromEep(name.c_str(), buffer.data(), &small), 104u);
    // A bad word, and words separated by tabs.
    for (const char *bad : {"1234 12G4\n", "1234\tABCD\n", "12345\n"}) {
        uint32_t count = 0;
        EXPECT_EQ(_VudReadImageFromEep(Make("bad.eep", bad).c_str(), nullptr, &count), 104u) << bad;
    }
    uint32_t count = 0;
    inputtest::Log log(Path("log.txt"));
    EXPECT_EQ(_VudReadImageFromEep(Path("absent.eep").c_str(), nullptr, &count), 104u);
    EXPECT_TRUE(log.Has("Error:   Can't open file " + Path("absent.eep") + ".\n"));
}

TEST_F(FileRoutinesTest, ImagesReadByKind)
{
    std::string bin = Make("nvm.bin", Binary(64, 'N'));
    std::string eep = Make("eeprom.eep", "0001 0002 0003 0004 0005 0006 0007 0008\n0009 000A\n");
    std::string flb = Make("orom.flb", "FLB" + Binary(61, 'F'));
    struct Case {
        std::string file;
        uint32_t kind;
        uint32_t status;
        uint32_t size;
    } cases[] = {
        {bin, VUD_IMAGE_KIND_NVM, 0, 64},
        {bin, VUD_IMAGE_KIND_MODULE, 0, 64},
        {bin, VUD_IMAGE_KIND_PHY_NVM, 0, 64},
        {bin, VUD_IMAGE_KIND_PHY_UTILITY, 0, 64},
        {eep, VUD_IMAGE_KIND_EEPROM, 0, 20},
        {eep, VUD_IMAGE_KIND_NVM, 0, 50},  // read as binary
        {flb, VUD_IMAGE_KIND_OROM, 0, 64},  // the whole FLB
        {bin, VUD_IMAGE_KIND_OROM, 104, 0},  // not an FLB file
        {bin, VUD_IMAGE_KIND_EEPROM, 104, 0},  // binary read as EEPROM text fails
        {Path("absent.bin"), VUD_IMAGE_KIND_NVM, 104, 0},
        {Make("short.bin", Binary(40)), VUD_IMAGE_KIND_NVM, 104, 0},
    };
    for (const Case &test : cases) {
        uint32_t size = 0;
        EXPECT_EQ(_VudReadImageFromFile(nullptr, test.file.c_str(), test.kind, nullptr, &size), test.status)
            << test.file << " kind " << test.kind;
        if (test.status == 0) {
            EXPECT_EQ(size, test.size) << test.file << " kind " << test.kind;
            std::vector<uint8_t> buffer(size);
            EXPECT_EQ(_VudReadImageFromFile(nullptr, test.file.c_str(), test.kind, buffer.data(), &size), 0u);
            EXPECT_EQ(size, test.size);
        }
    }
    inputtest::Log log(Path("log.txt"));
    uint32_t size = 0;
    EXPECT_EQ(_VudReadImageFromFile(nullptr, bin.c_str(), VUD_IMAGE_KIND_OROM, nullptr, &size), 104u);
    EXPECT_TRUE(log.Has("Error:   Failed to load " + bin + ". Please verify if the file is valid.\n"));
    EXPECT_EQ(_VudReadImageFromFile(nullptr, "", VUD_IMAGE_KIND_NVM, nullptr, &size), 104u);
    EXPECT_EQ(_VudReadImageFromFile(nullptr, bin.c_str(), 0, nullptr, &size), 104u);
}

TEST_F(FileRoutinesTest, UserSettings)
{
    std::string name = Make("settings.txt", "; user settings\n[10]: 5\n  [2A] : FFFF ; comment\nnot an entry\n"
                                            "[3]\n;[4]: 1\n");
    uint32_t size = 0;
    void *buffer = _VudAllocArrayBuffer(name.c_str(), VUD_FILE_TYPE_USER_SETTINGS, sizeof(VUD_USER_SETTING), &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 3 * sizeof(VUD_USER_SETTING));
    KEP_FREE(buffer);
    EXPECT_EQ(_VudAllocArrayBuffer(name.c_str(), VUD_FILE_TYPE_BIN, 4, &size), nullptr);

    VUD_USER_SETTING entries[2] = {};
    EXPECT_EQ(_VudReadUserSettingsFromFile(name.c_str(), entries, 2), 0u);
    EXPECT_EQ(entries[0].Offset, 0x10);
    EXPECT_EQ(entries[0].Value, 5);
    EXPECT_EQ(entries[1].Offset, 0x2A);
    EXPECT_EQ(entries[1].Value, 0xFFFF);
    // The offset must be plain hexadecimal digits.
    inputtest::Log log(Path("log.txt"));
    EXPECT_NE(_VudReadUserSettingsFromFile(Make("bad.txt", "[0x10]: 5\n").c_str(), entries, 2), 0u);
    EXPECT_TRUE(log.Has("Error:   Can't convert string to UINT16 (_VudStringToUint16 error).\n"));
    EXPECT_EQ(_VudReadUserSettingsFromFile(Path("absent.txt").c_str(), entries, 2), 104u);
}

TEST_F(FileRoutinesTest, SaveCopyAppendAndRemove)
{
    std::string sub = Path("backup");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const std::string data = Binary(100, 'S');
    ASSERT_EQ(_VudSaveImage((sub + "/image.bin").c_str(), data.data(), 100), 0u);
    EXPECT_EQ(inputtest::ReadAll(sub + "/image.bin"), data);
    struct stat info = {};
    ASSERT_EQ(stat((sub + "/image.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0400u);
    // Saving never follows a symbolic link.
    ASSERT_EQ(symlink(Path("target").c_str(), (sub + "/link.bin").c_str()), 0);
    EXPECT_EQ(_VudSaveImage((sub + "/link.bin").c_str(), data.data(), 100), 104u);
    EXPECT_NE(access(Path("target").c_str(), F_OK), 0);

    ASSERT_EQ(_VudCopyFile((sub + "/image.bin").c_str(), (sub + "/copy.bin").c_str()), 0u);
    EXPECT_EQ(inputtest::ReadAll(sub + "/copy.bin"), data);
    ASSERT_EQ(_VudCopyFile(Make("empty", "").c_str(), (sub + "/empty.bin").c_str()), 0u);
    EXPECT_EQ(access((sub + "/empty.bin").c_str(), F_OK), 0);
    EXPECT_EQ(_VudCopyFile(Path("absent").c_str(), (sub + "/x.bin").c_str()), 104u);
    ASSERT_EQ(_VudAddStringToFile((sub + "/notes.txt").c_str(), "one\n"), 0u);
    ASSERT_EQ(_VudAddStringToFile((sub + "/notes.txt").c_str(), "two\n"), 0u);
    EXPECT_EQ(inputtest::ReadAll(sub + "/notes.txt"), "one\ntwo\n");

    EXPECT_EQ(VudRemoveDirectory(""), 101u);
    EXPECT_EQ(VudRemoveDirectory(sub.c_str()), 0u);
    EXPECT_NE(access(sub.c_str(), F_OK), 0);
    EXPECT_EQ(VudRemoveDirectory(sub.c_str()), 104u);
}

TEST_F(FileRoutinesTest, FindFileByPatternAndReadability)
{
    Make("E810_A1.bin", "x");
    Make("E810_B2.bin", "x");
    Make("E810_B2.binx", "x");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
    char name[64] = "";
    EXPECT_EQ(_VudFindFileByPattern("E810_B?.bin", name, sizeof(name)), 0u);
    EXPECT_STREQ(name, "E810_B2.bin");
    EXPECT_EQ(_VudFindFileByPattern("E810_??.bin", name, sizeof(name)), 0u);
    EXPECT_STREQ(name, "E810_A1.bin");  // the first in the listing's order
    EXPECT_EQ(_VudFindFileByPattern("E810_C?.bin", name, sizeof(name)), 104u);
    // An empty pattern matches no entry: entries always have a name.
    EXPECT_EQ(_VudFindFileByPattern("", name, sizeof(name)), 104u);
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_TRUE(_VudIsFileReadable(""));
    EXPECT_TRUE(_VudIsFileReadable(Path("E810_A1.bin").c_str()));
    EXPECT_FALSE(_VudIsFileReadable(Path("absent").c_str()));
}

TEST_F(FileRoutinesTest, ImagesOutOfAnFlb)
{
    const WYX_4PART_DEVICE_ID id = {0x8086, 0x1592, 0x8086, 0x0002};
    std::string flb = Make("images.flb", BuildFlb(id, Binary(256, 'N'), Binary(128, 'P')));
    ASSERT_EQ(VudDetermineFileType(flb.c_str()), VUD_FILE_TYPE_FLB);
    uint32_t size = 0;
    ASSERT_EQ(_VudReadFlbImage(&id, 1, flb.c_str(), VUD_IMAGE_KIND_NVM, 0, nullptr, &size), 0u);
    EXPECT_EQ(size, 256u);
    std::string buffer(size, '\0');
    ASSERT_EQ(_VudReadFlbImage(&id, 1, flb.c_str(), VUD_IMAGE_KIND_EEPROM, 0, buffer.data(), &size), 0u);
    EXPECT_EQ(buffer, Binary(256, 'N'));
    ASSERT_EQ(_VudReadFlbImage(&id, 1, flb.c_str(), VUD_IMAGE_KIND_PHY_NVM, 0, nullptr, &size), 0u);
    EXPECT_EQ(size, 128u);
    // Another device finds nothing; other kinds read nothing.
    const WYX_4PART_DEVICE_ID other = {0x8086, 0x1593, 0x8086, 0x0002};
    EXPECT_EQ(_VudReadFlbImage(&other, 1, flb.c_str(), VUD_IMAGE_KIND_NVM, 0, nullptr, &size), 107u);
    EXPECT_EQ(_VudReadFlbImage(&id, 1, flb.c_str(), VUD_IMAGE_KIND_MODULE, 0, nullptr, &size), 0u);
    EXPECT_EQ(_VudReadFlbImage(&id, 1, Path("absent.flb").c_str(), VUD_IMAGE_KIND_NVM, 0, nullptr, &size), 104u);
    // Without a device record no device is named.
    inputtest::Log log(Path("log.txt"));
    EXPECT_EQ(_VudReadImageFromFile(nullptr, flb.c_str(), VUD_IMAGE_KIND_NVM, nullptr, &size), 104u);
    EXPECT_TRUE(log.Has("Error:   Failed to load " + flb + ". Please verify if the file is valid.\n"));
}

}  // namespace

namespace {

TEST(PhyNvmFileName, NamesOfTheBackupImages)
{
    char name[VUD_PHY_NVM_NAME_SIZE];
    _VudResetRunFlagsStateForTest();
    _VudMakePhyNvmFileName("001B21AA0BCD", 1, 3, name, sizeof(name));
    EXPECT_STREQ(name, "001B21AA0BCD/001B21AA0BCD_phy.bin");
    _VudMakePhyNvmFileName("001B21AA0BCD", 2, 3, name, sizeof(name));
    EXPECT_STREQ(name, "001B21AA0BCD/001B21AA0BCD_phy3.bin");
    VudSetFlag(VUD_RUN_OEM_FLOW1);
    _VudMakePhyNvmFileName("phy_image.bin", 1, 0, name, sizeof(name));
    EXPECT_STREQ(name, "phy_image.bin");
    _VudMakePhyNvmFileName("phy_image.bin", 4, 1, name, sizeof(name));
    EXPECT_STREQ(name, "phy_image1.bin");
    _VudResetRunFlagsStateForTest();
}

}  // namespace
