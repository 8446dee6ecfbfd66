// The PHY identifier of a function: what the device's family reads for it
// (a PHY register on three 10-gigabit devices), else the access layer's PHY
// identifier.
#include "vud_phy_identity.h"

#include "broxapi.h"
#include "device_i.h"
#include "kepdevicelocation.h"
#include "kepfunctiontable.h"
#include "kepmodule.h"
#include "kepphyeeprom.h"
#include "kepregister.h"
#include "vud_device.h"
#include "vud_family_image_rules.h"
#include "vud_log.h"
#include "vud_platform.h"
#include "vud_status.h"

namespace {

bool IsPending(const VUD_PHY *Phy)
{
    return Phy != nullptr &&
           (Phy->Action.Action == VUD_UPDATE_PENDING || Phy->Action.Action == VUD_UPDATE_PENDING_LIMITED);
}

}  // namespace

uint32_t _VudGetPhyIdentifier(VUD_FUNCTION *Function, uint32_t *Identifier)
{
    if (Function == nullptr || Identifier == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Identifier = 0;
    if (IsPending(Function->Phy) || !_VudIsPhyAccessSupported(Function->Device)) {
        return VUD_PHY_IDENTIFIER_UNAVAILABLE;
    }
    BROX_ADAPTER_NODE *node = Function->AdapterNode;
    KEP_ADAPTER_HANDLE adapter = node != nullptr ? VudGetKepAdapterHandle(node) : nullptr;
    if (adapter == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    const VUD_FAMILY_IMAGE_RULES *rules =
        _VudFindImageRulesOfModule(KepGetModuleIdFromDeviceLocation(&node->DeviceLocation));
    if (rules != nullptr && rules->ReadPhyIdentifier != nullptr) {
        uint32_t status = rules->ReadPhyIdentifier(node, adapter, Identifier);
        if (status != VUD_NO_OPERATION_TABLE) {
            return status;
        }
    }
    uint32_t identifier = 0;
    KEP_STATUS status = KepGetPhyId(adapter, &identifier);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepGetPhyId", status);
        return VUD_DEVICE_ERROR;
    }
    *Identifier = identifier;
    return VUD_SUCCESS;
}
