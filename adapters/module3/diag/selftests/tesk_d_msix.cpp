// The 10-gigabit MSI-X interrupt test (slot 88): with the function switched
// to MSI-X and every vector's table entry aimed at its message slot, each
// vector must deliver its message when its cause is raised, and the
// vectors' auto-clear must leave EICR empty. The first generation raises
// each vector unmasked and checks EICR first; the later ones mask each
// vector while raising it, so that the message is held pending until the
// vector is unmasked.
#include <initializer_list>

#include "broxdiag_msi.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "pci_i.h"
#include "tesk_d_interrupts.h"
#include "tesk_d_selftests.h"

namespace {

// At four dwords, or 16 bytes, a vector, this holds the saved table entries of 128 vectors.
constexpr uint32_t kSaveAreaBytes = 2048;
// Covers the 11-bit table size field, which holds the number of entries minus one.
constexpr uint32_t kTableSizeMask = 0x7FF;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr uint8_t kAutoClearFillByte = 0x55; // every message slot 0x55555555
constexpr uint32_t kLowCauses = 0xFFFF;      // the causes auto-clear must leave clear
// The first generation's interrupt throttle registers, one per vector.
constexpr uint32_t kThrottle = 0x900;
constexpr uint32_t kDebugFailure = 0x00900000u;

// The message slots lie in the kernel driver's memory, written through its
// copy routines.
void FillMessages(BROX_ADAPTER_NODE *Node, uint8_t Byte)
{
    for (uint32_t v = 0; v < Node->MsixVectorCount; v++) {
        (void)KepKMemset(_BroxMsixVectorsOf(Node)[v].Slot, Byte, sizeof(uint32_t));
    }
}

// Joins the cause bits of all the node's vectors: bits 0x1, 0x2 and 0x4 give 0x7, and a node
// without vectors gives 0.
uint32_t CauseMask(BROX_ADAPTER_NODE *Node)
{
    uint32_t mask = 0;
    for (uint32_t v = 0; v < Node->MsixVectorCount; v++) {
        mask |= _BroxMsixVectorsOf(Node)[v].CauseBit;
    }
    return mask;
}

// The slot holds the complement of the cause bit once the message arrived.
bool JudgeMessage(const BROX_MSIX_VECTOR &Vector)
{
    const uint32_t message = _BroxMsixMessageOf(Vector);
    // For cause 0x4 the message is 0xFFFFFFFB, and adding the bit gives all ones. A slot still at
    // 0 or at 0x55555555 does not reach all ones, so an undelivered message is noticed.
    const bool arrived = (message | Vector.CauseBit) == kAllOnes;
    KepDebugPrint(arrived ? KEP_DEBUG_DIAG : kDebugFailure,
                  arrived ? " MSI-X Interrupt Test: OK. Message Received/Expected %8.8X/%8.8X\n"
                          : " MSI-X Interrupt Test: Failed. Message Received/Expected %8.8X/%8.8X\n",
                  message, ~Vector.CauseBit);
    return arrived;
}

uint32_t CapabilityDword(BROX_ADAPTER_NODE *Node)
{
    // The capability offset is in bytes and the configuration read takes a dword index: offset
    // 0x70 is dword 0x1C.
    uint32_t dword = 0;
    (void)KepReadPciConfigDword(Node->DeviceLocation, Node->MsixCapabilityOffset / 4, &dword);
    return dword;
}

// Returns true for failure. Stopped means that not every vector passed, which fails the test even
// when the register is empty.
bool AutoClearFailed(KEP_ADAPTER_HANDLE Handle, bool Stopped, uint32_t Passed, uint32_t Count)
{
    // Only the low 16 causes are judged, so a value of 0x40000000 counts as clear. The read itself
    // clears EICR, so the value is kept for the message below.
    const uint32_t low = _BroxReadTestRegister(Handle, TESK_REG_EICR) & kLowCauses;
    if (!Stopped && low == 0) {
        return false;
    }
    KepDebugPrint(kDebugFailure, "MSI-X Interrupt Test:  Failed Auto-Clear test.");
    KepDebugPrint(kDebugFailure, "Vectors test %d out of %d. InterruptRegister = 0x%08x (should be 0).", Passed, Count,
                  low);
    return true;
}

// What both forms share: the save area and the switch to MSI-X and back.
class MsixSession {
public:
    // Allocates before it switches the mode, so a failed allocation leaves the function's
    // interrupt mode untouched and the caller can simply return when Ready() is false.
    explicit MsixSession(BROX_ADAPTER_NODE *Node) : m_node(Node)
    {
        KepDebugPrint(KEP_DEBUG_DIAG, "Entering 10 Gigabit MSI-X Interrupt Test\n");
        m_save = static_cast<uint32_t *>(KEP_ALLOCATE(kSaveAreaBytes));
        if (m_save == nullptr) {
            KepDebugPrint(kDebugFailure, "Could not allocate memory to save current MSI-X table\n");
            return;
        }
        (void)_BroxSelectMsiMode(Node, false, true, &m_savedMsi, &m_savedMsix);
    }
    // Frees the save area only. The table and the interrupt mode are not put back here, so each
    // test must call RestoreMode and Restore before it returns.
    ~MsixSession() { KEP_FREE(m_save); }
    // The session owns m_save; a copy would free the same memory a second time.
    MsixSession(const MsixSession &) = delete;
    MsixSession &operator=(const MsixSession &) = delete;
    bool Ready() const { return m_save != nullptr; }
    void Save() { _BroxTeskSwapMsixTable(m_node, m_save, true); }
    // Valid only after Save, since it writes back what that call put in the save area.
    void Restore() { _BroxTeskSwapMsixTable(m_node, m_save, false); }
    void RestoreMode() { (void)_BroxSelectMsiMode(m_node, false, false, &m_savedMsi, &m_savedMsix); }
    const uint32_t *Saved() const { return m_save; }

private:
    BROX_ADAPTER_NODE *m_node;
    uint32_t *m_save = nullptr;
    // Filled by the mode switch in the constructor and handed back by RestoreMode.
    uint32_t m_savedMsi = 0;
    uint32_t m_savedMsix = 0;
};

// The form for the later generations: quiet the causes, save and redirect the table, raise the
// vectors through the masked runner, judge EICR, then undo the set-up.
KEP_STATUS _BroxTeskMsixTest(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    MsixSession session(Node);
    if (!session.Ready()) {
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    // The table size lies in the upper half of the dword: 0x003F0011 gives 0x3F, plus one is 64
    // entries. The smaller of that and the node's vector count is tested, so the run stays within
    // both.
    const uint32_t tableSize = ((CapabilityDword(Node) >> 16) & kTableSizeMask) + 1;
    const uint32_t count = tableSize < Node->MsixVectorCount ? tableSize : Node->MsixVectorCount;
    KepDebugPrint(KEP_DEBUG_DIAG, "%d MSIx vectors enabled by PCI-E 0x72 (EEPROM word 0x16)\n", count);
    _BroxWriteTestRegister(handle, TESK_REG_EIMS, 0);
    _BroxWriteTestRegister(handle, TESK_REG_EIMC, 0);
    _BroxWriteTestRegister(handle, TESK_REG_EIAC, 0);
    (void)_BroxReadTestRegister(handle, TESK_REG_EICR);
    (void)KepWriteMacRegister32(handle, TESK_REG_GPIE, TESK_GPIE_MSIX);
    // Must come before any vector is raised, since it also aims the table entries at the message
    // slots.
    session.Save();
    uint32_t passed = 0;
    // The table size is at least 1, so this happens only when the node has no vectors. No vector
    // is then raised, and EICR alone decides the result.
    if (count == 0) {
        (void)KepWriteMacRegister32(handle, TESK_REG_EIMS, 0);
        KepDebugPrint(KEP_DEBUG_DIAG, "Starting MSIx auto-clear test\n");
        (void)KepWriteMacRegister32(handle, TESK_REG_EIAC, 0);
    } else {
        const uint32_t mask = CauseMask(Node);
        FillMessages(Node, 0);
        (void)KepWriteMacRegister32(handle, TESK_REG_EIMS, mask);
        KepDebugPrint(KEP_DEBUG_DIAG, "Starting MSIx auto-clear test\n");
        // A known pattern that is no valid message, so that whatever a slot shows as arrived was
        // written after this point.
        FillMessages(Node, kAutoClearFillByte);
        (void)KepWriteMacRegister32(handle, TESK_REG_EIAC, mask);
        // The runner's result is the number of vectors that passed; fewer than count is treated as
        // a failure below.
        passed = _BroxRunMaskedMsixVectors(Node, count, TESK_REG_EICS, TESK_REG_PBACL, "PBACL");
    }
    // Has to be judged before the masking below, which reads EICR and would clear the evidence.
    const KEP_STATUS status =
        AutoClearFailed(handle, passed < count, passed, count) ? BROX_STATUS_INTERRUPT_TEST_FAILED : KEP_SUCCESS;
    // The causes are masked before the mode and the table go back, so that no test interrupt is
    // raised through the restored entries.
    _BroxTeskMaskAndClearInterrupts(handle);
    session.RestoreMode();
    _BroxWriteTestRegister(handle, TESK_REG_EIMS, 0);
    _BroxWriteTestRegister(handle, TESK_REG_EIMC, 0);
    (void)_BroxReadTestRegister(handle, TESK_REG_EICR);
    session.Restore();
    return status;
}

// The first generation: every vector raised unmasked, EICR checked first.
bool RunFirstGenerationPasses(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    // Remembered and not returned at once, so every vector is tried and logged even after one
    // fails.
    bool failed = false;
    for (uint32_t v = 0; v < Node->MsixVectorCount; v++) {
        const BROX_MSIX_VECTOR &vector = _BroxMsixVectorsOf(Node)[v];
        KepDebugPrint(KEP_DEBUG_DIAG, "Entry %d VirtAddr = 0x%p, PHYS = 0x%08x\n", v, static_cast<void *>(vector.Slot),
                      static_cast<uint32_t>(vector.MessageAddress));
        (void)KepWriteMacRegister32(handle, TESK_REG_EICS, vector.CauseBit);
        KepDebugPrint(KEP_DEBUG_DIAG, " MSI-X Interrupt Test: Pass %d, Setting EICS for bit %x\n", v, vector.CauseBit);
        // Gives the cause time to show in EICR and the message time to reach its slot.
        KepDelayMicroseconds(50);
        // The read also clears EICR, so the next vector starts without this one's cause.
        const uint32_t eicr = _BroxReadTestRegister(handle, TESK_REG_EICR);
        KepDebugPrint(KEP_DEBUG_DIAG, " MSI-X Interrupt Test: Pass %d, Read EICR: 0x%x = 0x%x\n", v, vector.CauseBit,
                      eicr);
        // The message is judged only when the cause showed, so a vector logs either the register
        // failure or the message result.
        if ((eicr & vector.CauseBit) == 0) {
            KepDebugPrint(kDebugFailure, " MSI-X Interrupt Test: Failed. EICR is %8.8X but Expected %8.8X\n", eicr,
                          vector.CauseBit);
            failed = true;
        } else if (!JudgeMessage(vector)) {
            failed = true;
        }
    }
    return !failed;
}

KEP_STATUS RunFirstGenerationAutoClear(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(KEP_DEBUG_DIAG, "Starting auto-clear test\n");
    // Removes the messages of the first passes, which would otherwise count as delivered again.
    FillMessages(Node, 0);
    (void)KepWriteMacRegister32(handle, TESK_REG_EIAC, CauseMask(Node));
    uint32_t passed = 0;
    // EICR is deliberately not read inside this loop: a read clears the causes, and the check at
    // the end could no longer show whether the messages had cleared them.
    for (uint32_t v = 0; v < Node->MsixVectorCount; v++) {
        const BROX_MSIX_VECTOR &vector = _BroxMsixVectorsOf(Node)[v];
        (void)KepWriteMacRegister32(handle, TESK_REG_EICS, vector.CauseBit);
        KepDelayMicroseconds(50);
        if (!JudgeMessage(vector)) {
            // Leaves passed below the vector count, which AutoClearFailed takes as a stopped run:
            // a miss on the fourth of 8 vectors reports 3 out of 8.
            break;
        }
        passed++;
    }
    const uint32_t count = Node->MsixVectorCount;
    return AutoClearFailed(handle, passed < count, passed, count) ? BROX_STATUS_INTERRUPT_TEST_FAILED : KEP_SUCCESS;
}

// Saves the table, unmasks all the vectors' causes at once and runs two rounds, then disables
// interrupts and waits 1000 microseconds before undoing the set-up.
KEP_STATUS _BroxTeskMsixTestGen1(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    MsixSession session(Node);
    if (!session.Ready()) {
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    for (uint32_t reg : {TESK_REG_EICR, TESK_REG_EIMS, TESK_REG_EIMC, TESK_REG_EIAC}) {
        _BroxWriteTestRegister(handle, reg, 0);
    }
    session.Save();
    (void)KepWriteMacRegister32(handle, TESK_REG_EIMS, CauseMask(Node));
    // The auto-clear round needs working delivery, so it runs only when every vector passed the
    // first round.
    const KEP_STATUS status =
        RunFirstGenerationPasses(Node) ? RunFirstGenerationAutoClear(Node) : BROX_STATUS_INTERRUPT_TEST_FAILED;
    (void)KepEnableInterrupts(handle, false);
    KepDelayMicroseconds(1000);
    session.RestoreMode();
    // The registers lie four bytes apart: vector 0 at 0x900, vector 1 at 0x904, and so on.
    for (uint32_t k = 0; k < Node->MsixVectorCount; k++) {
        (void)KepWriteMacRegister32(handle, kThrottle + 4 * k, 0);
    }
    session.Restore();
    return status;
}

} // namespace

void _BroxTeskSwapMsixTable(BROX_ADAPTER_NODE *Node, uint32_t *Save, bool SaveFlag)
{
    _BroxSetupMsixTable(Node, Save, SaveFlag);
}

// Owns the message memory around either form of the test. The GPIE bits are set before the test
// and cleared after it, and the memory is freed last, once the table entries no longer point at
// the slots.
KEP_STATUS _BroxTeskTestAdapterMsiXInterrupts(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t macType = KepGetMacType(handle);
    (void)KepResetAdapter(handle);
    BroxAllocateMsiTestMemory(Node);
    // Without vectors there is nothing to test; the memory call is still undone before the
    // unsupported status is returned.
    if (Node->MsixVectors == nullptr) {
        _BroxFreeMsiTestMemory(Node);
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    (void)KepWriteMacRegister32(handle, TESK_REG_GPIE, _BroxReadTestRegister(handle, TESK_REG_GPIE) | TESK_GPIE_MSIX);
    // Both forms return here on success and failure alike, so the GPIE bits and the memory are
    // cleaned up in one place.
    const KEP_STATUS status = macType == KEP_MAC_TYPE_10G_J21 ? _BroxTeskMsixTestGen1(Node) : _BroxTeskMsixTest(Node);
    (void)KepWriteMacRegister32(handle, TESK_REG_GPIE, _BroxReadTestRegister(handle, TESK_REG_GPIE) & ~TESK_GPIE_MSIX);
    _BroxFreeMsiTestMemory(Node);
    return status;
}
