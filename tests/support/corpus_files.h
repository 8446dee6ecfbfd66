// The fuzz targets' seed corpora for the regular tests: the files of
// fuzz/corpus/<name>/ in name order, and a file's bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

}  // namespace corpusfiles
