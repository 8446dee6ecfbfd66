// The OS layer's file streams on the simulated host: the opens for reading
// are counted for the run statistics (sim_run_stats.h), and full-disk
// faults reach the files the programs write. The switch
// "file.<name> = N" (simhost fault DIR file.<name> N) makes the Nth write
// of a stream opened for writing on a file whose last path component is
// <name>, and every write after it, fail with ENOSPC, as a disk that filled
// up would: the bytes of the writes before it stay in the file. The switch
// "kill.<name> = N" kills the process (SIGKILL, as from outside) once the
// Nth write of such a stream landed, so that a run can be stopped after
// each line of its log. Only a host already loaded is asked, so opening a
// file never loads or creates a host.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "kep_platform.h"
#include "sim_host.h"
#include "sim_run_stats.h"

namespace {

ssize_t WriteAll(int descriptor, const char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t written = write(descriptor, buffer + done, size - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return done == 0 ? -1 : static_cast<ssize_t>(done);
        }
        done += static_cast<size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

struct FullDiskFile {
    int descriptor;
    unsigned long long failingWrite; // the first write that fails, from 1 (0: none)
    unsigned long long killingWrite; // the write after which the process is killed (0: none)
    unsigned long long writes;
};

ssize_t WriteFull(void *cookie, const char *buffer, size_t size)
{
    FullDiskFile *file = static_cast<FullDiskFile *>(cookie);
    file->writes++;
    if (file->failingWrite != 0 && file->writes >= file->failingWrite) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t done = WriteAll(file->descriptor, buffer, size);
    if (file->writes == file->killingWrite) {
        SimKillProcess();
    }
    return done;
}

ssize_t ReadFull(void *cookie, char *buffer, size_t size)
{
    return read(static_cast<FullDiskFile *>(cookie)->descriptor, buffer, size);
}

int SeekFull(void *cookie, off64_t *offset, int whence)
{
    off64_t reached = lseek64(static_cast<FullDiskFile *>(cookie)->descriptor, *offset, whence);
    if (reached < 0) {
        return -1;
    }
    *offset = reached;
    return 0;
}

int CloseFull(void *cookie)
{
    FullDiskFile *file = static_cast<FullDiskFile *>(cookie);
    int result = close(file->descriptor);
    delete file;
    return result;
}

// The write the switch of Scope ("file" or "kill") that names Path's last
// component gives, 0 when none is set.
unsigned long long SwitchWriteOf(const char *Scope, const char *Path)
{
    const SimHost *host = SimHostIfLoaded();
    if (host == nullptr || host->faults.empty() || Path == nullptr) {
        return 0;
    }
    const char *slash = std::strrchr(Path, '/');
    auto found = host->faults.find(std::string(Scope) + "." + (slash == nullptr ? Path : slash + 1));
    return found == host->faults.end() ? 0 : std::strtoull(found->second.c_str(), nullptr, 0);
}

} // namespace

FILE *KepPlatAdoptWrittenFile(FILE *stream, const char *path)
{
    unsigned long long failing = SwitchWriteOf("file", path);
    unsigned long long killing = SwitchWriteOf("kill", path);
    if (stream == nullptr || (failing == 0 && killing == 0)) {
        return stream;
    }
    // The new stream takes over a descriptor of its own, so the stream
    // handed in can be closed as usual.
    int descriptor = dup(fileno(stream));
    if (descriptor < 0) {
        return stream;
    }
    std::fclose(stream);
    FullDiskFile *file = new FullDiskFile{descriptor, failing, killing, 0};
    cookie_io_functions_t functions = {ReadFull, WriteFull, SeekFull, CloseFull};
    FILE *full = fopencookie(file, "r+", functions);
    if (full == nullptr) {
        close(descriptor);
        delete file;
    }
    return full;
}

FILE *KepPlatAdoptReadFile(FILE *stream, const char *path)
{
    if (stream != nullptr) {
        SimRunStatsCountOpen(path);
    }
    return stream;
}
