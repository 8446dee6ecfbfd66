// I2C devices behind a port: the controller's I2C command register, driven
// while the tool holds the PHY interface, or the firmware's PHY-register
// commands for the pluggable module (first generation, firmware 6.0 and
// newer); the module-kind query built on them.
#include "dorv_i.h"
#include "dorv_i_i2c.h"
#include "dorv_link.h"
#include "dorv_module_aq.h"
#include "dorv_phy.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphynvm.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kPorts = 4;
constexpr uint32_t kData = 0xFFFFu;
constexpr uint32_t kOffsetShift = 16;
constexpr uint32_t kDeviceShift = 24;
constexpr uint32_t kDeviceMask = 0x7u;
constexpr uint32_t kByteDeviceMask = 0x3u;
constexpr uint32_t kRead = 1u << 27;
constexpr uint32_t kReady = 1u << 29;
constexpr uint32_t kError = 1u << 31;
constexpr uint32_t kKeptBits = 0xF0000000u;
constexpr uint32_t kBitBangEnable = 1u << 8;
constexpr uint32_t kReadyPolls = 100;
constexpr uint32_t kReadyPollUs = 100;
constexpr uint32_t kDonePolls = 1000;
constexpr uint32_t kDonePollUs = 10;
constexpr uint32_t kFirmware60 = 0x5FFFFu;
constexpr uint32_t kApi114 = 0x1000Eu;
constexpr uint8_t kUpperPage = 128;
constexpr uint8_t kIdSfp = 0x03;
constexpr uint8_t kIdQsfp = 0x0C;
constexpr uint8_t kIdQsfpPlus = 0x0D;
constexpr uint8_t kIdQsfp28 = 0x11;
constexpr uint32_t kSfpUnknown = 2;
constexpr uint32_t kSfpModule = 3;

uint32_t CommandRegister(uint32_t port) { return 0x881E0u + 4u * port; }
uint32_t ParameterRegister(uint32_t port) { return 0x881ACu + 4u * port; }

bool InterfaceHeld(KEP_ADAPTER_HANDLE Handle) { return _KepDorvAdapter(Handle)->ApiState.PhyInterfaceHeld != 0; }

// The I2C port of the PF's module EEPROM.
uint8_t ModulePort(KEP_ADAPTER_HANDLE Handle)
{
    uint16_t device = _KepDorvAdapter(Handle)->DeviceId;
    uint32_t port = _KepDorvHw(Handle)->func_caps.mdio_port_num;
    if (device == 0x158A || device == 0x158B) {
        port++;
    }
    return static_cast<uint8_t>(port);
}

// The firmware's PHY-register commands reach the module.
bool FirmwareRoad(KEP_ADAPTER_HANDLE Handle)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    uint32_t firmware = static_cast<uint32_t>(hw->aq.fw_maj_ver) << 16 | hw->aq.fw_min_ver;
    return firmware > kFirmware60 && _KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1;
}

uint8_t FirmwareDevice(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    uint32_t api = static_cast<uint32_t>(hw->aq.api_maj_ver) << 16 | hw->aq.api_min_ver;
    if (api > kApi114 && Offset >= kUpperPage && DeviceAddress == DORV_I2C_MODULE_EEPROM) {
        return _KepDorvIsQsfpModule(Handle) ? 0 : DORV_I2C_MODULE_EEPROM;
    }
    return DeviceAddress;
}

void DisableBitBang(KEP_ADAPTER_HANDLE Handle, uint32_t Port)
{
    uint32_t value = 0;
    if (KepReadMacRegister32(Handle, ParameterRegister(Port), &value) == KEP_SUCCESS) {
        (void)KepWriteMacRegister32(Handle, ParameterRegister(Port), value & ~kBitBangEnable);
    }
}

// One word transaction on the I2C command register; Acquire and Release
// take the ownership the transaction needs when the PHY interface is not
// already held.
KEP_STATUS WordTransaction(KEP_ADAPTER_HANDLE Handle, uint32_t Command, uint32_t Port, uint16_t *Value,
                           KEP_STATUS (*Acquire)(KEP_ADAPTER_HANDLE), KEP_STATUS (*Release)(KEP_ADAPTER_HANDLE),
                           const char *ErrorText)
{
    if (Port >= kPorts) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Invalid port number\n");
        return KEP_INVALID_PARAMETER;
    }
    bool took = !InterfaceHeld(Handle);
    if (took) {
        KEP_STATUS status = Acquire(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to acquire PHY NVM ownership\n");
            return status;
        }
        DisableBitBang(Handle, Port);
    }
    KEP_STATUS status = KepWriteMacRegister32(Handle, CommandRegister(Port), Command);
    if (status == KEP_SUCCESS) {
        status = _KepDorvWaitForI2CCommand(Handle, Port);
    }
    uint32_t value = 0;
    if (status == KEP_SUCCESS) {
        status = KepReadMacRegister32(Handle, CommandRegister(Port), &value);
    }
    if (status == KEP_SUCCESS && (value & kError) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", ErrorText);
        status = KEP_STATUS_IO_FAILURE;
    }
    if (status == KEP_SUCCESS && Value != nullptr) {
        *Value = static_cast<uint16_t>(value & kData);
    }
    if (took) {
        (void)Release(Handle);
    }
    return status;
}

