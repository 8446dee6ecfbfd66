// File helpers of the simulated host: whole-file reads and atomic writes
// that never follow symbolic links, and private directory creation.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "sim_host.h"

namespace {
bool MakeOneDirectory(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) == 0) {
        return true;
    }
    if (errno != EEXIST) {
        return false;
    }
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (!MakeOneDirectory(path.substr(0, slash))) {
            return false;
        }
    }
    return path.back() == '/' || MakeOneDirectory(path);
}

bool SimWriteFile(const std::string &path, const std::string &content)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !SimMakeDirectories(path.substr(0, slash))) {
        return false;
    }
    std::string temporary = path + ".tmp" + std::to_string(getpid());
    unlink(temporary.c_str());
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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

bool SimReadFile(const std::string &path, std::string *content)
{
    // Without blocking: a FIFO or a device named as a file is refused, not
    // waited on.
    int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    struct stat info = {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        errno = EINVAL;
        return false;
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
