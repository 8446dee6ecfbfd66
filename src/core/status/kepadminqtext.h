// The texts of the firmware's admin command return codes (the return value
// of an answered command), which the families whose firmware answers with
// these codes share.
#pragma once

#include <cstdint>

// Number of return codes with a text: 0 (success) through 29.
#define KEP_ADMINQ_RETURN_CODE_TEXT_COUNT 30u

// The text of ReturnCode, or nullptr when the code has none (each family
// then answers with its own "unknown" text).
const char *KepAdminqReturnCodeText(uint32_t ReturnCode);
