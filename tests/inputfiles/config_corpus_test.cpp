// Every input of the configuration file's fuzz corpus goes through the
// reader, so inputs that once broke it stay tested: the read ends with 0 or
// the configuration file error and leaves nothing behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

#include "inputfiles_support.h"
#include "vud_config_file.h"
#include "vud_file.h"

namespace {

std::vector<std::string> CorpusFiles(const std::string &Directory)
{
    std::vector<std::string> files;
    DIR *walk = opendir(Directory.c_str());
    if (walk == nullptr) {
        return files;
    }
    while (dirent *entry = readdir(walk)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            files.push_back(Directory + "/" + name);
        }
    }
    closedir(walk);
    return files;
}

TEST(ConfigFileCorpus, EveryInputIsReadWithoutHarm)
{
    std::vector<std::string> files = CorpusFiles(std::string(KEP_TEST_SOURCE_DIR) + "/fuzz/corpus/config");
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
    inputtest::ResetLibrary();
}

}  // namespace
