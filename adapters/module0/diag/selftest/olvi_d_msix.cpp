// The 1-gigabit MSI-X interrupt test (slot 88): with the function switched
// to MSI-X and every vector's table entry aimed at its message slot, each
// vector must deliver its message when its cause is raised; the Q60 and
// Q61 forms also check that the vectors' auto-clear empties EICR.
#include "broxdiag_msi.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_selftest.h"
#include "pci_i.h"

namespace {

constexpr uint32_t kEicr = 0x1580;
constexpr uint32_t kEics = 0x1520;
constexpr uint32_t kEims = 0x1524;
constexpr uint32_t kEimc = 0x1528;
constexpr uint32_t kEiac = 0x152C;
constexpr uint32_t kGpie = 0x1514;
constexpr uint32_t kPbacl = 0x5B68;
constexpr uint32_t kQ39Ivar = 0x00E4;
constexpr uint32_t kQ60VectorMap = 0x1600;  // + 4 x vector: the EICR bits of the vector
constexpr uint32_t kCtrlExt = 0x0018;
constexpr uint32_t kCtrlExtPbaSupport = 0x80000000u;
// The Q61 form's interrupt control: multiple MSI-X vectors, auto-clear and PBA support.
constexpr uint32_t kQ61Gpie = 0xC0000010u;
// The Q60's vector of the other causes, raised through ICR bit 26.
constexpr uint32_t kOtherCausesVector = 0x80000000u;
constexpr uint32_t kOtherCausesIcr = 0x04000000u;
// The Q39's first MSI-X cause bit of ICR and its IVAR valid bits.
constexpr uint32_t kQ39FirstCause = 20;
constexpr uint32_t kQ39IvarValid = 0x88888u;
constexpr uint32_t kQ39IvarFields = 5;
constexpr uint8_t kAutoClearFillByte = 0x55;  // every message dword 0x55555555
constexpr uint32_t kSaveAreaBytes = 2048;
constexpr uint32_t kTableSizeMask = 0x7FF;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

// The message slots lie in the kernel driver's memory, written through its
// copy routines.
void FillMessage(const BROX_MSIX_VECTOR &Vector, uint8_t Byte) { (void)KepKMemset(Vector.Slot, Byte, sizeof(uint32_t)); }

bool MessageArrived(const BROX_MSIX_VECTOR &Vector) { return (_BroxMsixMessageOf(Vector) | Vector.CauseBit) == kAllOnes; }

void ClearMessages(BROX_ADAPTER_NODE *Node)
{
    for (uint32_t v = 0; v < Node->MsixVectorCount; v++) {
        FillMessage(_BroxMsixVectorsOf(Node)[v], 0);
    }
}

void LogWrongMessage(const BROX_MSIX_VECTOR &Vector)
{
    KepDebugPrint(OLVI_DEBUG_FAILURE, " MSI-X Interrupt Test: Failed. Message Received/Expected %8.8X/%8.8X\n",
                  _BroxMsixMessageOf(Vector), ~Vector.CauseBit);
}

// The vectors the table and the work area both have.
uint32_t EnabledVectors(BROX_ADAPTER_NODE *Node)
{
    uint32_t dword = 0;
    (void)KepReadPciConfigDword(Node->DeviceLocation, Node->MsixCapabilityOffset / 4, &dword);
    const uint32_t tableSize = ((dword >> 16) & kTableSizeMask) + 1;
    return tableSize < Node->MsixVectorCount ? tableSize : Node->MsixVectorCount;
}

void ClearLegacyMasks(KEP_ADAPTER_HANDLE Handle)
{
    _BroxWriteTestRegister(Handle, OLVI_REG_IMS, 0);
    _BroxWriteTestRegister(Handle, OLVI_REG_IMC, 0);
    (void)_BroxReadTestRegister(Handle, OLVI_REG_ICR);
}

// What each form shares: the save area, the switch to MSI-X and back.
class MsixSession {
public:
    explicit MsixSession(BROX_ADAPTER_NODE *Node) : m_node(Node)
    {
        m_save = static_cast<uint32_t *>(KEP_ALLOCATE(kSaveAreaBytes));
        if (m_save == nullptr) {
            KepDebugPrint(OLVI_DEBUG_TEST, "Could not allocate memory to save current MSI-X table\n");
            return;
        }
        (void)_BroxSelectMsiMode(Node, false, true, &m_savedMsi, &m_savedMsix);
    }
    ~MsixSession() { KEP_FREE(m_save); }
    MsixSession(const MsixSession &) = delete;
    MsixSession &operator=(const MsixSession &) = delete;
    bool Ready() const { return m_save != nullptr; }
    void Program() { _BroxOlviSaveRestoreMsixTable(m_node, m_save, true); }
    void RestoreMode() { (void)_BroxSelectMsiMode(m_node, false, false, &m_savedMsi, &m_savedMsix); }
    void RestoreTable() { _BroxOlviSaveRestoreMsixTable(m_node, m_save, false); }
    // The end of the Q39 and Q61 forms: every cause masked, the mode, the
    // legacy masks and the table as they were.
    void Finish()
    {
        _BroxOlviMaskAllInterrupts(m_node->AdapterHandle);
        RestoreMode();
        ClearLegacyMasks(m_node->AdapterHandle);
        RestoreTable();
    }

private:
    BROX_ADAPTER_NODE *m_node;
    uint32_t *m_save = nullptr;
    uint32_t m_savedMsi = 0;
    uint32_t m_savedMsix = 0;
};

void TriggerQ60(KEP_ADAPTER_HANDLE Handle, uint32_t Bit)
{
    if (Bit == kOtherCausesVector) {
        _BroxWriteTestRegister(Handle, OLVI_REG_IMS, kOtherCausesIcr);
        _BroxWriteTestRegister(Handle, OLVI_REG_ICS, kOtherCausesIcr);
    } else {
        _BroxWriteTestRegister(Handle, kEics, Bit);
    }
}

KEP_STATUS RunQ60Passes(BROX_ADAPTER_NODE *Node, uint32_t Mask)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t count = Node->MsixVectorCount;
    for (uint32_t j = 0; j < count; j++) {
        const BROX_MSIX_VECTOR &vector = _BroxMsixVectorsOf(Node)[j];
        TriggerQ60(handle, vector.CauseBit);
        KepDebugPrint(OLVI_DEBUG_TEST, " MSI-X Interrupt Test: Pass %d, Setting EICS for bit %x\n", j, vector.CauseBit);
        KepDelayMicroseconds(50);
        const uint32_t eicr = _BroxReadTestRegister(handle, kEicr);
        KepDebugPrint(OLVI_DEBUG_TEST, " MSI-X Interrupt Test: Pass %d, Read EICR: %x\n", j, eicr);
        if (!MessageArrived(vector)) {
            LogWrongMessage(vector);
            return BROX_STATUS_INTERRUPT_TEST_FAILED;
        }
        if (eicr != vector.CauseBit) {
            return BROX_STATUS_INTERRUPT_TEST_FAILED;
        }
    }
    ClearMessages(Node);
    _BroxWriteTestRegister(handle, kEiac, Mask);
    if (count <= 1) {
        return KEP_SUCCESS;
    }
    uint32_t passed = 0;
    for (uint32_t j = 0; j + 1 < count; j++) {
        TriggerQ60(handle, _BroxMsixVectorsOf(Node)[j].CauseBit);
        KepDelayMicroseconds(50);
        if (!MessageArrived(_BroxMsixVectorsOf(Node)[j])) {
            break;
        }
        passed++;
    }
    const uint32_t eicr = _BroxReadTestRegister(handle, kEicr);
    return (eicr & ~kOtherCausesVector) == 0 && passed == count - 1 ? KEP_SUCCESS : BROX_STATUS_INTERRUPT_TEST_FAILED;
}