uint32_t Frame(uint8_t Offset, uint8_t DeviceAddress)
{
    return static_cast<uint32_t>(Offset) << kOffsetShift | ((DeviceAddress >> 1) & kDeviceMask) << kDeviceShift;
}

KEP_STATUS FirmwareByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress, uint8_t *Read, uint8_t Write)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t device = FirmwareDevice(Handle, Offset, DeviceAddress);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (Read != nullptr) {
        uint32_t value = 0;
        if (dorv_aq_get_phy_register(hw, DORV_PHY_SELECT_MODULE, device, false, false, 0, Offset, &value, nullptr) !=
            DORV_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: can't read PHY register via AQ command.\n");
            status = KEP_STATUS_INVALID_PHY_REGISTER;
        } else {
            *Read = static_cast<uint8_t>(value);
        }
    } else if (dorv_aq_set_phy_register(hw, DORV_PHY_SELECT_MODULE, device, false, false, 0, Offset, Write,
                                        nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: can't write PHY register via AQ command.\n");
        status = KEP_STATUS_INVALID_PHY_REGISTER;
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}

// The adapter's own ReadI2CByte operation (the slot a later fill may
// change), called in the access layer's order.
KEP_STATUS ReadByteOperation(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress, uint8_t *Value)
{
    auto read = _KepDorvAdapter(Handle)->FunctionTable.ReadI2CByte;
    return read != nullptr ? read(Handle, DeviceAddress, Offset, Value) : KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS RegisterWriteByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress, uint8_t Value)
{
    uint32_t port = ModulePort(Handle);
    bool took = !InterfaceHeld(Handle);
    if (took) {
        KEP_STATUS status = KepAcquirePhyInterface(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to acquire PHY NVM ownership\n");
            return status;
        }
        DisableBitBang(Handle, port);
    }
    uint8_t next = 0;
    uint32_t command = 0;
    KEP_STATUS status = ReadByteOperation(Handle, static_cast<uint8_t>(Offset + 1), DeviceAddress, &next);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read next byte from eeprom.\n");
    } else if ((status = KepReadMacRegister32(Handle, CommandRegister(port), &command)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read from I2C register.\n");
    } else {
        command = (command & kKeptBits) | ((DeviceAddress >> 1) & kByteDeviceMask) << kDeviceShift |
                  static_cast<uint32_t>(Offset) << kOffsetShift | Value | static_cast<uint32_t>(next) << 8;
        status = KepWriteMacRegister32(Handle, CommandRegister(port), command);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't write data to I2C eeprom at address %d.\n", Offset);
        } else {
            status = _KepDorvWaitForI2CCommand(Handle, port);
        }
    }
    if (took) {
        (void)KepReleasePhyInterface(Handle);
    }
    return status;
}
} // namespace

