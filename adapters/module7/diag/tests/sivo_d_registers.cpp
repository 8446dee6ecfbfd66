// The 100-gigabit register test: the read-only status registers compared
// with their expected bits and the PF's state register written, read back
// and restored. A failed row fails the test, but the walk goes on to the
// last row.
#include <cstddef>

#include "kepadapter.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepvendorid.h"
#include "sivo_d_tests.h"
#include "sivo_i.h"

namespace {

// The location the test's lines carry.
constexpr char kTestName[] = "_BroxSivoTestAdapterRegisters";
// The text that names a register in the test's lines.
constexpr char kRegisterPlaceholder[] = "<register>";
// The categories of its passing and of its failing lines.
constexpr uint32_t kRegisterOk = 0x200000u;
constexpr uint32_t kRegisterFailed = 0xB00000u;
constexpr uint32_t kAllRowsPassed = 0xFFFFFFFFu;

struct SivoRegisterRow {
    const char *Name;
    uint32_t Offset;
    bool ReadOnly;
    bool SkippedOnW27; // the W27 MAC has no such register
    uint32_t Mask;
    uint32_t Expected;
    uint32_t Write;
};

// clang-format off
constexpr SivoRegisterRow kRegisterTable[] = {
    {"PRTGEN_STATUS",             0xB8100,  true,  false, 0x1,    0x1,           0},
    {"PFPCI_STATUS1",             0x9DA00,  true,  false, 0x1,    0x1,           0},
    {"GLPCI_VENDORID",            0x9DEC8,  true,  false, 0xFFFF, KEP_VENDOR_ID, 0},
    {"PRTMAC_HSEC_CTL_RX_ENABLE", 0x1E30E0, true,  true,  0x1,    0x1,           0},
    {"PFGEN_STATE",               0x88000,  false, false, 0xF,    0x0,           0xF},
};
// clang-format on

#define SIVO_REGISTER_LOG(Mask, ...) KepDebugPrintWithLocation((Mask), kTestName, __LINE__, __VA_ARGS__)

const char *StatusText(KEP_STATUS Status) { return KepGetStatusCodeTextOrEmpty(Status); }

bool TestReadOnlyRow(const SivoRegisterRow &Row, uint32_t Value)
{
    const bool passed = (Value & Row.Mask) == Row.Expected;
    SIVO_REGISTER_LOG(passed ? kRegisterOk : kRegisterFailed,
                      "Result of test of register '%s' (0x%08X): %s - READ: 0x%08X - EXPECTED: 0x%08X\n",
                      kRegisterPlaceholder, Row.Offset, passed ? "OK" : "FAILED", Value, Row.Expected);
    return passed;
}

bool TestWriteRow(KEP_ADAPTER_HANDLE Handle, const SivoRegisterRow &Row, uint32_t OnEntry)
{
    KEP_STATUS status = _KepSivoWriteMacRegister32(Handle, Row.Offset, Row.Write);
    if (status != KEP_SUCCESS) {
        SIVO_REGISTER_LOG(kRegisterFailed, "Cannot write register '%s' (0x%08X): %s\n", kRegisterPlaceholder,
                          Row.Offset, StatusText(status));
        return false;
    }
    uint32_t written = 0;
    status = _KepSivoReadMacRegister32(Handle, Row.Offset, &written);
    if (status != KEP_SUCCESS) {
        SIVO_REGISTER_LOG(kRegisterFailed, "Cannot read register '%s' (0x%08X) after write: %s\n",
                          kRegisterPlaceholder, Row.Offset, StatusText(status));
    }
    const KEP_STATUS restored = _KepSivoWriteMacRegister32(Handle, Row.Offset, OnEntry);
    if (restored != KEP_SUCCESS) {
        SIVO_REGISTER_LOG(kRegisterFailed, "Cannot restore value 0x%08X of register '%s' (0x%08X): %s\n", OnEntry,
                          kRegisterPlaceholder, Row.Offset, StatusText(restored));
    }
    if (status != KEP_SUCCESS || restored != KEP_SUCCESS) {
        return false;
    }
    const bool passed = (written & Row.Mask) == Row.Write;
    SIVO_REGISTER_LOG(passed ? kRegisterOk : kRegisterFailed,
                      "Result of test of register '%s' (0x%08X): %s - READ ON ENTRY: 0x%08X / EXPECTED: 0x%08X / "
                      "WRITE: 0x%08X / WRITTEN: 0x%08X\n",
                      kRegisterPlaceholder, Row.Offset, passed ? "OK" : "FAILED", OnEntry, Row.Write, Row.Write,
                      written);
    return passed;
}

bool TestRow(KEP_ADAPTER_HANDLE Handle, const SivoRegisterRow &Row)
{
    uint32_t value = 0;
    const KEP_STATUS status = _KepSivoReadMacRegister32(Handle, Row.Offset, &value);
    if (status != KEP_SUCCESS) {
        SIVO_REGISTER_LOG(kRegisterFailed, "Cannot read register '%s' (0x%08X): %s\n", kRegisterPlaceholder,
                          Row.Offset, StatusText(status));
        return false;
    }
    return Row.ReadOnly ? TestReadOnlyRow(Row, value) : TestWriteRow(Handle, Row, value);
}

} // namespace

KEP_STATUS _BroxSivoTestAdapterRegisters(BROX_ADAPTER_NODE *Node, uint32_t *LastRegister, int32_t *)
{
    if (Node == nullptr) {
        KepDebugPrint(kRegisterFailed, "Adapter node is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Node->AdapterHandle);
    if (!KEP_IS_ADAPTER_VALID(adapter)) {
        KepDebugPrint(kRegisterFailed, "Adapter handle is not valid: %p\n", Node->AdapterHandle);
        return KEP_INVALID_PARAMETER;
    }
    if (LastRegister == nullptr) {
        KepDebugPrint(kRegisterFailed, "LastRegisterTested cannot be NULL!\n");
        return KEP_INVALID_PARAMETER;
    }
    if (adapter->MacType == KEP_MAC_TYPE_NONE) {
        KepDebugPrint(kRegisterFailed, "Kep MAC type invalid!\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS result = KEP_SUCCESS;
    for (const SivoRegisterRow &row : kRegisterTable) {
        if (row.SkippedOnW27 && adapter->MacType == KEP_MAC_TYPE_100G_W27) {
            continue;
        }
        *LastRegister = row.Offset;
        if (!TestRow(Node->AdapterHandle, row)) {
            result = BROX_STATUS_REGISTER_TEST_FAILED;
        }
    }
    if (result == KEP_SUCCESS) {
        *LastRegister = kAllRowsPassed;
    }
    return result;
}
