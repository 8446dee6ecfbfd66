// Pieces the markup engine's driver, analyzers and matching share.
#pragma once

#include "vud_markup.h"

// The parse mode in force (0 outside a parse); the messages mode makes the
// version checks read the messages-file reader's store.
void _VudSetMarkupMode(uint32_t Mode);
uint32_t _VudGetMarkupMode(void);

// The keyword text of a record, "" for records that carry none.
const char *_VudMarkupKeywordText(const VUD_MARKUP *Record);
// The current section table (the stack's tail), or null.
VUD_MARKUP *_VudMarkupCurrentTable(const VUD_LIST *SectionStack);
// How the keyword matchers begin: the word and the result pointer checked,
// then the current section table taken. 0 with *Table set to the table to
// search, or the status the matcher returns (invalid parameter, syntax error
// without a section, not found in an empty table).
[[nodiscard]] uint32_t _VudMarkupTableToSearch(const char *Word, VUD_MARKUP **Record, const VUD_LIST *SectionStack,
                                 VUD_MARKUP **Table);
// Clears found and value-present of one table only.
void _VudClearMarkupTable(VUD_MARKUP *Table);
// Pushes a table on the section stack / removes the current table.
[[nodiscard]] uint32_t _VudMarkupPush(VUD_LIST *SectionStack, VUD_MARKUP *Table);
[[nodiscard]] uint32_t _VudMarkupPop(VUD_LIST *SectionStack);

// Converts a trimmed, non-empty value text by the record's type (2, 3, 6, 7,
// 8, 9) into its destination. Booleans are compared without regard to case
// when CaseFreeBool is set. Logs the type's error line on failure.
[[nodiscard]] uint32_t _VudStoreMarkupValue(VUD_MARKUP *Record, const char *Text, bool CaseFreeBool);

// The analyzers of the XML modes.
[[nodiscard]] uint32_t _VudAnalyzeXmlFile(FILE *File, VUD_LIST *SectionStack, uint32_t *LineCounter, VUD_MARKUP **Record);
[[nodiscard]] uint32_t _VudAnalyzeXmlFileNew(FILE *File, VUD_LIST *SectionStack);
// Whether Element ends the skipped element named Skipped (its name with the
// leading "<", without a trailing ">" or "/"): an XML declaration ends at an
// element ending "?>", a "<!" element at the next element ending ">", any
// other at its own self-closing element or at its closing element.
[[nodiscard]] bool _VudIsSkippedSectionEnd(const char *Skipped, const char *Element);
