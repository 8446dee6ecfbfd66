// A read-only stream over a copy of an input held in memory, for the readers
// that read an open FILE: no file system work per input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace fuzzinput {

class MemoryStream {
public:
    MemoryStream(const uint8_t *Data, size_t Size) : bytes_(Data, Data + Size)
    {
        // fmemopen wants a buffer even for an empty input.
        bytes_.push_back(0);
        file_ = fmemopen(bytes_.data(), Size, "r");
    }
    ~MemoryStream()
    {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    MemoryStream(const MemoryStream &) = delete;
    MemoryStream &operator=(const MemoryStream &) = delete;

    FILE *File() const { return file_; }

private:
    std::vector<uint8_t> bytes_;
    FILE *file_ = nullptr;
};

}  // namespace fuzzinput
