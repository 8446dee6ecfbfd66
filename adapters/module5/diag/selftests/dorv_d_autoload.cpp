// The 40-gigabit NVM autoload check: after a reset the registers the reset's
// autoload module names (Shadow RAM word 0x3B for the global reset, 0x3C for
// the core reset) must hold the values the module gives them. The module's
// first word is its length in words after it; then come its structures, each
// an address low word (the structure type in bits 3-0), an address high word
// and an attribute word: type 1 gives one register its 32-bit value (the
// attribute word the low half, the next word the high half), type 2 a run of
// registers spaced by the element size of attribute bits 4-3, two words per
// register; type 3 and the types with bit 2 or 3 set are not compared and are
// stepped over by their size.
#include "broxdiag_engine.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "device_priv_i.h"
#include "dorv_d_selftests.h"
#include "dorv_i.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepstatus.h"

namespace {
constexpr const char *kModuleName = "_BroxDorvVerifyNvmAutoLoadModule";
constexpr uint32_t kGlobalResetModuleWord = 0x3B;
constexpr uint32_t kCoreResetModuleWord = 0x3C;
constexpr uint32_t kHeaderWords = 3;
constexpr uint16_t kTypeBits = 0xF;
constexpr uint16_t kTypeOneValue = 1;
constexpr uint16_t kTypeRegisterRun = 2;
constexpr uint16_t kTypeNotCompared = 3;
constexpr uint16_t kSkippedTypeBits = 0xC;  // bits 2 and 3 of the address
constexpr uint16_t kTypeWithExtraWords = 4;
constexpr uint32_t kAddressShift = 4;
constexpr uint32_t kCountShift = 5;          // attribute / 32: the element count
constexpr uint32_t kSkipSizeBits = 0x3;      // attribute bits 1-0
constexpr uint32_t kSpacingShift = 3;        // attribute bits 4-3
constexpr uint32_t kElementSizes[] = {4, 32, 128, 0};
constexpr uint32_t kMismatchLimit = 25;

struct Mismatch {
    uint32_t Count = 0;
    uint32_t Offset = 0;
    uint32_t Csr = 0;
    uint32_t Nvm = 0;
};

// "<routine> - ERROR: <What>\n".
KEP_STATUS ReadFailed(const char *What)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s - ERROR: %s\n", kModuleName, What);
    return BROX_STATUS_NVM_AUTOLOAD_TEST_FAILED;
}

// One register against the value the module gives it.
void Compare(KEP_ADAPTER_HANDLE Handle, uint16_t Type, uint32_t Offset, uint32_t Register, uint32_t Nvm,
             Mismatch *Found)
{
    const uint32_t csr = KepReadMacRegister32Value(Handle, Register);
    if (csr == Nvm) {
        return;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                  "ERROR: auto load (%d) structure offset 0x%X to reg 0x%X. CSR: 0x%X != NVM: 0x%X\n",
                  static_cast<int>(Type), Offset, Register, csr, Nvm);
    Found->Count++;
    Found->Offset = Offset;
    Found->Csr = csr;
    Found->Nvm = Nvm;
}

// The 32-bit value of two module words, the first the low half.
KEP_STATUS ReadValue(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint32_t *Value)
{
    uint16_t low = 0;
    uint16_t high = 0;
    if (KepReadEeprom16(Handle, Word, &low) != KEP_SUCCESS || KepReadEeprom16(Handle, Word + 1, &high) != KEP_SUCCESS) {
        return ReadFailed("Invalid module read");
    }
    *Value = static_cast<uint32_t>(high) << 16 | low;
    return KEP_SUCCESS;
}

