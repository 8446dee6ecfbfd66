// The 100-gigabit interrupt test: with the function switched to MSI and its
// message aimed at a DMA page, a software-triggered interrupt of the PF's
// cause 0 must fire (the cause register's bits 0 and 31), raise no other
// cause, clear its trigger in the dynamic control register and be cleared
// from the cause register by a read.
#include "broxdiag_engine.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "pci_i.h"
#include "sivo_d_tests.h"

namespace {

constexpr uint32_t PFINT_ICR0 = 0x16CA00;
constexpr uint32_t PFINT_DYN_CTL0 = 0x160000;
// Interrupt enable, and with it the software trigger.
constexpr uint32_t kInterruptEnable = 0x1;
constexpr uint32_t kTriggerSoftwareInterrupt = 0x5;
constexpr uint32_t kCauseFired = 0x1;
constexpr uint32_t kCauseSoftware = 0x80000000u;
constexpr uint32_t kCausesBeyondTheTwoLow = 0xFFFFFFFCu;
constexpr uint32_t kOtherCauses = 0x7FFFFFFCu;
constexpr uint32_t kSettleMs = 10;
constexpr uint32_t kLinkRetries = 30;
constexpr uint32_t kLinkRetryMs = 1000;
constexpr uint32_t kNoMedia = 0xFFFF;
constexpr uint32_t kMessageData = 0xBEEF;

constexpr uint32_t kInfo = 0x100000u;
constexpr uint32_t kError = 0x900000u;

// The capability IDs and their message-control enable bits.
constexpr uint8_t kMsiCapability = 0x05;
constexpr uint8_t kMsixCapability = 0x11;
constexpr uint16_t kMsiEnable = 0x0001;
constexpr uint16_t kMsixEnable = 0x8000;
// The message dwords after the MSI capability's first: address low, high, data.
constexpr uint32_t kMessageDwords = 3;

uint32_t ReadRegister(BROX_ADAPTER_NODE *Node, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Node->AdapterHandle, Offset, &value);
    return value;
}

void WriteRegister(BROX_ADAPTER_NODE *Node, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Node->AdapterHandle, Offset, Value);
}

// The function's interrupt mode while the test runs: MSI on, MSI-X off, and
// the MSI message aimed at the page; the words and dwords it changed are
// kept to be put back.
class MsiMode {
public:
    explicit MsiMode(BROX_ADAPTER_NODE *Node) : node_(Node), location_(Node->DeviceLocation) {}

    void Select()
    {
        const uint32_t msi = node_->MsiCapabilityOffset;
        hasMsix_ = KepFindPciCapability(location_, kMsixCapability, &msix_);
        if (hasMsix_ && KepReadPciConfigWord(location_, msix_ + 2, &msixControl_) == KEP_SUCCESS) {
            (void)KepWritePciConfigWord(location_, msix_ + 2, msixControl_ & ~kMsixEnable);
        }
        if (KepReadPciConfigWord(location_, msi + 2, &msiControl_) == KEP_SUCCESS) {
            (void)KepWritePciConfigWord(location_, msi + 2, msiControl_ | kMsiEnable);
        }
        for (uint32_t i = 0; i < kMessageDwords; i++) {
            (void)KepReadPciConfigDword(location_, msi / 4 + 1 + i, &message_[i]);
        }
        const uint64_t page = node_->MsiMessagePagePhysical;
        const uint32_t aimed[kMessageDwords] = {static_cast<uint32_t>(page), static_cast<uint32_t>(page >> 32),
                                                kMessageData};
        for (uint32_t i = 0; i < kMessageDwords; i++) {
            (void)KepWritePciConfigDword(location_, msi / 4 + 1 + i, aimed[i]);
        }
        selected_ = true;
    }

    void Restore()
    {
        if (!selected_) {
            return;
        }
        const uint32_t msi = node_->MsiCapabilityOffset;
        (void)KepWritePciConfigWord(location_, msi + 2, msiControl_);
        if (hasMsix_) {
            (void)KepWritePciConfigWord(location_, msix_ + 2, msixControl_);
        }
        for (uint32_t i = 0; i < kMessageDwords; i++) {
            (void)KepWritePciConfigDword(location_, msi / 4 + 1 + i, message_[i]);
        }
        selected_ = false;
    }

private:
    BROX_ADAPTER_NODE *node_;
    KEP_DEVICE_LOCATION location_;
    bool selected_ = false;
    bool hasMsix_ = false;
    uint32_t msix_ = 0;
    uint16_t msiControl_ = 0;
    uint16_t msixControl_ = 0;
    uint32_t message_[kMessageDwords] = {};
};

