// The markup engine: every text input file of the update library is
// described by static keyword tables (VUD_MARKUP records) and read by this
// engine. A section-opening record points to the table of its section; the
// engine keeps a stack of open sections, matches each word against the
// current section only, stores values, calls handlers and validates a
// section when it closes, with every keyword valid and required only within
// ranges of file versions. Five parse modes cover the messages file, the
// configuration file, the EEPROM map and NVM settings files, and two XML
// dialects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "vud_list.h"
#include "vud_status.h"

// Called after a value has been stored: (reference to the value text, count
// 1, destination). A header-attribute section's opening handler is called
// with (null, 0, null).
typedef uint32_t (*VUD_MARKUP_HANDLER)(char **ValueText, uint32_t Count, void *Destination);

// One keyword record; a table is an array of them ended by a record of kind
// VUD_MARKUP_KIND_END.
typedef struct VUD_MARKUP {
    uint32_t Kind;
    const char *Keyword;  // for a group reference: the referenced table
    uint32_t RequiredFrom[3];
    uint32_t RequiredTo[3];
    uint32_t ValidFrom[3];
    uint32_t ValidTo[3];
    uint32_t ValueType;
    void *Destination;  // type 11: the section's table; header record: the attribute table
    uint32_t Size;
    uint32_t ValueRequired;
    const char *Requires;  // up to three keywords joined by ";"
    VUD_MARKUP_HANDLER Handler;
    char *ValueText;
    uint8_t Found;
    uint8_t ValuePresent;
} VUD_MARKUP;

static_assert(sizeof(void *) != 8 || sizeof(VUD_MARKUP) == 120, "VUD_MARKUP is a 120-byte record");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, Keyword) == 8, "VUD_MARKUP layout");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, RequiredFrom) == 16, "VUD_MARKUP layout");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, ValidFrom) == 40, "VUD_MARKUP layout");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, ValueType) == 64, "VUD_MARKUP layout");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, Destination) == 72, "VUD_MARKUP layout");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, Size) == 80, "VUD_MARKUP layout");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, Requires) == 88, "VUD_MARKUP layout");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, Handler) == 96, "VUD_MARKUP layout");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, ValueText) == 104, "VUD_MARKUP layout");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, Found) == 112, "VUD_MARKUP layout");
static_assert(sizeof(void *) != 8 || offsetof(VUD_MARKUP, ValuePresent) == 113, "VUD_MARKUP layout");

// Record kinds.
#define VUD_MARKUP_KIND_RAW_LINE 0u
#define VUD_MARKUP_KIND_KEYWORD 9u
#define VUD_MARKUP_KIND_GROUP 10u
#define VUD_MARKUP_KIND_HEADER 12u
#define VUD_MARKUP_KIND_END 15u

// Value types.
#define VUD_MARKUP_TYPE_IGNORE 1u
#define VUD_MARKUP_TYPE_BOOL 2u
#define VUD_MARKUP_TYPE_INT32 3u
#define VUD_MARKUP_TYPE_HEX32 6u
#define VUD_MARKUP_TYPE_HEX16 7u
#define VUD_MARKUP_TYPE_HEX8 8u
#define VUD_MARKUP_TYPE_TEXT 9u
#define VUD_MARKUP_TYPE_HANDLER_TEXT 10u
#define VUD_MARKUP_TYPE_OPEN_SECTION 11u
#define VUD_MARKUP_TYPE_CLOSE_SECTION 13u
#define VUD_MARKUP_TYPE_END_OF_OPENING 14u
#define VUD_MARKUP_TYPE_END 15u

// Parse modes.
#define VUD_MARKUP_MODE_MESSAGES 1u
#define VUD_MARKUP_MODE_CONFIG 2u
#define VUD_MARKUP_MODE_NVM_MAP 3u
#define VUD_MARKUP_MODE_OEM_XML 4u
#define VUD_MARKUP_MODE_COMPONENT_XML 5u

// Statuses of the engine, besides VUD_SUCCESS, VUD_INVALID_PARAMETER,
// VUD_SYNTAX_ERROR, VUD_END_OF_FILE and VUD_BUFFER_TOO_SMALL.
#define VUD_MARKUP_INVALID_VERSION 2u
#define VUD_MARKUP_UNCLOSED_SECTION 104u
#define VUD_MARKUP_NOT_FOUND 130u
#define VUD_MARKUP_REQUIRED_MISSING 133u
#define VUD_MARKUP_RAW_LINE 134u
#define VUD_MARKUP_NO_SECTION 150u

// The size of the analyzers' value buffers.
#define VUD_MARKUP_VALUE_SIZE 1076u

[[nodiscard]] uint32_t _VudParseMarkupFile(FILE *File, VUD_MARKUP *TopTable, uint32_t Mode);

void _VudSetFileVersion(uint32_t Major, uint32_t Minor, uint32_t Build);
void _VudGetFileVersion(uint32_t *Major, uint32_t *Minor, uint32_t *Build);
uint8_t _VudVersionPass(bool Set, uint8_t Value);
// The messages-file reader's own version store and pass switch, which the
// engine reads instead in the messages mode.
void _VudSetMessagesFileVersion(uint32_t Major, uint32_t Minor, uint32_t Build);
void _VudGetMessagesFileVersion(uint32_t *Major, uint32_t *Minor, uint32_t *Build);
uint8_t _VudMessagesVersionPass(bool Set, uint8_t Value);

void _VudClearMarkupFlags(VUD_MARKUP *Table);
[[nodiscard]] uint32_t _VudProcessMarkupRecord(VUD_MARKUP *Record);
[[nodiscard]] uint32_t _VudProcessMarkupWord(VUD_MARKUP *Record, const char *Word, char *ValueBuffer);
[[nodiscard]] uint32_t _VudMatchMarkupInSection(const char *Word, VUD_LIST *SectionStack, VUD_MARKUP **Record);
[[nodiscard]] uint32_t _VudMatchXmlMarkupInSection(const char *Word, VUD_LIST *SectionStack, VUD_MARKUP **Record);
[[nodiscard]] uint32_t _VudCloseHeaderSection(VUD_LIST *SectionStack, const char *Text);
[[nodiscard]] uint32_t _VudHandleCloseSection(VUD_MARKUP *Table);
[[nodiscard]] uint32_t _VudCheckMarkupVersion(const VUD_MARKUP *Record);
void _VudCheckMarkupRequires(VUD_MARKUP *Table, uint32_t Index);
[[nodiscard]] uint32_t _VudMarkupAddressRemoveItems(VUD_LIST *SectionStack, VUD_LIST_NODE *Node);

// Test support: version stores 0.0.0, passes off, mode cleared.
void _VudResetMarkupStateForTest(void);
