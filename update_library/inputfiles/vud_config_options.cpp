// Value handlers of the configuration file's option keywords: PBA, MODE,
// RESET TYPE, FEATURES, EEPLAYOUT, PRESERVATION and VERSION COMPARE.
#include <cstring>
#include <string>
#include <vector>

#include "vud_config_internal.h"
#include "vud_log.h"
#include "vud_markup.h"
#include "vud_scanner.h"
#include "vud_status.h"
#include "vud_string.h"

namespace {

const char *Text(char **Value) { return _VudConfigValueText(Value); }

int Line(void) { return static_cast<int>(_VudGetLineNumber()); }

std::vector<std::string> Words(const char *Text) { return _VudConfigWords(Text); }

struct WordValue {
    const char *Word;
    uint32_t Value;
};

bool LookUp(const WordValue *Table, size_t Count, const std::string &Word, uint32_t *Value)
{
    for (size_t i = 0; i < Count; i++) {
        if (Word == Table[i].Word) {
            *Value = Table[i].Value;
            return true;
        }
    }
    return false;
}

const WordValue kResetWords[] = {
    {"PHY", VUD_CONFIG_RESET_PHY},   {"HICR", VUD_CONFIG_RESET_HICR},   {"BMC", VUD_CONFIG_RESET_BMC},
    {"REBOOT", VUD_CONFIG_RESET_REBOOT}, {"POWER", VUD_CONFIG_RESET_POWER},
};

const WordValue kGpioFeatures[] = {
    {"DOUBLE_REBOOT_GPIO0", 0x01}, {"DOUBLE_REBOOT_GPIO1", 0x02}, {"DOUBLE_REBOOT_GPIO2", 0x04},
    {"DOUBLE_REBOOT_GPIO3", 0x08}, {"DOUBLE_REBOOT_GPIO4", 0x10}, {"DOUBLE_REBOOT_GPIO5", 0x20},
};

const WordValue kEepromLayouts[] = {
    {"Q61", 1}, {"Q64", 2}, {"DUAL_Q73", 3}, {"QUAD_Q73", 4}, {"Q70", 5},
    {"Q71", 6}, {"J46", 7}, {"J23", 9},      {"Z35", 10},
};

const WordValue kPreservations[] = {
    {"FULL", VUD_CONFIG_PRESERVE_FULL},
    {"SELECTIVE", VUD_CONFIG_PRESERVE_SELECTIVE},
    {"MANUFACTURING DEFAULTS", VUD_CONFIG_PRESERVE_MANUFACTURING},
    {"NONE", VUD_CONFIG_PRESERVE_NONE},
};

template <size_t N>
bool LookUp(const WordValue (&Table)[N], const std::string &Word, uint32_t *Value)
{
    return LookUp(Table, N, Word, Value);
}

}  // namespace

