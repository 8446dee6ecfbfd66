// Temporary simulated hosts for tests.
#include "sim_host_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "sim_control.h"

namespace {
// Creates temporary directories and, inside them, simulated hosts that the process finds through
// KEP_SIMHOST. Live hosts form a list whose last entry is the one in use: the constructor appends
// a host and points the variable at it, and the destructor hands the variable back to the newest
// survivor. Each change of host is followed by SimHostReload.
int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return std::remove(path);
}

// The hosts of this process that were created and are still alive, oldest
// first; KEP_SIMHOST names the last one.
std::vector<const TempSimHost *> &LiveHosts()
{
    static std::vector<const TempSimHost *> hosts;
    return hosts;
}
} // namespace

std::string MakeTempDirectory(const std::string &Prefix)
{
    const char *temporary = std::getenv("TMPDIR");
    // A relative or unset TMPDIR falls back to /tmp. mkdtemp overwrites the six X characters
    // inside pattern itself, which is why the same string is returned.
    std::string pattern =
        std::string(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp") + "/" + Prefix + "XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void RemoveTree(const std::string &path)
{
    if (!path.empty()) {
        // FTW_DEPTH visits contents before their directory, since remove needs an empty one.
        // FTW_PHYS removes links themselves without walking into their targets.
        nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

TempSimHost::TempSimHost(const std::string &description, const std::map<std::string, std::string> &files)
{
    m_base = MakeTempDirectory("kep-simhost-test-");
    if (m_base.empty()) {
        m_error = "cannot make a temporary directory";
        return;
    }
    m_directory = m_base + "/host";
    if (!files.empty() && mkdir(m_directory.c_str(), 0700) != 0) {
        m_error = "cannot make " + m_directory;
        return;
    }
    for (const auto &file : files) {
        std::ofstream out(m_directory + "/" + file.first, std::ios::binary);
        out << file.second;
        if (!out.good()) {
            m_error = "cannot write " + file.first;
            return;
        }
    }
    if (!SimHostCreate(m_directory, description.empty() ? "[host]\n" : description, &m_error)) {
        return;
    }
    // Reached only on success. A constructor that stopped early leaves m_error set and the host
    // unlisted, so its destructor just removes m_base.
    LiveHosts().push_back(this);
    setenv("KEP_SIMHOST", m_directory.c_str(), 1);
    SimHostUse("");
    SimHostReload();
}

TempSimHost::~TempSimHost()
{
    std::vector<const TempSimHost *> &hosts = LiveHosts();
    auto found = std::find(hosts.begin(), hosts.end(), this);
    if (found != hosts.end()) {
        // Worked out before erase invalidates the iterator. With hosts A then B, destroying B
        // switches back to A, while destroying A first leaves B in use.
        const bool inUse = found + 1 == hosts.end();
        hosts.erase(found);
        if (inUse) {
            if (hosts.empty()) {
                unsetenv("KEP_SIMHOST");
            } else {
                setenv("KEP_SIMHOST", hosts.back()->Directory().c_str(), 1);
            }
            SimHostReload();
        }
    }
    RemoveTree(m_base);
}

// hostPath must begin with a slash: "/etc/x" becomes root/etc/x below the host directory.
std::string TempSimHost::RootPath(const std::string &hostPath) const { return m_directory + "/root" + hostPath; }

bool TempSimHost::SetFault(const std::string &name, const std::string &value, std::string *error)
{
    std::string reason;
    bool done = SimHostSetFault(m_directory, name, value, &reason);
    if (error != nullptr) {
        *error = reason;
    }
    Reload();
    return done;
}

void TempSimHost::Reload() { SimHostReload(); }
