// The temporary file a fuzz target writes each input to before a reader
// reads it; one per process, removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzinput {

inline const std::string &Path(void)
{
    static const std::string path = [] {
        char pattern[] = "/tmp/kep_fuzz_inputXXXXXX";
        int descriptor = mkstemp(pattern);
        if (descriptor >= 0) {
            close(descriptor);
        }
        std::string made = pattern;
        std::atexit([] { std::remove(Path().c_str()); });
        return made;
    }();
    return path;
}

// Writes the input; false when the file cannot be written.
inline bool Write(const uint8_t *Data, size_t Size)
{
    FILE *file = std::fopen(Path().c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    if (Size != 0) {
        std::fwrite(Data, 1, Size, file);
    }
    std::fclose(file);
    return true;
}

}  // namespace fuzzinput