KEP_STATUS _BroxQ60TestMsixInterrupts(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(OLVI_DEBUG_TEST, "Entering Q60 MSI-X Interrupt Test\n");
    MsixSession session(Node);
    if (!session.Ready()) {
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    const uint32_t cleared[] = {kEicr, kEims, kEimc, kEiac, OLVI_REG_ICR, OLVI_REG_IMS, OLVI_REG_IMC};
    for (uint32_t reg : cleared) {
        _BroxWriteTestRegister(handle, reg, 0);
    }
    session.Program();
    uint32_t mask = 0;
    for (uint32_t j = 0; j < Node->MsixVectorCount; j++) {
        _BroxWriteTestRegister(handle, kQ60VectorMap + 4 * j, _BroxMsixVectorsOf(Node)[j].CauseBit);
        mask |= _BroxMsixVectorsOf(Node)[j].CauseBit;
    }
    ClearMessages(Node);
    _BroxWriteTestRegister(handle, kEims, mask);
    const KEP_STATUS status = RunQ60Passes(Node, mask);
    session.RestoreMode();
    for (uint32_t reg : cleared) {
        _BroxWriteTestRegister(handle, reg, 0);
    }
    for (uint32_t j = 0; j < Node->MsixVectorCount; j++) {
        _BroxWriteTestRegister(handle, kQ60VectorMap + 4 * j, 0);
    }
    session.RestoreTable();
    return status;
}

// One vector of the Q39 form: each of its causes raised through ICS.
bool TestQ39Vector(BROX_ADAPTER_NODE *Node, uint32_t Vector)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const BROX_MSIX_VECTOR &record = _BroxMsixVectorsOf(Node)[Vector];
    for (uint32_t i = kQ39FirstCause; i < kQ39FirstCause + Node->MsixVectorCount; i++) {
        const uint32_t bit = 1u << i;
        _BroxOlviMaskAllInterrupts(handle);
        FillMessage(record, 0);
        KepDebugPrint(OLVI_DEBUG_TEST, " Bit %d, Setting IMS for bit %x\n", i, bit);
        _BroxWriteTestRegister(handle, OLVI_REG_IMS, bit, 0);
        KepDebugPrint(OLVI_DEBUG_TEST, " Bit %d, Setting ICS for bit %x\n", i, bit);
        _BroxWriteTestRegister(handle, OLVI_REG_ICS, bit, 0);
        KepDelayMilliseconds(10);
        const uint32_t icr = _BroxReadTestRegister(handle, OLVI_REG_ICR);
        KepDebugPrint(OLVI_DEBUG_TEST, " Bit %d, Read ICR: %x\n", i, icr);
        if ((icr & bit) == 0) {
            KepDebugPrint(OLVI_DEBUG_FAILURE, " Failed. The ICR did not respond to the ICS trigger for bit %d\n", bit);
            return false;
        }
        if (!MessageArrived(record)) {
            LogWrongMessage(record);
            return false;
        }
        KepDebugPrint(OLVI_DEBUG_TEST, " Bit %d, Received MSIx message buffer of 0x%08x correctly\n", i, _BroxMsixMessageOf(record));
        KepDebugPrint(OLVI_DEBUG_TEST, " Pass %d, Clearing IMC for bit %x\n", i - kQ39FirstCause, bit);
        _BroxWriteTestRegister(handle, OLVI_REG_IMC, bit, 0);
        KepDelayMilliseconds(10);
    }
    return true;
}

