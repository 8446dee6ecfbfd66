// The MAC addresses the 1-gigabit NVM keeps: the port number that picks a
// port's words, the address of each kind read and written by MAC-id range,
// the 2.5-gigabit MAC's write through the firmware's host interface, and
// the saving of the adapter's own address.
#include <cstring>

#include "fumo_manage.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_fw.h"
#include "olvi_i.h"
#include "olvi_slot_facts.h"

namespace {

constexpr uint16_t kPortSwapBit = 0x1000;
constexpr uint32_t kPortBaseWord[] = {0x00, 0x80, 0xC0, 0x100};  // MAC ids 66 and above
constexpr uint32_t kWordsPerAddress = 3;
constexpr uint32_t kStatusLanIdMask = 0xCu;
constexpr uint32_t kStatusLanIdShift = 2;
// Kind-2 alternate address words of the older MAC ids.
constexpr uint32_t kAltWordMac11 = 0x9B;
constexpr uint32_t kAltWordPort1 = 0x52;
constexpr uint32_t kAltWordDefault = 0x42;
constexpr uint32_t kAltWordMac30 = 0x80;
constexpr uint32_t kAltPointerMac64Port1 = 0x59;
constexpr uint32_t kAltPointerMac64 = 0x56;
constexpr uint32_t kAltPointerMac64Adjust = 9;
// The 2.5-gigabit MAC's host-interface command.
constexpr uint32_t kHiLengthByte = 1;
constexpr uint32_t kHiStatusByte = 2;
constexpr uint32_t kHiChecksumByte = 3;
constexpr uint32_t kHiDataByte = 4;
constexpr uint16_t kHiChecksummedBytes = kHiDataByte + OLVI_MAC_ADDRESS_BYTES;

KEP_ADAPTER_STRUCTURE *AdapterOf(KEP_ADAPTER_HANDLE Handle) { return _KepOlviValidAdapter(Handle); }

bool NoTable(uint16_t Pointer) { return Pointer == 0 || Pointer == 0xFFFF; }

KEP_STATUS ReadAddress(KEP_ADAPTER_HANDLE Handle, uint32_t FirstWord, uint8_t *MacAddress)
{
    for (uint32_t i = 0; i < kWordsPerAddress; i++) {
        uint16_t word = 0;
        const KEP_STATUS status = KepReadEeprom16(Handle, FirstWord + i, &word);
        if (status != KEP_SUCCESS) {
            return status;
        }
        MacAddress[2 * i] = static_cast<uint8_t>(word);
        MacAddress[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    return KEP_SUCCESS;
}

// Every word is written; the answer is that of the last write.
KEP_STATUS WriteAddress(KEP_ADAPTER_HANDLE Handle, uint32_t FirstWord, const uint8_t *MacAddress)
{
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < kWordsPerAddress; i++) {
        const uint16_t word = static_cast<uint16_t>(MacAddress[2 * i] | MacAddress[2 * i + 1] << 8);
        status = KepWriteEeprom16(Handle, FirstWord + i, word);
    }
    return status;
}

// The kind-2 word of the older MAC ids; false for a MAC id without one.
bool AlternateWord(KEP_ADAPTER_HANDLE Handle, uint64_t MacId, uint32_t Port, uint32_t *Word, KEP_STATUS *Status)
{
    *Status = KEP_SUCCESS;
    switch (MacId) {
    case KEP_MAC_TYPE_1G_11:
        *Word = kAltWordMac11;
        return true;
    case KEP_MAC_TYPE_1G_20:
    case KEP_MAC_TYPE_1G_40:
        *Word = Port == 1 ? kAltWordPort1 : kAltWordDefault;
        return true;
    case KEP_MAC_TYPE_1G_30:
        *Word = kAltWordMac30;
        return true;
    case KEP_MAC_TYPE_1G_64: {
        uint16_t pointer = 0;
        *Status = KepReadEeprom16(Handle, Port == 1 ? kAltPointerMac64Port1 : kAltPointerMac64, &pointer);
        *Word = pointer + kAltPointerMac64Adjust;
        return true;
    }
    default:
        return false;
    }
}

uint32_t PortBaseWord(uint32_t Port) { return Port >= 1 && Port <= 3 ? kPortBaseWord[Port] : kPortBaseWord[0]; }

} // namespace

uint32_t _KepOlviGetPortNumber(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return 0;
    }
    const uint64_t macId = adapter->MacType;
    uint32_t port = 0;
    if (macId >= KEP_MAC_TYPE_1G_66) {
        uint32_t status = 0;
        if (KepReadMacRegister32(Handle, OLVI_REGISTER_STATUS, &status) == KEP_SUCCESS) {
            port = (status & kStatusLanIdMask) >> kStatusLanIdShift;
        }
    } else if (OlviIsLom(macId)) {
        port = 0;
    } else {
        port = KepLocationFunction(&adapter->DeviceLocation);
    }
    if (macId == KEP_MAC_TYPE_1G_20 || macId == KEP_MAC_TYPE_1G_63 || macId == KEP_MAC_TYPE_1G_64 ||
        macId == KEP_MAC_TYPE_1G_65) {
        uint16_t word = 0;
        if (KepReadEeprom16(Handle, OLVI_NVM_WORD_PORT_SWAP, &word) == KEP_SUCCESS && (word & kPortSwapBit) != 0) {
            port = port == 0 ? 1 : 0;
        }
    }
    return port;
}

