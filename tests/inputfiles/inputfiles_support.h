// Helpers of the input-file tests: a working directory with files in it,
// the library's state reset, and a capture of the library's log.
#pragma once

#include <fstream>
#include <string>

#include "program_runner.h"
#include "vud_config_file.h"
#include "vud_log.h"
#include "vud_markup.h"
#include "vud_path.h"
#include "vud_scanner.h"

namespace inputtest {

inline void Write(const std::string &Path, const std::string &Content)
{
    std::ofstream(Path, std::ios::binary) << Content;
}

inline std::string ReadAll(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void ResetLibrary()
{
    VudResetLogStateForTest();
    _VudResetScanner();
    _VudSetCommentMarker(nullptr);
    _VudResetMarkupStateForTest();
    _VudResetArchivePathForTest();
    _VudResetConfigFileStateForTest();
}

// The library's log on a file of the directory, with the tool's prefixes.
class Log {
public:
    explicit Log(const std::string &Path) : path_(Path)
    {
        VudResetLogStateForTest();
        VudSetLogPrefixes(nullptr, "Error:   ", "Warning: ", "");
        VudSetLogFlags(VUD_LOG_FLAG_WRITE);
        VudOpenLogFile(path_.c_str());
    }
    ~Log() { VudResetLogStateForTest(); }
    std::string Text() const { return ReadAll(path_); }
    bool Has(const std::string &Part) const { return Text().find(Part) != std::string::npos; }

private:
    std::string path_;
};

}  // namespace inputtest
