// The MSI-X side of the families' interrupt tests (broxdiag_msi.h): the
// vectors' table entries saved, aimed at their message slots and restored,
// and the form that raises each vector while its control masks it.
#include "broxdiag_msi.h"
#include "broxsupport.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "pci_i.h"

namespace {

constexpr uint32_t kDebugMsix = 0x100000u;
constexpr uint32_t kDebugMsixFailure = 0x900000u;
constexpr uint32_t kEntryDwords = 4;
constexpr uint32_t kVectorControl = 3;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr uint32_t kTriggerWaitUs = 500;
constexpr uint32_t kUnmaskWaitMs = 10;


void DumpVector(BROX_ADAPTER_NODE *Node, uint32_t Vector, uint32_t PendingRegister)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t control = 0;
    (void)KepReadPciConfigDword(Node->DeviceLocation, Node->MsixCapabilityOffset / 4, &control);
    KepDebugPrint(kDebugMsix, " MSI-X PCI-E message control word 0x%08x\n", control);
    for (uint32_t d = 0; d < kEntryDwords; d++) {
        uint32_t value = 0;
        (void)KepReadMsixTable32(handle, kEntryDwords * Vector + d, &value);
        KepDebugPrint(kDebugMsix, " MSIx Table[%d] DWORD%d = 0x%08x\n", Vector, d, value);
    }
    KepDebugPrint(kDebugMsix, " PBACL (0x5b68) = 0x%08x\n", _BroxReadTestRegister(handle, PendingRegister));
}

} // namespace

void _BroxSetupMsixTable(BROX_ADAPTER_NODE *Node, uint32_t *Save, bool Program)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    for (uint32_t v = 0; v < Node->MsixVectorCount; v++) {
        uint32_t *entry = Save + kEntryDwords * v;
        const uint32_t first = kEntryDwords * v;
        if (!Program) {
            // Vector control first, so that the entry is masked again before its address changes.
            (void)KepWriteMsixTable32(handle, first + kVectorControl, entry[kVectorControl]);
            KepDelayMicroseconds(1);
            for (uint32_t d = 0; d < kVectorControl; d++) {
                (void)KepWriteMsixTable32(handle, first + d, entry[d]);
                KepDelayMicroseconds(1);
            }
            continue;
        }
        for (uint32_t d = 0; d < kEntryDwords; d++) {
            (void)KepReadMsixTable32(handle, first + d, &entry[d]);
            KepDelayMicroseconds(1);
        }
        const BROX_MSIX_VECTOR &vector = _BroxMsixVectorsOf(Node)[v];
        const uint32_t programmed[kEntryDwords] = {static_cast<uint32_t>(vector.MessageAddress),
                                                   static_cast<uint32_t>(vector.MessageAddress >> 32),
                                                   vector.ClearMask, 0};
        for (uint32_t d = 0; d < kEntryDwords; d++) {
            (void)KepWriteMsixTable32(handle, first + d, programmed[d]);
            KepDelayMicroseconds(1);
        }
    }
    if (Program) {
        for (uint32_t v = 0; v < Node->MsixVectorCount; v++) {
            (void)KepKMemset(_BroxMsixVectorsOf(Node)[v].Slot, 0, sizeof(uint32_t));
        }
    }
}

uint32_t _BroxRunMaskedMsixVectors(BROX_ADAPTER_NODE *Node, uint32_t Count, uint32_t CauseSet,
                                   uint32_t PendingRegister, const char *PendingName)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t passed = 0;
    for (uint32_t j = 0; j < Count; j++) {
        const BROX_MSIX_VECTOR &vector = _BroxMsixVectorsOf(Node)[j];
        const uint32_t d = kEntryDwords * j + kVectorControl;
        KepDebugPrint(kDebugMsix, " Setting bit 0=1 in MSIx Vector control for DWORD %d\n", d);
        (void)KepWriteMsixTable32(handle, d, 1);
        uint32_t control = 0;
        (void)KepReadMsixTable32(handle, d, &control);
        KepDebugPrint(kDebugMsix, " Reading vector control DWORD %d = 0x%08x\n", d, control);
        KepDebugPrint(kDebugMsix, " Triggering interrupt vector by writing 0x%08x to EICS (0x%08x)\n",
                      vector.CauseBit, CauseSet);
        (void)KepWriteMacRegister32(handle, CauseSet, vector.CauseBit);
        KepDelayMicroseconds(kTriggerWaitUs);
        KepDebugPrint(kDebugMsix, " Reading %s = 0x%08x\n", PendingName, _BroxReadTestRegister(handle, PendingRegister));
        KepDebugPrint(kDebugMsix, " Setting bit 0=0 in MSIx Vector control for DWORD %d\n", d);
        (void)KepWriteMsixTable32(handle, d, 0);
        KepDelayMilliseconds(kUnmaskWaitMs);
        const uint32_t message = _BroxMsixMessageOf(vector);
        if ((message | vector.CauseBit) != kAllOnes) {
            KepDebugPrint(kDebugMsixFailure, " MSI-X Interrupt Test: Failed. Message Received/Expected %8.8X/%8.8X\n",
                          message, ~vector.CauseBit);
            DumpVector(Node, j, PendingRegister);
            break;
        }
        KepDebugPrint(kDebugMsix, " MSI-X Interrupt Test: OK. Message Received/Expected %8.8X/%8.8X\n", message,
                      ~vector.CauseBit);
        passed++;
    }
    return passed;
}

void _BroxWriteTestRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Value, uint32_t WaitMicroseconds)
{
    (void)KepWriteMacRegister32(Handle, Register, Value);
    KepDelayMicroseconds(WaitMicroseconds);
}

uint32_t _BroxReadTestRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Register, &value);
    return value;
}
