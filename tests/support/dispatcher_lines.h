// What the test dispatcher prints of a test, as the sweeps of every listed
// test id compare it.
#pragma once

#include <cstdint>
#include <string>

#include "kepstatus.h"

// The line the dispatcher prints when a test fails:
// "Test '<name>' failed 0x<status> (<status text>)\n".
std::string DispatcherFailureLine(uint64_t Id, KEP_STATUS Status);
// The test's name with every character but letters and digits as '_',
// then "_<id>": a name a parameterized test case can carry.
std::string TestCaseNameOf(uint64_t Id);
