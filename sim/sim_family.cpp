// The table of family device models; each family fills its row.
#include <cstring>

#include "sim_family.h"
#include "sim_fw40.h"

namespace {
// Resolves a family name to its row of handlers by an exact, case-sensitive match. Only the 40g
// row has handlers, so a caller must test a pointer before calling through it.
const SimFamilyModel kFamilies[] = {
    {"1g", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"10g", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"40g", SimFw40ReadRegister, SimFw40WriteRegister, nullptr, nullptr, nullptr, SimFw40CreateState,
     SimFw40ReleaseState},
    {"100g", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
} // namespace

const SimFamilyModel *SimFamilyFind(const char *family)
{
    if (family == nullptr) {
        return nullptr;
    }
    for (const auto &model : kFamilies) {
        if (std::strcmp(model.family, family) == 0) {
            // Points into the static table, so the caller must not free it.
            return &model;
        }
    }
    return nullptr;
}
