// The test reset of the whole access layer: each part's own reset, the
// records first (their release still uses the OS services).
#include "device_priv_i.h"
#include "esxinbasedriver_i.h"
#include "esxinosstate_i.h"
#include "keplink.h"
#include "kepos_system.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "pcislot_i.h"

void KepResetLayerStateForTest(void)
{
    _KepResetAdapterHandleTableStateForTest();
    _KepResetBaseDriverChannelStateForTest();
    _KepResetOsLayerStateForTest();
    _KepResetOsServicesStateForTest();
    _KepResetLinkModeRegistryStateForTest();
    _KepResetStatusRegistryStateForTest();
    _KepResetDeviceDmaTraceStateForTest();
    _KepResetConfigSpaceStoreStateForTest();
}
