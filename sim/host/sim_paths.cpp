// Host paths: the host's system folders live under <host>/root, so a run
// never touches the machine's own /proc, /etc, /var or /dev/char.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "kep_platform.h"
#include "sim_host.h"

namespace {
const char *const kMappedFolders[] = {"proc", "etc", "var", "dev/char"};

// Splits an absolute path into components, resolving "." and "..". False
// when ".." would climb above the root.
bool Normalize(const std::string &path, std::vector<std::string> *components)
{
    size_t position = 0;
    while (position < path.size()) {
        size_t slash = path.find('/', position);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        std::string component = path.substr(position, slash - position);
        position = slash + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            if (components->empty()) {
                return false;
            }
            components->pop_back();
            continue;
        }
        components->push_back(component);
    }
    return true;
}

std::string Join(const std::vector<std::string> &components)
{
    std::string joined;
    for (const auto &component : components) {
        joined += "/" + component;
    }
    return joined.empty() ? std::string("/") : joined;
}

bool IsMapped(const std::string &normalized)
{
    for (const char *folder : kMappedFolders) {
        std::string prefix = std::string("/") + folder;
        if (normalized == prefix || normalized.rfind(prefix + "/", 0) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

std::string KepPlatHostPath(const char *path)
{
    if (path == nullptr) {
        return std::string();
    }
    std::string text(path);
    if (text.empty() || text[0] != '/') {
        return text;
    }
    std::vector<std::string> components;
    if (!Normalize(text, &components)) {
        return std::string(); // refused: opening "" fails
    }
    std::string normalized = Join(components);
    if (!IsMapped(normalized)) {
        return text;
    }
    std::string root = SimHostFile("root");
    return root.empty() ? std::string() : root + normalized;
}

namespace {
// The kill point the switch "rename.<name>" sets for a rename onto a file
// whose last path component is <name>: "before" or "after", empty when
// none is set. Only a host already loaded is asked.
std::string RenameKillPoint(const char *to)
{
    const SimHost *host = SimHostIfLoaded();
    if (host == nullptr || host->faults.empty()) {
        return std::string();
    }
    const char *slash = std::strrchr(to, '/');
    auto found = host->faults.find(std::string("rename.") + (slash == nullptr ? to : slash + 1));
    return found == host->faults.end() ? std::string() : found->second;
}
} // namespace

void SimKillProcess(void)
{
    kill(getpid(), SIGKILL);
    _exit(137);
}

int KepPlatRenameFile(const char *from, const char *to)
{
    if (from == nullptr || to == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // A run killed at a chosen rename, so that what a stop between two
    // renames leaves on disk can be looked at.
    const std::string killPoint = RenameKillPoint(to);
    if (killPoint == "before") {
        SimKillProcess();
    }
    // Both names go through the host's mapping; a name refused by the
    // mapping ("") makes rename fail without touching anything.
    int result = rename(KepPlatHostPath(from).c_str(), KepPlatHostPath(to).c_str());
    if (killPoint == "after" && result == 0) {
        SimKillProcess();
    }
    return result;
}

int KepPlatSyncFile(int descriptor) { return fsync(descriptor); }
