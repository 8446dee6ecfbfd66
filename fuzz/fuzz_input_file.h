// The one file a fuzz target that reads by path writes each input to: a
// private directory made on the first input and removed at exit, holding one
// file that every input replaces, so that an input costs one write and not
// a directory made and removed. The directory lives in memory (/dev/shm)
// where there is one; each input gets a new file rather than a truncated
// one, which some file systems flush to disk on close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzinput {

// A new private directory, in /dev/shm when it can be made there, else in
// /tmp; empty when neither works.
inline std::string ScratchDirectory()
{
    for (const char *base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/kep_fuzzXXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            return pattern;
        }
    }
    return std::string();
}

class ScratchFile {
public:
    // The file named Name in the process's scratch directory.
    explicit ScratchFile(const char *Name)
    {
        std::string directory = ScratchDirectory();
        if (!directory.empty()) {
            directory_ = directory;
            path_ = directory_ + "/" + Name;
        }
    }
    ~ScratchFile()
    {
        if (!directory_.empty()) {
            std::remove(path_.c_str());
            rmdir(directory_.c_str());
        }
    }
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    // Replaces the file's bytes with the input; false when it cannot.
    bool Write(const uint8_t *Data, size_t Size)
    {
        if (path_.empty()) {
            return false;
        }
        std::remove(path_.c_str());
        FILE *file = std::fopen(path_.c_str(), "wb");
        if (file == nullptr) {
            return false;
        }
        bool written = Size == 0 || std::fwrite(Data, 1, Size, file) == Size;
        return std::fclose(file) == 0 && written;
    }
    const char *Path() const { return path_.c_str(); }

private:
    std::string directory_;
    std::string path_;
};

}  // namespace fuzzinput
