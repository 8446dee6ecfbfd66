// Statuses of the port tool: small unsigned numbers that every routine of
// the tool returns, with the message and the process exit code of each.
// Access-layer statuses are mapped to these where they are received.
#pragma once

#include <cstdint>

typedef uint32_t KORD_STATUS;

#define KORD_STATUS_ROW(name, value, message, exitCode) constexpr KORD_STATUS name = value;
#include "kord_statuses.inc"
#undef KORD_STATUS_ROW

// Statuses without a message of their own.
constexpr KORD_STATUS KORD_SAME_SETTING_ACTIVE = 23u;    // option already active or already pending
constexpr KORD_STATUS KORD_ALREADY_PENDING = 25u;        // 100-gigabit firmware: option already pending
constexpr KORD_STATUS KORD_TLV_NOT_FOUND = 27u;          // PFA TLV missing
constexpr KORD_STATUS KORD_TLV_TOO_SHORT = 28u;          // PFA TLV too short for the new data
constexpr KORD_STATUS KORD_INCONSISTENT_NVM = 29u;       // NVM values contradict each other
constexpr KORD_STATUS KORD_SETTING_ALREADY_SET = 30u;    // the requested setting is already in effect
constexpr KORD_STATUS KORD_INVALID_NVM_POINTER = 31u;    // an NVM pointer leads nowhere

// Exit code of a status that no row names.
constexpr int32_t KORD_UNKNOWN_STATUS_EXIT_CODE = 100;

// The status's message, or "Internal error: unknown." when no row names it.
const char *KordErrorToString(KORD_STATUS Status);
// The status's exit code, or 100 when no row names it.
int32_t KordStatusToExitCode(KORD_STATUS Status);

// Number of statuses with a message (the rows of kord_statuses.inc).
uint32_t _KordGetStatusRowCount(void);