uint32_t _GetPba(char **Value, uint32_t, void *)
{
    std::string text = Text(Value);
    if (text.size() != 6 && text.size() != 10) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: 'PBA' size incorrect.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    if (text.size() == 10 && text[6] != '-') {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: 'PBA' format incorrect.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    _VudCopyText(g_configStaging.Pba, sizeof(g_configStaging.Pba), text.c_str());
    return 0;
}

uint32_t _GetMode(char **Value, uint32_t, void *)
{
    std::vector<std::string> words = Words(Text(Value));
    uint8_t mode = 0;
    for (const std::string &word : words) {
        if (word == "UpdateDevices") {
            mode |= VUD_CONFIG_MODE_UPDATE;
        } else if (word == "RecoveryDevices") {
            mode |= VUD_CONFIG_MODE_RECOVERY;
        } else {
            mode = 0;
            break;
        }
    }
    if (mode == 0) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: 'MODE' value incorrect.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    g_configStaging.Mode = mode;
    return 0;
}

uint32_t _GetResetType(char **Value, uint32_t, void *)
{
    uint32_t bits = 0;
    uint32_t result = 0;
    for (const std::string &word : Words(Text(Value))) {
        uint32_t bit = 0;
        if (word == "NONE") {
            bits = 0;
            break;
        }
        if (LookUp(kResetWords, word, &bit)) {
            bits |= bit;
        } else if (word == "DELAYED_REBOOT") {
            if (_VudConfigFileVersionNumber() < 1017000u) {
                VudLogMessage(VUD_LOG_ERROR,
                              "Reset type 'DELAYED_REBOOT' is supported from config file version %d.%d.%d.\n", 1, 17,
                              0);
                result = VUD_CONFIG_FILE_ERROR;
            } else {
                bits |= VUD_CONFIG_RESET_DELAYED_REBOOT;
            }
        } else if (word == "LINK") {
            VudLogMessage(VUD_LOG_ERROR,
                          "Config file line %d: Link reset is not supported in this version of the Romsmith tool. "
                          "Please use version 1.32.19.0 or older with this config file.\n",
                          Line());
            g_configStaging.ResetType = 0;
            return VUD_CONFIG_FILE_ERROR;
        } else {
            VudLogMessage(VUD_LOG_ERROR, "Config file line %d: 'RESET TYPE' value incorrect.\n", Line());
            g_configStaging.ResetType = 0;
            return VUD_CONFIG_FILE_ERROR;
        }
    }
    if ((bits & VUD_CONFIG_RESET_POWER) != 0) {
        bits = VUD_CONFIG_RESET_POWER;
    } else if ((bits & VUD_CONFIG_RESET_REBOOT) != 0) {
        bits = VUD_CONFIG_RESET_REBOOT;
    }
    g_configStaging.ResetType = bits;
    return result;
}

uint32_t _GetFeatures(char **Value, uint32_t, void *)
{
    std::string text = Text(Value);
    uint32_t bits = 0;
    if (text == "DOUBLE_REBOOT") {
        g_configStaging.Features = 0x20;
        return 0;
    }
    if (LookUp(kGpioFeatures, text, &bits)) {
        if (_VudConfigFileVersionNumber() >= 1010000u) {
            g_configStaging.Features = bits;
            return 0;
        }
        uint32_t major = 0, minor = 0, build = 0;
        _VudGetFileVersion(&major, &minor, &build);
        VudLogMessage(VUD_LOG_ERROR,
                      "Config file line %d: 'FEATURES' value is incorrect for this configuration file version "
                      "(%d.%d.%d).\n",
                      Line(), (int)major, (int)minor, (int)build);
        return VUD_SYNTAX_ERROR;
    }
    VudLogMessage(VUD_LOG_ERROR, "Config file line %d: 'FEATURES' value incorrect.\n", Line());
    return VUD_SYNTAX_ERROR;
}

uint32_t _GetEepLayout(char **Value, uint32_t, void *)
{
    uint32_t layout = 0;
    if (!LookUp(kEepromLayouts, Text(Value), &layout)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: 'EEPLAYOUT' value incorrect.\n", Line());
        g_configStaging.EepromLayout = 0;
        return VUD_CONFIG_FILE_ERROR;
    }
    g_configStaging.EepromLayout = layout;
    return 0;
}

uint32_t _GetPreservation(char **Value, uint32_t, void *)
{
    uint32_t mode = 0;
    if (!LookUp(kPreservations, Text(Value), &mode)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: 'PRESERVATION' value incorrect.\n", Line());
        return VUD_SYNTAX_ERROR;
    }
    g_configStaging.Preservation = mode;
    return 0;
}

uint32_t _GetVersionCompare(char **Value, uint32_t, void *)
{
    if (std::strcmp(Text(Value), "FW") != 0) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Config file line %d: 'VERSION COMPARE' value incorrect. Allowed values: FW\n", Line());
        return VUD_SYNTAX_ERROR;
    }
    g_configStaging.VersionCompare = VUD_CONFIG_VERSION_COMPARE_FW;
    return 0;
}
