// The PHY identifier of a function: a PHY register on three 10-gigabit
// devices, the access layer's PHY identifier on every other device.
#include "vud_phy_identity.h"

#include "broxapi.h"
#include "device_i.h"
#include "kepdevicelocation.h"
#include "kepfunctiontable.h"
#include "kepmodule.h"
#include "kepphyeeprom.h"
#include "kepregister.h"
#include "vud_device.h"
#include "vud_log.h"
#include "vud_platform.h"
#include "vud_status.h"

namespace {

constexpr uint16_t kDeviceAskingFirmwareFirst = 0x15AC;
constexpr uint16_t kPagedDeviceA = 0x15C4;
constexpr uint16_t kPagedDeviceB = 0x15CE;
constexpr uint32_t kIdentifierRegister = 0x19F;

bool IsPending(const VUD_PHY *Phy)
{
    return Phy != nullptr &&
           (Phy->Action.Action == VUD_UPDATE_PENDING || Phy->Action.Action == VUD_UPDATE_PENDING_LIMITED);
}

uint32_t ReadRegister(KEP_ADAPTER_HANDLE Adapter, bool Paged, uint32_t *Identifier)
{
    uint16_t value = 0;
    KEP_STATUS status = Paged ? KepReadPhyRegister16Ex(Adapter, 0, kIdentifierRegister, &value)
                              : KepReadPhyRegister16(Adapter, kIdentifierRegister, &value);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR(Paged ? "KepReadPhyRegister16Ex" : "KepReadPhyRegister16", status);
        return VUD_DEVICE_ERROR;
    }
    *Identifier = value;
    return VUD_SUCCESS;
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
    bool tenGigabit = KepGetModuleIdFromDeviceLocation(&node->DeviceLocation) == KEP_MODULE_ID_10G;
    uint16_t deviceId = node->PciDevice.DeviceId;
    if (tenGigabit && deviceId == kDeviceAskingFirmwareFirst) {
        KEP_PHY_FIRMWARE_VERSION version = {};
        if (KepGetPhyFirmwareVersion(adapter, &version) == KEP_STATUS_HARDWARE_FAILURE) {
            const KEP_DEVICE_LOCATION *at = &node->DeviceLocation;
            VudLogMessage(VUD_LOG_WARNING, "PHY is not available for device %02d:%03d:%02d:%02d.\n", at->Segment,
                          at->Bus, KepLocationDevice(at), KepLocationFunction(at));
            return VUD_PHY_NOT_AVAILABLE;
        }
        return ReadRegister(adapter, false, Identifier);
    }
    if (tenGigabit && (deviceId == kPagedDeviceA || deviceId == kPagedDeviceB)) {
        return ReadRegister(adapter, true, Identifier);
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
