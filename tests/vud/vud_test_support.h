// Helpers of the update library's tests: temporary files and a capture of
// the library's log stream.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "kepos_system.h"
#include "vud_log.h"
#include "vud_markup.h"
#include "vud_path.h"
#include "vud_layer_reset.h"
#include "vud_scanner.h"

namespace vudtest {

// A file of the given content in a fresh temporary directory, removed at the
// end together with whatever else a test wrote into that directory.
class TempFile {
public:
    explicit TempFile(const std::string &Content, const std::string &Name = "input.txt")
    {
        char pattern[] = "/tmp/vudtestXXXXXX";
        const char *made = mkdtemp(pattern);
        directory_ = made == nullptr ? std::string("/tmp") : std::string(made);
        made_ = made != nullptr;
        path_ = directory_ + "/" + Name;
        std::ofstream(path_, std::ios::binary) << Content;
    }
    ~TempFile()
    {
        std::error_code ignored;
        if (made_) {
            std::filesystem::remove_all(directory_, ignored);
        } else {
            std::filesystem::remove(path_, ignored);
        }
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    const std::string &Path() const { return path_; }
    const std::string &Directory() const { return directory_; }
    FILE *Open() const { return std::fopen(path_.c_str(), "r"); }

private:
    std::string directory_;
    std::string path_;
    bool made_ = false;
};

inline std::string ReadWhole(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Resets the library's log, opens it on a temporary file with the tool's
// level prefixes, and gives back what was logged.
class LogCapture {
public:
    explicit LogCapture(uint32_t DebugMask = 0) : file_("", "log.txt")
    {
        _VudResetLogStateForTest();
        VudSetLogPrefixes(nullptr, "Error:   ", "Warning: ", "");
        VudSetLogFlags(VUD_LOG_FLAG_WRITE);
        EXPECT_EQ(0u, VudOpenLogFile(file_.Path().c_str()));
        VudSetDebugMaskForTest(DebugMask);
    }
    ~LogCapture() { _VudResetLogStateForTest(); }
    std::string Text() const { return ReadWhole(file_.Path()); }
    bool Contains(const std::string &Part) const { return Text().find(Part) != std::string::npos; }

private:
    TempFile file_;
};

// Puts the library's process-wide state back as at start.
inline void ResetLibraryState()
{
    _KepResetOsServicesStateForTest();
    VudResetLayerStateForTest();
}

}  // namespace vudtest
