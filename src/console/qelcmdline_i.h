// Table-driven command-line parser of both programs. A caller describes its
// options in a table, parses once, then reads the outcome from the table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelstatus.h"

// Option types.
#define QEL_OPTION_END 0u
#define QEL_OPTION_FLAG 1u
#define QEL_OPTION_NUMBER 2u
#define QEL_OPTION_HEX 3u
#define QEL_OPTION_STRING 4u
#define QEL_OPTION_OPTIONAL_STRING 5u
#define QEL_OPTION_VALUE_LIST 6u
#define QEL_OPTION_SUB_OPTIONS 7u
#define QEL_OPTION_LIST_DECIMAL 8u
#define QEL_OPTION_LIST_HEX 9u
#define QEL_OPTION_LIST_STRING 10u
#define QEL_OPTION_STRICT_NUMBER 11u

// Option record states besides the failure statuses.
#define QEL_OPTION_STATE_NOT_GIVEN 0
#define QEL_OPTION_STATE_GIVEN 1

// Token store limits.
#define QEL_COMMAND_TOKEN_SLOTS 256u
#define QEL_COMMAND_TOKEN_SIZE 8192u

typedef struct QEL_COMMAND_OPTION {
    const char *Name;                     // typed after the leading "-" or "/"
    uint32_t Type;                        // QEL_OPTION_*; 0 ends a table
    int32_t State;                        // 0 not given, 1 given, else the failing status
    uint32_t Minimum;                     // lowest value / fewest list entries; 0 = none
    uint64_t Value;                       // before: maximum (0 = none); after: the result
    uint64_t ConflictMask;                // options sharing a bit exclude each other
    struct QEL_COMMAND_OPTION *SubTable;  // value list / sub-option list
    const char *Condition;                // kept for the caller; never read here
} QEL_COMMAND_OPTION;

typedef QEL_COMMAND_OPTION QEL_COMMAND_OPTION_TABLE[];

static_assert(sizeof(QEL_COMMAND_OPTION) == 56, "option record layout");
static_assert(offsetof(QEL_COMMAND_OPTION, Type) == 8, "option record layout");
static_assert(offsetof(QEL_COMMAND_OPTION, State) == 12, "option record layout");
static_assert(offsetof(QEL_COMMAND_OPTION, Minimum) == 16, "option record layout");
static_assert(offsetof(QEL_COMMAND_OPTION, Value) == 24, "option record layout");
static_assert(offsetof(QEL_COMMAND_OPTION, ConflictMask) == 32, "option record layout");
static_assert(offsetof(QEL_COMMAND_OPTION, SubTable) == 40, "option record layout");
static_assert(offsetof(QEL_COMMAND_OPTION, Condition) == 48, "option record layout");

// Tokenizes the argument vector, validates the table and matches the
// options. 0, 1 (null table or vector) or a QEL_STATUS_PARSE_* /
// QEL_STATUS_OUT_OF_RANGE status. Texts left in Value fields point into the
// parser's token store and stay valid until the next parse.
[[nodiscard]] KEP_STATUS QelParseCommandLine(int32_t ArgumentCount, char **Arguments, QEL_COMMAND_OPTION *Table);

// Error position of the last parse (indexes 0xFFFFFFFF and token null when
// none). Copies only when all three pointers are given; returns 0.
[[nodiscard]] KEP_STATUS QelGetCommandLineError(uint32_t *OptionIndex, uint32_t *ConflictIndex, char **ErrorToken);

// Index of the first record named Name (no regard to case, one leading "-"
// or "/" dropped), else the index of the end record; 0 for null arguments or
// an empty table.
uint32_t QelFindCommandOption(const char *Name, const QEL_COMMAND_OPTION *Table);

// True when the named option was given; stores its index.
bool QelIsCommandOptionPresent(const char *Name, const QEL_COMMAND_OPTION *Table, uint32_t *Index);
