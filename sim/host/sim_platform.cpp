// Identity and system log of the simulated host.
#include "kep_platform.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "sim_host.h"

namespace {
std::string g_logIdent;
}

int KepPlatGetSystemName(char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return -1;
    }
    // Without a host there is no system to name: the OS layer refuses to
    // start rather than run on an empty machine.
    if (!SimHostUsable()) {
        return -1;
    }
    const std::string &name = SimHostCurrent().sysname;
    std::strncpy(buffer, name.c_str(), size - 1);
    buffer[size - 1] = '\0';
    return 0;
}

uint32_t KepPlatGetRealUserId(void)
{
    const SimHost &host = SimHostCurrent();
    return host.uidOverridden ? host.uid : static_cast<uint32_t>(getuid());
}

int32_t KepPlatGetProcessId(void) { return static_cast<int32_t>(getpid()); }

// The host's syslog is a plain file, one "<ident>: <text>" line per message.
void KepPlatOpenSystemLog(const char *ident, int, int) { g_logIdent = ident == nullptr ? "" : ident; }

void KepPlatWriteSystemLog(int, const char *text)
{
    std::string path = SimHostFile("root/var/log/syslog");
    if (path.empty() || text == nullptr) {
        return;
    }
    int descriptor = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return;
    }
    std::string line = g_logIdent + ": " + text;
    if (line.empty() || line.back() != '\n') {
        line += "\n";
    }
    ssize_t written = write(descriptor, line.data(), line.size());
    (void)written;
    close(descriptor);
}

void KepPlatCloseSystemLog(void) { g_logIdent.clear(); }
