// Helpers of the input-file tests: a working directory with files in it,
// the library's state reset, a capture of the library's log, and FLB files.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "vud_config_file.h"
#include "vud_image_cache.h"
#include "vud_log.h"
#include "vud_markup.h"
#include "vud_path.h"
#include "vud_layer_reset.h"
#include "vud_scanner.h"
#include "wyxflb.h"

namespace inputtest {

// Writes a file for the next reads. The library reads each file once per
// run and keeps that copy, so a file written here starts a new run of
// reads: the run's copies are dropped.
inline void Write(const std::string &Path, const std::string &Content)
{
    std::ofstream(Path, std::ios::binary) << Content;
    VudReleaseImageFileCache();
}

inline std::string ReadAll(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void ResetLibrary() { VudResetLayerStateForTest(); }

// A test of files in a directory of its own, with the library reset before
// and after: Make writes a file there and gives its path.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLibrary(); }
    void TearDown() override { ResetLibrary(); }
    std::string Path(const std::string &Name) const { return dir_.Path() + "/" + Name; }
    std::string Make(const std::string &Name, const std::string &Content) const
    {
        Write(Path(Name), Content);
        return Path(Name);
    }
    TempDirectory dir_;
};

// The library's log on a file of the directory, with the tool's prefixes.
class Log {
public:
    explicit Log(const std::string &Path) : path_(Path)
    {
        _VudResetLogStateForTest();
        VudSetLogPrefixes(nullptr, "Error:   ", "Warning: ", "");
        VudSetLogFlags(VUD_LOG_FLAG_WRITE);
        EXPECT_EQ(0u, VudOpenLogFile(path_.c_str()));
    }
    ~Log() { _VudResetLogStateForTest(); }
    std::string Text() const { return ReadAll(path_); }
    bool Has(const std::string &Part) const { return Text().find(Part) != std::string::npos; }

private:
    std::string path_;
};

// An FLB file with the NVM image and the PHY NVM image of one device.
inline std::string BuildFlb(const WYX_4PART_DEVICE_ID &Id, const std::string &Nvm, const std::string &Phy)
{
    std::vector<uint8_t> bytes(8192, 0);
    uint32_t space = static_cast<uint32_t>(bytes.size());
    EXPECT_EQ(WyxBuildNvmFlb(bytes.data(), &space, nullptr, 0, &Id, 0xFFFF, Nvm.data(),
                             static_cast<uint32_t>(Nvm.size())),
              0u);
    std::vector<uint8_t> phy(8192, 0);
    uint32_t phySpace = static_cast<uint32_t>(phy.size());
    EXPECT_EQ(WyxBuildPhyNvmFlb(phy.data(), &phySpace, nullptr, 0, &Id, 0xFFFF, Phy.data(),
                                static_cast<uint32_t>(Phy.size())),
              0u);
    return std::string(bytes.begin(), bytes.begin() + space) + std::string(phy.begin(), phy.begin() + phySpace);
}

}  // namespace inputtest
