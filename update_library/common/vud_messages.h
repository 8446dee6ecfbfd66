// The update library's user-facing texts: the error table (one text per
// error code, which are also the update tool's exit codes) and the status
// table (short device and module states of the inventory table and the
// reports), with their lookup and the replacement of texts for one run.
#pragma once

#include <cstdint>

#include "vud_status.h"

// Ids of the status table.
#define VUD_STATUS_UP_TO_DATE 0u
#define VUD_STATUS_ACCESS_ERROR 1u
#define VUD_STATUS_NOT_SUPPORTED 2u
#define VUD_STATUS_NOT_FOUND 3u
#define VUD_STATUS_UPDATE_AVAILABLE 4u
#define VUD_STATUS_UPDATE_NOT_AVAILABLE 5u
#define VUD_STATUS_UPDATE_SUCCESS 6u
#define VUD_STATUS_UPDATE_FAIL 7u
#define VUD_STATUS_UPDATE_SKIP 8u
#define VUD_STATUS_RECOVERY_AVAILABLE 9u
#define VUD_STATUS_RECOVERY_NOT_AVAILABLE 10u
#define VUD_STATUS_RECOVERY_SUCCESS 11u
#define VUD_STATUS_RECOVERY_FAIL 12u
#define VUD_STATUS_RECOVERY_SKIP 13u
#define VUD_STATUS_SREV_MISMATCH_FAIL 14u
#define VUD_STATUS_DEVICE_REQUIRES_OEM_RSB 15u
#define VUD_STATUS_PENDING_REBOOT 16u

// Table kinds of VudGetMessage and _VudSetMessage.
#define VUD_MESSAGE_KIND_ERROR 0u
#define VUD_MESSAGE_KIND_STATUS 1u

// Id of the row that ends a table (its text is empty).
#define VUD_MESSAGE_END_ID 999u

// One table row. Text is a built-in default, or a copy allocated by a
// replacement when Owned is set.
typedef struct {
    uint32_t Id;
    uint8_t Owned;
    const char *Text;
} VUD_MESSAGE;

// Scratch records of a custom messages file: one entry per replaceable row,
// cleared (texts empty, ids set) before every read. An entry with an empty
// text leaves the table's text in place.
#define VUD_CUSTOM_ERROR_COUNT 31u
#define VUD_CUSTOM_ERROR_TEXT_MAX 1024u
#define VUD_CUSTOM_STATUS_COUNT 17u
#define VUD_CUSTOM_STATUS_TEXT_MAX 42u
#define VUD_CUSTOM_STATUS_TEXT_SIZE 44u

typedef struct {
    uint32_t Id;
    char Text[VUD_CUSTOM_ERROR_TEXT_MAX + 1];
} VUD_CUSTOM_ERROR_ENTRY;

typedef struct {
    VUD_CUSTOM_ERROR_ENTRY Entries[VUD_CUSTOM_ERROR_COUNT];
} VUD_CUSTOM_ERROR_MESSAGES;

typedef struct {
    uint32_t Id;
    char Text[VUD_CUSTOM_STATUS_TEXT_SIZE];
} VUD_CUSTOM_STATUS_ENTRY;

typedef struct {
    VUD_CUSTOM_STATUS_ENTRY Entries[VUD_CUSTOM_STATUS_COUNT];
} VUD_CUSTOM_STATUS_MESSAGES;

// Text of row Id of table Kind, owned by the table; the empty text for an id
// without a row, and (with a debug line) for an unknown kind. Never null.
const char *VudGetMessage(uint32_t Kind, uint32_t Id);

// Replaces the text of row Id of table Kind by a copy of Text. 0; 1 when the
// table has no row Id; 101 for another kind or a null text; 103 when the
// copy cannot be allocated.
[[nodiscard]] uint32_t _VudSetMessage(uint32_t Kind, uint32_t Id, const char *Text);

// Puts every non-empty text of the error record, then of the status record,
// into its row. The first failure is returned; 101 for a missing record.
[[nodiscard]] uint32_t _VudMergeMessages(const VUD_CUSTOM_STATUS_MESSAGES *StatusRecord,
                           const VUD_CUSTOM_ERROR_MESSAGES *ErrorRecord);

// Frees every replaced text of both tables and puts the defaults back.
void VudFreeCustomMessages(void);

// Sets the ids of both records in table order and empties their texts.
void _VudClearCustomMessages(VUD_CUSTOM_STATUS_MESSAGES *StatusRecord, VUD_CUSTOM_ERROR_MESSAGES *ErrorRecord);

// The rows of table Kind in stored order, ending with the row of id 999;
// null for another kind.
const VUD_MESSAGE *_VudGetMessageTable(uint32_t Kind);
