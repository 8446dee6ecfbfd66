// Mapping and identifying the 1-gigabit flash: the flash address the BARs
// and flash configuration registers give, the identification road of each
// MAC id, the size cap the EEPROM or the flash configuration register sets,
// and the final window.
#include <cstring>

#include "device_i.h"
#include "fumo_api.h"
#include "fumo_osdep.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashlayer.h"
#include "kepflashparts.h"
#include "kepflashspi.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_flash_module.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kProvisionalWindow = 0x5555;
constexpr uint32_t kLomControllerWindow = 0xA0;
constexpr uint32_t kLomSectorBytes = 4096;
constexpr uint32_t kMemoryBar = 2;
constexpr uint32_t kSizeBase = 0x10000;
constexpr uint32_t kCapReserve = 0x20000;
constexpr uint32_t kCapReserveFrom = 0x40000;

uint32_t Register(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

bool IsQ7x(uint64_t MacId) { return MacId == KEP_MAC_TYPE_1G_70 || MacId == KEP_MAC_TYPE_1G_72; }
bool IsAmbrisk(uint64_t MacId) { return MacId == KEP_MAC_TYPE_1G_30 || MacId == KEP_MAC_TYPE_1G_31; }

// No usable flash: sizes 0 and the ID of no part.
void ClearNoFlash(KEP_FLASH_INFO &Info)
{
    Info.WindowSize = 0;
    Info.FlashSize = 0;
    Info.FlashId = OLVI_FLASH_ID_NONE;
    Info.IdentifiedFlashId = OLVI_FLASH_ID_NONE;
}

// The LOM chipsets: the flash controller's window, sized by its register 0.
KEP_STATUS MapLomController(KEP_ADAPTER_STRUCTURE *Adapter, KEP_OLVI_ADAPTER_INTERFACE *Interface, uint64_t Address)
{
    KepDebugPrint(KEP_DEBUG_FAILURE, "Flash Address: %08X'%08X\n", static_cast<uint32_t>(Address >> 32),
                  static_cast<uint32_t>(Address));
    if (Address == 0) {
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Mapping RUX8 Flash Controller\n");
    void *window = nullptr;
    uint32_t length = kLomControllerWindow;
    KEP_STATUS status = KepMmapAddress(&window, Address, &length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KEP_FLASH_INFO &info = Adapter->FlashInfo;
    info.WindowBase = static_cast<uint8_t *>(window);
    Interface->Hw.flash_address = info.WindowBase;
    KepDebugPrint(KEP_DEBUG_FAILURE, "RUX8 Flash Controller Registers Mapped to: %p", window);
    KepDebugPrint(KEP_DEBUG_FAILURE, "Reading flash size from RUX8 flash controller register 0\n");
    const uint32_t region = fumo_read_flash_reg32(Adapter, info.WindowBase, 0);
    const uint32_t size = (((region >> 16) & 0x1FFFu) - (region & 0x1FFFu) + 1) * kLomSectorBytes;
    KepDebugPrint(KEP_DEBUG_FAILURE, "Flash Size = 0x%08x\n", size);
    info.FlashId = OLVI_FLASH_ID_LOM;
    info.FlashSize = size;
    info.WindowSize = size;
    info.IdentifiedFlashId = OLVI_FLASH_ID_NONE;
    return KEP_SUCCESS;
}

// MAC ids 30 and 31 with a flash-backed NVM whose part did not answer.
KEP_STATUS IdentifyAmbriskFallback(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_FLASH_INFO &info = Adapter->FlashInfo;
    if ((Register(Adapter, OLVI_REGISTER_EECD) & OLVI_EECD_SERIAL_FLASH) == 0) {
        info.WindowSize = 0;
        info.SerialFlashIdentified = 0;
        info.FlashId = OLVI_FLASH_ID_SHARED_PROTECTED;
        info.FlashSize = OLVI_FLOP_PART_SIZE;
        KepDebugPrint(KEP_DEBUG_FAILURE, "Shared and protected flash. Reading configuration data from register set\n");
        KEP_STATUS status = _KepOlviGetFlashIdFromFlop(Adapter);
        uint32_t words = 0;
        (void)KepGetEepromSize(Adapter, &words);
        KepDebugPrint(KEP_DEBUG_FAILURE, "Validating and correcting EEPROM checksum\n");
        KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
        (void)fumo_validate_nvm_checksum(&interface->Hw);
        return status;
    }
    info.Unprotect = 1;
    _KepSerialFlashDisableWriteProtection(Adapter);
    return _KepOlviIsEepromValid(Adapter) ? _KepOlviGetConfiguredAmbriskFlashIdAndSize(Adapter)
                                          : _KepOlviGetAmbriskFlashIdAndSize(Adapter);
}

// Step 7: the identification road of the MAC id.
KEP_STATUS Identify(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t FlashMode)
{
    const uint64_t mac = Adapter->MacType;
    KEP_FLASH_INFO &info = Adapter->FlashInfo;
    if (mac >= KEP_MAC_TYPE_1G_1 && mac < KEP_MAC_TYPE_1G_11 && mac != KEP_MAC_TYPE_1G_7) {  // parallel flash
        uint32_t size = 0;
        uint16_t id = 0;
        KEP_STATUS status = _KepGetFlashIdAndSize(Adapter, &size, &id);
        info.FlashId = id;
        info.FlashSize = size;
        return status;
    }
    KEP_STATUS status;
    if (IsQ7x(mac) && FlashMode == OLVI_FLASH_MODE_DISABLED) {
        status = _KepOlviIdentifyFlashFromPartTable(Adapter);
    } else {
        status = KepIdentifySerialFlash(Adapter);
    }
    if (mac == KEP_MAC_TYPE_1G_40 && status != KEP_SUCCESS) {
        uint32_t size = 0;
        uint16_t id = 0;
        status = _KepGetFlashIdAndSize(Adapter, &size, &id);
        info.FlashId = id;
        info.FlashSize = size;
    }
    if (IsAmbrisk(mac)) {
        if (status == KEP_SUCCESS) {
            if (!_KepOlviIsEepromValid(Adapter)) {
                (void)_KepOlviSetFlashOpcodesInRegisterSet(Adapter);
            }
            return status;
        }
        return IdentifyAmbriskFallback(Adapter);
    }
    if (status == KEP_SUCCESS && mac > KEP_MAC_TYPE_1G_62) {
        (void)_KepOlviSetFlashOpcodesInRegisterSet(Adapter);
    }
    return status;
}

// Step 9: the identified size capped by what the EEPROM or the flash
// configuration register declares.
uint32_t CappedSize(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Identified)
{
    const uint64_t mac = Adapter->MacType;
    if (IsAmbrisk(mac)) {
        return Identified;
    }
    uint32_t cap = 0;
    if (mac < KEP_MAC_TYPE_1G_66) {
        cap = _KepOlviGetEepromFlashSize(Adapter);
    } else {
        const uint32_t config = Register(Adapter, mac == KEP_MAC_TYPE_1G_66 ? OLVI_REGISTER_FLASH_CONFIG_Q64
                                                                             : OLVI_REGISTER_FLASH_CONFIG);
        cap = kSizeBase << ((config >> OLVI_FLASH_CONFIG_SIZE_SHIFT) & OLVI_FLASH_CONFIG_SIZE_MASK);
        if (cap >= kCapReserveFrom && (config & OLVI_FLASH_CONFIG_BIT13) == 0) {
            cap -= kCapReserve;
        }
    }
    if (cap < Identified) {
        KepDebugPrint(KEP_DEBUG_FAILURE,
                      "Physical flash size is larger than EEPROM setting - setting flash size to %d\n", cap);
        return cap;
    }
    return Identified;
}

void Unmap(KEP_FLASH_INFO &Info, uint64_t Address, uint32_t Length)
{
    if (Info.WindowBase != nullptr) {
        (void)KepUnmapAddress(Info.WindowBase, Address, Length);
        Info.WindowBase = nullptr;
    }
}

} // namespace

KEP_STATUS _KepOlviFindFlashAddress(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_DEVICE device = {};
    KEP_STATUS status = KepGetDeviceInformation(adapter->DeviceLocation, &device);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint64_t mac = adapter->MacType;
    const uint64_t first = KepGetDeviceBarAddress(&device, 0, kMemoryBar);
    uint64_t address = 0;
    auto behindFirstBar = [&](uint32_t ConfigRegister) {
        return (Register(adapter, ConfigRegister) & OLVI_FLASH_CONFIG_PRESENT) != 0 && first != 0
                   ? first + OLVI_FLASH_WINDOW_OFFSET
                   : 0;
    };
    if (mac >= KEP_MAC_TYPE_1G_70) {
        const uint32_t v = Register(adapter, OLVI_REGISTER_FLASH_ID);
        if ((v & 0xFFu) == 0xFFu || (v >> 8) == 0xFFFFFFu) {
            adapter->FlashInfo.FlashId = OLVI_FLASH_ID_NONE;
        } else {
            const uint32_t manufacturer = (v >> 8) & 0xFFu;
            adapter->FlashInfo.FlashId = manufacturer == 0xBFu
                                             ? static_cast<uint16_t>((v >> 24) | 0xBF00u)
                                             : static_cast<uint16_t>((manufacturer << 8) | ((v >> 16) & 0xFFu));
            address = behindFirstBar(OLVI_REGISTER_FLASH_CONFIG);
        }
    } else if (mac == KEP_MAC_TYPE_1G_31 || (mac >= KEP_MAC_TYPE_1G_63 && mac <= KEP_MAC_TYPE_1G_65)) {
        address = KepGetDeviceBarAddress(&device, 2, kMemoryBar) != 0 ? KepGetDeviceBarAddress(&device, 1, kMemoryBar)
                                                                       : 0;
    } else if (mac >= KEP_MAC_TYPE_1G_57 && mac <= KEP_MAC_TYPE_1G_62) {
        address = first;
    } else if (mac == KEP_MAC_TYPE_1G_66) {
        address = behindFirstBar(OLVI_REGISTER_FLASH_CONFIG_Q64);
    } else if (mac >= KEP_MAC_TYPE_1G_67 && mac <= KEP_MAC_TYPE_1G_69) {
        address = behindFirstBar(OLVI_REGISTER_FLASH_CONFIG);
    } else {
        address = KepGetDeviceBarAddress(&device, 1, kMemoryBar);
    }
    interface->FlashBarAddress = address;
    return address != 0 ? KEP_SUCCESS : KEP_STATUS_FLASH_DOES_NOT_EXIST;
}

KEP_STATUS _KepOlviMapAndIdFlash(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t mac = adapter->MacType;
    KepDebugPrint(KEP_DEBUG_FAILURE, "Entering KepOlviMapAndIdFlash, MacType: %lx\n", static_cast<unsigned long>(mac));
    KEP_FLASH_INFO &info = adapter->FlashInfo;
    if (mac == KEP_MAC_TYPE_1G_69 || (adapter->InitFlags & OLVI_INIT_FLASH) == 0) {
        ClearNoFlash(info);
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    uint32_t mode = OLVI_FLASH_MODE_NONE;
    if (IsQ7x(mac)) {
        mode = KepGetFlashMode(Handle);
        if ((mode != OLVI_FLASH_MODE_NO_FLASH && info.WindowSize != 0) || info.WindowBase != nullptr) {
            return KEP_SUCCESS;
        }
        if (mac == KEP_MAC_TYPE_1G_70 && mode == OLVI_FLASH_MODE_NO_FLASH) {
            ClearNoFlash(info);
            return KEP_SUCCESS;
        }
    } else if (info.WindowBase != nullptr) {
        return KEP_SUCCESS;
    }
    if (IsAmbrisk(mac) && !_KepOlviIsFlashNvmDevice(Handle)) {
        info.WindowSize = 0;
        info.FlashSize = 0;
        info.FlashId = 0;
        return KEP_SUCCESS;
    }
    const uint64_t address = interface->FlashBarAddress;
    if (OlviIsLom(mac) && interface->Hw.mac.pre_silicon == 0) {
        return MapLomController(adapter, interface, address);
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Flash Address: %08X'%08X\n", static_cast<uint32_t>(address >> 32),
                  static_cast<uint32_t>(address));
    if (address == 0 && !IsQ7x(mac)) {
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    uint32_t provisional = 0;
    if (address != 0) {
        void *window = nullptr;
        provisional = kProvisionalWindow;
        KEP_STATUS status = KepMmapAddress(&window, address, &provisional);
        if (status != KEP_SUCCESS) {
            return status;
        }
        info.WindowBase = static_cast<uint8_t *>(window);
        info.WindowSize = provisional;
    }
    (void)Identify(adapter, mode);
    info.IdentifiedFlashSize = info.FlashSize;
    if (address != 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Flash ID: %04X Size: %08X\n", info.FlashId, info.FlashSize);
        Unmap(info, address, provisional);
    }
    const uint32_t identified = info.FlashSize;
    const uint32_t size = CappedSize(adapter, identified);
    info.FlashSize = size;
    if (size == 0) {
        info.FlashSize = 0;
        info.FlashId = 0;
        interface->FlashBarAddress = 0;
        info.WindowBase = nullptr;
        KepDebugPrint(KEP_DEBUG_FAILURE, "_KepOlviMapAndIdFlash: Cannot detect flash size (it is 0!)\n");
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    if (address != 0) {
        void *window = nullptr;
        uint32_t length = size;
        KEP_STATUS status = KepMmapAddress(&window, address, &length);
        if (status != KEP_SUCCESS) {
            return status;
        }
        info.WindowBase = static_cast<uint8_t *>(window);
    }
    info.WindowSize = size;
    if (mac == KEP_MAC_TYPE_1G_66) {
        if (info.WindowBase == nullptr) {
            return KEP_SUCCESS;
        }
        uint8_t first = 0;
        const KEP_STATUS status = KepReadFlash8(Handle, 0, &first);
        KepDebugPrint(KEP_DEBUG_FAILURE, "Workaround for first FLASH read: value 0x%02X (0x%08x)\n", first, status);
    }
    if (IsQ7x(mac)) {
        (void)(mac == KEP_MAC_TYPE_1G_70 ? _KepQ70InstallFlashOperations(Handle)
                                         : _KepQ71InstallFlashOperations(Handle));
        Unmap(info, address, size);
        info.WindowSize = info.FlashSize;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetFlashOpcodesInRegisterSet(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Entering _KepOlviSetFlashOpcodesInRegisterSet - programming FLOP register\n");
    const KEP_FLASH_INFO &info = adapter->FlashInfo;
    uint32_t value = 0;
    if (adapter->MacType > KEP_MAC_TYPE_1G_62) {
        value = static_cast<uint32_t>(info.ChipEraseOpcode) | static_cast<uint32_t>(info.SmallSectorEraseOpcode) << 8 |
                static_cast<uint32_t>(info.LargeSectorEraseOpcode) << 16 |
                static_cast<uint32_t>(info.ReadOpcode) << 24;
        (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_FLOP, value);
    } else if (IsAmbrisk(adapter->MacType)) {
        value = (info.SmallSectorSize == 4096 ? 0x10000u : 0u) | static_cast<uint32_t>(info.SmallSectorEraseOpcode) << 8 |
                info.ChipEraseOpcode | ((info.IdentifiedFlashId >> 8) != 0xBFu ? 0x40000u : 0u);
        (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_FLOP, value);
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Wrote 0x%08X to FLOP offset 0x%08X register\n", value, OLVI_REGISTER_FLOP);
    return KEP_SUCCESS;
}

uint32_t _KepOlviGetEepromFlashSize(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr || !_KepOlviIsEepromValid(Handle)) {
        return kSizeBase;
    }
    const uint64_t mac = adapter->MacType;
    uint16_t word = 0;
    uint32_t size = 0;
    bool keepBit = true;
    if (mac == KEP_MAC_TYPE_1G_67) {
        (void)KepReadEeprom16(Handle, 0x28, &word);
        size = kSizeBase << ((word >> 1) & 0x7u);
        keepBit = (word & 0x1u) != 0;
    } else if (mac < KEP_MAC_TYPE_1G_70) {
        (void)KepReadEeprom16(Handle, 0x0F, &word);
        const uint32_t exponent = mac < KEP_MAC_TYPE_1G_20 ? (word >> 9) & 0x3u : (word >> 8) & 0x7u;
        size = kSizeBase << exponent;
        if (mac == KEP_MAC_TYPE_1G_66) {
            keepBit = (word & 0x20u) != 0;
        } else if (mac > KEP_MAC_TYPE_1G_66) {
            uint16_t w28 = 0;
            (void)KepReadEeprom16(Handle, 0x28, &w28);
            keepBit = (w28 & 0x1u) != 0;
        }
    } else {
        (void)KepReadEeprom16(Handle, 0x11, &word);
        const uint32_t value = word & 0x7u;
        size = value < 3 ? 0 : kSizeBase << value;
        uint16_t w28 = 0;
        (void)KepReadEeprom16(Handle, 0x28, &w28);
        keepBit = (w28 & 0x1u) != 0;
    }
    if (mac >= KEP_MAC_TYPE_1G_66 && size >= kCapReserveFrom && !keepBit) {
        size -= kCapReserve;
    }
    return size;
}
