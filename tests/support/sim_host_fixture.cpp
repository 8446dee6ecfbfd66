// Temporary simulated hosts for tests.
#include "sim_host_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

#include "sim_control.h"

namespace {
int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return std::remove(path);
}
} // namespace

std::string MakeTempDirectory(const std::string &Prefix)
{
    const char *temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp") + "/" + Prefix + "XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void RemoveTree(const std::string &path)
{
    if (!path.empty()) {
        nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

TempSimHost::TempSimHost(const std::string &description)
{
    const char *previous = std::getenv("KEP_SIMHOST");
    m_hadPrevious = previous != nullptr;
    m_previous = m_hadPrevious ? previous : "";
    m_base = MakeTempDirectory("kep-simhost-test-");
    if (m_base.empty()) {
        m_error = "cannot make a temporary directory";
        return;
    }
    m_directory = m_base + "/host";
    if (!SimHostCreate(m_directory, description.empty() ? "[host]\n" : description, &m_error)) {
        return;
    }
    setenv("KEP_SIMHOST", m_directory.c_str(), 1);
    SimHostUse("");
    SimHostReload();
}

TempSimHost::~TempSimHost()
{
    if (m_hadPrevious) {
        setenv("KEP_SIMHOST", m_previous.c_str(), 1);
    } else {
        unsetenv("KEP_SIMHOST");
    }
    SimHostReload();
    RemoveTree(m_base);
}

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
