// Directory walk of the ESXi back end: opens a directory, reads its entries
// one by one and classifies each without following symbolic links.
#include <cstring>
#include <sys/stat.h>

#include "kepos_memory.h"
#include "kepos_string.h"
#include "qelesxin_i.h"

static void ClearEntry(QelDir *Walk)
{
    Walk->Name = nullptr;
    Walk->Type = QEL_ENTRY_UNCLASSIFIED;
    Walk->Entry = nullptr;
}

QelDir *_QelOsOpenDirectory(const char *Path)
{
    if (Path == nullptr) {
        return nullptr;
    }
    QelDir *walk = static_cast<QelDir *>(KEP_ALLOCATE(sizeof(QelDir)));
    if (walk == nullptr) {
        return nullptr;
    }
    size_t length = std::strlen(Path);
    walk->DirName = static_cast<char *>(KEP_ALLOCATE(length + 1));
    if (walk->DirName == nullptr) {
        KEP_FREE(walk);
        return nullptr;
    }
    std::memcpy(walk->DirName, Path, length + 1);
    walk->Stream = opendir(Path);
    if (walk->Stream == nullptr) {
        KEP_FREE(walk->DirName);
        KEP_FREE(walk);
        return nullptr;
    }
    ClearEntry(walk);
    return walk;
}

QelDir *_QelOsReadDirectory(QelDir *Walk)
{
    if (Walk == nullptr || Walk->Stream == nullptr) {
        return nullptr;
    }
    ClearEntry(Walk);
    Walk->Entry = readdir(Walk->Stream);
    if (Walk->Entry == nullptr) {
        return nullptr;
    }
    Walk->Name = Walk->Entry->d_name;
    _QelOsFillDirectoryEntry(Walk);
    return Walk;
}

uint32_t _QelOsRewindDirectory(QelDir *Walk)
{
    if (Walk != nullptr && Walk->Stream != nullptr) {
        rewinddir(Walk->Stream);
        ClearEntry(Walk);
    }
    return 0;
}

uint32_t _QelOsCloseDirectory(QelDir *Walk)
{
    if (Walk != nullptr) {
        if (Walk->Stream != nullptr) {
            closedir(Walk->Stream);
        }
        KEP_FREE(Walk->DirName);
        KEP_FREE(Walk);
    }
    return 0;
}

void _QelOsFillDirectoryEntry(QelDir *Walk)
{
    if (Walk == nullptr || Walk->Name == nullptr) {
        return;
    }
    Walk->Type = QEL_ENTRY_UNCLASSIFIED;
    size_t dirLength = std::strlen(Walk->DirName);
    bool slash = dirLength == 0 || Walk->DirName[dirLength - 1] != '/';
    size_t size = dirLength + (slash ? 1 : 0) + std::strlen(Walk->Name) + 1;
    char *path = static_cast<char *>(KEP_ALLOCATE(size));
    if (path == nullptr) {
        return;
    }
    KepPrintStringFormattedSafe(path, size, "%s%s%s", Walk->DirName, slash ? "/" : "", Walk->Name);
    struct stat info;
    if (lstat(path, &info) == 0) {
        Walk->Type = S_ISDIR(info.st_mode) ? QEL_ENTRY_DIRECTORY : QEL_ENTRY_NOT_DIRECTORY;
    }
    KEP_FREE(path);
}
