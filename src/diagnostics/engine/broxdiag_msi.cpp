// The MSI/MSI-X switch and the generic MSI interrupt test
// (broxdiag_msi.h).
#include "broxdiag_msi.h"

#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "pci_i.h"

namespace {

constexpr uint32_t kWriteAttempts = 5;
constexpr uint32_t kDebugMsi = 0x100000u;
constexpr uint32_t kDebugMsiFailure = 0x900000u;
// The MSI capability's dwords after its first: address low, high, data.
constexpr uint32_t kMsiAddressLow = 1;
constexpr uint32_t kMsiAddressHigh = 2;
constexpr uint32_t kMsiData = 3;
constexpr uint32_t kMsiDwords = 3;
constexpr uint32_t kCauseCount = 32;

// Writes a configuration dword and reads it back, again while it differs.
void WriteChecked(BROX_ADAPTER_NODE *Node, uint32_t Index, uint32_t Value, int Line)
{
    for (uint32_t attempt = 1; attempt <= kWriteAttempts; attempt++) {
        (void)KepWritePciConfigDword(Node->DeviceLocation, Index, Value);
        uint32_t read = 0;
        (void)KepReadPciConfigDword(Node->DeviceLocation, Index, &read);
        if (read == Value) {
            return;
        }
        KepDebugPrint(kDebugMsi, " MsgControl word didnt write line %d attempt %d, trying again\n", Line, attempt);
    }
}

// Reads a capability's first dword (saving it when asked), changes the
// enable bit and writes it.
void SetEnable(BROX_ADAPTER_NODE *Node, uint32_t Offset, uint32_t Bit, bool On, uint32_t *Saved, int Line)
{
    uint32_t value = 0;
    (void)KepReadPciConfigDword(Node->DeviceLocation, Offset / 4, &value);
    if (Saved != nullptr) {
        *Saved = value;
    }
    WriteChecked(Node, Offset / 4, On ? (value | Bit) : (value & ~Bit), Line);
}

} // namespace

KEP_STATUS _BroxSelectMsiMode(BROX_ADAPTER_NODE *Node, bool MsiFirst, bool Switch, uint32_t *SavedMsi,
                              uint32_t *SavedMsix)
{
    const uint32_t msix = Node->MsixCapabilityOffset;
    const uint32_t msi = Node->MsiCapabilityOffset;
    if (!Switch) {
        if (msix != 0 && SavedMsix != nullptr) {
            WriteChecked(Node, msix / 4, *SavedMsix, __LINE__);
            KepDebugPrint(kDebugMsi, " Restored original MSIx in PCI Express\n");
        }
        if (msi != 0 && SavedMsi != nullptr) {
            WriteChecked(Node, msi / 4, *SavedMsi, __LINE__);
            KepDebugPrint(kDebugMsi, " Restored original MSI in PCI Express\n");
        }
        return KEP_SUCCESS;
    }
    if (MsiFirst) {
        if (msix != 0) {
            SetEnable(Node, msix, BROX_MSIX_ENABLE, false, SavedMsix, __LINE__);
            KepDebugPrint(kDebugMsi, " Disabled MSIx in PCI Express\n");
        }
        if (msi != 0) {
            SetEnable(Node, msi, BROX_MSI_ENABLE, true, SavedMsi, __LINE__);
            KepDebugPrint(kDebugMsi, " Enabled MSI in PCI Express\n");
        }
        return KEP_SUCCESS;
    }
    if (msi != 0) {
        SetEnable(Node, msi, BROX_MSI_ENABLE, false, SavedMsi, __LINE__);
        KepDebugPrint(kDebugMsi, " Disabled MSI in PCI Express\n");
    }
    if (msix != 0) {
        SetEnable(Node, msix, BROX_MSIX_ENABLE, true, SavedMsix, __LINE__);
        KepDebugPrint(kDebugMsi, " Enabled MSIx in PCI Express\n");
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxGenericTestMsiInterrupts(BROX_ADAPTER_NODE *Node, uint32_t CauseRead, uint32_t CauseSet,
                                         uint32_t MaskClear, uint32_t MaskSet, const uint8_t Causes[32])
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(kDebugMsi, "Entering Generic PCI-E MSI Interrupt Test\n");
    uint32_t savedMsi = 0;
    uint32_t savedMsix = 0;
    (void)_BroxSelectMsiMode(Node, true, true, &savedMsi, &savedMsix);
    const uint32_t base = Node->MsiCapabilityOffset / 4;
    uint32_t saved[kMsiDwords] = {};
    for (uint32_t i = 0; i < kMsiDwords; i++) {
        (void)KepReadPciConfigDword(Node->DeviceLocation, base + kMsiAddressLow + i, &saved[i]);
    }
    (void)KepWritePciConfigDword(Node->DeviceLocation, base + kMsiAddressLow,
                                 static_cast<uint32_t>(Node->MsiMessagePagePhysical));
    (void)KepWritePciConfigDword(Node->DeviceLocation, base + kMsiAddressHigh,
                                 static_cast<uint32_t>(Node->MsiMessagePagePhysical >> 32));
    (void)KepWritePciConfigDword(Node->DeviceLocation, base + kMsiData, BROX_MSI_TEST_MESSAGE);
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t bit = 0; bit < kCauseCount && status == KEP_SUCCESS; bit++) {
        if (Causes[bit] == 0) {
            continue;
        }
        const uint32_t mask = 1u << bit;
        uint32_t cause = 0;
        (void)KepKMemset(Node->MsiMessagePage, 0, sizeof(uint16_t));
        (void)KepWriteMacRegister32(handle, MaskClear, 0xFFFFFFFFu);
        KepDelayMilliseconds(10);
        (void)KepReadMacRegister32(handle, CauseRead, &cause);
        (void)KepWriteMacRegister32(handle, MaskSet, mask);
        KepDelayMicroseconds(1);
        KepDebugPrint(kDebugMsi, " MSI Interrupt Test: Pass %d, Setting ICS for bit %x\n", bit, mask);
        (void)KepWriteMacRegister32(handle, CauseSet, mask);
        KepDelayMilliseconds(10);
        (void)KepReadMacRegister32(handle, CauseRead, &cause);
        KepDebugPrint(kDebugMsi, " MSI Interrupt Test: Pass %d, Read ICR: %x\n", bit, cause);
        if ((cause & mask) == 0) {
            KepDebugPrint(kDebugMsiFailure,
                          " MSI Interrupt Test: Failed. The ICR did not respond to the ICS trigger for bit %d\n", mask);
            status = BROX_STATUS_INTERRUPT_TEST_FAILED;
            break;
        }
        uint16_t message = 0;
        (void)KepKtoUMemcpy(&message, Node->MsiMessagePage, sizeof(message));
        if (message != BROX_MSI_TEST_MESSAGE) {
            (void)KepWriteMacRegister32(handle, MaskClear, mask);
            KepDebugPrint(kDebugMsiFailure, " MSI Interrupt Test: Failed. Message Received/Expected %4.4X/%4.4X\n",
                          message, BROX_MSI_TEST_MESSAGE);
            status = BROX_STATUS_INTERRUPT_TEST_FAILED;
            break;
        }
        (void)KepWriteMacRegister32(handle, MaskClear, mask);
        KepDelayMilliseconds(10);
    }
    (void)_BroxSelectMsiMode(Node, true, false, &savedMsi, &savedMsix);
    for (uint32_t i = 0; i < kMsiDwords; i++) {
        (void)KepWritePciConfigDword(Node->DeviceLocation, base + kMsiAddressLow + i, saved[i]);
    }
    return status;
}