KEP_STATUS _KepDorvWaitForI2CCommand(KEP_ADAPTER_HANDLE Handle, uint32_t Port)
{
    for (uint32_t i = 0; i < kReadyPolls; i++) {
        uint32_t value = 0;
        KEP_STATUS status = KepReadMacRegister32(Handle, CommandRegister(Port), &value);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read data from I2C register.\n");
            return status;
        }
        if ((value & kReady) != 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(kReadyPollUs);
    }
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepDorvPollI2CCommandDone(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t port = KepGetPortNumber(Handle);
    for (uint32_t i = 0; i < kDonePolls; i++) {
        uint32_t value = 0;
        if (KepReadMacRegister32(Handle, CommandRegister(port), &value) == KEP_SUCCESS && (value & kReady) != 0) {
            if ((value & kError) == 0) {
                return KEP_SUCCESS;
            }
            break;
        }
        KepDelayMicroseconds(kDonePollUs);
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: timeout on SB KWBX\n");
    return KEP_STATUS_IO_FAILURE;
}

KEP_STATUS _KepDorvReadI2CWordByMdioPort(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress,
                                         uint8_t Port, uint16_t *Value)
{
    return WordTransaction(Handle, kRead | Frame(Offset, DeviceAddress), Port, Value, KepAcquirePhyFlashOwnership,
                           KepReleasePhyFlashOwnership, "Can't read command to I2C (error on CMD CSR).\n");
}

KEP_STATUS _KepDorvWriteI2CWordByMdioPort(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress,
                                          uint8_t Port, uint16_t Value)
{
    return WordTransaction(Handle, Frame(Offset, DeviceAddress) | Value, Port, nullptr, KepAcquirePhyInterface,
                           KepReleasePhyInterface, "Can't write command to I2C (error on CMD CSR).\n");
}

KEP_STATUS _KepDorvReadI2CByteByMdioPort(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress,
                                         uint8_t Port, uint8_t *Value)
{
    uint16_t word = 0;
    KEP_STATUS status = _KepDorvReadI2CWordByMdioPort(Handle, Offset, DeviceAddress, Port, &word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Unable to read data.\n");
        return status;
    }
    *Value = static_cast<uint8_t>(word);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvWriteI2CByteByMdioPort(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress,
                                          uint8_t Port, uint8_t Value)
{
    uint8_t even = static_cast<uint8_t>(Offset & 0xFE);
    uint16_t word = 0;
    KEP_STATUS status = _KepDorvReadI2CWordByMdioPort(Handle, even, DeviceAddress, Port, &word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Unable to read data.\n");
        return status;
    }
    word = (Offset & 1) != 0 ? static_cast<uint16_t>((word & 0x00FF) | Value << 8)
                             : static_cast<uint16_t>((word & 0xFF00) | Value);
    status = _KepDorvWriteI2CWordByMdioPort(Handle, even, DeviceAddress, Port, word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Unable to write data.\n");
    }
    return status;
}

KEP_STATUS _KepDorvReadI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress, uint8_t *Value)
{
    if (!FirmwareRoad(Handle)) {
        return _KepDorvReadI2CByteByMdioPort(Handle, Offset, DeviceAddress, ModulePort(Handle), Value);
    }
    return FirmwareByte(Handle, Offset, DeviceAddress, Value, 0);
}

KEP_STATUS _KepDorvWriteI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress, uint8_t Value)
{
    if (!FirmwareRoad(Handle)) {
        return RegisterWriteByte(Handle, Offset, DeviceAddress, Value);
    }
    return FirmwareByte(Handle, Offset, DeviceAddress, nullptr, Value);
}

// The access layer's byte operations put the device address before the
// offset, and the port before both.
KEP_STATUS _KepDorvReadI2CByteSlot(KEP_ADAPTER_HANDLE Handle, uint8_t DeviceAddress, uint8_t Offset, uint8_t *Value)
{
    return _KepDorvReadI2CByte(Handle, Offset, DeviceAddress, Value);
}

KEP_STATUS _KepDorvReadI2CByteByMdioPortSlot(KEP_ADAPTER_HANDLE Handle, uint8_t Port, uint8_t DeviceAddress,
                                             uint8_t Offset, uint8_t *Value)
{
    return _KepDorvReadI2CByteByMdioPort(Handle, Offset, DeviceAddress, Port, Value);
}

KEP_STATUS _KepDorvWriteI2CByteSlot(KEP_ADAPTER_HANDLE Handle, uint8_t DeviceAddress, uint8_t Offset, uint8_t Value)
{
    return _KepDorvWriteI2CByte(Handle, Offset, DeviceAddress, Value);
}

KEP_STATUS _KepDorvReadI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t *Value)
{
    return _KepDorvReadI2CByte(Handle, Offset, DORV_I2C_MODULE_EEPROM, Value);
}

KEP_STATUS _KepDorvWriteI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t Value)
{
    return _KepDorvWriteI2CByte(Handle, Offset, DORV_I2C_MODULE_EEPROM, Value);
}

bool _KepDorvIsQsfpModule(KEP_ADAPTER_HANDLE Handle)
{
    auto read = _KepDorvAdapter(Handle)->FunctionTable.ReadI2CEeprom8;
    uint8_t id = 0;
    if (read == nullptr || read(Handle, 0, &id) != KEP_SUCCESS) {
        return false;
    }
    return id == kIdQsfp || id == kIdQsfpPlus || id == kIdQsfp28;
}

uint32_t _KepDorvGetSfpType(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepDorvAcquireToolsAq(Handle, true) != KEP_SUCCESS) {
        return kSfpUnknown;
    }
    struct dorv_link_status link = {};
    bool known = dorv_aq_get_link_info(_KepDorvHw(Handle), false, &link, nullptr) == DORV_SUCCESS;
    (void)_KepDorvReleaseToolsAq(Handle);
    if (known) {
        switch (link.phy_type) {
        case 1: case 2: case 3: case 4: case 12: case 13: case 20: case 21:
        case 25: case 26: case 27: case 28: case 29: case 30: case 31: case 33: case 34: case 35:
            return 1;
        case 10: case 11: case 17: case 18: case 19: case 22: case 23: case 24: case 32: case 36: case 48: case 49:
            return 0;
        default:
            break;
        }
    }
    uint8_t id = 0;
    if (_KepDorvReadI2CEeprom8(Handle, 0, &id) != KEP_SUCCESS) {
        return kSfpUnknown;
    }
    return id == kIdSfp || id == kIdQsfp || id == kIdQsfpPlus ? kSfpModule : kSfpUnknown;
}