KEP_STATUS _BroxQ39TestMsixInterrupts(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(OLVI_DEBUG_TEST, "Entering Q39 MSI-X Interrupt Test\n");
    _BroxWriteTestRegister(handle, kCtrlExt, _BroxReadTestRegister(handle, kCtrlExt) | kCtrlExtPbaSupport, 0);
    MsixSession session(Node);
    if (!session.Ready()) {
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    const uint32_t vectors = EnabledVectors(Node);
    KepDebugPrint(OLVI_DEBUG_TEST, "%d MSIx vectors enabled by word 0x1B in EEPROM\n", vectors);
    ClearLegacyMasks(handle);
    session.Program();
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t v = 0; v < vectors && status == KEP_SUCCESS; v++) {
        uint32_t ivar = 0;
        for (uint32_t field = 0; field < kQ39IvarFields; field++) {
            ivar |= v << (4 * field);
        }
        ivar |= kQ39IvarValid;
        _BroxWriteTestRegister(handle, kQ39Ivar, ivar, 0);
        KepDebugPrint(OLVI_DEBUG_TEST, "Testing MSIx for vector %d. Wrote 0x%08x to IVAR\n", v, ivar);
        if (!TestQ39Vector(Node, v)) {
            status = BROX_STATUS_INTERRUPT_TEST_FAILED;
        }
    }
    session.Finish();
    return status;
}

