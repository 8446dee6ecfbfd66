// Virtual functions of the 1-gigabit module: how many the adapter can
// offer, its SR-IOV dword, and the mailbox to each virtual function.
#include "fumo_api.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_fw.h"
#include "olvi_i.h"
#include "pci_i.h"

namespace {

constexpr uint32_t kMailboxBits = 32;

fumo_hw *HwOf(KEP_ADAPTER_HANDLE Handle, KEP_ADAPTER_STRUCTURE **Adapter)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    *Adapter = adapter;
    return interface != nullptr ? &interface->Hw : nullptr;
}

uint16_t MessageDwords(const KEP_OLVI_MAILBOX_MESSAGE *Message)
{
    const uint16_t most = sizeof Message->Message / sizeof Message->Message[0];
    return Message->Length < most ? Message->Length : most;
}

} // namespace

uint32_t _KepOlviGetNumOfSupportedVfs(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    if (HwOf(Handle, &adapter) == nullptr || adapter->MacType != KEP_MAC_TYPE_1G_64) {
        return 0;
    }
    uint32_t dword = 0;
    if (KepReadPciConfigDword(adapter->DeviceLocation, OLVI_PCIE_SRIOV_TOTAL_VFS_DWORD, &dword) != KEP_SUCCESS) {
        return 0;
    }
    const uint32_t total = dword >> 16;
    const uint32_t flashSize = KepGetEepromFlashSize(Handle);
    if (flashSize > 0xFFFFu) {
        const uint32_t room = flashSize >> 16;
        return room < total ? room : total;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, " _KepOlviGetNumOfSupportedVfs: Flash did not have any memory for VFs.");
    return 0;
}

KEP_STATUS _KepOlviReadSriovDword(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    if (HwOf(Handle, &adapter) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (adapter->MacType != KEP_MAC_TYPE_1G_64) {
        return KEP_INVALID_PARAMETER;
    }
    return KepReadPciConfigDword(adapter->DeviceLocation, OLVI_PCIE_SRIOV_DWORD, Value);
}

KEP_STATUS _KepOlviWriteMailbox(KEP_ADAPTER_HANDLE Handle, void *Message)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    fumo_hw *hw = HwOf(Handle, &adapter);
    if (hw == nullptr || Message == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *message = static_cast<KEP_OLVI_MAILBOX_MESSAGE *>(Message);
    if (fumo_write_mbx(hw, message->Message, MessageDwords(message), message->MailboxNumber) != FUMO_SUCCESS) {
        return KEP_STATUS_TIMEOUT;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviReadMailbox(KEP_ADAPTER_HANDLE Handle, void *Message)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    fumo_hw *hw = HwOf(Handle, &adapter);
    if (hw == nullptr || Message == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *message = static_cast<KEP_OLVI_MAILBOX_MESSAGE *>(Message);
    const uint32_t bit = 1u << (message->MailboxNumber % kMailboxBits);
    for (uint32_t poll = 0; poll < OLVI_MAILBOX_POLLS; poll++) {
        uint32_t status = 0;
        if (KepReadMacRegister32(Handle, OLVI_REGISTER_MAILBOX_STATUS, &status) == KEP_SUCCESS && (status & bit) != 0) {
            if (fumo_read_mbx(hw, message->Message, MessageDwords(message), message->MailboxNumber) != FUMO_SUCCESS) {
                return KEP_STATUS_TIMEOUT;
            }
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(1);
    }
    return KEP_STATUS_TIMEOUT;
}
