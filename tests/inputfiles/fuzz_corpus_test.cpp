// Every input of the fuzz corpora goes through its reader, so inputs that
// once broke a reader stay tested: each read ends with one of the reader's
// statuses and leaves nothing behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

#include "inputfiles_support.h"
#include "vud_config_file.h"
#include "vud_eepmap_file.h"
#include "vud_file.h"
#include "vud_settings_file.h"

namespace {

std::vector<std::string> CorpusFiles(const std::string &Name)
{
    std::string directory = std::string(KEP_TEST_SOURCE_DIR) + "/fuzz/corpus/" + Name;
    std::vector<std::string> files;
    DIR *walk = opendir(directory.c_str());
    if (walk == nullptr) {
        return files;
    }
    while (dirent *entry = readdir(walk)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            files.push_back(directory + "/" + name);
        }
    }
    closedir(walk);
    return files;
}

class FuzzCorpus : public ::testing::Test {
protected:
    void SetUp() override { inputtest::ResetLibrary(); }
    void TearDown() override { inputtest::ResetLibrary(); }
};

TEST_F(FuzzCorpus, ConfigurationFiles)
{
    std::vector<std::string> files = CorpusFiles("config");
    ASSERT_FALSE(files.empty());
    for (const std::string &file : files) {
        inputtest::ResetLibrary();
        VUD_LIST list;
        VudListInitialize(&list);
        uint32_t status = VudReadConfigFile(file.c_str(), &list, VUD_CONFIG_KIND_TEXT);
        EXPECT_TRUE(status == 0 || status == 2) << file << ": " << status;
        if (status != 0) {
            EXPECT_EQ(VudListGetSize(&list), 0u) << file;
        }
        VudFreeConfigList(&list);
    }
}

TEST_F(FuzzCorpus, EepromMapFiles)
{
    std::vector<std::string> files = CorpusFiles("eepmap");
    ASSERT_FALSE(files.empty());
    for (const std::string &file : files) {
        inputtest::ResetLibrary();
        VUD_LIST list;
        VudListInitialize(&list);
        uint32_t status = _VudReadNvmMapFile(file.c_str(), &list);
        EXPECT_TRUE(status == 0 || status == 12) << file << ": " << status;
        _VudFreeNvmMapList(&list);
    }
}

TEST_F(FuzzCorpus, NvmSettingsFiles)
{
    std::vector<std::string> files = CorpusFiles("settings");
    ASSERT_FALSE(files.empty());
    for (const std::string &file : files) {
        inputtest::ResetLibrary();
        VUD_LIST *list = nullptr;
        uint32_t status = _VudReadNvmSettingsFile(file.c_str(), &list);
        EXPECT_NE(status, 101u) << file;
        _VudFreeNvmSettingsList(list);
    }
}

}  // namespace
