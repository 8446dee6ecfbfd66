// The table of family device models; each family fills its row.
#include <cstring>

#include "sim_family.h"
#include "sim_fw1.h"
#include "sim_fw10.h"
#include "sim_fw100.h"
#include "sim_fw40.h"

namespace {
const SimFamilyModel kFamilies[] = {
    {"1g", SimFw1ReadRegister, SimFw1WriteRegister, nullptr, nullptr, nullptr, SimFw1CreateState, SimFw1ReleaseState,
     0, SimFw1AdmitRegisterAccess, SimFw1ReadConfig, SimFw1WriteConfig, nullptr},
    // The 10-gigabit register map's size differs by generation: the model
    // sets each device's own (SimDeviceState::registerSpace).
    {"10g", SimFw10ReadRegister, SimFw10WriteRegister, nullptr, nullptr, nullptr, SimFw10CreateState,
     SimFw10ReleaseState, 0, nullptr, nullptr, nullptr, SimFw10Reboot},
    {"40g", SimFw40ReadRegister, SimFw40WriteRegister, SimFw40DriverNvm, SimFw40DriverCommand, SimFw40DriverRead,
     SimFw40CreateState,
     SimFw40ReleaseState, 0, nullptr, nullptr, nullptr, nullptr},
    {"100g", SimFw100ReadRegister, SimFw100WriteRegister, nullptr, nullptr, nullptr, SimFw100CreateState,
     SimFw100ReleaseState, SIM_FW100_REGISTER_SPACE, nullptr, nullptr, nullptr, nullptr},
};
} // namespace

const SimFamilyModel *SimFamilyFind(const char *family)
{
    if (family == nullptr) {
        return nullptr;
    }
    for (const auto &model : kFamilies) {
        if (std::strcmp(model.family, family) == 0) {
            return &model;
        }
    }
    return nullptr;
}
