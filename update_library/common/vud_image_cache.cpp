// The run's image files: one record per name opened, holding the bytes the
// first open read, with a count of the holders of those bytes.
#include "vud_image_cache.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kepos_file.h"
#include "kepos_memory.h"
#include "vud_log.h"
#include "vud_status.h"

namespace {

struct CacheEntry {
    std::string Path;
    VUD_IMAGE_FILE File;  // its Path and Bytes point into this entry
    uint8_t *Bytes;
    uint32_t References;
    // False once the run's records were released: the bytes stay valid for
    // their holders but are not handed out again.
    bool Current;
};

// Never destroyed: a record a step made without the run's release (a
// test's read) stays reachable until the process ends.
std::vector<CacheEntry *> &Entries()
{
    static auto *entries = new std::vector<CacheEntry *>();
    return *entries;
}

void FreeEntry(CacheEntry *Entry)
{
    std::vector<CacheEntry *> &entries = Entries();
    for (size_t i = 0; i < entries.size(); i++) {
        if (entries[i] == Entry) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    KEP_FREE(Entry->Bytes);
    delete Entry;
}

CacheEntry *EntryOfBytes(const uint8_t *Bytes)
{
    if (Bytes == nullptr) {
        return nullptr;
    }
    for (CacheEntry *entry : Entries()) {
        if (entry->Bytes == Bytes) {
            return entry;
        }
    }
    return nullptr;
}

CacheEntry *CurrentEntryOfPath(const char *Path)
{
    for (CacheEntry *entry : Entries()) {
        if (entry->Current && entry->Path == Path) {
            return entry;
        }
    }
    return nullptr;
}

// Reads the open file whole into a new entry.
uint32_t ReadEntry(FILE *File, const char *Path, CacheEntry **Made)
{
    struct stat info = {};
    if (fstat(fileno(File), &info) != 0 || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) > 0xFFFFFFFFull) {
        return VUD_IMAGE_SIZE_MISMATCH;
    }
    const auto size = static_cast<uint32_t>(info.st_size);
    auto *bytes = static_cast<uint8_t *>(KEP_ALLOCATE(size == 0 ? 1 : size));
    if (bytes == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    // A file cut short while it was read (or a read error) gives the bytes
    // there were, as the binary image reader does.
    const size_t read = size == 0 ? 0 : std::fread(bytes, 1, size, File);
    auto *entry = new CacheEntry{Path, {}, bytes, 0, true};
    entry->File = {entry->Path.c_str(), bytes, static_cast<uint32_t>(read)};
    Entries().push_back(entry);
    *Made = entry;
    return VUD_SUCCESS;
}

uint32_t EntryOfFile(const char *FileName, CacheEntry **Entry)
{
    *Entry = CurrentEntryOfPath(FileName);
    if (*Entry != nullptr) {
        return VUD_SUCCESS;
    }
    FILE *file = KepOpenFile(FileName, "rb");
    if (file == nullptr) {
        return VUD_FILE_ACCESS_FAILED;
    }
    uint32_t status = ReadEntry(file, FileName, Entry);
    KepCloseFile(file);
    return status;
}

}  // namespace

uint32_t _VudOpenImageFile(const char *FileName, const VUD_IMAGE_FILE **File)
{
    if (FileName == nullptr || FileName[0] == '\0' || File == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *File = nullptr;
    CacheEntry *entry = nullptr;
    uint32_t status = EntryOfFile(FileName, &entry);
    if (status == VUD_SUCCESS) {
        *File = &entry->File;
    }
    return status;
}

FILE *_VudOpenImageFileStream(const VUD_IMAGE_FILE *File)
{
    // The stream only reads the bytes.
    return File == nullptr ? nullptr : fmemopen(const_cast<uint8_t *>(File->Bytes), File->Size, "r");
}

uint32_t _VudAcquireImageFileBytes(const char *FileName, const uint8_t **Bytes, uint32_t *Size)
{
    if (FileName == nullptr || FileName[0] == '\0' || Bytes == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    CacheEntry *entry = nullptr;
    uint32_t status = EntryOfFile(FileName, &entry);
    if (status == VUD_FILE_ACCESS_FAILED) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open file %s.\n", FileName);
    }
    if (status != VUD_SUCCESS) {
        return status == VUD_IMAGE_SIZE_MISMATCH ? VUD_FILE_ACCESS_FAILED : status;
    }
    entry->References++;
    *Bytes = entry->Bytes;
    *Size = entry->File.Size;
    return VUD_SUCCESS;
}

bool _VudIsImageFileCached(const char *FileName)
{
    return FileName != nullptr && CurrentEntryOfPath(FileName) != nullptr;
}

bool _VudRetainImageFileBytes(const uint8_t *Bytes)
{
    CacheEntry *entry = EntryOfBytes(Bytes);
    if (entry == nullptr) {
        return false;
    }
    entry->References++;
    return true;
}

bool _VudReleaseImageFileBytes(const uint8_t *Bytes)
{
    CacheEntry *entry = EntryOfBytes(Bytes);
    if (entry == nullptr) {
        return false;
    }
    if (entry->References > 0) {
        entry->References--;
    }
    if (entry->References == 0 && !entry->Current) {
        FreeEntry(entry);
    }
    return true;
}

void VudReleaseImageFileCache(void)
{
    // A copy of the list: freeing an entry takes it out of the list.
    std::vector<CacheEntry *> entries = Entries();
    for (CacheEntry *entry : entries) {
        entry->Current = false;
        if (entry->References == 0) {
            FreeEntry(entry);
        }
    }
}
