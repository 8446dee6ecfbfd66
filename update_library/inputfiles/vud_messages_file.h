// The custom messages file: replacement texts for rows of the error and
// status tables, read through the markup engine in its messages mode and
// merged over the built-in texts for one run.
//
// Format (one keyword per line, ";" starts a comment):
//   MESSAGES VERSION: 1.0.0          (required; 1.0.0 or 1.1.0)
//   BEGIN ERRORS
//   VUD_LOCK_INSTANCE_ERROR: <text of at most 1,024 characters>
//   END ERRORS
//   BEGIN STATUSES
//   UP_TO_DATE: <text of at most 42 characters>
//   END STATUSES
// PENDING_REBOOT needs version 1.1.0 or later.
#pragma once

#include <cstdint>
#include <cstdio>

#include "vud_messages.h"

// Kind of VudLoadMessagesFromFile: a text file.
#define VUD_MESSAGES_FILE_TEXT 0u

// Reads FileName and merges its texts over the tables. 0; 101 without a
// name; 1 for another kind; 27 when the file cannot be read or is invalid;
// the merge's status when merging fails.
[[nodiscard]] uint32_t VudLoadMessagesFromFile(const char *FileName, uint32_t Kind);

// Reads FileName into the two records (both passes). 0 or 27.
[[nodiscard]] uint32_t _VudReadMessageFileText(const char *FileName, VUD_CUSTOM_STATUS_MESSAGES *StatusRecord,
                                 VUD_CUSTOM_ERROR_MESSAGES *ErrorRecord);
// The same two passes over an open stream (left open), which the file
// reader uses after opening the file; the fuzz target feeds it from memory.
[[nodiscard]] uint32_t _VudReadMessagesStream(FILE *File, VUD_CUSTOM_STATUS_MESSAGES *StatusRecord,
                                              VUD_CUSTOM_ERROR_MESSAGES *ErrorRecord);

// Version pass over an open messages file; leaves it rewound. 0 or 27.
[[nodiscard]] uint32_t _VudGetMessagesVersion(FILE *File);
