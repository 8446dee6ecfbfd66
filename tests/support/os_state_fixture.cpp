/*
 * Takes the access layer down in three steps, whatever status KepExitOs returns.
 */
#include "os_state_fixture.h"

#include "device_priv_i.h"
#include "esxinosstate_i.h"
#include "kepos_system.h"

void ExitOsStateForTest()
{
    _KepResetAdapterHandleTableStateForTest();
    (void)KepExitOs();
    KepResetLayerStateForTest();
}