KEP_STATUS _KepOlviReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t port = _KepOlviGetPortNumber(Handle);
    KEP_STATUS status = KEP_SUCCESS;
    switch (Kind) {
    case OLVI_MAC_KIND_PORT:
        status = ReadAddress(Handle, 0, MacAddress);
        if (status == KEP_SUCCESS && port == 1) {
            MacAddress[5] ^= 1u;
        }
        return status;
    case OLVI_MAC_KIND_ALTERNATE: {
        uint32_t word = 0;
        if (!AlternateWord(Handle, adapter->MacType, port, &word, &status)) {
            return KEP_INVALID_PARAMETER;
        }
        return status != KEP_SUCCESS ? status : ReadAddress(Handle, word, MacAddress);
    }
    case OLVI_MAC_KIND_ALT_TABLE: {
        uint16_t pointer = 0;
        status = KepReadEeprom16(Handle, OLVI_NVM_WORD_ALT_MAC_POINTER, &pointer);
        if (status == KEP_SUCCESS) {
            status = ReadAddress(Handle, pointer, MacAddress);
        }
        if (status == KEP_SUCCESS && port == 1) {
            MacAddress[5] ^= 1u;
        }
        return status;
    }
    default:
        return KEP_INVALID_PARAMETER;
    }
}

KEP_STATUS _KepOlviWriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t port = _KepOlviGetPortNumber(Handle);
    if (Kind == OLVI_MAC_KIND_PORT) {
        // The caller's address is left as given: the flip is on a copy.
        uint8_t address[OLVI_MAC_ADDRESS_BYTES];
        std::memcpy(address, MacAddress, sizeof address);
        if (port == 1) {
            address[5] ^= 1u;
        }
        return WriteAddress(Handle, 0, address);
    }
    if (Kind == OLVI_MAC_KIND_ALTERNATE) {
        uint32_t word = 0;
        KEP_STATUS status = KEP_SUCCESS;
        if (!AlternateWord(Handle, adapter->MacType, port, &word, &status)) {
            return KEP_STATUS_FEATURE_NOT_SUPPORTED;
        }
        return status != KEP_SUCCESS ? status : WriteAddress(Handle, word, MacAddress);
    }
    return KEP_STATUS_FEATURE_NOT_SUPPORTED;
}

