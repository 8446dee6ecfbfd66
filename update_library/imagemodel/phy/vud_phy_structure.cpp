// The PHY records of a device: a function gets a record of its own unless
// the function before it sits on the same PHY.
#include "vud_phy_structure.h"

#include "kepos_memory.h"
#include "vud_device_log.h"

uint32_t _VudDeterminePhysStructure(VUD_FUNCTION *Function, VUD_FUNCTION *Previous)
{
    if (Function == nullptr || Function->Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_DEVICE *device = Function->Device;
    bool ownRecord = Previous == nullptr || VudListGetSize(&device->PhyList) == 0;
    if (!ownRecord) {
        uint32_t status = _VudIsSamePhy(Function, Previous, &ownRecord);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudIsSamePhy", status);
            return status;
        }
    }
    if (ownRecord) {
        auto *phy = static_cast<VUD_PHY *>(KEP_ALLOCATE(sizeof(VUD_PHY)));
        uint32_t status = phy == nullptr ? VUD_OUT_OF_MEMORY : VudListAddItemData(&device->PhyList, phy, sizeof(VUD_PHY));
        KEP_FREE(phy);
        if (status != VUD_SUCCESS) {
            return VUD_GENERIC_ERROR;
        }
    }
    Function->Phy = static_cast<VUD_PHY *>(VudListGetItemData(VudListGetTail(&device->PhyList)));
    return VUD_SUCCESS;
}
