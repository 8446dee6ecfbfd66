// The update library's platform layer, working-directory prefix and path
// and character routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "vud_path.h"
#include "vud_platform.h"
#include "vud_test_support.h"

namespace {

class PathTest : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }
    void TearDown() override { vudtest::ResetLibraryState(); }
};

TEST_F(PathTest, ArchivePathEndsWithASlash)
{
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {{"dir", "dir/"}, {"dir/", "dir/"}, {"", ""}, {"/abs/path", "/abs/path/"}};
    for (const Case &test : cases) {
        _VudSetArchivePath(test.text);
        EXPECT_STREQ(_VudGetArchivePath(), test.expected) << test.text;
    }
    _VudSetArchivePath("kept");
    _VudSetArchivePath(nullptr);
    EXPECT_STREQ(_VudGetArchivePath(), "kept/");
}

TEST_F(PathTest, OverlongArchivePathGetsNoSlash)
{
    vudtest::LogCapture log(1);
    std::string longText(4094, 'd');
    _VudSetArchivePath(longText.c_str());
    EXPECT_EQ(std::strlen(_VudGetArchivePath()), 4094u);
    EXPECT_TRUE(log.Contains("Global_ArchivePath array size exceeded.\n"));
    std::string limit(4093, 'd');
    _VudSetArchivePath(limit.c_str());
    EXPECT_EQ(std::strlen(_VudGetArchivePath()), 4094u);
    EXPECT_EQ(_VudGetArchivePath()[4093], '/');
}

TEST_F(PathTest, PrefixIsPutBeforeAbsoluteNamesToo)
{
    _VudSetArchivePath("w");
    char name[64] = "/etc/x.cfg";
    EXPECT_TRUE(_VudPrependArchivePath(name, sizeof(name)));
    EXPECT_STREQ(name, "w//etc/x.cfg");
    char empty[8] = "";
    EXPECT_TRUE(_VudPrependArchivePath(empty, sizeof(empty)));
    EXPECT_STREQ(empty, "");
    char small[8] = "abcdef";
    EXPECT_FALSE(_VudPrependArchivePath(small, sizeof(small)));
    EXPECT_STREQ(small, "w/abcde");
    char exact[9] = "abcdef";
    EXPECT_TRUE(_VudPrependArchivePath(exact, sizeof(exact)));
    EXPECT_STREQ(exact, "w/abcdef");

    char copy[64];
    EXPECT_TRUE(_VudCopyFilePath("image.bin", copy, sizeof(copy)));
    EXPECT_STREQ(copy, "w/image.bin");
    EXPECT_TRUE(_VudCopyFilePath(nullptr, copy, sizeof(copy)));
    EXPECT_STREQ(copy, "");
    EXPECT_FALSE(_VudCopyFilePath(std::string(70, 'n').c_str(), copy, sizeof(copy)));
}

// A name built on a working directory that was itself cut is never whole.
TEST_F(PathTest, NameOnACutWorkingDirectoryDoesNotFit)
{
    _VudSetArchivePath(std::string(5000, 'd').c_str());
    char name[VUD_ARCHIVE_PATH_SIZE + 16] = "x.log";
    EXPECT_FALSE(_VudPrependArchivePath(name, sizeof(name)));
    _VudSetArchivePath("w");
    char again[16] = "x.log";
    EXPECT_TRUE(_VudPrependArchivePath(again, sizeof(again)));
}

TEST_F(PathTest, FileAndDirectoryNames)
{
    EXPECT_STREQ(_VudGetFileName("a/b/c.bin"), "c.bin");
    EXPECT_STREQ(_VudGetFileName("c.bin"), "c.bin");
    EXPECT_EQ(_VudGetFileName(nullptr), nullptr);
    char directory[8];
    EXPECT_EQ(_VudGetDirectoryName("a/b/c.bin", directory, sizeof(directory)), 0u);
    EXPECT_STREQ(directory, "a/b/");
    EXPECT_EQ(_VudGetDirectoryName("c.bin", directory, sizeof(directory)), 0u);
    EXPECT_STREQ(directory, "");
    EXPECT_EQ(_VudGetDirectoryName("abcdefgh/c", directory, sizeof(directory)), 101u);
    char name[8];
    EXPECT_EQ(_VudSplitFilePathName("a/b", directory, sizeof(directory), name, sizeof(name)), 100u);
    EXPECT_EQ(_VudSplitFilePathName(nullptr, directory, sizeof(directory), name, sizeof(name)), 101u);
}