KEP_STATUS _BroxQ61TestMsixInterrupts(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(OLVI_DEBUG_TEST, "Entering Q61 MSI-X Interrupt Test\n");
    MsixSession session(Node);
    if (!session.Ready()) {
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    const uint32_t vectors = EnabledVectors(Node);
    KepDebugPrint(OLVI_DEBUG_TEST, "%d MSIx vectors enabled by PCI-E 0x72 (EEPROM word 0x16)\n", vectors);
    _BroxWriteTestRegister(handle, kEims, 0);
    _BroxWriteTestRegister(handle, kEimc, 0);
    _BroxWriteTestRegister(handle, kEiac, 0);
    (void)_BroxReadTestRegister(handle, kEicr);
    _BroxWriteTestRegister(handle, kGpie, kQ61Gpie);
    session.Program();
    uint32_t mask = 0;
    for (uint32_t j = 0; j < vectors; j++) {
        mask |= _BroxMsixVectorsOf(Node)[j].CauseBit;
    }
    _BroxWriteTestRegister(handle, kEims, mask);
    KepDebugPrint(OLVI_DEBUG_TEST, "Starting MSIx auto-clear test\n");
    for (uint32_t v = 0; v < Node->MsixVectorCount; v++) {
        FillMessage(_BroxMsixVectorsOf(Node)[v], kAutoClearFillByte);
    }
    _BroxWriteTestRegister(handle, kEiac, mask);
    const uint32_t passed = _BroxRunMaskedMsixVectors(Node, vectors, kEics, kPbacl, "PBACL (0x5b68)");
    const uint32_t eicr = _BroxReadTestRegister(handle, kEicr);
    KEP_STATUS status = KEP_SUCCESS;
    if (passed < vectors || (eicr & 0xFFFFu) != 0) {
        KepDebugPrint(OLVI_DEBUG_FAILURE, "MSI-X Interrupt Test:  Failed Auto-Clear test.");
        KepDebugPrint(OLVI_DEBUG_FAILURE, "Vectors test %d out of %d. InterruptRegister = 0x%08x (should be 0).",
                      passed, vectors, eicr);
        status = BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    session.Finish();
    return status;
}

KEP_STATUS _BroxOlviSelectMsixTest(BROX_ADAPTER_NODE *Node)
{
    const uint64_t macId = KepGetMacType(Node->AdapterHandle);
    if (macId == KEP_MAC_TYPE_1G_31) {
        return _BroxQ39TestMsixInterrupts(Node);
    }
    if (macId == KEP_MAC_TYPE_1G_63) {
        return _BroxQ60TestMsixInterrupts(Node);
    }
    if (macId >= KEP_MAC_TYPE_1G_64) {
        return _BroxQ61TestMsixInterrupts(Node);
    }
    return KEP_STATUS_FEATURE_NOT_SUPPORTED;
}

} // namespace

void _BroxOlviSaveRestoreMsixTable(BROX_ADAPTER_NODE *Node, uint32_t *Save, bool Program)
{
    _BroxSetupMsixTable(Node, Save, Program);
}

KEP_STATUS _BroxOlviTestMsixInterrupts(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepResetAdapter(handle);
    BroxAllocateMsiTestMemory(Node);
    KEP_STATUS status = KEP_SUCCESS;
    if (Node->MsixVectorCount != 0) {
        status = _BroxOlviSelectMsixTest(Node);
    }
    _BroxFreeMsiTestMemory(Node);
    (void)KepStopAdapter(handle);
    return status;
}
