// The diagnostics library's tests by id: the table that names every test
// id, the query for the tests an adapter supports, and the status texts
// the library's users print beside a failed test.
#pragma once

#include <cstddef>
#include <cstdint>

#include "broxapi.h"
#include "kepstatus.h"

// A row of the test-name table.
typedef struct {
    uint64_t TestId;
    const char *Name;
} BROX_TEST_NAME_ROW;

// The named test ids in id order (ids 9 and 10 have none) and the closing
// row {BROX_TEST_NAME_END, "Unknown"}.
#define BROX_TEST_NAME_ROWS 64u
#define BROX_TEST_NAME_END 0xFFFFFFFFull
extern const BROX_TEST_NAME_ROW BROX_TEST_NAME_TABLE[BROX_TEST_NAME_ROWS + 1];

// The name of a test id; "Unknown" for an id without a row (ids at or
// above 2^32 included).
const char *BroxGetTestName(uint64_t TestId);
// Whether the id has a row of the table.
bool _BroxHasTestName(uint64_t TestId);

// The tests the node's adapter supports. Count holds the capacity of Ids on
// entry and the number of ids written on return; a null Ids asks for the
// capacity to provide (BROX_SUPPORTED_TESTS_MAX, with 0xC86A0002). In
// driverless mode the library builds the list itself. A list with MAC, PHY
// or switch loopback but without the loopback test gets it appended. The
// two further values are accepted for the callers that pass them; the
// family hook takes the count and the ids alone.
KEP_STATUS BroxGetSupportedTests(BROX_ADAPTER_NODE *Node, uint32_t *Count, uint32_t *Ids, uint32_t First = 0,
                                 uint32_t Second = 0);

// The text of a status, or null; Length (when given and there is a text)
// receives its length without the terminating zero.
const char *BroxGetStatusText(KEP_STATUS Status, uint32_t *Length);
// Copies the text of a status into Buffer (bounded by *Length, always
// terminated) and sets *Length to the size that holds the text and its
// zero: 0xC86A0002 when the buffer was smaller, 0x486B6002 when the status
// has no text, 1 for a null Length.
KEP_STATUS BroxCopyStatusText(KEP_STATUS Status, char *Buffer, uint32_t *Length);
