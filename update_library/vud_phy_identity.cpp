// The PHY identifier of a function.
//
// First version: the families' PHY identity reads are not wired yet, so no
// identifier is known and the callers fall back to naming the PHY without it.
#include "vud_phy_identity.h"

#include "vud_status.h"

uint32_t _VudGetPhyIdentifier(VUD_FUNCTION *Function, uint32_t *Identifier)
{
    if (Function == nullptr || Identifier == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Identifier = 0;
    return VUD_NOT_SUPPORTED;
}
