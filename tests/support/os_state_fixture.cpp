#include "os_state_fixture.h"

#include "device_priv_i.h"
#include "esxinbasedriver_i.h"
#include "esxinosstate_i.h"
#include "kepos.h"

void ResetOsStateForTest()
{
    KepResetOsServicesForTest();
    _KepResetBaseDriverChannelForTest();
    KepResetOsLayerForTest();
    _KepResetAdapterHandleTableForTest();
}

void ExitOsStateForTest()
{
    _KepResetAdapterHandleTableForTest();
    (void)KepExitOs();
    _KepResetBaseDriverChannelForTest();
    KepResetOsLayerForTest();
    KepResetOsServicesForTest();
}
