// Register access windows of the 1-gigabit module: the memory-mapped
// register window (with the oldest MAC's older register layout), the
// I/O-port window, the PCI I/O configuration window, the LOM MACs' indirect
// window inside the register file, and the mapping and testing of the
// register and MSI-X windows.
#include <cstddef>

#include "device_entry_i.h"
#include "fumo_api.h"
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_io.h"
#include "kepos_thread.h"
#include "kepos_time.h"
#include "kepmoduleglue.h"
#include "kepregister.h"
#include "olvi_i.h"

namespace {
constexpr uint32_t kMemoryBar = 2;  // BAR kind of a memory window
constexpr uint32_t kRegisterBarIndex = 0;
constexpr uint32_t kMsixBarIndex = 2;
constexpr uint32_t kMsixBarFallbackIndex = 1;

bool IsPciIoWindowMac(uint64_t MacId)
{
    return (MacId >= KEP_MAC_TYPE_1G_54 && MacId <= KEP_MAC_TYPE_1G_62) || MacId >= KEP_MAC_TYPE_1G_66;
}

// The memory window's answer for an offset: 0 when it may be reached.
KEP_STATUS CheckMemoryOffset(uint64_t MacId, uint32_t Offset)
{
    if (Offset > OLVI_REGISTER_LAST) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    if (MacId < KEP_MAC_TYPE_1G_6 && Offset >= OLVI_OLD_MAC_REFUSED_FIRST && Offset <= OLVI_OLD_MAC_REFUSED_LAST) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    return KEP_SUCCESS;
}

// One access of the indirect window: the command, then up to 50 polls of the
// done bit 2 µs apart.
KEP_STATUS IndirectAccess(KEP_ADAPTER_HANDLE Handle, uint32_t Command)
{
    KEP_STATUS status = KepWriteMacRegister32(Handle, OLVI_INDIRECT_COMMAND, Command);
    if (status != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t poll = 0; poll < OLVI_INDIRECT_POLLS; poll++) {
        uint32_t command = 0;
        if (KepReadMacRegister32(Handle, OLVI_INDIRECT_COMMAND, &command) == KEP_SUCCESS &&
            (command & OLVI_INDIRECT_DONE) != 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(OLVI_INDIRECT_POLL_US);
    }
    return KEP_STATUS_TIMEOUT;
}
} // namespace

KEP_ADAPTER_STRUCTURE *_KepOlviValidAdapter(KEP_ADAPTER_HANDLE Handle)
{
    return _KepRegisteredRecord(Handle);
}

// The shared code keeps the oldest MAC's register layout: one table serves
// both.
uint32_t _KepOlviTranslateOffsetQ17(uint32_t Offset) { return fumo_translate_legacy_register(Offset); }

uint32_t _KepOlviTranslateRegisterQ17(KEP_ADAPTER_HANDLE, uint32_t Offset) { return _KepOlviTranslateOffsetQ17(Offset); }

namespace {
// The mapped register an access through the memory window reaches: the
// adapter's record and the offset (translated on the oldest MAC), or the
// status that refuses the access.
KEP_STATUS MemoryWindowTarget(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset, KEP_ADAPTER_STRUCTURE **Adapter)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->MacType == KEP_MAC_TYPE_1G_1) {
        *Offset = _KepOlviTranslateRegisterQ17(Handle, *Offset);
    }
    KEP_STATUS status = CheckMemoryOffset(adapter->MacType, *Offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (adapter->MappedRegisterBase == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    *Adapter = adapter;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepOlviReadMacRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    KEP_STATUS status = MemoryWindowTarget(Handle, &Offset, &adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Value = KepReadRegister32Ex(adapter, adapter->MappedRegisterBase + Offset);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteMacRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    KEP_STATUS status = MemoryWindowTarget(Handle, &Offset, &adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    (void)KepWriteRegister32Ex(adapter, adapter->MappedRegisterBase + Offset, Value);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviReadMacRegisterIo(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t base = static_cast<uint32_t>(adapter->IoBase);
    if (base == 0) {
        return KEP_STATUS_IO_FAILURE;
    }
    if (Offset > OLVI_REGISTER_LAST) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    KepWritePort32(base, Offset);
    *Value = KepReadPort32(base + 4);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteMacRegisterIo(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t base = static_cast<uint32_t>(adapter->IoBase);
    if (base == 0) {
        return KEP_STATUS_IO_FAILURE;
    }
    if (Offset > OLVI_REGISTER_LAST) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    KepWritePort32(base, Offset);
    KepWritePort32(base + 4, Value);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviReadMacRegisterIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!OlviIsLom(adapter->MacType)) {
        return KepReadMacRegister32(Handle, Offset, Value);
    }
    KEP_STATUS status = KepWriteMacRegister32(Handle, OLVI_INDIRECT_ADDRESS, Offset);
    if (status == KEP_SUCCESS) {
        status = IndirectAccess(Handle, OLVI_INDIRECT_COMMAND_READ);
    }
    if (status == KEP_SUCCESS) {
        status = KepReadMacRegister32(Handle, OLVI_INDIRECT_READ_DATA, Value);
    }
    return status;
}

KEP_STATUS _KepOlviWriteMacRegisterIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!OlviIsLom(adapter->MacType)) {
        return KepWriteMacRegister32(Handle, Offset, Value);
    }
    KEP_STATUS status = KepWriteMacRegister32(Handle, OLVI_INDIRECT_ADDRESS, Offset);
    if (status == KEP_SUCCESS) {
        status = KepWriteMacRegister32(Handle, OLVI_INDIRECT_WRITE_DATA, Value);
    }
    if (status == KEP_SUCCESS) {
        status = IndirectAccess(Handle, OLVI_INDIRECT_COMMAND_WRITE);
    }
    return status;
}

KEP_STATUS _KepOlviConfigurePciIoWindow(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!IsPciIoWindowMac(adapter->MacType)) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Registers for access to the CSR via PCI I/O Configuration Space - configured\n");
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface != nullptr && interface->PciIoWindowConfigured != 0) {
        return KEP_SUCCESS;  // the window and its lock are set up once
    }
    _KepSetConfigSpaceRegisterWindow(Handle, OLVI_PCI_IO_ADDRESS_INDEX, OLVI_PCI_IO_DATA_INDEX, OLVI_PCI_IO_ENABLE);
    if (interface != nullptr) {
        interface->PciIoWindowConfigured = 1;
    }
    return KEP_SUCCESS;
}

bool _KepOlviIsCsrAccessViaPciIoAllowed(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Checking if the access to CSR via PCI I/O Configuration Space is allowed\n");
    if (_KepOlviConfigurePciIoWindow(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Access to CSR via I/O PCI is not supported for this device\n");
        return false;
    }
    uint32_t status = 0;
    const KEP_STATUS read = KepReadMacRegister32(Handle, OLVI_REGISTER_STATUS, &status);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "CSR via PCI I/O: STATUS #%08X\n", status);
    if (read == KEP_SUCCESS && status != 0 && status != 0xFFFFFFFFu) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "CSR via PCI I/O: STATUS RD error (#%08x)\n", status);
    return false;
}