// One structure at Offset: compared or stepped over; Next is the word after it.
KEP_STATUS CheckStructure(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Next, Mismatch *Found)
{
    uint16_t low = 0;
    uint16_t high = 0;
    uint16_t attribute = 0;
    if (KepReadEeprom16(Handle, Offset, &low) != KEP_SUCCESS) {
        return ReadFailed("Failed to read address low word from module header");
    }
    if (KepReadEeprom16(Handle, Offset + 1, &high) != KEP_SUCCESS) {
        return ReadFailed("Failed to read address high word from module header");
    }
    if (KepReadEeprom16(Handle, Offset + 2, &attribute) != KEP_SUCCESS) {
        return ReadFailed("Failed to read attributes from module header");
    }
    const uint16_t type = low & kTypeBits;
    const uint32_t count = attribute >> kCountShift;
    if (type == kTypeNotCompared || (type & kSkippedTypeBits) != 0) {
        uint32_t size = count * 2 * kElementSizes[attribute & kSkipSizeBits];
        if (type == kTypeWithExtraWords) {
            size += 2 * count;
        }
        *Next = Offset + kHeaderWords + size;
        return KEP_SUCCESS;
    }
    const uint32_t base = (static_cast<uint32_t>(high) << 16 | low) >> kAddressShift;
    if (type == kTypeOneValue) {
        if (KepReadEeprom16(Handle, Offset + 3, &high) != KEP_SUCCESS) {
            return ReadFailed("Invalid module read");
        }
        const uint32_t nvm = static_cast<uint32_t>(high) << 16 | attribute;
        Compare(Handle, type, Offset, base, nvm, Found);
        *Next = Offset + kHeaderWords + 1;
        return KEP_SUCCESS;
    }
    if (type == kTypeRegisterRun) {
        const uint32_t spacing = kElementSizes[(attribute >> kSpacingShift) & kSkipSizeBits];
        for (uint32_t i = 0; i < count; i++) {
            uint32_t nvm = 0;
            const KEP_STATUS status = ReadValue(Handle, Offset + kHeaderWords + 2 * i, &nvm);
            if (status != KEP_SUCCESS) {
                return status;
            }
            Compare(Handle, type, Offset, base + i * spacing, nvm, Found);
        }
        *Next = Offset + kHeaderWords + 2 * count;
        return KEP_SUCCESS;
    }
    // Any other structure names no register: only its header is stepped over.
    *Next = Offset + kHeaderWords;
    return KEP_SUCCESS;
}

KEP_STATUS WalkModule(KEP_ADAPTER_HANDLE Handle, uint32_t PointerWord, Mismatch *Found)
{
    uint16_t pointer = 0;
    if (KepReadEeprom16(Handle, PointerWord, &pointer) != KEP_SUCCESS) {
        return ReadFailed("Failed to read module offset");
    }
    uint16_t length = 0;
    if (KepReadEeprom16(Handle, pointer, &length) != KEP_SUCCESS) {
        return ReadFailed("Failed to read module length");
    }
    const uint32_t end = static_cast<uint32_t>(pointer) + 1 + length;
    for (uint32_t offset = static_cast<uint32_t>(pointer) + 1; offset < end;) {
        const KEP_STATUS status = CheckStructure(Handle, offset, &offset, Found);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return Found->Count < kMismatchLimit ? KEP_SUCCESS : BROX_STATUS_NVM_AUTOLOAD_TEST_FAILED;
}
} // namespace

KEP_STATUS _BroxDorvVerifyNvmAutoLoadModule(KEP_ADAPTER_HANDLE Handle, uint32_t PointerWord)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s - ERROR: Invalid adapter handle\n", kModuleName);
        return KEP_INVALID_PARAMETER;
    }
    Mismatch found;
    const KEP_STATUS status = WalkModule(Handle, PointerWord, &found);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: auto load structure offset 0x%X. CSR: 0x%X != NVM: 0x%X\n",
                      found.Offset, found.Csr, found.Nvm);
    }
    return status;
}

KEP_STATUS _BroxDorvVerifyNvmAutoLoad(KEP_ADAPTER_HANDLE Handle, uint32_t ResetType)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: for reset type 0x%X\n", "_BroxDorvVerifyNvmAutoLoad", ResetType);
    switch (ResetType) {
    case DORV_RESET_GLOBAL:
        return _BroxDorvVerifyNvmAutoLoadModule(Handle, kGlobalResetModuleWord);
    case DORV_RESET_CORE:
        return _BroxDorvVerifyNvmAutoLoadModule(Handle, kCoreResetModuleWord);
    default:
        return KEP_INVALID_PARAMETER;
    }
}

KEP_STATUS _BroxDorvTestResetAndCheckNvmAutoLoad(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s", "_BroxDorvTestResetAndCheckNvmAutoLoad");
    KEP_STATUS status = KepResetAdapterEx(Handle, DORV_RESET_GLOBAL);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Reset (0x%X) falied.\n", DORV_RESET_GLOBAL);
        return status;
    }
    status = _BroxDorvVerifyNvmAutoLoad(Handle, DORV_RESET_GLOBAL);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Autoload verification failed.\n");
    }
    return status;
}
