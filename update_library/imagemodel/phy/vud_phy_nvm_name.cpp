// The name of a function's PHY NVM file, with the identifier of its PHY
// when the adapter has more than one (read from the PHY, which is why the
// routine sits with the PHY's identity rather than with the other file
// routines of vud_file.h, where it is declared).
#include "vud_device.h"
#include "vud_file.h"
#include "vud_log.h"
#include "vud_phy_identity.h"
#include "vud_status.h"

uint32_t _VudPreparePhyNvmFileName(VUD_FUNCTION *Function, const char *Base, uint32_t *Identifier, char *Name)
{
    if (Function == nullptr || Base == nullptr || Name == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t phyCount = _VudCheckNumberOfPhys(Function);
    uint32_t functionNumber =
        Function->AdapterNode != nullptr ? KepLocationFunction(&Function->AdapterNode->DeviceLocation) : 0;
    _VudMakePhyNvmFileName(Base, phyCount, functionNumber, Name, VUD_PHY_NVM_NAME_SIZE);
    if (phyCount < 2 || Identifier == nullptr) {
        return VUD_SUCCESS;
    }
    uint32_t status = _VudGetPhyIdentifier(Function, Identifier);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetPhyIdentifier", status);
        *Identifier = 0;
        return VUD_PHY_ID_READ_FAILED;
    }
    return VUD_SUCCESS;
}
