// What the given options set in the update library (the run flags) and the
// format test of -location.
#include <cstring>

#include "cmdparse.h"
#include "kepbringup.h"
#include "vud_device.h"
#include "vud_device_runflags.h"
#include "vud_log.h"

namespace {

// Option (with sub-option) and the run flags it sets, in the order they are set.
struct RunFlagRow {
    const char *Name;
    const char *SubName;
    uint32_t Flags;
};

const RunFlagRow kRunFlags[] = {
    {"f", nullptr, VUD_RUN_SKIP_BINARY_COMPARE},
    {"P", nullptr, VUD_RUN_KEEP_OROM},
    {"b", nullptr, VUD_RUN_BACKUP},
    {"rd", nullptr, VUD_RUN_RESET_DEFAULTS},
    {"debug_save_image", nullptr, VUD_RUN_SAVE_IMAGE | VUD_RUN_SAVE_IMAGE_EXTRA},
    {"sv", nullptr, VUD_RUN_SKIP_VERIFY},
    {"r", nullptr, VUD_RUN_SKIP_BINARY_COMPARE | VUD_RUN_ROLLBACK},
    {"debug_allow_update", nullptr, VUD_RUN_ALLOW_UPDATE},
    {"debug_skip_device_excluded", nullptr, VUD_RUN_SKIP_DEVICE_EXCLUDED},
    {"debug_skip_all_excluded", nullptr, VUD_RUN_SKIP_ALL_EXCLUDED},
    {"debug_full_verify", nullptr, VUD_RUN_FULL_VERIFY},
    {"RecoveryDevices", nullptr, VUD_RUN_RECOVERY_DEVICES},
    {"UpdateDevices", nullptr, VUD_RUN_UPDATE_DEVICES},
    {"optinminsrev", nullptr, VUD_RUN_OPTIN_MINSREV},
    {"if", "vendor", VUD_RUN_IF_VENDOR},
    {"if", "devlink", VUD_RUN_IF_DEVLINK},
};


}  // namespace

uint32_t SetRunFlags(void)
{
    for (const RunFlagRow &row : kRunFlags) {
        bool given = row.SubName == nullptr ? IsCommandParamPresent(row.Name)
                                            : IsCommandSubParamPresent(row.Name, row.SubName);
        if (!given) {
            continue;
        }
        VudSetFlag(row.Flags);
        if (std::strcmp(row.Name, "RecoveryDevices") == 0) {
            VudLogMessage(VUD_LOG_INFO, "Tool works in recovery mode.\n");
        }
    }
    if (IsCommandParamPresent("RecoveryDevices")) {
        return VUD_FLAG_RECOVERY_MODE;
    }
    return IsCommandParamPresent("UpdateDevices") ? VUD_FLAG_NORMAL_MODE : 0;
}

bool IsLocationParamValid(const char *Text)
{
    if (Text == nullptr) {
        return false;
    }
    size_t length = std::strlen(Text);
    if (length < 3 || length > 6) {
        return false;
    }
    size_t colons = 0;
    size_t colon = 0;
    for (size_t i = 0; i < length; i++) {
        if (Text[i] == ':') {
            colons++;
            colon = i;
        } else if (Text[i] < '0' || Text[i] > '9') {
            return false;
        }
    }
    // One or two segment digits, then one to three bus digits.
    size_t busDigits = length - colon - 1;
    return colons == 1 && (colon == 1 || colon == 2) && busDigits >= 1 && busDigits <= 3;
}

