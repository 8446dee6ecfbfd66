// The preservation's configuration records of the tree's families as one
// list, reached through each family's row: the 100-, 40-, 10- and 1-gigabit
// families in turn, each family's records in its search order (32 records).
#pragma once

#include <vector>

#include "kepmactypes.h"
#include "vud_family_image_rules.h"
#include "vud_preserve.h"

namespace preservetest {

constexpr uint32_t kConfigRecordCount = 32;

inline const std::vector<const VUD_DEVICE_CONFIG_RECORD *> &ConfigRecords()
{
    static const std::vector<const VUD_DEVICE_CONFIG_RECORD *> records = [] {
        std::vector<const VUD_DEVICE_CONFIG_RECORD *> all;
        for (KEP_MODULE_ID module : {KEP_MODULE_ID_100G, KEP_MODULE_ID_40G, KEP_MODULE_ID_10G, KEP_MODULE_ID_1G}) {
            const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRulesOfModule(module);
            for (uint32_t i = 0; rules != nullptr && i < rules->ConfigRecordCount; i++) {
                all.push_back(&rules->ConfigRecords[i]);
            }
        }
        return all;
    }();
    return records;
}

// Record I of the list; the list must hold it.
inline const VUD_DEVICE_CONFIG_RECORD &ConfigRecord(uint32_t I) { return *ConfigRecords().at(I); }

}  // namespace preservetest