TEST_F(PathTest, CreatedPathNames)
{
    char path[64];
    EXPECT_EQ(_VudCreateFilePathName("dir", "f.bin", false, path, sizeof(path)), 0u);
    EXPECT_STREQ(path, "dir/f.bin");
    EXPECT_EQ(_VudCreateFilePathName("dir/", "f.bin", false, path, sizeof(path)), 0u);
    EXPECT_STREQ(path, "dir/f.bin");
    EXPECT_EQ(_VudCreateFilePathName(nullptr, "f.bin", false, path, sizeof(path)), 0u);
    EXPECT_STREQ(path, "f.bin");
    EXPECT_EQ(_VudCreateFilePathName("d", "f.bin", true, path, sizeof(path)), 0u);
    std::string stamped = path;
    ASSERT_EQ(stamped.size(), std::strlen("d/20261221120000_f.bin"));
    EXPECT_EQ(stamped.substr(16), "_f.bin");
    EXPECT_EQ(_VudCreateFilePathName("d", nullptr, false, path, sizeof(path)), 101u);
}

TEST_F(PathTest, CharacterRoutines)
{
    const char *text = " \t x";
    _VudSkipSpaces(&text);
    EXPECT_STREQ(text, "x");
    EXPECT_TRUE(_VudIsHexDigits("09afAF", 6));
    EXPECT_TRUE(_VudIsHexDigits("09xx", 2));
    EXPECT_FALSE(_VudIsHexDigits("0g", 2));
    EXPECT_FALSE(_VudIsHexDigits("0", 0));
    EXPECT_TRUE(_VudIsDecimalDigits("0123", 4));
    EXPECT_FALSE(_VudIsDecimalDigits("01a", 3));
    struct Case {
        const char *text;
        uint32_t status;
        uint8_t value;
    } cases[] = {{"a", 0, 0x0A}, {"Ff", 0, 0xFF}, {"123", 101, 0}, {"g", 101, 0}, {"", 101, 0}};
    for (const Case &test : cases) {
        uint8_t value = 0;
        EXPECT_EQ(_VudHexTextToByte(test.text, &value), test.status) << test.text;
        if (test.status == 0) {
            EXPECT_EQ(value, test.value);
        }
    }
}

TEST(VudPlatform, FixedAnswersOfThisPlatform)
{
    EXPECT_TRUE(_VudIsPhyAccessSupported(nullptr));
    EXPECT_EQ(_VudUnloadDriver(nullptr), 0u);
    EXPECT_EQ(_VudLoadDriver(nullptr), 0u);
    EXPECT_EQ(_VudForceFlashMode(nullptr, 2), 100u);
    EXPECT_EQ(VudCheckBaseDriverAccessToDevice(nullptr), 100u);
    EXPECT_EQ(_VudSysUpdateMinSrev(nullptr, 1), 100u);
    EXPECT_EQ(_VudSysCheckNvmUpdateSupport(nullptr), 41u);
    uint32_t value = 0;
    EXPECT_EQ(_VudSivoReadIoctlRegister32(nullptr, 0, &value), 100u);
    EXPECT_EQ(_VudGetAbsoluteFilePathToFile("a", nullptr), 100u);
}

TEST(VudPlatform, ServicesThroughThePlatformSeam)
{
    EXPECT_EQ(_VudGetProcessId(), static_cast<uint32_t>(getpid()));
    bool restore = true;
    testing::internal::CaptureStdout();
    uint32_t status = _VudCheckRootPrivileges(&restore);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(restore);
    if (getuid() == 0) {
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(shown, "");
    } else {
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(shown, "Administrator privileges are needed to run application.\n");
    }
    char text[26];
    EXPECT_EQ(_VudGetTimeString(text, sizeof(text)), 0u);
    EXPECT_EQ(std::strlen(text), 25u);
    EXPECT_EQ(text[24], '\n');
    EXPECT_EQ(_VudGetTimeString(text, 25), 101u);
    EXPECT_EQ(_VudLocaltime(nullptr, nullptr), 101u);
    char *end = nullptr;
    EXPECT_EQ(_VudStringToInt64("-12x", &end, 10), -12);
    EXPECT_STREQ(end, "x");
    EXPECT_EQ(_VudStringToInt64(nullptr, nullptr, 10), 0);
}

TEST(VudPlatform, ReadOnlyFileAttributes)
{
    vudtest::TempFile file("data");
    EXPECT_EQ(_VudSetFileAttributes(file.Path().c_str()), 0u);
    struct stat info;
    ASSERT_EQ(stat(file.Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0400u);
    EXPECT_EQ(_VudSetFileAttributes(nullptr), 101u);
    EXPECT_EQ(_VudSetFileAttributes((file.Directory() + "/missing").c_str()), 104u);
}

}  // namespace
