// The NVM owner of a simulated adapter, shared by the processes of a host:
// "agent = ...", "access = read|write", "granted_ms = ...", "hold_ms = ..."
// and "renews = yes|no" lines in the adapter's nvm_owner.txt, replaced whole
// (by a rename) at each change, so that a read needs no lock. A request,
// release or reset changes it under an exclusive lock of the adapter's state
// folder, so that two processes never both take a free NVM; no other file is
// left in the state.
#include "sim_fw_nvm_owner.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "sim_device.h"
#include "sim_host.h"

namespace {
const char kOwnerFile[] = "nvm_owner.txt";

// The adapter's owner lock (on its state folder), held while the object lives.
class OwnerLock {
public:
    explicit OwnerLock(const SimAdapter &adapter)
    {
        const std::string file = SimDeviceStateFile(adapter, kOwnerFile);
        const size_t slash = file.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
        // The folder is nearly always there: it is made only when it is not.
        m_descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_descriptor < 0 && errno == ENOENT && SimMakeDirectories(folder)) {
            m_descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (m_descriptor >= 0 && flock(m_descriptor, LOCK_EX) != 0) {
            close(m_descriptor);
            m_descriptor = -1;
        }
    }
    ~OwnerLock()
    {
        if (m_descriptor >= 0) {
            (void)flock(m_descriptor, LOCK_UN);
            close(m_descriptor);
        }
    }
    OwnerLock(const OwnerLock &) = delete;
    OwnerLock &operator=(const OwnerLock &) = delete;
    bool Held() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
};

SimFwNvmOwner ReadOwner(const SimAdapter &adapter)
{
    SimFwNvmOwner owner;
    std::string text;
    if (!SimReadFile(SimDeviceStateFile(adapter, kOwnerFile), &text)) {
        return owner;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find(" = ");
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 3);
        if (key == "agent") {
            owner.agent = value;
        } else if (key == "access") {
            owner.write = value == "write";
        } else if (key == "granted_ms") {
            owner.grantedMs = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "hold_ms") {
            owner.holdMs = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "renews") {
            owner.renews = value == "yes";
        }
    }
    if (owner.holdMs == 0) {
        owner = SimFwNvmOwner(); // a record without a hold time holds nothing
    }
    return owner;
}

bool WriteOwner(const SimAdapter &adapter, const SimFwNvmOwner &owner)
{
    if (owner.agent.empty()) {
        const std::string path = SimDeviceStateFile(adapter, kOwnerFile);
        return unlink(path.c_str()) == 0 || access(path.c_str(), F_OK) != 0;
    }
    std::string text = "agent = " + owner.agent + "\n";
    text += std::string("access = ") + (owner.write ? "write" : "read") + "\n";
    text += "granted_ms = " + std::to_string(owner.grantedMs) + "\n";
    text += "hold_ms = " + std::to_string(owner.holdMs) + "\n";
    text += std::string("renews = ") + (owner.renews ? "yes" : "no") + "\n";
    return SimWriteFile(SimDeviceStateFile(adapter, kOwnerFile), text);
}

// The owner as it stands at nowMs: free once its grant has run out.
SimFwNvmOwner Current(const SimAdapter &adapter, uint64_t nowMs)
{
    SimFwNvmOwner owner = ReadOwner(adapter);
    return SimFwNvmOwnerLeft(owner, nowMs) == 0 ? SimFwNvmOwner() : owner;
}
} // namespace

std::string SimFwAgentName(uint32_t road)
{
    // The process id alone could come back for a later process while an
    // earlier one's grant has not run out; a random word per process tells
    // them apart.
    static const std::string process = [] {
        std::random_device random;
        std::ostringstream name;
        name << getpid() << "." << std::hex << random();
        return name.str();
    }();
    return process + "/" + std::to_string(road);
}

uint64_t SimFwNvmOwnerLeft(const SimFwNvmOwner &owner, uint64_t nowMs)
{
    if (owner.agent.empty() || owner.holdMs == 0) {
        return 0;
    }
    if (nowMs < owner.grantedMs) {
        // Granted on a clock ahead of this one: a process whose virtual
        // clock ran ahead still holds its whole grant from then on; a grant
        // further ahead than its hold time comes from before the clock
        // started again (a restart of the machine) and holds nothing.
        const uint64_t ahead = owner.grantedMs - nowMs;
        if (ahead > owner.holdMs) {
            return 0;
        }
        return owner.renews ? owner.holdMs : owner.holdMs + ahead;
    }
    const uint64_t passed = nowMs - owner.grantedMs;
    if (owner.renews) {
        return owner.holdMs - passed % owner.holdMs;
    }
    return passed < owner.holdMs ? owner.holdMs - passed : 0;
}

SimFwNvmOwner SimFwLoadNvmOwner(const SimAdapter &adapter, uint64_t nowMs) { return Current(adapter, nowMs); }

namespace {
bool OwnerKept(const SimAdapter &adapter)
{
    return access(SimDeviceStateFile(adapter, kOwnerFile).c_str(), F_OK) == 0;
}
} // namespace

SimFwNvmRequest SimFwRequestNvmOwner(const SimAdapter &adapter, const std::string &agent, bool write, uint64_t holdMs,
                                     uint64_t nowMs, uint64_t *leftMs)
{
    OwnerLock lock(adapter);
    SimFwNvmOwner owner = Current(adapter, nowMs);
    *leftMs = SimFwNvmOwnerLeft(owner, nowMs);
    if (!owner.agent.empty()) {
        return owner.agent == agent ? SIM_FW_NVM_HELD_BY_SELF : SIM_FW_NVM_HELD_BY_OTHER;
    }
    owner.agent = agent;
    owner.write = write;
    owner.grantedMs = nowMs;
    owner.holdMs = holdMs;
    owner.renews = false;
    *leftMs = holdMs;
    // A grant the firmware could not keep is no grant: the agent is told the
    // NVM is busy rather than given what another process could take too.
    if (!lock.Held() || !WriteOwner(adapter, owner)) {
        *leftMs = 0;
        return SIM_FW_NVM_HELD_BY_OTHER;
    }
    return SIM_FW_NVM_GRANTED;
}

bool SimFwReleaseNvmOwner(const SimAdapter &adapter, const std::string &agent, uint64_t nowMs)
{
    if (!OwnerKept(adapter)) {
        return true; // nobody holds it
    }
    OwnerLock lock(adapter);
    SimFwNvmOwner owner = Current(adapter, nowMs);
    if (!owner.agent.empty() && owner.agent != agent) {
        return false;
    }
    return WriteOwner(adapter, SimFwNvmOwner());
}

bool SimFwNvmHeldBy(const SimAdapter &adapter, const std::string &agent, bool write, uint64_t nowMs)
{
    SimFwNvmOwner owner = SimFwLoadNvmOwner(adapter, nowMs);
    return !owner.agent.empty() && owner.agent == agent && (owner.write || !write);
}

bool SimFwDropNvmOwner(const SimAdapter &adapter)
{
    if (!OwnerKept(adapter)) {
        return true; // nobody holds it
    }
    OwnerLock lock(adapter);
    return WriteOwner(adapter, SimFwNvmOwner());
}

bool SimFwStoreNvmOwner(const SimAdapter &adapter, const SimFwNvmOwner &owner)
{
    OwnerLock lock(adapter);
    return WriteOwner(adapter, owner);
}
