// The main routine's inputs besides the command line: option file names
// with the working directory in front, the configuration-file choice, the
// NVM settings path of every device, the custom messages file, the
// behaviour word YUK_CONFIG, and the exit message.
#include <cstdio>
#include <cstring>

#include "cmdparse.h"
#include "kepos_file.h"
#include "qelhelper_i.h"
#include "vud_config_rollback.h"
#include "vud_log.h"
#include "vud_device.h"
#include "vud_device_filter.h"
#include "vud_device_update.h"
#include "vud_file.h"
#include "vud_messages_file.h"
#include "vud_path.h"
#include "vud_string.h"
#include "yuk.h"

bool _GetOptionFileName(const char *Option, char *Buffer, uint32_t Size)
{
    const char *value = GetCommandStringParam(Option);
    return _VudCopyFilePath(value == nullptr ? "" : value, Buffer, Size);
}

namespace {
// A configuration or messages file whose name does not fit is refused as
// one that cannot be opened.
uint32_t RefuseConfigName(const char *Name, uint32_t Status)
{
    VudLogMessage(VUD_LOG_ERROR, "Can't open config file '%s'.\n", Name);
    return Status;
}
}  // namespace

uint32_t GetExitMessage(VUD_LIST *DeviceList, char *Buffer, uint32_t Size)
{
    if (DeviceList == nullptr || Buffer == nullptr || Size == 0) {
        return VUD_INVALID_PARAMETER;
    }
    const char *action = VudGetExitResetAction(DeviceList);
    if (action == nullptr || action[0] == '\0') {
        return VUD_SUCCESS;
    }
    bool next = false;
    uint32_t status = VudIsNextUpdateAvailable(DeviceList, &next);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("VudIsNextUpdateAvailable", status);
        return status;
    }
    if (next) {
        std::snprintf(Buffer, Size,
                      "Please %s your system now and run the NVM update utility again to complete the update. "
                      "Failure to do so will result in an incomplete NVM update.\n",
                      action);
    } else {
        std::snprintf(Buffer, Size, "A %s is required to complete the update process.\n", action);
    }
    return VUD_SUCCESS;
}

namespace {
// The name of the configuration file the last ReadConfigFile read.
char g_configName[ROMSMITH_FILE_NAME_SIZE] = "";
}  // namespace

const char *_ConfigFileName(void) { return g_configName; }

uint32_t ReadConfigFile(VUD_LIST *ConfigList)
{
    g_configName[0] = '\0';
    bool rollback = IsCommandParamPresent("r");
    if (!IsCommandParamPresent("c") && !IsCommandParamPresent("u") && !rollback && !IsInteractiveMode()) {
        VudLogMessage(VUD_LOG_INFO, "Config file will not be read.\n");
        return VUD_SUCCESS;
    }
    if (ConfigList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    char name[ROMSMITH_FILE_NAME_SIZE] = "";
    const char *configFile = GetCommandStringParam("c");
    bool whole = true;
    if (configFile != nullptr) {
        whole = _VudCopyFilePath(configFile, name, sizeof(name));
    } else if (rollback) {
        // The MAC address names a directory: only 12 hexadecimal digits may
        // reach the path. The backup wrote that directory under the MAC in
        // upper case; -m matches a device without regard to case, and so
        // finds its backup the same way.
        uint8_t mac[6] = {};
        if (!_VudParseMacAddressText(GetCommandStringParam("m"), mac)) {
            VudLogMessage(VUD_LOG_ERROR, "MAC address format is incorrect.\n");
            return VUD_BAD_COMMAND_PARAMETER;
        }
        char directory[13] = "";
        _VudFormatBackupDirectoryName(mac, directory, sizeof(directory));
        std::snprintf(name, sizeof(name), "%s/%s", directory, VUD_ROLLBACK_CONFIG_NAME);
        whole = _VudPrependArchivePath(name, sizeof(name));
    } else {
        _VudCopyText(name, sizeof(name), "romsmith.cfg");
        whole = _VudPrependArchivePath(name, sizeof(name));
    }
    if (!whole) {
        return RefuseConfigName(name, VUD_CONFIG_FILE_ERROR);
    }
    _VudCopyText(g_configName, sizeof(g_configName), name);
    uint32_t status = VudReadConfigFile(name, ConfigList, VUD_CONFIG_KIND_TEXT);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("VudReadConfigFile", status);
        return status;
    }
    VudLogMessage(VUD_LOG_INFO, "Config file read.\n");
    return VUD_SUCCESS;
}

uint32_t SetNvmSettingsFilePath(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    char name[ROMSMITH_FILE_NAME_SIZE];
    if (!_GetOptionFileName("nvmsettings", name, sizeof(name))) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open NVM settings file '%s'.\n", name);
        return VUD_FILE_ACCESS_FAILED;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device != nullptr) {
            _VudCopyText(device->NvmSettingsFilePath, sizeof(device->NvmSettingsFilePath), name);
        }
    }
    return VUD_SUCCESS;
}

uint32_t LoadCustomMessages(void)
{
    char name[ROMSMITH_FILE_NAME_SIZE];
    uint32_t status = _GetOptionFileName("messages", name, sizeof(name))
                          ? VudLoadMessagesFromFile(name, VUD_MESSAGES_FILE_TEXT)
                          : RefuseConfigName(name, VUD_CUSTOM_MESSAGES_ERROR);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("VudLoadMessagesFromFile", status);
        VudLogMessage(VUD_LOG_ERROR, "Messages file not specified.\n");
    }
    return status;
}

uint32_t GetConfigurationEnvVariableValue(void)
{
    char value[101] = "";
    if (KepGetEnvironmentVariable("YUK_CONFIG", value, sizeof(value)) == nullptr) {
        VudDebugPrint("Env variable YUK_CONFIG is not set.\n");
        return 0;
    }
    _VudTrimLeft(value, " \t");
    _VudTrimRight(value, " \t");
    if (!QelIsHexString(value)) {
        VudDebugPrint("Env variable YUK_CONFIG is not a hex value. Skipping execution customization.\n");
        return 0;
    }
    uint32_t word = 0;
    if (_VudConvertHexStringToUint32(value, &word) != 0) {
        return 0;
    }
    VudDebugPrint("Value store in enviromental variable YUK_CONFIG is %X.\n", word);
    return word;
}
