// The callback set of the main routine and the routines of its slots: the
// generic flow and the two OEM flows differ only in these.
#include "cmdparse.h"
#include "vud_log.h"
#include "vud_config_file.h"
#include "vud_device.h"
#include "vud_device_inventory.h"
#include "vud_device_list.h"
#include "vud_device_match.h"
#include "vud_device_optin.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_file.h"
#include "yuk.h"

namespace {

const ROMSMITH_CALLBACKS kBeforeParse = {nullptr, nullptr, nullptr, VudStatusToErrorCode, ConvertReturnCodeGeneric,
                                         PrintDriverVersions};

ROMSMITH_CALLBACKS g_callbacks = kBeforeParse;

}  // namespace

const ROMSMITH_CALLBACKS *_GetRomsmithCallbacks(void) { return &g_callbacks; }

void _ResetRomsmithCallbacks(void) { g_callbacks = kBeforeParse; }

void SetOemCallbacks(void)
{
    if (IsCommandSubParamPresent("oem", "h")) {
        g_callbacks = {PrintUsageCustom1, UpdateDevicesCustom1, LogXmlInventoryGeneric, VudStatusToErrorCode,
                       ConvertReturnCodeCustom, PrintDriverVersions};
        VudSetFlag(VUD_RUN_OEM_FLOW1);
    } else if (IsCommandSubParamPresent("oem", "d")) {
        g_callbacks = {PrintUsage, UpdateDevicesGeneric, LogXmlInventoryCustom3, StatusToErrorCodeCustom3,
                       ConvertReturnCodeCustom, PrintDriverVersions};
        VudSetFlag(VUD_RUN_OEM_FLOW3);
    } else {
        g_callbacks = {PrintUsage, UpdateDevicesGeneric, LogXmlInventoryGeneric, VudStatusToErrorCode,
                       ConvertReturnCodeGeneric, PrintDriverVersions};
    }
}

void _ApplyModeActions(VUD_LIST *DeviceList)
{
    bool update = VudIsFlagSet(VUD_RUN_UPDATE_DEVICES);
    bool recovery = VudIsFlagSet(VUD_RUN_RECOVERY_DEVICES);
    if (update && !recovery) {
        VudSetActionByMode(DeviceList, VUD_FLAG_RECOVERY_MODE, 0);
    } else if (recovery && !update) {
        VudSetActionByMode(DeviceList, VUD_FLAG_NORMAL_MODE, 0);
    }
}

uint32_t UpdateDevicesGeneric(VUD_LIST *DeviceList, const char *UpdateFile)
{
    if (UpdateFile != nullptr && UpdateFile[0] != '\0') {
        VudLogMessage(VUD_LOG_ERROR, "Invalid parameters: unexpected update file.\n");
        return VUD_BAD_COMMAND_PARAMETER;
    }
    uint32_t result = VudInventoryDevices(DeviceList, VUD_INVENTORY_PRE_UPDATE);
    if (result != 0) {
        VUD_LOG_CALL_ERROR("VudInventoryDevices", result);
    }
    _ApplyModeActions(DeviceList);
    uint32_t status = VudUpdateDevices(DeviceList);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("VudUpdateDevices", status);
        result = status;
    }
    status = VudOptIn(DeviceList);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("VudOptIn", status);
        result = VUD_NVM_OPTIN_ERROR;
    }
    status = VudUpdateVpd(DeviceList);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("VudUpdateVpd", status);
        return VUD_FLASH_BAD_IMAGE;
    }
    return result;
}

uint32_t UpdateDevicesCustom1(VUD_LIST *DeviceList, const char *UpdateFile)
{
    if (UpdateFile == nullptr || UpdateFile[0] == '\0') {
        VudLogMessage(VUD_LOG_ERROR, "Update file not specified.\n");
        return VUD_NO_UPDATE_FILE;
    }
    VUD_LIST inventory;
    VudListInitialize(&inventory);
    uint32_t result = VudReadConfigFile(UpdateFile, &inventory, VUD_CONFIG_KIND_CUSTOM1);
    if (result != 0) {
        VUD_LOG_CALL_ERROR("VudReadConfigFile", result);
    } else {
        VudLogMessage(VUD_LOG_INFO, "Inventory file read.\n");
        result = VudUpdateDevicesList(DeviceList, &inventory, 0x5FE);
        if (result != 0) {
            VUD_LOG_CALL_ERROR("VudUpdateDevicesList", result);
        } else {
            uint32_t status = VudUpdateDevices(DeviceList);
            if (status != 0) {
                VUD_LOG_CALL_ERROR("VudUpdateDevices", status);
            }
            status = VudUpdateVpd(DeviceList);
            if (status != 0) {
                VUD_LOG_CALL_ERROR("VudUpdateVpd", status);
                result = VUD_FLASH_BAD_IMAGE;
            }
        }
    }
    VudFreeConfigList(&inventory);
    return result;
}

uint32_t LogXmlInventoryGeneric(VUD_LIST *DeviceList, const char *FileName)
{
    return VudLogInventory(DeviceList, FileName, VUD_REPORT_XML);
}

uint32_t LogXmlInventoryCustom3(VUD_LIST *DeviceList, const char *FileName)
{
    return VudLogInventory(DeviceList, FileName, VUD_REPORT_OEM_FLOW3);
}

uint32_t StatusToErrorCodeCustom3(uint32_t Status, uint32_t Fallback)
{
    uint32_t code = VudStatusToErrorCode(Status, Fallback);
    return code == VUD_DEVICE_NOT_FOUND ? VUD_SUCCESS : code;
}

uint32_t ConvertReturnCodeGeneric(VUD_LIST *DeviceList, uint32_t Code)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Code != 0) {
        return Code;
    }
    bool next = false;
    uint32_t status = VudIsNextUpdateAvailable(DeviceList, &next);
    if (status != 0) {
        return status;
    }
    if (next) {
        return VUD_NEXT_UPDATE_AVAILABLE;
    }
    bool available = false;
    status = VudNextUpdateAvailable(DeviceList, &available);
    if (status != 0) {
        return status;
    }
    return available ? VUD_UPDATE_AVAILABLE : VUD_SUCCESS;
}

uint32_t ConvertReturnCodeCustom(VUD_LIST *DeviceList, uint32_t Code)
{
    uint32_t result = ConvertReturnCodeGeneric(DeviceList, Code);
    return result == VUD_DEVICE_NOT_FOUND || result == VUD_UPDATE_AVAILABLE ? VUD_SUCCESS : result;
}
