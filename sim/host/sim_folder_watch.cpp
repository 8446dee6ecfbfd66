// Folder watches of the simulated host, on one inotify descriptor read
// without blocking. Each event on a watched folder names the file it
// concerns and gives that file a new generation from one counter; an event
// that changes a folder on the way (removed, moved, a folder replaced in a
// parent) gives every file a new one. A generation once handed out never
// comes back, not even for another folder or after a reset.
#include "sim_folder_watch.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <map>
#include <string>

namespace {
constexpr uint32_t kFileChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t kFolderChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

struct Watch {
    std::string folder;
    bool parent = false;                              // watched for the folders below it only
    std::map<std::string, uint64_t> fileGenerations; // files changed since the watch began
};

struct Watches {
    int descriptor = -1;
    bool unavailable = false; // the kernel gave no descriptor: nothing is watched
    bool forked = false;      // this is a child of the process that made the descriptor
    uint64_t counter = 0;
    uint64_t everything = 0; // the generation of the last change of every file
    std::map<std::string, int> byFolder;
    std::map<int, Watch> byDescriptor;
};

Watches &State()
{
    static Watches watches;
    return watches;
}

void ChangeAll(Watches &watches)
{
    watches.everything = ++watches.counter;
    for (auto &[descriptor, watch] : watches.byDescriptor) {
        watch.fileGenerations.clear();
    }
}

// A watch that ended: its folder is watched again at the next question.
void Forget(Watches &watches, int descriptor)
{
    auto found = watches.byDescriptor.find(descriptor);
    if (found == watches.byDescriptor.end()) {
        return;
    }
    for (auto folder = watches.byFolder.begin(); folder != watches.byFolder.end();) {
        folder = folder->second == descriptor ? watches.byFolder.erase(folder) : std::next(folder);
    }
    watches.byDescriptor.erase(found);
    (void)inotify_rm_watch(watches.descriptor, descriptor);
}

void Note(Watches &watches, const inotify_event &event)
{
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
        ChangeAll(watches); // events were lost
        return;
    }
    auto found = watches.byDescriptor.find(event.wd);
    if (found == watches.byDescriptor.end()) {
        return;
    }
    Watch &watch = found->second;
    if ((event.mask & kGone) != 0) {
        ChangeAll(watches);
        Forget(watches, event.wd);
        return;
    }
    if (watch.parent) {
        if ((event.mask & IN_ISDIR) != 0) {
            ChangeAll(watches); // a folder below was made, removed or moved
        }
        return;
    }
    if (event.len == 0) {
        ChangeAll(watches);
        return;
    }
    watch.fileGenerations[std::string(event.name)] = ++watches.counter;
}

// Takes in every event the kernel holds for this process.
void Drain(Watches &watches)
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = read(watches.descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return; // nothing more (EAGAIN)
        }
        for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(got);) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            Note(watches, *event);
            at += sizeof(inotify_event) + event->len;
        }
    }
}

Watch *WatchOf(Watches &watches, const std::string &folder, bool parent)
{
    auto known = watches.byFolder.find(folder);
    if (known != watches.byFolder.end()) {
        auto watch = watches.byDescriptor.find(known->second);
        if (watch != watches.byDescriptor.end() && watch->second.parent == parent) {
            return &watch->second;
        }
        return nullptr; // one folder asked for in both roles: not watched
    }
    const uint32_t mask = (parent ? kFolderChanges : kFileChanges) | IN_ONLYDIR | IN_DONT_FOLLOW;
    const int descriptor = inotify_add_watch(watches.descriptor, folder.c_str(), mask);
    if (descriptor < 0) {
        return nullptr;
    }
    if (watches.byDescriptor.count(descriptor) != 0) {
        return nullptr; // the same folder under another name: the first name keeps it
    }
    Watch &watch = watches.byDescriptor[descriptor];
    watch.folder = folder;
    watch.parent = parent;
    watches.byFolder[folder] = descriptor;
    ChangeAll(watches); // what was read before the watch began is not vouched for
    return &watch;
}

std::string ParentOf(const std::string &folder)
{
    const size_t slash = folder.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : folder.substr(0, slash);
}

// A child made by fork shares the parent's descriptor, and reading it would
// take the parent's events: the child lets it go and watches on its own.
void AfterForkInChild()
{
    Watches &watches = State();
    if (watches.descriptor >= 0) {
        close(watches.descriptor);
        watches.descriptor = -1;
        watches.forked = true;
    }
}
} // namespace

bool SimFileGeneration(const std::string &folder, const std::string &name, uint64_t *generation)
{
    Watches &watches = State();
    if (watches.forked) {
        SimFolderWatchReset();
    }
    if (watches.unavailable) {
        return false;
    }
    if (watches.descriptor < 0) {
        static const bool handled = pthread_atfork(nullptr, nullptr, AfterForkInChild) == 0;
        if (!handled) {
            watches.unavailable = true; // a child could not be kept off the parent's events
            return false;
        }
        watches.descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watches.descriptor < 0) {
            watches.unavailable = true;
            return false;
        }
    }
    Drain(watches);
    const std::string parent = ParentOf(folder);
    const std::string grandparent = ParentOf(parent);
    if (parent.empty() || grandparent.empty() || WatchOf(watches, grandparent, true) == nullptr ||
        WatchOf(watches, parent, true) == nullptr) {
        return false;
    }
    Watch *watch = WatchOf(watches, folder, false);
    if (watch == nullptr) {
        return false;
    }
    auto file = watch->fileGenerations.find(name);
    *generation = file == watch->fileGenerations.end() ? watches.everything : file->second;
    return true;
}

void SimFolderWatchReset(void)
{
    Watches &watches = State();
    if (watches.descriptor >= 0) {
        close(watches.descriptor);
    }
    const uint64_t counter = watches.counter; // generations never come back
    watches = Watches();
    watches.counter = counter;
    watches.everything = ++watches.counter;
}
