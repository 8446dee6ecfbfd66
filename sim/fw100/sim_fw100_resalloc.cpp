// The pipeline blocks' shared resources in the simulated 100-gigabit
// firmware: allocate (0x0208, which the switch's resource handler passes on
// for these types) hands out the lowest free IDs of a resource type, free
// (0x0209) gives IDs back; an ID not handed out, or a type out of IDs, is
// refused.
#include "sim_fw100.h"
#include "sim_fw100_i.h"

namespace {

constexpr uint16_t kTypeMask = 0x0FFF; // below the shared and scan-bottom flags
constexpr uint32_t kHeader = 4;        // type word, count

// How many IDs a type has: the pipeline blocks' profile IDs and TCAM rows
// (0: not a pipeline type).
uint32_t IdsOf(uint16_t type)
{
    switch (type) {
    case 0x48:
        return 256;
    case 0x49:
    case 0x61:
        return 512;
    case 0x60:
        return 128;
    case 0x68:
        return 32;
    case 0x69:
        return 64;
    default:
        return 0;
    }
}

bool ReadRequest(SimFw100Command *command, uint16_t *type, uint32_t *count)
{
    if (command->buffer.size() < kHeader) {
        return false;
    }
    *type = SimFwGet16(command->buffer.data(), 0) & kTypeMask;
    *count = SimFwGet16(command->buffer.data(), 2);
    return kHeader + 2u * *count <= command->buffer.size();
}

// Work(shared, used, type, count) on a well-formed request, with the set of its
// type's ids in use.
template <typename Step>
uint16_t OnRequest(SimFw100Command *command, Step Work)
{
    uint16_t type = 0;
    uint32_t count = 0;
    if (!ReadRequest(command, &type, &count)) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100SharedResources &shared = command->firmware->sharedResources;
    return Work(shared, shared.inUse[type], type, count);
}

} // namespace

bool SimFw100IsPipelineResource(uint16_t type) { return IdsOf(type & kTypeMask) != 0; }

uint16_t SimFw100AllocatePipelineIds(SimFw100Command *command)
{
    return OnRequest(command, [&](SimFw100SharedResources &shared, std::set<uint16_t> &used, uint16_t type,
                                  uint32_t count) -> uint16_t {
        std::vector<uint16_t> ids;
        for (uint32_t id = 0; id < IdsOf(type) && ids.size() < count; id++) {
            if (used.count(static_cast<uint16_t>(id)) == 0) {
                ids.push_back(static_cast<uint16_t>(id));
            }
        }
        if (ids.size() < count) {
            return SIM_FW_RC_ENOSPC;
        }
        for (uint32_t i = 0; i < count; i++) {
            used.insert(ids[i]);
            SimFwPut16(command->buffer.data(), kHeader + 2 * i, ids[i]);
        }
        shared.allocations += count;
        command->answerLength = static_cast<uint32_t>(command->buffer.size());
        return SIM_FW_RC_OK;
    });
}

uint16_t SimFw100FreePipelineIds(SimFw100Command *command)
{
    return OnRequest(command, [&](SimFw100SharedResources &shared, std::set<uint16_t> &used, uint16_t type,
                                  uint32_t count) -> uint16_t {
        for (uint32_t i = 0; i < count; i++) {
            if (used.count(SimFwGet16(command->buffer.data(), kHeader + 2 * i)) == 0) {
                return SIM_FW_RC_ENOENT;
            }
        }
        for (uint32_t i = 0; i < count; i++) {
            const uint16_t id = SimFwGet16(command->buffer.data(), kHeader + 2 * i);
            used.erase(id);
            SimFw100PipeResourceFreed(command->firmware, type, id);
        }
        shared.frees += count;
        return SIM_FW_RC_OK;
    });
}
