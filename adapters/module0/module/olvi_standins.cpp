// The stand-ins of the bring-up and release steps built by later parts of
// the module: each logs its name once per call and answers "Not
// Implemented" through _KepOlviStepNotBuilt.
#include "olvi_standins.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "olvi_i.h"

KEP_STATUS _KepOlviStepNotBuilt(const char *Step)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: not available for this adapter yet\n", Step);
    return KEP_STATUS_NOT_IMPLEMENTED;
}

