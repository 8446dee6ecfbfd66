// The NVM owner of a simulated adapter, shared by the processes of a host:
// "agent = ...", "access = read|write", "granted_ms = ...", "hold_ms = ..."
// and "renews = yes|no" lines in the adapter's nvm_owner.txt, replaced whole
// (by a rename) at each change, so that a read needs no lock. A request,
// release or reset changes it under an exclusive lock of the adapter's state
// folder, so that two processes never both take a free NVM; no other file is
// left in the state.
//
// A tool takes and gives back the NVM around every chunk it writes, so the
// file is written only when the NVM changes hands, not at every grant: the
// process keeps the record it wrote last and, through its state folder's
// watch, knows when nobody has changed the file since. An agent's release
// leaves the file naming it and marks the record given back in the process;
// the agent's next request of the same access, while at least half of the
// grant in the file is left, is granted on that record at no cost. Any other
// request of this process takes the given-back NVM as free (and writes the
// new owner); the file is given back (removed) when the process exits. Until
// then another process finds the NVM held, as by a grant running out.
#include "sim_fw_nvm_owner.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "sim_device.h"
#include "sim_folder_watch.h"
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

SimFwNvmOwner ReadOwnerFile(const std::string &path)
{
    SimFwNvmOwner owner;
    std::string text;
    if (!SimReadFile(path, &text)) {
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

bool SameRecord(const SimFwNvmOwner &a, const SimFwNvmOwner &b)
{
    return a.agent == b.agent && a.write == b.write && a.grantedMs == b.grantedMs && a.holdMs == b.holdMs &&
           a.renews == b.renews;
}

// The record this process last wrote in (or read from) an adapter's owner
// file, and whether its agent has given the NVM back.
struct KeptOwner {
    SimFwNvmOwner owner;
    bool watched = false;    // generation is the file's as of that record
    uint64_t generation = 0;
    bool givenBack = false;  // the file still names the agent, which released it
};

struct KeptOwners {
    pid_t process = 0;
    bool flushAtExit = false;
    std::map<std::string, KeptOwner> byPath;
};

KeptOwners &Kept()
{
    static KeptOwners kept;
    // A child of a fork starts with no records: they are its parent's.
    if (kept.process != getpid()) {
        kept.process = getpid();
        kept.byPath.clear();
        kept.flushAtExit = false;
    }
    return kept;
}

bool Generation(const std::string &path, uint64_t *generation)
{
    const size_t slash = path.rfind('/');
    return slash != std::string::npos && slash > 0 &&
           SimFileGeneration(path.substr(0, slash), path.substr(slash + 1), generation);
}

// The record in the file, read again unless the folder's watch shows the
// file unchanged since this process last wrote or read it.
SimFwNvmOwner ReadOwner(const std::string &path, KeptOwner **keptOut = nullptr)
{
    KeptOwner &kept = Kept().byPath[path];
    if (keptOut != nullptr) {
        *keptOut = &kept;
    }
    uint64_t generation = 0;
    const bool watched = Generation(path, &generation);
    if (watched && kept.watched && kept.generation == generation) {
        return kept.owner;
    }
    const SimFwNvmOwner owner = ReadOwnerFile(path);
    // A record given back stays given back while the file holds it.
    kept.givenBack = kept.givenBack && SameRecord(kept.owner, owner);
    kept.owner = owner;
    kept.watched = watched;
    kept.generation = generation;
    return owner;
}

bool WriteOwnerFile(const std::string &path, const SimFwNvmOwner &owner)
{
    if (owner.agent.empty()) {
        return unlink(path.c_str()) == 0 || access(path.c_str(), F_OK) != 0;
    }
    std::string text = "agent = " + owner.agent + "\n";
    text += std::string("access = ") + (owner.write ? "write" : "read") + "\n";
    text += "granted_ms = " + std::to_string(owner.grantedMs) + "\n";
    text += "hold_ms = " + std::to_string(owner.holdMs) + "\n";
    text += std::string("renews = ") + (owner.renews ? "yes" : "no") + "\n";
    return SimWriteFile(path, text);
}

bool WriteOwner(const SimAdapter &adapter, const SimFwNvmOwner &owner)
{
    const std::string path = SimDeviceStateFile(adapter, kOwnerFile);
    KeptOwner &kept = Kept().byPath[path];
    const bool written = WriteOwnerFile(path, owner);
    kept.givenBack = false;
    kept.owner = written ? owner : SimFwNvmOwner();
    // The generation after this process's own change: a later one is
    // another change.
    kept.watched = written && Generation(path, &kept.generation);
    return written;
}

// The owner as it stands at nowMs: free once its grant has run out.
SimFwNvmOwner Current(const SimAdapter &adapter, uint64_t nowMs)
{
    KeptOwner *kept = nullptr;
    SimFwNvmOwner owner = ReadOwner(SimDeviceStateFile(adapter, kOwnerFile), &kept);
    if (kept->givenBack) {
        return SimFwNvmOwner();
    }
    return SimFwNvmOwnerLeft(owner, nowMs) == 0 ? SimFwNvmOwner() : owner;
}

// At the exit of the process: every record still given back is removed
// from its file, unless another process has changed the file since.
void GiveBackAtExit(void)
{
    KeptOwners &kept = Kept();
    for (auto &[path, record] : kept.byPath) {
        if (!record.givenBack) {
            continue;
        }
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        if (flock(descriptor, LOCK_EX) == 0) {
            if (SameRecord(ReadOwnerFile(path), record.owner)) {
                (void)WriteOwnerFile(path, SimFwNvmOwner());
            }
            (void)flock(descriptor, LOCK_UN);
        }
        close(descriptor);
        record.givenBack = false;
    }
}

// The agent gives the NVM back without writing the file: false when the
// file is not known to hold the agent's own grant as this process wrote it.
bool GiveBackKept(const SimAdapter &adapter, const std::string &agent)
{
    const std::string path = SimDeviceStateFile(adapter, kOwnerFile);
    KeptOwners &owners = Kept();
    auto found = owners.byPath.find(path);
    uint64_t generation = 0;
    if (found == owners.byPath.end() || !found->second.watched || found->second.owner.agent != agent ||
        found->second.owner.renews || !Generation(path, &generation) || generation != found->second.generation) {
        return false;
    }
    if (!owners.flushAtExit) {
        owners.flushAtExit = true;
        std::atexit(GiveBackAtExit);
    }
    found->second.givenBack = true;
    return true;
}

// The agent's new request answered on the record it gave back, when the file
// still holds that record with the same access and at least half its hold
// time left.
bool TakeBackKept(const SimAdapter &adapter, const std::string &agent, bool write, uint64_t holdMs, uint64_t nowMs,
                  uint64_t *leftMs)
{
    const std::string path = SimDeviceStateFile(adapter, kOwnerFile);
    KeptOwners &owners = Kept();
    auto found = owners.byPath.find(path);
    uint64_t generation = 0;
    if (found == owners.byPath.end()) {
        return false;
    }
    KeptOwner &kept = found->second;
    if (!kept.givenBack || !kept.watched || kept.owner.agent != agent || kept.owner.write != write ||
        kept.owner.holdMs != holdMs || !Generation(path, &generation) || generation != kept.generation) {
        return false;
    }
    const uint64_t left = SimFwNvmOwnerLeft(kept.owner, nowMs);
    if (left < holdMs / 2 || left == 0) {
        return false;
    }
    kept.givenBack = false;
    *leftMs = left;
    return true;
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
    if (TakeBackKept(adapter, agent, write, holdMs, nowMs, leftMs)) {
        return SIM_FW_NVM_GRANTED;
    }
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
    if (GiveBackKept(adapter, agent)) {
        return true;
    }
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
