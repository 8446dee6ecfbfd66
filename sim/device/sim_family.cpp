// The table of family device models; each family's emulator fills its row.
#include <cstring>

#include "sim_family.h"
#include "sim_fw1.h"
#include "sim_fw10.h"
#include "sim_fw100.h"
#include "sim_fw40.h"
#include "sim_image_command.h"

namespace {
// One row per family, each defined by the family's emulator.
const SimFamilyModel *const kFamilies[] = {&kSimFw1Model, &kSimFw10Model, &kSimFw40Model, &kSimFw100Model};
} // namespace

const SimFamilyModel *SimFamilyFind(const char *family)
{
    if (family == nullptr) {
        return nullptr;
    }
    for (const SimFamilyModel *model : kFamilies) {
        if (std::strcmp(model->family, family) == 0) {
            return model;
        }
    }
    return nullptr;
}

const SimImageCommand *SimFamilyFindImageCommand(const std::string &name)
{
    for (const SimFamilyModel *model : kFamilies) {
        for (const SimImageCommand *command = model->imageCommands; command != nullptr && command->name != nullptr;
             command++) {
            if (name == command->name) {
                return command;
            }
        }
    }
    return nullptr;
}

bool SimFamilyModuleEepromKnown(const std::string &kind)
{
    for (const SimFamilyModel *model : kFamilies) {
        if (model->moduleEepromKnown != nullptr && model->moduleEepromKnown(kind)) {
            return true;
        }
    }
    return false;
}
