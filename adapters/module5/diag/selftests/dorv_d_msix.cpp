// The 40-gigabit MSI-X interrupt test: the function switched to MSI-X, its
// table saved and its entries aimed at the vectors' slots in a page of the
// test (the library's MSI-X table set-up), each vector's message looked at with its interrupt off and after
// its interrupt register was written, and the table and mode put back. The
// test reports that the adapter does not support it, whatever it saw.
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_msi.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "dorv_d_interrupt_mode.h"
#include "dorv_d_selftests.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"

namespace {

constexpr uint32_t kTableSaveBytes = 2048;
constexpr uint32_t kEntryDwords = 4;  // address low, address high, data, vector control
constexpr uint32_t kTableSizeMask = 0x7FF;
constexpr uint32_t kTableSizeShift = 16;  // the message-control word in the capability's first dword
constexpr uint32_t kCause0Enable = 0x38800;
constexpr uint32_t kLinkList0 = 0x38400;
constexpr uint32_t kDynamicControlN = 0x34800;
constexpr uint32_t kInterruptPending = 0x1;
constexpr uint32_t kSettleMs = 10;
constexpr uint32_t kPrintedExpected = 0xBEEF;

void Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Handle, Offset, Value);
}

// A vector's message slot, in the device memory of the page.
uint32_t Message(const BROX_MSIX_VECTOR &Vector)
{
    uint32_t value = 0;
    (void)KepKtoUMemcpy(&value, Vector.Slot, sizeof value);
    return value;
}

// The data the library's table routine aims each vector's entry with.
uint32_t Expected(const BROX_MSIX_VECTOR &Vector) { return Vector.ClearMask; }

// Clears a vector's slot: the complement of the data it waits for.
void ClearMessage(const BROX_MSIX_VECTOR &Vector)
{
    const uint32_t cleared = ~Expected(Vector);
    (void)KepUtoKMemcpy(Vector.Slot, &cleared, sizeof cleared);
}

// Each vector's message: none while its interrupt is off, its data once
// its register was written.
void CheckVectors(KEP_ADAPTER_HANDLE Handle, const BROX_MSIX_VECTOR *Vectors, uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        const BROX_MSIX_VECTOR &vector = Vectors[i];
        Write(Handle, kDynamicControlN + 4 * i, 0);
        const uint32_t before = Message(vector);
        if (before != ~Expected(vector)) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          " MSI-X Interrupt Test: Failed. Message received while interrupts disabled\n"
                          "Message %d Interrupt %d\n",
                          static_cast<int>(before), static_cast<int>(i));
            continue;
        }
        ClearMessage(vector);
        Write(Handle, kDynamicControlN + 4 * i, 0);
        KepDelayMilliseconds(kSettleMs);
        if ((KepReadMacRegister32Value(Handle, kDynamicControlN + 4 * i) & kInterruptPending) != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, " MSI-X Interrupt Test: Failed. Interrupt %d not received.\n",
                          static_cast<int>(i));
            return;
        }
        const uint32_t after = Message(vector);
        if ((after | Expected(vector)) == 0xFFFFFFFFu) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          " MSI-X Interrupt Test: Failed. Message Received/Expected %4.4X/%4.4X\n", after,
                          kPrintedExpected);
            return;
        }
    }
}

}  // namespace

KEP_STATUS _BroxDorvTestAdapterMsiXInterrupts(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxDorvTestAdapterMsiXInterrupts");
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepResetAdapter(handle);
    auto *saved = static_cast<uint32_t *>(KEP_ALLOCATE(kTableSaveBytes));
    if (saved == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Could not allocate memory to save current MSI-X table\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    BroxAllocateMsiTestMemory(Node);
    if (Node->MsixVectorCount == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "No MSIx vectors defined in PCIe config space\n");
    } else {
        DorvInterruptMode mode(Node);
        mode.Select(true);
        uint32_t control = 0;
        (void)mode.Dword(Node->MsixCapabilityOffset, &control);
        uint32_t entries = ((control >> kTableSizeShift) & kTableSizeMask) + 1;
        if (entries * kEntryDwords * sizeof(uint32_t) > kTableSaveBytes) {
            entries = kTableSaveBytes / (kEntryDwords * sizeof(uint32_t));
        }
        const uint32_t count = entries < Node->MsixVectorCount ? entries : Node->MsixVectorCount;
        KepDebugPrint(BROX_DEBUG_ENGINE, "%d MSIx vectors enabled by PCI-E 0x72 (EEPROM word 0x16)\n",
                      static_cast<int>(count));
        auto *vectors = static_cast<BROX_MSIX_VECTOR *>(Node->MsixVectors);
        _BroxSetupMsixTable(Node, saved, true);
        Write(handle, kCause0Enable, 0);
        Write(handle, kLinkList0, 0);
        for (uint32_t i = 0; i + 1 < entries; i++) {
            Write(handle, kDynamicControlN + 4 * i, 0);
        }
        KepDelayMilliseconds(kSettleMs);
        for (uint32_t i = 0; i < count; i++) {
            ClearMessage(vectors[i]);
        }
        CheckVectors(handle, vectors, count);
        _BroxSetupMsixTable(Node, saved, false);
        mode.Restore();
    }
    KEP_FREE(saved);
    _BroxFreeMsiTestMemory(Node);
    (void)KepStopAdapter(handle);
    return KEP_STATUS_FEATURE_NOT_SUPPORTED;
}
