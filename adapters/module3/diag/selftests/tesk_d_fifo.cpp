// The 10-gigabit packet-buffer tests: the library's FIFO pattern test, the
// memory shorts test (one bit of each nibble at a time, so that bits wired
// together show), and the ECC test of the buffers' checking data path.
#include "broxdiag_selftest.h"
#include "devicegen_i.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "tesk_d_selftests.h"

namespace {

constexpr uint32_t kDwordBytes = 4;
// The bit the memory shorts test walks in steps of a nibble.
constexpr uint32_t kShortsStep = 4;
constexpr uint32_t kDwordBits = 32;
// The ECC test: every eighth dword, the receive and transmit buffers'
// ECC test registers, and the wait after switching them.
constexpr uint32_t kEccStride = 8;
// SetEcc writes the same value to both, so the two buffers are never switched separately on
// purpose.
constexpr uint32_t kEccRegisters[] = {0x3F70, 0xCF70};
constexpr uint32_t kEccOn = 1;
constexpr uint32_t kEccSettleUs = 2;
constexpr uint32_t kEccProbe = 1;

// Turns the size in bytes into the dword count that bounds both tests: 0x1000 bytes give 0x400
// dwords, and a remainder below four bytes is dropped.
uint32_t FifoDwords(KEP_ADAPTER_HANDLE Handle) { return KepGetFifoSize(Handle) / kDwordBytes; }

void SetEcc(KEP_ADAPTER_HANDLE Handle, uint32_t Value)
{
    for (uint32_t offset : kEccRegisters) {
        (void)KepWriteMacRegister32(Handle, offset, Value);
    }
}

// Dword is an index, not a byte offset, matching the index given to KepWriteFifo32.
uint32_t ReadDword(KEP_ADAPTER_HANDLE Handle, uint32_t Dword)
{
    uint32_t value = 0;
    (void)KepReadFifo32(Handle, Dword, &value);
    return value;
}

}  // namespace

// Runs the three tests in order and returns the first failure, so the later ones are skipped after
// it. StopFlag reaches only the generic pattern test. All three overwrite or reset what the packet
// buffer held.
KEP_STATUS _BroxTeskTestFifo(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _BroxGenericTestFifo(Node, StopFlag);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // Only satisfies the signatures of the two tests; both leave that parameter unnamed and report
    // through their status.
    uint32_t result = 0;
    status = _BroxTeskTestMemoryShorts(Node, &result);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _BroxTeskTestEcc(Node, &result);
}

// Each dword is written and read back eight times before the next one is touched. The old contents
// are lost: a dword that passes is left holding 0x10000000.
KEP_STATUS _BroxTeskTestMemoryShorts(BROX_ADAPTER_NODE *Node, uint32_t *)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t dwords = FifoDwords(handle);
    KepDebugPrint(KEP_DEBUG_DIAG, "Starting memory shorts test. Writing 0x1, 0x10, 0x100 etc to each memory DWORD "
                                  "and reading it back.\n");
    KEP_STATUS status = KEP_SUCCESS;
    // The status test is what ends the outer loop, because the break below leaves only the loop
    // over the bits.
    for (uint32_t dword = 0; dword < dwords && status == KEP_SUCCESS; dword++) {
        for (uint32_t bit = 0; bit < kDwordBits; bit += kShortsStep) {
            // Bits 0, 4, 8 up to 28 give 0x1, 0x10, 0x100 up to 0x10000000, so one bit is set in
            // the whole dword at a time.
            const uint32_t value = 1u << bit;
            (void)KepWriteFifo32(handle, dword, value);
            const uint32_t read = ReadDword(handle, dword);
            if (read != value) {
                KepDebugPrint(KEP_DEBUG_DIAG,
                              " Error: Expected 0x%08x but read 0x%08X from DWORD offset %d in FIFO\n", value, read,
                              dword);
                status = BROX_STATUS_FIFO_TEST_FAILED;
                break;
            }
        }
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "Completed memory shorts test\n");
    return status;
}

// Each sampled dword is written with ECC off, must read 0 with ECC on, and must read the written 1
// again with ECC off. The last read shows that the 0 came from the checking and not from a lost
// write.
KEP_STATUS _BroxTeskTestEcc(BROX_ADAPTER_NODE *Node, uint32_t *)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepResetAdapter(handle);
    // The J21 passes without an ECC check, though the reset above has already taken place.
    if (KepGetMacType(handle) == KEP_MAC_TYPE_10G_J21) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "Starting ECC test.\n");
    const uint32_t dwords = FifoDwords(handle);
    // Samples dwords 0, 8, 16 and so on; the seven between are not probed.
    for (uint32_t dword = 0; dword < dwords; dword += kEccStride) {
        // The probe must be stored with checking off, also after an earlier round.
        SetEcc(handle, 0);
        (void)KepWriteFifo32(handle, dword, kEccProbe);
        SetEcc(handle, kEccOn);
        // Gives the switched registers time to act before the read that depends on them.
        KepDelayMicroseconds(kEccSettleUs);
        uint32_t read = ReadDword(handle, dword);
        if (read != 0) {
            KepDebugPrint(KEP_DEBUG_DIAG, " Error (ECC on): Expected 0 but read 0x%08X from DWORD offset %d in FIFO\n",
                          read, dword);
            return BROX_STATUS_FIFO_TEST_FAILED;
        }
        SetEcc(handle, 0);
        KepDelayMicroseconds(kEccSettleUs);
        read = ReadDword(handle, dword);
        if (read != kEccProbe) {
            KepDebugPrint(KEP_DEBUG_DIAG, " Error (ECC on): Expected 1 but read 0x%08X from DWORD offset %d in FIFO\n",
                          read, dword);
            return BROX_STATUS_FIFO_TEST_FAILED;
        }
    }
    return KEP_SUCCESS;
}
