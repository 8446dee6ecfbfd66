// Fillers of the operation table and the family interface deciders.
//
// First version: the family operations are not built yet, so the generic
// filler stores only the option-ROM combination of slot 40 and the family
// fillers store nothing; every other slot keeps its empty answer. The
// deciders choose the access layer (kind 1), except that the 10-gigabit
// decider refuses a run told to use the devlink interface.
#include "vud_family_fillers.h"

#include "kepos.h"
#include "vud_device_log.h"
#include "vud_orom.h"

uint32_t _VudGenInitializeTdiFunctions(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Device->Tdi.VudFuncGetOromImageCombi = _VudGenGetOromImageCombi;
    return VUD_SUCCESS;
}

uint32_t _VudXolInitializeTdiFunctions(VUD_DEVICE *Device)
{
    return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_SUCCESS;
}

uint32_t _VudTeskInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t)
{
    return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_SUCCESS;
}

uint32_t _VudDorvInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t)
{
    return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_SUCCESS;
}

uint32_t _VudSivoInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t)
{
    return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_SUCCESS;
}

uint32_t _VudGenDetermineDeviceInterface(uint32_t *Kind)
{
    if (Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Kind = VUD_INTERFACE_SDK;
    return VUD_SUCCESS;
}

uint32_t _VudTeskDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind)
{
    if (Device == nullptr || Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (VudIsFlagSet(VUD_RUN_IF_DEVLINK)) {
        *Kind = 0;
        return VUD_BASE_DRIVER_FEATURE_UNSUPPORTED;
    }
    *Kind = VUD_INTERFACE_SDK;
    return VUD_SUCCESS;
}

uint32_t _VudSivoDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind)
{
    if (Device == nullptr || Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Kind = VUD_INTERFACE_SDK;
    return VUD_SUCCESS;
}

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