KEP_STATUS _KepOlviReadMacAddressFromEeprom2(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress)
{
    if (AdapterOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t port = _KepOlviGetPortNumber(Handle);
    if (Kind == OLVI_MAC_KIND_PORT) {
        return ReadAddress(Handle, PortBaseWord(port), MacAddress);
    }
    if (Kind == OLVI_MAC_KIND_ALT_TABLE) {
        uint16_t pointer = 0;
        const KEP_STATUS status = KepReadEeprom16(Handle, OLVI_NVM_WORD_ALT_MAC_POINTER, &pointer);
        if (status != KEP_SUCCESS) {
            return status;
        }
        const uint32_t entry = port >= 1 && port <= 3 ? port : 0;
        return ReadAddress(Handle, pointer + kWordsPerAddress * entry, MacAddress);
    }
    return KEP_STATUS_FEATURE_NOT_SUPPORTED;
}

KEP_STATUS _KepOlviWriteMacAddressToEeprom2(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Kind != OLVI_MAC_KIND_PORT) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    const uint64_t macId = adapter->MacType;
    KEP_STATUS status = KEP_SUCCESS;
    uint32_t control = 0;
    if (macId == KEP_MAC_TYPE_1G_70 &&
        KepReadMacRegister32(Handle, OLVI_REGISTER_FLASH_CONTROL, &control) == KEP_SUCCESS &&
        (control & OLVI_FLASH_CONTROL_EEPROM_MAC) == 0) {
        // The address lives in the first six flash bytes.
        for (uint32_t i = 0; i < OLVI_MAC_ADDRESS_BYTES; i++) {
            status = KepWriteFlash8(Handle, i, MacAddress[i]);
        }
    } else {
        status = WriteAddress(Handle, PortBaseWord(_KepOlviGetPortNumber(Handle)), MacAddress);
        if (macId < KEP_MAC_TYPE_1G_67) {
            return status;
        }
    }
    uint16_t pointer = 0;
    if (KepReadEeprom16(Handle, OLVI_NVM_WORD_ALT_MAC_POINTER, &pointer) != KEP_SUCCESS || NoTable(pointer)) {
        return status;
    }
    const uint32_t function = KepLocationFunction(&adapter->DeviceLocation);
    const uint32_t entry = function >= 1 && function <= 3 ? function : 0;
    return WriteAddress(Handle, pointer + kWordsPerAddress * entry, MacAddress);
}

KEP_STATUS _KepQ71WriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress)
{
    static const char kName[] = "_KepQ71WriteMacAddressToEeprom";
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", kName);
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Error: Invalid adapter handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (MacAddress == nullptr) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Error: MacAddress is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t mode = KepGetFlashMode(Handle);
    KepDebugPrint(KEP_DEBUG_EEPROM, "FlashMode is %d\n", mode);
    KEP_STATUS status = KEP_SUCCESS;
    if (mode == OLVI_FLASH_MODE_VALID) {
        status = _KepOlviWriteMacAddressToEeprom2(Handle, Kind, MacAddress);
    } else if (mode == OLVI_FLASH_MODE_DISABLED) {
        uint8_t bytes[OLVI_HOST_IF_COMMAND_SIZE] = {};
        bytes[0] = OLVI_HOST_IF_CMD_MAC_WRITE;
        bytes[kHiLengthByte] = OLVI_MAC_ADDRESS_BYTES;
        bytes[kHiStatusByte] = 0;
        std::memcpy(bytes + kHiDataByte, MacAddress, OLVI_MAC_ADDRESS_BYTES);
        bytes[kHiChecksumByte] = _KepOlviComputeHostInterfaceChecksum(bytes, kHiChecksummedBytes);
        uint32_t buffer[OLVI_HOST_IF_COMMAND_SIZE / 4];
        std::memcpy(buffer, bytes, sizeof bytes);
        if (fumo_host_interface_command(&interface->Hw, buffer, OLVI_HOST_IF_COMMAND_SIZE) != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_EEPROM, "Sending host interface command failed\n");
            status = KEP_STATUS_HOST_INTERFACE_SEND_FAILED;
        } else {
            std::memcpy(bytes, buffer, sizeof bytes);
            if (bytes[kHiStatusByte] != OLVI_HOST_IF_STATUS_DONE) {
                KepDebugPrint(KEP_DEBUG_EEPROM, "Host interface command returned unsuccessful status, status = %d\n",
                              bytes[kHiStatusByte]);
                status = KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED;
            }
        }
    } else {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Unsupported flash mode\n");
        status = KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    KepDebugPrint(KEP_DEBUG_EEPROM, "%s: returning %d\n", kName, status);
    return status;
}

KEP_STATUS _KepOlviSaveMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Buffer, bool Copy)
{
    uint8_t address[OLVI_MAC_ADDRESS_BYTES] = {};
    const KEP_STATUS status = KepReadMacAddressFromEeprom(Handle, OLVI_MAC_KIND_PORT, address);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "MAC Address cannot be saved\n");
        return status;
    }
    const uint8_t fill = address[0] == 0 ? 0x00 : 0xFF;
    bool allFill = true;
    for (uint8_t byte : address) {
        allFill = allFill && byte == fill;
    }
    if (!allFill && Copy && Buffer != nullptr) {
        std::memcpy(Buffer, address, sizeof address);
    }
    return KEP_SUCCESS;
}
