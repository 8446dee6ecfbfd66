// Wildcard matching, directory listing with filters and orders, and the
// working-directory helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "qelesxin_i.h"
#include "qelos_i.h"

namespace fs = std::filesystem;

TEST(FileNameMatch, WildcardTable)
{
    struct Case {
        const char *Name;
        const char *Pattern;
        bool NoCase;
        bool WithCase;
    };
    const Case cases[] = {
        {"abc", "a?c", true, true},
        {"ac", "a?c", false, false},
        {"abcd", "a?c", false, false},
        {"ab", "ab?", true, true},
        {"ab", "ab??", true, true},
        {"a.BIN", "*.bin", true, false},
        {"b.bin", "*.bin", true, true},
        {"c.txt", "*.bin", false, false},
        {"c.txt", "!*.txt", false, false},
        {"a.bin", "!*.txt", true, true},
        {"", "", true, true},
        {"", "*", true, true},
        {"anything", "*", true, true},
        {"", "?", true, true},
        {"", "a", false, false},
        {"abc", "", false, false},
        {"x.bin", "*.b*n", true, true},
        {"image_v2.BIN", "IMAGE*V?.bin", true, false},
        {"ab", "ab?*", true, true},
        {"abc", "a*c*", true, true},
        {"abc", "*x*", false, false},
        {"ABC", "abc", true, false},
        {"abc", "!abc", false, false},
        {"abd", "!ab?", false, false},
        {"abcde", "a*c*e", true, true},
        {"abcdf", "a*c*e", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " ~ " + c.Pattern);
        EXPECT_EQ(QelMatchFileName(c.Name, c.Pattern), c.NoCase);
        EXPECT_EQ(QelMatchFileNameCase(c.Name, c.Pattern), c.WithCase);
    }
    EXPECT_FALSE(QelMatchFileName(nullptr, "*"));
    EXPECT_FALSE(QelMatchFileName("a", nullptr));
}

class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qeldirXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        for (const char *file : {"a.BIN", "b.bin", "c.txt"}) {
            std::FILE *f = std::fopen((Root + "/" + file).c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        ASSERT_EQ(mkdir((Root + "/Sub").c_str(), 0755), 0);
        ASSERT_EQ(symlink((Root + "/Sub").c_str(), (Root + "/link").c_str()), 0);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        SavedDirectory = cwd;
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(SavedDirectory.c_str()), 0);
        fs::remove_all(Root);
    }

    // Names of a listing in its order, directories marked with a "/".
    std::vector<std::string> List(uint32_t filter, uint32_t order, const char *const *patterns = nullptr)
    {
        QEL_DIRECTORY_ENTRY *entries = nullptr;
        uint32_t count = QelListDirectory(Root.c_str(), &entries, filter, order, patterns);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < count; i++) {
            names.push_back(std::string(entries[i].Name) + (entries[i].Type == QEL_ENTRY_DIRECTORY ? "/" : ""));
        }
        QelFreeDirectoryList(entries, count);
        return names;
    }

    std::string Root;
    std::string SavedDirectory;
};

using Names = std::vector<std::string>;

TEST_F(DirectoryTest, FiltersAndOrders)
{
    EXPECT_EQ(List(QEL_LIST_ALL, QEL_ORDER_BY_NAME), (Names{"./", "../", "a.BIN", "b.bin", "c.txt", "link", "Sub/"}));
    EXPECT_EQ(List(QEL_LIST_ALL, QEL_ORDER_DIRECTORIES_FIRST),
              (Names{"./", "../", "Sub/", "a.BIN", "b.bin", "c.txt", "link"}));
    EXPECT_EQ(List(QEL_LIST_ALL, QEL_ORDER_FILES_FIRST),
              (Names{"a.BIN", "b.bin", "c.txt", "link", "./", "../", "Sub/"}));
    EXPECT_EQ(List(QEL_LIST_ALL, QEL_ORDER_DIRECTORIES_FIRST_PARENT_LAST),
              (Names{"./", "Sub/", "a.BIN", "b.bin", "c.txt", "link", "../"}));
    EXPECT_EQ(List(QEL_LIST_ALL, QEL_ORDER_FILES_FIRST_PARENT_LAST),
              (Names{"a.BIN", "b.bin", "c.txt", "link", "./", "Sub/", "../"}));
    EXPECT_EQ(List(QEL_LIST_DIRECTORIES, QEL_ORDER_BY_NAME), (Names{"./", "../", "Sub/"}));
    EXPECT_EQ(List(QEL_LIST_FILES, QEL_ORDER_BY_NAME), (Names{"a.BIN", "b.bin", "c.txt", "link"}));
    EXPECT_EQ(List(QEL_LIST_FILES_AND_PARENT, QEL_ORDER_BY_NAME), (Names{"../", "a.BIN", "b.bin", "c.txt", "link"}));
    EXPECT_EQ(List(QEL_LIST_FILES_AND_CURRENT, QEL_ORDER_BY_NAME), (Names{"./", "a.BIN", "b.bin", "c.txt", "link"}));
    EXPECT_EQ(List(QEL_LIST_FILES_CURRENT_AND_PARENT, QEL_ORDER_BY_NAME),
              (Names{"./", "../", "a.BIN", "b.bin", "c.txt", "link"}));
}

