// Statuses of the update library: one unsigned 32-bit value. 0 success; 1 to
// 51 the error codes, which are also the update tool's exit codes and have
// texts in the error table (vud_messages.h); 100 and above are internal and
// become an exit code only through a fallback of the calling step. The rows
// are in vud_statuses.inc.
#pragma once

#include <cstddef>
#include <cstdint>

#define VUD_STATUS_ROW(Name, Value) inline constexpr uint32_t Name = Value;
#include "vud_statuses.inc"
#undef VUD_STATUS_ROW

// Every status with its name, in row order: for the compile-time check below
// and for tests.
struct VUD_STATUS_NAME {
    const char *Name;
    uint32_t Value;
};

#define VUD_STATUS_ROW(Name, Value) {#Name, Value},
inline constexpr VUD_STATUS_NAME VudStatusNames[] = {
#include "vud_statuses.inc"
};
#undef VUD_STATUS_ROW

inline constexpr size_t VUD_STATUS_NAME_COUNT = sizeof(VudStatusNames) / sizeof(VudStatusNames[0]);

// A caller compares a status with one name; two names of one value would let
// two callers disagree about what the value means.
constexpr bool VudNoStatusValueIsNamedTwice()
{
    for (size_t i = 0; i < VUD_STATUS_NAME_COUNT; ++i) {
        for (size_t j = i + 1; j < VUD_STATUS_NAME_COUNT; ++j) {
            if (VudStatusNames[i].Value == VudStatusNames[j].Value) {
                return false;
            }
        }
    }
    return true;
}
static_assert(VudNoStatusValueIsNamedTwice(), "two update-library status names share one value");

// The status as an error code: an error code (below 100) as it is, an
// internal status as the step's fallback.
[[nodiscard]] uint32_t VudStatusToErrorCode(uint32_t Status, uint32_t Fallback);
