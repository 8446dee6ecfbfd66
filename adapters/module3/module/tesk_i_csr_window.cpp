// Register access through PCI configuration space on the 10-gigabit MACs
// above J23: the address/data pair of the window and the check that the
// device answers through it (two EEPROM reads by the EERD engine).
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_i_loopback.h"

namespace {
constexpr uint32_t kAddressIndex = 0x26, kDataIndex = 0x27;
constexpr uint32_t kAddressIndexJ63 = 0x3E, kDataIndexJ63 = 0x3F;
constexpr uint32_t kEnable = 0x80000000u;
constexpr uint32_t kEerd = 0x10014u;
constexpr uint32_t kFirstRead = 0x19u;   // start a read of word 6
constexpr uint32_t kSecondReadStart = 9; // start bit and the shifted address
constexpr uint32_t kStateMask = 0x3u;
constexpr uint32_t kDone = 0x2u;

bool WriteEerd(KEP_ADAPTER_HANDLE Handle, uint32_t Value, const char *Failure)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Set #%08x in #%08x CSR reg\n", Value, kEerd);
    if (KepWriteMacRegister32(Handle, kEerd, Value) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, Failure, Value);
        return false;
    }
    return true;
}

bool ReadEerdDone(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    const KEP_STATUS status = KepReadMacRegister32(Handle, kEerd, Value);
    KepDebugPrint(KEP_DEBUG_FLASH, "CSR via PCI I/O: PCIe Gen Config #%08X\n", *Value);
    return status == KEP_SUCCESS && (*Value & kStateMask) == kDone;
}
} // namespace

KEP_STATUS _KepTeskConfigureCsrAccessViaPciIo(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter->MacType <= KEP_MAC_TYPE_10G_J23) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Configure registers for Access to the CSR via PCI I/O Configuration Space\n");
    const bool j63 = adapter->MacType == KEP_MAC_TYPE_10G_J63;
    _KepSetConfigSpaceRegisterWindow(Handle, j63 ? kAddressIndexJ63 : kAddressIndex, j63 ? kDataIndexJ63 : kDataIndex,
                                     kEnable);
    return KEP_SUCCESS;
}

bool _KepTeskIsCsrAccessViaPciIoAllowed(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Checking if the access to CSR via PCI I/O Configuration Space is allowed\n");
    if (_KepTeskConfigureCsrAccessViaPciIo(Handle) == KEP_STATUS_RESOURCE_UNAVAILABLE) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Access to CSR vis I/O PCI is not supported for this device\n");
        return false;
    }
    if (_KepTeskGetAdapter(Handle)->MacType == KEP_MAC_TYPE_10G_J63) {
        return true;
    }
    if (!WriteEerd(Handle, kFirstRead, "CSR via PCI I/O: PCIe Gen Config WR error #%08x\n")) {
        return false;
    }
    uint32_t value = 0;
    if (!ReadEerdDone(Handle, &value)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "CSR via PCI I/O: PCIe Gen Config RD error #%08x\n", value);
        return false;
    }
    if (!WriteEerd(Handle, (value >> 16) * 4 + kSecondReadStart, "CSR via PCI I/O: PCIe Config Word 2 WR error #%08x\n")) {
        return false;
    }
    if (!ReadEerdDone(Handle, &value)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "CSR via PCI I/O: PCIe Config Word 2 RD error (#%08x)\n", value);
        return false;
    }
    return true;
}
