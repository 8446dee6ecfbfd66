// The refusal of an output file that is one of the run's own inputs: a log
// (-l) or a result file (-o) written over the configuration, an image the
// configuration names, the messages, NVM settings or update file would
// destroy what the run reads. Files are compared by identity (the same
// file whatever name or link leads there), before the log is opened.
#include <cstdio>
#include <string>
#include <vector>

#include "cmdparse.h"
#include "kephost.h"
#include "vud_config_file.h"
#include "vud_list.h"
#include "vud_status.h"
#include "yuk.h"

namespace {

void AddPath(std::vector<std::string> &Inputs, const char *Path)
{
    if (Path != nullptr && Path[0] != '\0') {
        Inputs.emplace_back(Path);
    }
}

void AddOptionFile(std::vector<std::string> &Inputs, const char *Option)
{
    char name[ROMSMITH_FILE_NAME_SIZE] = "";
    if (IsCommandParamPresent(Option) && _GetOptionFileName(Option, name, sizeof(name))) {
        AddPath(Inputs, name);
    }
}

void AddSectionFiles(std::vector<std::string> &Inputs, VUD_LIST *Sections)
{
    for (VUD_LIST_NODE *node = VudListGetHead(Sections); node != nullptr; node = VudListGetNext(node)) {
        auto *section = static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(node));
        if (section != nullptr) {
            AddPath(Inputs, section->ImagePath);
            AddPath(Inputs, section->UtilityImagePath);
        }
    }
}

// The files the configuration names. It is read here as the run will read
// it; before the log is open, nothing of this reading shows.
void AddConfiguredFiles(std::vector<std::string> &Inputs)
{
    VUD_LIST configs;
    VudListInitialize(&configs);
    if (ReadConfigFile(&configs) == VUD_SUCCESS) {
        for (VUD_LIST_NODE *node = VudListGetHead(&configs); node != nullptr; node = VudListGetNext(node)) {
            auto *device = static_cast<VUD_CONFIG_DEVICE *>(VudListGetItemData(node));
            if (device == nullptr) {
                continue;
            }
            for (const char *path : {device->NvmImagePath, device->EepImagePath, device->OromImagePath,
                                     device->NetlistImagePath, device->RoImagePath, device->EepSettingsPath,
                                     device->EepromMapPath}) {
                AddPath(Inputs, path);
            }
            AddSectionFiles(Inputs, &device->PhyList);
            AddSectionFiles(Inputs, &device->IdEepromList);
        }
    }
    VudFreeConfigList(&configs);
}

}  // namespace

uint32_t _RefuseOutputNamingAnInput(void)
{
    const struct {
        const char *Option;
        const char *Refusal;  // the line of a file that cannot be opened
        uint32_t Status;
    } outputs[] = {
        {"l", "Can't open log file (%s).\n", VUD_LOG_FILE_ERROR},
        {"o", "Can't open result file '%s'.\n", VUD_RESULTANT_FILE_ERROR},
    };
    std::vector<std::string> inputs;
    bool gathered = false;
    for (const auto &output : outputs) {
        char name[ROMSMITH_FILE_NAME_SIZE] = "";
        if (!IsCommandParamPresent(output.Option) || !_GetOptionFileName(output.Option, name, sizeof(name)) ||
            name[0] == '\0') {
            continue;
        }
        if (!gathered) {
            AddConfiguredFiles(inputs);
            AddPath(inputs, _ConfigFileName());
            AddOptionFile(inputs, "messages");
            AddOptionFile(inputs, "nvmsettings");
            AddOptionFile(inputs, "u");
            gathered = true;
        }
        for (const std::string &input : inputs) {
            if (KepIsSameFile(name, input.c_str())) {
                std::printf("Output file %s is an input file of this run.\n", name);
                std::printf(output.Refusal, name);
                std::fflush(stdout);
                return output.Status;
            }
        }
    }
    return VUD_SUCCESS;
}
