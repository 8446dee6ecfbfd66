// The stand-ins of the bring-up and release steps built by later parts of
// the module: each logs its name once per call and answers "Not
// Implemented" through _KepOlviStepNotBuilt.
#include "olvi_standins.h"

#include "kepos_debug.h"
#include "olvi_i.h"

KEP_STATUS _KepOlviStepNotBuilt(const char *Step)
{
    KepDebugPrint(OLVI_DEBUG_INIT, "%s: not available for this adapter yet\n", Step);
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepOlviSetDefaultQuellbindConfiguration(KEP_ADAPTER_HANDLE) { return _KepOlviStepNotBuilt(__func__); }
KEP_STATUS _KepOlviSetDefaultTupleFilterConfiguration(KEP_ADAPTER_HANDLE) { return _KepOlviStepNotBuilt(__func__); }
KEP_STATUS _KepOlviSetDefaultTimesyncConfiguration(KEP_ADAPTER_HANDLE) { return _KepOlviStepNotBuilt(__func__); }
KEP_STATUS _KepOlviSetupQuellbind(KEP_ADAPTER_HANDLE, bool) { return _KepOlviStepNotBuilt(__func__); }
KEP_STATUS _KepOlviSetupIpsec(KEP_ADAPTER_HANDLE, bool) { return _KepOlviStepNotBuilt(__func__); }
KEP_STATUS _KepOlviSetupTimesync(KEP_ADAPTER_HANDLE, bool) { return _KepOlviStepNotBuilt(__func__); }
KEP_STATUS _KepOlviSetupBcnTagOffload(KEP_ADAPTER_HANDLE, bool) { return _KepOlviStepNotBuilt(__func__); }
KEP_STATUS _KepOlviSetupRss(KEP_ADAPTER_HANDLE, bool) { return _KepOlviStepNotBuilt(__func__); }
KEP_STATUS _KepOlviSetupTupleFilters(KEP_ADAPTER_HANDLE, bool) { return _KepOlviStepNotBuilt(__func__); }
