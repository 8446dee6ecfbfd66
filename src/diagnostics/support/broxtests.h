// The diagnostics library's tests by id: the table that names every test
// id, the query for the tests an adapter supports, and the status texts
// the library's users print beside a failed test.
#pragma once

#include <cstddef>
#include <cstdint>

#include "broxapi.h"
#include "broxtestids.h"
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

// ---- The test dispatcher ----------------------------------------------------------------

// What the dispatcher hands a test entry besides the node.
typedef struct {
    int32_t *StopFlag;               // never null: the caller's or the dispatcher's own
    void *Parameters;                // the caller's test-specific record, or null
    char *ResultText;                // the caller's result text buffer, or null
    KEP_LINK_SETTINGS *LinkSettings; // the adapter's default link settings
} BROX_TEST_CALL;
typedef KEP_STATUS (*BROX_TEST_ENTRY_CALL)(BROX_ADAPTER_NODE *Node, const BROX_TEST_CALL *Call);

// How the caller's periodic callback runs during a test.
enum BROX_TEST_CALLBACK_ROAD : uint8_t {
    BROX_CALLBACK_ON_TIMER = 0,  // the OS layer's interval timer
    BROX_CALLBACK_ON_NODE = 1,   // the node's periodic test callback, run by the engine
};

// A row of the dispatch table: a test id, its entry (null while the entry
// is not part of the library: the id answers "not implemented"), the road
// of the callback, and the status of a call without the parameters the
// test needs (0 when it needs none).
typedef struct {
    uint64_t TestId;
    BROX_TEST_ENTRY_CALL Entry;
    BROX_TEST_CALLBACK_ROAD CallbackRoad;
    KEP_STATUS WithoutParameters;
} BROX_TEST_DISPATCH_ROW;
#define BROX_TEST_DISPATCH_ROWS 63u
extern const BROX_TEST_DISPATCH_ROW BROX_TEST_DISPATCH_TABLE[BROX_TEST_DISPATCH_ROWS];

// The interval of a callback given with 0.
#define BROX_DEFAULT_CALLBACK_INTERVAL_MS 500u

// Runs the test of an id on the node: the callback (or null) runs every
// Interval milliseconds during the test, the stop flag (or the dispatcher's
// own) starts at 0, Parameters and ResultText go to the tests that take
// them. A failure of a named test is printed with its name; ids without a
// test answer 0xC86A0003.
KEP_STATUS BroxPerformDiagnosticTest(BROX_ADAPTER_NODE *Node, BROX_TXRX_CALLBACK_FUNCTION Callback,
                                     uint32_t Interval, uint64_t TestId, int32_t *StopFlag, void *Parameters,
                                     char *ResultText);
