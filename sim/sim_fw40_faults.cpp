// Fault switches of the 40-gigabit firmware ("<adapter>.<name>" in the
// host's [faults]): counted per process, like every fault of the host.
#include <cstdlib>

#include "sim_fw40_i.h"
#include "sim_host.h"

std::string SimFw40Fault(SimFw40 *fw, const char *name) { return SimHostFault(fw->device->adapter->name, name); }

bool SimFw40FaultHits(SimFw40 *fw, const char *name, uint64_t *counter)
{
    std::string value = SimFw40Fault(fw, name);
    if (value.empty()) {
        return false;
    }
    if (value == "always" || value == "yes") {
        return true;
    }
    if (*counter < std::strtoull(value.c_str(), nullptr, 0)) {
        (*counter)++;
        return true;
    }
    return false;
}

bool SimFw40FaultIsNth(SimFw40 *fw, const char *name, uint64_t counter)
{
    std::string value = SimFw40Fault(fw, name);
    return !value.empty() && std::strtoull(value.c_str(), nullptr, 0) == counter;
}
