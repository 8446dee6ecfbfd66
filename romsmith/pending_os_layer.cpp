// Stand-in for an access-layer routine that the update tool calls before
// the adapter layer provides it. It is weak, so the adapter layer's own
// definition takes its place; delete this file once that layer defines
// KepSetMoxDriverMode.
#include "esxinosstate_i.h"
#include "kepos.h"

__attribute__((weak)) void KepSetMoxDriverMode(bool On)
{
    if (On) {
        _KepOsSpecSetMoxDriverModeFlag();
    } else {
        _KepOsSpecClearMoxDriverModeFlag();
    }
}
