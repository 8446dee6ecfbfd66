// The texts of the J63 firmware's ACI status codes (the retval of an
// answered command), indexed by code.
#include "tesk_i.h"
#include "tesk_tools_aci.h"

namespace {

// The position of a string is its code, so a new text goes at the index of its code: 0 is
// "Success", 14 is "Invalid argument". With fewer strings than TESK_ACI_STATUS_TEXT_COUNT the
// remaining entries would be null pointers, which the lookup would then return.
constexpr const char *kAciStatusTexts[TESK_ACI_STATUS_TEXT_COUNT] = {
    "Success",
    "Operation not permitted",
    "No such element",
    "Bad opcode",
    "Operation Interrupted",
    "I/O error",
    "No such resource",
    "Arg too long",
    "Try again",
    "Out of memory",
    "Permission Denied",
    "Bad Address",
    "Device or resource busy",
    "object already exists",
    "Invalid argument",
    "Not a typewriter",
    "No space left or allocation failure",
    "Function not implemented",
    "Parameter out of range",
    "Cmd flushed due to prev cmd error",
    "Descriptor contains a bad pointer",
    "Op not allowed in current dev mode",
    "File too big",
    "SB-KWBX completion unsuccessful",
    "Missing security manifest",
    "Bad RSA signature",
    "SVN number prohibits this package",
    "Manifest hash mismatch",
    "Buffer hash mismatches manifest",
    "BMC Update in progress",
};

constexpr const char *kUnknownAciStatus = "Unknown TESK ACI error";

} // namespace

// The bound check keeps a code from the firmware inside the table. The result points to static
// text, so the caller must not free it.
const char *_KepTeskAciStatusText(uint32_t Code)
{
    return Code < TESK_ACI_STATUS_TEXT_COUNT ? kAciStatusTexts[Code] : kUnknownAciStatus;
}

// A handle without a hardware record gets the same text as an unlisted code, so the text does not
// tell the two apart.
const char *_KepTeskGetLastAciStatusText(KEP_ADAPTER_HANDLE Handle)
{
    const tesk_hw *hw = _KepTeskGetHw(Handle);
    return hw != nullptr ? _KepTeskAciStatusText(hw->aci_last_status) : kUnknownAciStatus;
}
