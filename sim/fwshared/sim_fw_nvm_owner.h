// The owner of a simulated adapter's NVM resource, kept by its firmware in
// the adapter's state ("nvm_owner.txt") rather than in one process, so that
// the tools of every process meet the same owner, as agents do on a real
// adapter: one writer at a time, each grant ending after its hold time. A
// process that ends without giving the NVM back leaves its grant to run out.
//
// Every agent is named by its process and its road to the firmware. An agent
// that "renews" (taken with simhost hold) stands for another agent keeping
// the NVM until it gives it back: each time its grant runs out it takes the
// NVM again for the same hold time.
#pragma once

#include <cstdint>
#include <string>

struct SimAdapter;

struct SimFwNvmOwner {
    std::string agent;      // empty: the NVM is free
    bool write = false;     // write access (else read)
    uint64_t grantedMs = 0; // when the grant began, on the host's monotonic clock
    uint64_t holdMs = 0;    // how long the grant lasts
    bool renews = false;
};

enum SimFwNvmRequest {
    SIM_FW_NVM_GRANTED,      // the agent holds the NVM now
    SIM_FW_NVM_HELD_BY_SELF, // the agent held it already (the grant is unchanged)
    SIM_FW_NVM_HELD_BY_OTHER // another agent holds it for *leftMs more
};

// The name of this process's agent on one of its roads.
std::string SimFwAgentName(uint32_t road);
// Time left of an owner's grant at nowMs; 0 when it has run out (or was
// made further ahead of nowMs than its hold time, as before a restart of
// the machine).
uint64_t SimFwNvmOwnerLeft(const SimFwNvmOwner &owner, uint64_t nowMs);
// The owner kept for the adapter (free when its grant has run out).
SimFwNvmOwner SimFwLoadNvmOwner(const SimAdapter &adapter, uint64_t nowMs);
// A request of the NVM by agent for holdMs: granted when the NVM is free (or
// its grant ran out); otherwise says who holds it and, for another agent,
// how long. Checking and taking are one step for all processes.
SimFwNvmRequest SimFwRequestNvmOwner(const SimAdapter &adapter, const std::string &agent, bool write, uint64_t holdMs,
                                     uint64_t nowMs, uint64_t *leftMs);
// The agent gives the NVM back; false when another agent holds it.
bool SimFwReleaseNvmOwner(const SimAdapter &adapter, const std::string &agent, uint64_t nowMs);
// Whether agent holds the NVM now (with write access when write is set).
bool SimFwNvmHeldBy(const SimAdapter &adapter, const std::string &agent, bool write, uint64_t nowMs);
// Frees the NVM whoever holds it (a firmware reset).
bool SimFwDropNvmOwner(const SimAdapter &adapter);
// Sets the owner as given (simhost hold; a free owner releases).
bool SimFwStoreNvmOwner(const SimAdapter &adapter, const SimFwNvmOwner &owner);
