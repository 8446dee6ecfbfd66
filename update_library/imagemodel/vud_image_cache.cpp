// The run's shared copies of image file bytes: one entry per file read,
// known by its path and the identity of the file read, with a count of the
// holders of its bytes.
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

// What tells one state of a file from another: a file replaced under the
// same name has another inode; one rewritten in place another size or
// modification time.
struct FileIdentity {
    uint64_t Device;
    uint64_t Inode;
    uint64_t Size;
    int64_t ModifiedSeconds;
    int64_t ModifiedNanoseconds;

    bool operator==(const FileIdentity &) const = default;
};

struct CacheEntry {
    std::string Path;
    FileIdentity Identity;
    uint8_t *Bytes;
    uint32_t Size;
    uint32_t References;
    // False once the file was seen changed, its bytes were cut short, or
    // the run's cache was released: the bytes
    // stay valid for their holders but are not handed out again.
    bool Current;
};

std::vector<CacheEntry *> &Entries()
{
    static std::vector<CacheEntry *> entries;
    return entries;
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

bool IdentityOf(FILE *File, FileIdentity *Identity)
{
    struct stat info = {};
    if (fstat(fileno(File), &info) != 0 || info.st_size < 0) {
        return false;
    }
    *Identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                 static_cast<uint64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
                 static_cast<int64_t>(info.st_mtim.tv_nsec)};
    return true;
}

// Reads the open file whole into a new entry.
uint32_t ReadEntry(FILE *File, const char *Path, const FileIdentity &Identity, CacheEntry **Made)
{
    if (Identity.Size > 0xFFFFFFFFull) {
        return VUD_FILE_ACCESS_FAILED;
    }
    const auto size = static_cast<uint32_t>(Identity.Size);
    auto *bytes = static_cast<uint8_t *>(KEP_ALLOCATE(size == 0 ? 1 : size));
    if (bytes == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    // A file cut short while it was read (or a read error) gives the bytes
    // there were, as the binary image reader does, but they are not handed
    // out to the next reader.
    const size_t read = size == 0 ? 0 : std::fread(bytes, 1, size, File);
    *Made = new CacheEntry{Path, Identity, bytes, static_cast<uint32_t>(read), 0, read == size};
    Entries().push_back(*Made);
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudAcquireImageFileBytes(const char *FileName, const uint8_t **Bytes, uint32_t *Size)
{
    if (FileName == nullptr || FileName[0] == '\0' || Bytes == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    FILE *file = KepOpenFile(FileName, "rb");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open file %s.\n", FileName);
        return VUD_FILE_ACCESS_FAILED;
    }
    FileIdentity identity = {};
    if (!IdentityOf(file, &identity)) {
        KepCloseFile(file);
        return VUD_FILE_ACCESS_FAILED;
    }
    CacheEntry *entry = CurrentEntryOfPath(FileName);
    if (entry != nullptr && !(entry->Identity == identity)) {
        // The file changed since it was read: its old bytes go when their
        // last holder gives them back.
        entry->Current = false;
        if (entry->References == 0) {
            FreeEntry(entry);
        }
        entry = nullptr;
    }
    uint32_t status = VUD_SUCCESS;
    if (entry == nullptr) {
        status = ReadEntry(file, FileName, identity, &entry);
    }
    KepCloseFile(file);
    if (status != VUD_SUCCESS) {
        return status;
    }
    entry->References++;
    *Bytes = entry->Bytes;
    *Size = entry->Size;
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
