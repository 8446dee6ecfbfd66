// The data work of an update done plainly, as the bench's lower limit:
// reads two files whole, compares every byte of them, and writes the given
// count of bytes of the first one to a new file.
//
//   data_work FIRST SECOND OUTPUT BYTES
//
// Prints the count of bytes that differ (so that the comparison is done),
// exit 0; 1 when a file cannot be read or written; 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool ReadWhole(const char *Path, std::vector<unsigned char> *Bytes)
{
    FILE *file = std::fopen(Path, "rb");
    if (file == nullptr) {
        return false;
    }
    long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    bool ok = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        Bytes->resize(static_cast<size_t>(size));
        ok = std::fread(Bytes->data(), 1, Bytes->size(), file) == Bytes->size();
    }
    std::fclose(file);
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FIRST SECOND OUTPUT BYTES\n", argv[0]);
        return 2;
    }
    const size_t bytes = std::strtoul(argv[4], nullptr, 0);
    std::vector<unsigned char> first;
    std::vector<unsigned char> second;
    if (!ReadWhole(argv[1], &first) || !ReadWhole(argv[2], &second)) {
        std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    size_t differ = first.size() > second.size() ? first.size() - second.size() : second.size() - first.size();
    const size_t common = first.size() < second.size() ? first.size() : second.size();
    for (size_t i = 0; i < common; i++) {
        differ += first[i] != second[i];
    }
    const size_t count = bytes < first.size() ? bytes : first.size();
    FILE *output = std::fopen(argv[3], "wb");
    const size_t written = output == nullptr ? 0 : std::fwrite(first.data(), 1, count, output);
    if (output == nullptr || std::fclose(output) != 0 || written != count) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%zu\n", differ);
    return 0;
}
