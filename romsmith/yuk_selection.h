// The prompts of interactive mode: the selection tables, the reading of one
// answer from standard input, and the option lines.
#pragma once

#include <cstdint>
#include <cstdio>

#define YUK_SELECTION_KEYWORD 0u
#define YUK_SELECTION_INDEX_LIST 2u
#define YUK_SELECTION_END 3u

// An index buffer: a count, then room for 20 numbers of which at most 19 are
// taken.
#define YUK_INDEX_BUFFER_SLOTS 20u
#define YUK_MAX_INDEXES 19u

typedef struct {
    uint32_t Count;
    uint32_t Indexes[YUK_INDEX_BUFFER_SLOTS];
} YUK_INDEX_BUFFER;

typedef struct {
    const char *Keyword;
    uint32_t Kind;
    uint8_t Chosen;
    YUK_INDEX_BUFFER *IndexBuffer;
} YUK_SELECTION_ENTRY;

// The three fixed tables (process-wide; their chosen flags are cleared by
// every read).
YUK_SELECTION_ENTRY *_GetFullSelectionTable(void);
YUK_SELECTION_ENTRY *_GetShortSelectionTable(void);
YUK_SELECTION_ENTRY *_GetYesNoSelectionTable(void);

// Prints the prompt and reads one answer, asking again after "Not valid
// input" until an entry is chosen. False, with nothing chosen, when the
// input ended or could not be read.
bool ReadInteractiveSelection(const char *Prompt, YUK_SELECTION_ENTRY *Table);
// Whether the entry of that keyword is chosen (for an index list, its
// keyword is null: pass null).
bool IsSelectionChosen(const YUK_SELECTION_ENTRY *Table, const char *Keyword);
// The index buffer of the chosen index-list entry, or null.
YUK_INDEX_BUFFER *_GetChosenIndexBuffer(YUK_SELECTION_ENTRY *Table);
// Prints the option line for the kinds of devices that can be updated;
// without both kinds, switches *Table to the short table.
void PrintInteractiveOptions(bool NormalDevices, bool RecoveryDevices, YUK_SELECTION_ENTRY **Table);
// A non-empty run of decimal digits.
bool IsDecimalNumber(const char *Text);

// Test support: the stream answers are read from (null: standard input).
void _SetInteractiveInputForTest(FILE *Stream);