// The wait for the link after the reset; false when the link state cannot
// be read.
bool WaitForLink(BROX_ADAPTER_NODE *Node)
{
    KEP_LINK_STATE state = {};
    if (KepGetLinkState(Node->AdapterHandle, &state) != KEP_SUCCESS) {
        KepDebugPrint(kError, "ERROR: Failed to get link state in Interrupt test.\n");
        return false;
    }
    if (BroxLinkStateField(&state, KEP_LINK_STATE_OFFSET_MEDIA_TYPE) == kNoMedia) {
        return true;
    }
    for (uint32_t retry = 1; retry <= kLinkRetries; retry++) {
        KepDebugPrint(kInfo, "Retry #%d out of %d\n", retry, kLinkRetries);
        if (KepGetLinkState(Node->AdapterHandle, &state) != KEP_SUCCESS) {
            KepDebugPrint(kError, "ERROR: Failed to get link state after adapter reset in Interrupt test.\n");
            return false;
        }
        if (BroxLinkStateField(&state, KEP_LINK_STATE_OFFSET_LINK_UP) != 0) {
            KepDebugPrint(kInfo, "Link established after link reset in Interrupt test.\n");
            return true;
        }
        KepDelayMilliseconds(kLinkRetryMs);
    }
    KepDebugPrint(kInfo, "Link was not established after adapter reset in Interrupt test. The test may fail if the "
                         "link goes up during test.\n");
    return true;
}

// The software interrupt and the checks of what it left in the registers.
KEP_STATUS FireAndCheck(BROX_ADAPTER_NODE *Node)
{
    WriteRegister(Node, PFINT_DYN_CTL0, kInterruptEnable);
    KepDelayMilliseconds(kSettleMs);
    WriteRegister(Node, PFINT_DYN_CTL0, kTriggerSoftwareInterrupt);
    KepDelayMilliseconds(kSettleMs);
    if (ReadRegister(Node, PFINT_DYN_CTL0) != 0) {
        KepDebugPrint(kError, "MSI Interrupt Test: Failed. PFINT_DYN_CTL0 register should be cleared by HW.\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    const uint32_t cause = ReadRegister(Node, PFINT_ICR0);
    if ((cause & kCauseFired) == 0) {
        KepDebugPrint(kError, "MSI Interrupt Test: Failed. No interrupt was fired.\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    if ((cause & kOtherCauses) != 0) {
        KepDebugPrint(kError,
                      "MSI Interrupt Test: Failed. There is interrupt which should not be fired, interrupt flags: "
                      "0x%X.\n",
                      cause & kCausesBeyondTheTwoLow);
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    if ((cause & kCauseSoftware) == 0) {
        KepDebugPrint(kError, "MSI Interrupt Test: Failed. Unknown interrupt cause.\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    if ((ReadRegister(Node, PFINT_ICR0) & kCausesBeyondTheTwoLow) != 0) {
        KepDebugPrint(kError, "MSI Interrupt Test: Failed. PFINT_ICR0 register should be cleared after read.\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS RunInterruptTest(BROX_ADAPTER_NODE *Node)
{
    (void)ReadRegister(Node, PFINT_ICR0);
    KepDebugPrint(kInfo, "Resetting Adapter to put into known state.\n");
    (void)KepResetAdapter(Node->AdapterHandle);
    if (!WaitForLink(Node)) {
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    (void)ReadRegister(Node, PFINT_ICR0);
    BroxAllocateMsiTestMemory(Node);
    if (Node->MsiMessagePage == nullptr) {
        KepDebugPrint(kError, "MSI test is unsupported.\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    MsiMode mode(Node);
    mode.Select();
    const KEP_STATUS status = FireAndCheck(Node);
    WriteRegister(Node, PFINT_DYN_CTL0, 0);
    KepDelayMilliseconds(kSettleMs);
    mode.Restore();
    return status;
}

} // namespace

KEP_STATUS _BroxSivoTestAdapterInterrupt(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", "_BroxSivoTestAdapterInterrupt");
    if (Node == nullptr) {
        KepDebugPrint(kError, "ERROR: Invalid parameter.\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    const KEP_STATUS status = RunInterruptTest(Node);
    _BroxFreeMsiTestMemory(Node);
    (void)KepStopAdapter(Node->AdapterHandle);
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Exiting %s with status %X\n", "_BroxSivoTestAdapterInterrupt", status);
    return status;
}
