// The 40-gigabit back end of the port tool. Its link-mode operations are
// not written yet: a 40-gigabit device keeps an empty operation table, so
// that every request answers "not implemented" for it while the other
// devices are served.
#include "kord_devices.h"
#include "kord_log.h"

KORD_STATUS _KordDorvInitializeTdiFunctions(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    return Device == nullptr ? KORD_INVALID_PARAMETER : KORD_SUCCESS;
}