void _KepOlviMapRegisters(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device, uint8_t **MappedBase,
                          uint64_t *BarAddress)
{
    *BarAddress = KepGetDeviceBarAddress(Device, kRegisterBarIndex, kMemoryBar);
    if (*MappedBase == nullptr && *BarAddress != 0) {
        void *window = nullptr;
        uint32_t length = OLVI_REGISTER_WINDOW_SIZE;
        if (KepMmapAddress(&window, *BarAddress, &length) == KEP_SUCCESS) {
            *MappedBase = static_cast<uint8_t *>(window);
        }
    }
    if (*MappedBase == nullptr) {
        *BarAddress = 0;
        return;
    }
    // The test reads through the memory window whatever route the slots hold.
    uint8_t *previous = Adapter->MappedRegisterBase;
    Adapter->MappedRegisterBase = *MappedBase;
    const KEP_STATUS tested = _KepOlviTestRegisterAccess(Adapter);
    Adapter->MappedRegisterBase = previous;
    if (tested != KEP_SUCCESS) {
        (void)KepUnmapAddress(*MappedBase, *BarAddress, OLVI_REGISTER_WINDOW_SIZE);
        *MappedBase = nullptr;
        *BarAddress = 0;
    }
}

void _KepOlviMapMsixTable(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device)
{
    if (Adapter->MacType != KEP_MAC_TYPE_1G_31 && Adapter->MacType <= KEP_MAC_TYPE_1G_62) {
        return;
    }
    if (Adapter->MsixTableMapping != nullptr) {
        return;
    }
    uint64_t address = KepGetDeviceBarAddress(Device, kMsixBarIndex, kMemoryBar);
    if (address == 0) {
        address = KepGetDeviceBarAddress(Device, kMsixBarFallbackIndex, kMemoryBar);
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface != nullptr) {
        interface->MsixBarAddress = address;
    }
    if (address == 0) {
        return;
    }
    void *window = nullptr;
    uint32_t length = OLVI_MSIX_WINDOW_SIZE;
    if (KepMmapAddress(&window, address, &length) == KEP_SUCCESS) {
        Adapter->MsixTableMapping = window;
    }
}

KEP_STATUS _KepOlviTestRegisterAccess(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t value = 0;
    const KEP_STATUS status = _KepOlviReadMacRegister(Handle, OLVI_REGISTER_STATUS, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (value == 0xFFFFFFFFu) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                      "_KepOlviTestRegisterAccess: Cannot access to registers - the read register value is 0x%X\n",
                      value);
        return KEP_STATUS_CANNOT_ACCESS_REGISTERS;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviTestRegisterPortIoAccess(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t value = 0;
    const KEP_STATUS status = _KepOlviReadMacRegisterIo(Handle, OLVI_REGISTER_STATUS, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (value == 0xFFFFFFFFu) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Cannot access to registers (Port I/O) - the read register value is 0x%X\n",
                      "_KepOlviTestRegisterPortIoAccess", value);
        return KEP_STATUS_CANNOT_ACCESS_REGISTERS;
    }
    return KEP_SUCCESS;
}

void *_KepOlviGetRegisterSetAddress(KEP_ADAPTER_HANDLE Handle, uint64_t *BarAddress)
{
    return _KepModuleRegisterSetAddress(_KepOlviValidAdapter(Handle), BarAddress);
}

uint16_t _KepOlviGetIoPortBase(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    return adapter != nullptr ? static_cast<uint16_t>(adapter->IoBase) : 0;
}

uint32_t _KepOlviGetMsixTableSize(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return 0;
    }
    return adapter->MacType == KEP_MAC_TYPE_1G_31 || adapter->MacType >= KEP_MAC_TYPE_1G_63 ? OLVI_MSIX_WINDOW_SIZE
                                                                                             : 0;
}
