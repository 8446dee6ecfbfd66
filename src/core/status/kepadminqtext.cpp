// The table of the firmware's admin command return code texts, indexed by
// code.
#include "kepadminqtext.h"

namespace {

constexpr const char *kReturnCodeTexts[KEP_ADMINQ_RETURN_CODE_TEXT_COUNT] = {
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

} // namespace

const char *KepAdminqReturnCodeText(uint32_t ReturnCode)
{
    return ReturnCode < KEP_ADMINQ_RETURN_CODE_TEXT_COUNT ? kReturnCodeTexts[ReturnCode] : nullptr;
}
