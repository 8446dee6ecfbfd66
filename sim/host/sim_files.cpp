// File helpers of the simulated host: whole-file reads and atomic writes
// that never follow symbolic links, and private directory creation.
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "sim_host.h"

namespace {
// A folder that is there must be a real folder (not a link); one that is
// not is made. Looked at before it is made: nearly every folder asked for
// is there already (the state folders are asked for at every state write).
bool MakeOneDirectory(const std::string &path)
{
    struct stat info = {};
    if (lstat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    if (errno != ENOENT) {
        return false;
    }
    if (mkdir(path.c_str(), 0700) == 0) {
        return true;
    }
    if (errno != EEXIST) {
        return false;
    }
    // Made by another process in between.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The loaded host's folder and the folders above it that this process has
// already found to be real folders (made, or not links): every state write
// goes through them, so each is checked once per host rather than at every
// write. The folders below the host's one (its state folders) are checked at
// every write, and a write that finds a folder gone checks them all again.
struct CheckedFolders {
    std::string host; // the host folder they belong to
    std::set<std::string> above;
};

CheckedFolders &Checked()
{
    static CheckedFolders checked;
    return checked;
}

// Whether a folder is the loaded host's folder or one above it.
bool AtOrAboveHost(const std::string &host, const std::string &folder)
{
    return !host.empty() && host.compare(0, folder.size(), folder) == 0 &&
           (host.size() == folder.size() || host[folder.size()] == '/');
}

bool MakeCheckedDirectory(const std::string &path)
{
    const SimHost *loaded = SimHostIfLoaded();
    if (loaded == nullptr) {
        return MakeOneDirectory(path);
    }
    CheckedFolders &checked = Checked();
    if (checked.host != loaded->directory) {
        checked.host = loaded->directory;
        checked.above.clear();
    }
    if (!AtOrAboveHost(checked.host, path)) {
        return MakeOneDirectory(path);
    }
    if (checked.above.count(path) != 0) {
        return true;
    }
    if (!MakeOneDirectory(path)) {
        return false;
    }
    checked.above.insert(path);
    return true;
}

bool WriteAll(int descriptor, const std::string &content)
{
    size_t done = 0;
    while (done < content.size()) {
        ssize_t written = write(descriptor, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}
} // namespace

bool SimMakeDirectories(const std::string &path)
{
    if (path.empty()) {
        return false;
    }
    // Twice at most: when a folder below one checked before cannot be made,
    // the one checked before may be gone, so all are checked again.
    for (int attempt = 0; attempt < 2; attempt++) {
        const bool remembered = !Checked().above.empty();
        bool made = true;
        for (size_t slash = path.find('/', 1); made && slash != std::string::npos; slash = path.find('/', slash + 1)) {
            made = MakeCheckedDirectory(path.substr(0, slash));
        }
        made = made && (path.back() == '/' || MakeCheckedDirectory(path));
        if (made || !remembered) {
            return made;
        }
        SimForgetCheckedFolders();
    }
    return false;
}

void SimForgetCheckedFolders(void)
{
    Checked().host.clear();
    Checked().above.clear();
}

bool SimWriteFile(const std::string &path, const std::string &content)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !SimMakeDirectories(path.substr(0, slash))) {
        return false;
    }
    std::string temporary = path + ".tmp" + std::to_string(getpid());
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0 && errno == EEXIST) {
        // Left by an earlier process of the same id that stopped before its
        // rename: removed, never written through.
        unlink(temporary.c_str());
        descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (descriptor < 0 && errno == ENOENT && slash != std::string::npos && slash > 0) {
        // A folder checked before is gone: check and make them all again.
        SimForgetCheckedFolders();
        if (!SimMakeDirectories(path.substr(0, slash))) {
            return false;
        }
        descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (descriptor < 0) {
        return false;
    }
    bool good = WriteAll(descriptor, content);
    good = close(descriptor) == 0 && good;
    struct stat info = {};
    if (good && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        good = false; // never replace a link someone placed there
    }
    good = good && rename(temporary.c_str(), path.c_str()) == 0;
    if (!good) {
        unlink(temporary.c_str());
    }
    return good;
}

namespace {
// A file's times step by the kernel's clock tick (a few milliseconds) on
// the usual file systems; where they carry no nanoseconds they may step by
// whole seconds (two on the coarsest).
constexpr int64_t kFineSettle = 100000000;     // 100 ms, in nanoseconds
constexpr int64_t kCoarseSettle = 3000000000;  // 3 s

int64_t Nanoseconds(const int64_t time[2]) { return time[0] * 1000000000 + time[1]; }

// The stamp of a stat taken after the wall-clock moment now (nanoseconds).
void StampOf(const struct stat &info, int64_t now, SimFileStamp *stamp)
{
    stamp->device = static_cast<uint64_t>(info.st_dev);
    stamp->inode = static_cast<uint64_t>(info.st_ino);
    stamp->size = static_cast<int64_t>(info.st_size);
    stamp->modified[0] = info.st_mtim.tv_sec;
    stamp->modified[1] = info.st_mtim.tv_nsec;
    stamp->changed[0] = info.st_ctim.tv_sec;
    stamp->changed[1] = info.st_ctim.tv_nsec;
    const int64_t settle = info.st_mtim.tv_nsec == 0 && info.st_ctim.tv_nsec == 0 ? kCoarseSettle : kFineSettle;
    const int64_t latest = std::max(Nanoseconds(stamp->modified), Nanoseconds(stamp->changed));
    stamp->settled = now > 0 && latest < now - settle;
}

int64_t WallNow()
{
    struct timespec now = {};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return 0; // no moment: the stamp stays unsettled
    }
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool SameFile(const struct stat &info, const SimFileStamp &stamp)
{
    return stamp.settled && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_dev) == stamp.device &&
           static_cast<uint64_t>(info.st_ino) == stamp.inode && static_cast<int64_t>(info.st_size) == stamp.size &&
           info.st_mtim.tv_sec == stamp.modified[0] && info.st_mtim.tv_nsec == stamp.modified[1] &&
           info.st_ctim.tv_sec == stamp.changed[0] && info.st_ctim.tv_nsec == stamp.changed[1];
}

bool ReadOpenFile(const std::string &path, std::string *content, SimFileStamp *stamp)
{
    // Without blocking: a FIFO or a device named as a file is refused, not
    // waited on.
    int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    const int64_t now = stamp != nullptr ? WallNow() : 0;
    struct stat info = {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        errno = EINVAL;
        return false;
    }
    if (stamp != nullptr) {
        StampOf(info, now, stamp);
    }
    content->clear();
    char buffer[65536];
    for (;;) {
        ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            close(descriptor);
            return false;
        }
        if (got == 0) {
            break;
        }
        content->append(buffer, static_cast<size_t>(got));
    }
    close(descriptor);
    return true;
}
} // namespace

bool SimReadFile(const std::string &path, std::string *content) { return ReadOpenFile(path, content, nullptr); }

bool SimReadFileStamped(const std::string &path, std::string *content, SimFileStamp *stamp)
{
    *stamp = SimFileStamp();
    if (!ReadOpenFile(path, content, stamp)) {
        *stamp = SimFileStamp();
        return false;
    }
    return true;
}

bool SimStampDescriptor(int descriptor, SimFileStamp *stamp)
{
    *stamp = SimFileStamp();
    const int64_t now = WallNow();
    struct stat info = {};
    if (descriptor < 0 || fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    StampOf(info, now, stamp);
    return true;
}

bool SimFileUnchanged(const std::string &path, const SimFileStamp &stamp)
{
    struct stat info = {};
    return stamp.settled && lstat(path.c_str(), &info) == 0 && SameFile(info, stamp);
}

bool SimDescriptorUnchanged(int descriptor, const SimFileStamp &stamp)
{
    struct stat info = {};
    return stamp.settled && descriptor >= 0 && fstat(descriptor, &info) == 0 && SameFile(info, stamp);
}

std::string SimAbsolutePath(const std::string &path)
{
    if (path.empty() || path[0] == '/') {
        return path;
    }
    char directory[4096];
    if (getcwd(directory, sizeof directory) == nullptr) {
        return path;
    }
    std::string base = directory;
    std::string rest = path;
    while (rest.rfind("./", 0) == 0) {
        rest.erase(0, 2);
    }
    if (rest.empty() || rest == ".") {
        return base;
    }
    return base + (base.back() == '/' ? "" : "/") + rest;
}
