// The fuzz targets' seed corpora for the regular tests: the files of
// fuzz/corpus/<name>/ in name order, a file's bytes, and a walk that hands
// every file of a corpus to a reader.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace corpusfiles {

inline std::vector<uint8_t> ReadFile(const std::filesystem::path &Path)
{
    std::ifstream in(Path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::filesystem::path> CorpusFiles(const char *Name)
{
    std::filesystem::path dir = std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz" / "corpus" / Name;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Hands each file of fuzz/corpus/<name>/ with its bytes to Read, under a
// trace naming the file; a corpus without files fails the test.
inline void ForEachInput(const char *Name,
                         const std::function<void(const std::filesystem::path &, const std::vector<uint8_t> &)> &Read)
{
    std::vector<std::filesystem::path> files = CorpusFiles(Name);
    EXPECT_FALSE(files.empty()) << Name;
    for (const auto &file : files) {
        SCOPED_TRACE(file.string());
        Read(file, ReadFile(file));
    }
}

}  // namespace corpusfiles
