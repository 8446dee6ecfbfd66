// Status messages and exit codes of the port tool, searched by value.
#include "kord_status.h"

#include "kepos_debug.h"
#include "kord_device.h"

namespace {

struct KORD_STATUS_ENTRY {
    KORD_STATUS Status;
    const char *Message;
    int32_t ExitCode;
};

constexpr KORD_STATUS_ENTRY kStatusTable[] = {
#define KORD_STATUS_ROW(name, value, message, exitCode) {name, message, exitCode},
#include "kord_statuses.inc"
#undef KORD_STATUS_ROW
};

constexpr uint32_t kStatusRowCount = sizeof(kStatusTable) / sizeof(kStatusTable[0]);
static_assert(kStatusRowCount == 26, "the status table holds 26 rows");

constexpr bool StatusValuesAreUnique()
{
    for (uint32_t i = 0; i < kStatusRowCount; i++) {
        for (uint32_t j = i + 1; j < kStatusRowCount; j++) {
            if (kStatusTable[i].Status == kStatusTable[j].Status) {
                return false;
            }
        }
    }
    return true;
}
static_assert(StatusValuesAreUnique(), "each status has one row");

const KORD_STATUS_ENTRY *FindStatus(KORD_STATUS Status)
{
    for (const KORD_STATUS_ENTRY &entry : kStatusTable) {
        if (entry.Status == Status) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

const char *KordErrorToString(KORD_STATUS Status)
{
    KepDebugPrint(KORD_TRACE_CATEGORY, "Entering %s\n", __func__);
    const KORD_STATUS_ENTRY *entry = FindStatus(Status);
    return entry != nullptr ? entry->Message : "Internal error: unknown.";
}

int32_t KordStatusToExitCode(KORD_STATUS Status)
{
    KepDebugPrint(KORD_TRACE_CATEGORY, "Entering %s\n", __func__);
    const KORD_STATUS_ENTRY *entry = FindStatus(Status);
    return entry != nullptr ? entry->ExitCode : KORD_UNKNOWN_STATUS_EXIT_CODE;
}

uint32_t _KordGetStatusRowCount(void)
{
    return kStatusRowCount;
}
