// The port tool's printer, debug log and text routines.
//
// KordFprintf prints a printf-like format in which a conversion may be a
// wrapping column: "%#29s" wraps its text at width 29, "%#11@-,@s" prefers
// to break after "-" or ",", and "%!02d" consumes its argument without
// printing it. A row whose column continues is printed over several lines,
// the other columns on the first line only.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "kord_status.h"

// Category of the routine-entry lines the tool writes straight to the
// access layer's debug print.
constexpr uint32_t KORD_TRACE_CATEGORY = 0x8000u;
// Categories of the tool's own debug log.
constexpr uint32_t KORD_DEBUG_FAILURE = 1u;           // failures and notes
constexpr uint32_t KORD_DEBUG_COMMAND_DUMP = 128u;    // firmware command dumps
constexpr uint32_t KORD_DEBUG_COMMAND_FAILURE = 130u; // firmware command failures
// Mask bit that echoes the tool's debug lines on standard output.
constexpr uint32_t KORD_DEBUG_ECHO = 0x40000000u;

// Limits of one conversion while a format is printed.
constexpr uint32_t KORD_FORMAT_TEXT_SIZE = 32u;
constexpr uint32_t KORD_BREAK_CHARACTERS_SIZE = 32u;  // 31 characters and the end
constexpr uint32_t KORD_CONVERSION_BUFFER_SIZE = 1024u;

// One conversion of a format: whether it prints, its printf text, the
// characters it prefers to break after, its conversion character and its
// column width (0: no wrapping).
typedef struct {
    uint8_t Output;
    char Format[KORD_FORMAT_TEXT_SIZE + 1];
    char BreakCharacters[KORD_BREAK_CHARACTERS_SIZE];
    char Conversion;
    uint32_t Width;
} KORD_PRINT_SPEC;

void KordFprintf(FILE *Stream, const char *Format, ...);
void KordPrintf(const char *Format, ...);
void KordPrintColumns(FILE *Stream, const char *Format, va_list Arguments);

// Reads the conversion that starts at Format (just after its "%") into Spec;
// returns the characters read, the conversion character included (all that
// remains when no conversion character ends it, Spec->Conversion then 0).
uint32_t KordParseConversionSpec(const char *Format, KORD_PRINT_SPEC *Spec);
// Line Line's part of Text in the column of Spec, padded to the column's
// width, into Segment (SegmentSize bytes); *Continues tells whether the
// text goes on past this line.
void KordGetWrappedSegment(const char *Text, uint32_t TextSize, const KORD_PRINT_SPEC *Spec, uint32_t Line,
                           char *Segment, uint32_t SegmentSize, bool *Continues);
// Where line Line of Text starts in a column of Spec's width.
uint32_t KordFindWrapPosition(const char *Text, uint32_t TextSize, const KORD_PRINT_SPEC *Spec, uint32_t Line);

// Writes one line to the tool's debug log when Category is enabled.
void KordDebugPrint(uint32_t Category, const char *Format, ...) __attribute__((format(printf, 2, 3)));
// Opens the tool's log "kord.log" (KORD_DEBUG_LOG) and the access layer's
// log (MOX_DEBUG_LOG) when asked; 0, or 20 when a file could not be opened.
KORD_STATUS KordOpenDebugLog(void);
void KordCloseDebugLog(void);
// The tool's debug mask (0: off).
uint32_t _KordGetDebugMask(void);

// Numbers as -set max_pwr takes them: digits, one leading "-", one "." not
// first; a null or empty text counts as a number.
bool KordIsNumber(const char *Text);
// Whether each of the first RunCount runs of decimal digits in the text
// stands for a number not above Maximum (leading zeros do not count). A
// scan of the text into fixed-size fields would silently cut a longer
// number, so callers refuse a text that fails this.
bool _KordDecimalRunsFit(const char *Text, uint32_t RunCount, uint64_t Maximum);
// Removes trailing white space in place.
void KordTrimTrailingSpaces(char *Text);
