// The temporary file a fuzz target writes each input to before a reader
// reads it: a private directory per input, removed with the file after the
// read (libFuzzer leaves without running exit handlers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzinput {

class InputFile {
public:
    InputFile(const uint8_t *Data, size_t Size)
    {
        char pattern[] = "/tmp/kep_fuzzXXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        directory_ = pattern;
        path_ = directory_ + "/input";
        FILE *file = std::fopen(path_.c_str(), "wb");
        if (file == nullptr) {
            return;
        }
        written_ = Size == 0 || std::fwrite(Data, 1, Size, file) == Size;
        written_ = std::fclose(file) == 0 && written_;
    }
    ~InputFile()
    {
        if (!directory_.empty()) {
            std::remove(path_.c_str());
            rmdir(directory_.c_str());
        }
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    bool Ok() const { return written_; }
    const char *Path() const { return path_.c_str(); }

private:
    std::string directory_;
    std::string path_;
    bool written_ = false;
};

}  // namespace fuzzinput