TEST_F(DirectoryTest, PatternsFilterWithoutCase)
{
    const char *bins[] = {"*.bin", nullptr};
    EXPECT_EQ(List(QEL_LIST_FILES, QEL_ORDER_BY_NAME, bins), (Names{"a.BIN", "b.bin"}));
    const char *notText[] = {"!*.txt", nullptr};
    EXPECT_EQ(List(QEL_LIST_FILES, QEL_ORDER_BY_NAME, notText), (Names{"a.BIN", "b.bin", "link"}));
    const char *two[] = {"c*", "l*", nullptr};
    EXPECT_EQ(List(QEL_LIST_ALL, QEL_ORDER_BY_NAME, two), (Names{"c.txt", "link"}));
    const char *empty[] = {nullptr};
    EXPECT_EQ(List(QEL_LIST_FILES, QEL_ORDER_BY_NAME, empty).size(), 4u);
    const char *none[] = {"*.xyz", nullptr};
    QEL_DIRECTORY_ENTRY *entries = nullptr;
    EXPECT_EQ(QelListDirectory(Root.c_str(), &entries, QEL_LIST_FILES, QEL_ORDER_BY_NAME, none), 0u);
    EXPECT_EQ(entries, nullptr);
}

TEST_F(DirectoryTest, InvalidRequestsGiveNoEntries)
{
    QEL_DIRECTORY_ENTRY *entries = nullptr;
    EXPECT_EQ(QelListDirectory(Root.c_str(), &entries, 0, 5, nullptr), 0u);
    EXPECT_EQ(QelListDirectory(Root.c_str(), &entries, 6, 0, nullptr), 0u);
    EXPECT_EQ(QelListDirectory(nullptr, &entries, 0, 0, nullptr), 0u);
    EXPECT_EQ(QelListDirectory(Root.c_str(), nullptr, 0, 0, nullptr), 0u);
    EXPECT_EQ(QelListDirectory((Root + "/missing").c_str(), &entries, 0, 0, nullptr), 0u);
    EXPECT_EQ(entries, nullptr);
}

TEST_F(DirectoryTest, WalkClassifiesWithoutFollowingLinks)
{
    QelDir *walk = _QelOsOpenDirectory((Root + "/").c_str());
    ASSERT_NE(walk, nullptr);
    int seen = 0;
    while (_QelOsReadDirectory(walk) != nullptr) {
        std::string name = walk->Name;
        if (name == "link" || name == "c.txt") {
            EXPECT_EQ(walk->Type, QEL_ENTRY_NOT_DIRECTORY) << name;
            seen++;
        } else if (name == "Sub") {
            EXPECT_EQ(walk->Type, QEL_ENTRY_DIRECTORY);
            seen++;
        }
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(_QelOsRewindDirectory(walk), 0u);
    EXPECT_EQ(walk->Name, nullptr);
    EXPECT_NE(_QelOsReadDirectory(walk), nullptr);
    EXPECT_EQ(_QelOsCloseDirectory(walk), 0u);
    EXPECT_EQ(_QelOsOpenDirectory((Root + "/c.txt").c_str()), nullptr);
}

TEST_F(DirectoryTest, CreateChangeAndCurrentDirectory)
{
    std::string made = Root + "/backup";
    EXPECT_EQ(QelCreateDirectory(made.c_str()), 0u);
    struct stat info;
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(QelCreateDirectory(made.c_str()), 1u);
    EXPECT_EQ(QelCreateDirectory((Root + "/no/such").c_str()), 1u);
    EXPECT_EQ(QelCreateDirectory((Root + "/link").c_str()), 1u);
    EXPECT_EQ(QelCreateDirectory(nullptr), 1u);

    std::string target = made + "\\";
    EXPECT_EQ(QelChangeDirectory(target.data()), 0u);
    EXPECT_STREQ(target.c_str(), made.c_str());
    EXPECT_EQ(std::string(QelGetCurrentDirectory()), fs::canonical(made).string() + "/");
    std::string missing = Root + "/missing";
    EXPECT_EQ(QelChangeDirectory(missing.data()), 1u);
    EXPECT_EQ(QelChangeDirectory(nullptr), 1u);
    std::string root = "/";
    EXPECT_EQ(QelChangeDirectory(root.data()), 0u);
    EXPECT_STREQ(QelGetCurrentDirectory(), "/");
}
