// MAC addresses of the 100-gigabit family's shadow RAM by type and index:
// their location in the PFA tables, reading and writing them, and copying
// the device's addresses into an image before it is written.
#include <vector>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "sivo_eeprom.h"
#include "sivo_i.h"
#include "sivo_link_ops.h"
#include "sivo_nvm.h"
#include "sivo_port.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kBlankFlashMode = 4;
constexpr uint16_t kPointerLowBits = 0x7FFF;
constexpr uint32_t kMacBytes = 6;
constexpr uint32_t kMacWords = 3;
constexpr uint16_t kPfaLengthMax = 0xFFFE;
// Words of the PCIe serial block that add up to the address's offset.
constexpr uint32_t kSerialOffsetWordA = 5;
constexpr uint32_t kSerialOffsetWordB = 6;
// Device PFA reads never cross a 4 KB boundary.
constexpr uint32_t kPfaReadBytes = 4096;

// Where the addresses of one type are kept.
struct MacTable {
    uint16_t Tlv;
    uint32_t WordsPerEntry;
    uint32_t MaxIndex;
    bool OldFirmwareOnly;
};

bool TableOf(uint32_t Type, MacTable *Table)
{
    switch (Type) {
    case SIVO_MAC_TYPE_PORT:
    case SIVO_MAC_TYPE_LPORT:
    case SIVO_MAC_TYPE_LAN:
        *Table = {SIVO_PFA_TLV_LAN_MAC, 4, 20, false};
        return true;
    case SIVO_MAC_TYPE_SAN:
        *Table = {0x28, 3, 7, true};
        return true;
    case SIVO_MAC_TYPE_MNG:
    case SIVO_MAC_TYPE_MNG_ALIAS:
        *Table = {0x110, 3, 31, false};
        return true;
    case SIVO_MAC_TYPE_PCIE_SERIAL:
        *Table = {0x133, 4, 0, false};
        return true;
    case SIVO_MAC_TYPE_SAN_SECOND:
        *Table = {0x39, 3, 7, true};
        return true;
    case SIVO_MAC_TYPE_HLP:
        *Table = {0x11E, 3, 59, false};
        return true;
    default:
        return false;
    }
}

bool PointerIsSet(uint16_t Pointer) { return Pointer != 0 && (Pointer & kPointerLowBits) != kPointerLowBits; }

KEP_STATUS ReadPfaBySectors(sivo_hw *Hw, uint32_t Pointer, std::vector<uint16_t> *Words);

// The device's PFA through flat NVM reads of the shadow RAM.
KEP_STATUS ReadDevicePfa(KEP_ADAPTER_HANDLE Handle, sivo_hw *Hw, uint32_t Pointer, std::vector<uint16_t> *Words)
{
    return _KepSivoUnderToolsQueueAndOwnership(Handle, false, [&] { return ReadPfaBySectors(Hw, Pointer, Words); });
}

// The PFA's bytes in reads that never cross a 4 KB boundary, the last with
// the last-command mark.
KEP_STATUS ReadPfaBySectors(sivo_hw *Hw, uint32_t Pointer, std::vector<uint16_t> *Words)
{
    KEP_STATUS status = KEP_SUCCESS;
    std::vector<uint8_t> bytes(Words->size() * 2);
    uint32_t done = 0;
    while (done < bytes.size()) {
        const uint32_t offset = 2 * Pointer + done;
        uint32_t length = kPfaReadBytes - offset % kPfaReadBytes;
        if (length > bytes.size() - done) {
            length = static_cast<uint32_t>(bytes.size()) - done;
        }
        const bool last = done + length == bytes.size();
        int32_t shared = sivo_aq_read_nvm(Hw, SIVO_SR_MODULE_START, offset, static_cast<uint16_t>(length),
                                          bytes.data() + done, last, true, nullptr);
        if (shared != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read PFA from flash, status %d\n", shared);
            status = KEP_STATUS_FLASH_READ_FAILED;
            break;
        }
        done += length;
    }
    for (size_t i = 0; status == KEP_SUCCESS && i < Words->size(); i++) {
        (*Words)[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return status;
}

uint32_t PfNumber(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    return hw == nullptr ? 0 : hw->pf_id;
}

uint32_t LogicalPort(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    return hw == nullptr || hw->port_info == nullptr ? 0 : hw->port_info->lport;
}

} // namespace

KEP_STATUS _KepSivoGetMacAddressOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t Index, uint32_t *Offset,
                                      const uint16_t *Image, uint32_t ImageWords)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s Type %X Index %X.\n", "_KepSivoGetMacAddressOffset", Type, Index);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not get EEPROM size\n");
        return status;
    }

    MacTable table = {SIVO_PFA_TLV_NONE, kMacWords, 0, false};
    if (!TableOf(Type, &table)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid MAC address type\n");
        table.Tlv = SIVO_PFA_TLV_NONE;
    } else if (Index > table.MaxIndex) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid MAC address index\n");
        table.Tlv = SIVO_PFA_TLV_NONE;
    }
    if (table.OldFirmwareOnly && !hw->old_fw) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }

    if (Type == SIVO_MAC_TYPE_PCIE_SERIAL && hw->old_fw && table.Tlv != SIVO_PFA_TLV_NONE) {
        uint16_t pointer = 0;
        status = _KepSivoReadShadowRamWord(Handle, SIVO_SR_WORD_PCIE_SERIAL_PTR, &pointer, Image, ImageWords);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (!PointerIsSet(pointer)) {
            KepDebugPrint(kSivoModuleLog, "ERROR: PCI serial MAC address pointer is not set\n");
            return KEP_STATUS_EEPROM_IMAGE_BAD;
        }
        uint16_t first = 0;
        uint16_t second = 0;
        status = _KepSivoReadShadowRamWord(Handle, pointer + kSerialOffsetWordA, &first, Image, ImageWords);
        if (status == KEP_SUCCESS) {
            status = _KepSivoReadShadowRamWord(Handle, pointer + kSerialOffsetWordB, &second, Image, ImageWords);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        const uint16_t offset = static_cast<uint16_t>(first + second);
        if (offset > (Image != nullptr ? ImageWords : size)) {
            return KEP_STATUS_EEPROM_IMAGE_BAD;
        }
        *Offset = offset;
        return KEP_SUCCESS;
    }

    uint16_t pointer = 0;
    status = _KepSivoReadShadowRamWord(Handle, SIVO_SR_WORD_PFA_POINTER, &pointer, Image, ImageWords);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Can't read PFA offset from device.\n");
        return status;
    }
    if (!PointerIsSet(pointer)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: PFA pointer is not set\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint16_t length = 0;
    status = _KepSivoReadShadowRamWord(Handle, pointer, &length, Image, ImageWords);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (length < 1 || length > kPfaLengthMax || length > size) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }

    std::vector<uint16_t> pfa(length);
    if (Image != nullptr || KepGetFlashMode(Handle) == kBlankFlashMode) {
        for (uint32_t i = 0; i < length; i++) {
            status = _KepSivoReadShadowRamWord(Handle, pointer + i, &pfa[i], Image, ImageWords);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
    } else {
        status = ReadDevicePfa(Handle, hw, pointer, &pfa);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }

    uint32_t dataOffset = 0;
    status = _KepSivoFindPfaSubmoduleOffsetInBuffer(Handle, table.Tlv, pfa.data(), length, &dataOffset);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "PFA has no submodule 0x%X.\n", table.Tlv);
        return status;
    }
    if (pfa[dataOffset - 1] < (Index + 1) * table.WordsPerEntry) {
        KepDebugPrint(kSivoModuleLog, "%s Offset not inside submodule.\n", "_KepSivoGetMacAddressOffset");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    *Offset = pointer + dataOffset + Index * table.WordsPerEntry;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoReadMacAddressFromEepromByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Mac,
                                                  uint32_t Index)
{
    if (_KepSivoGetHw(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Mac == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueueAndOwnership(Handle, false, [&] {
        if (Type == SIVO_MAC_TYPE_ALT_RAM) {
            return _KepSivoReadAltRamMacAddress(Handle, Mac);
        }
        uint32_t offset = 0;
        KEP_STATUS status = _KepSivoGetMacAddressOffset(Handle, Type, Index, &offset, nullptr, 0);
        uint8_t stored[kMacBytes] = {};
        for (uint32_t i = 0; status == KEP_SUCCESS && i < kMacWords; i++) {
            uint16_t word = 0;
            status = KepReadEeprom16(Handle, offset + i, &word);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "Failed to read Shadow RAM\n");
                break;
            }
            stored[2 * i] = static_cast<uint8_t>(word);
            stored[2 * i + 1] = static_cast<uint8_t>(word >> 8);
        }
        if (status == KEP_SUCCESS) {
            for (uint32_t i = 0; i < kMacBytes; i++) {
                Mac[i] = Type == SIVO_MAC_TYPE_PCIE_SERIAL ? stored[kMacBytes - 1 - i] : stored[i];
            }
        }
        return status;
    });
}

KEP_STATUS _KepSivoWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Mac, uint32_t Index)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Mac == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueueAndOwnership(Handle, true, [&] {
        uint32_t offset = 0;
        KEP_STATUS status = _KepSivoGetMacAddressOffset(Handle, Type, Index, &offset, nullptr, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
        uint8_t bytes[kMacBytes];
        for (uint32_t i = 0; i < kMacBytes; i++) {
            bytes[i] = Type == SIVO_MAC_TYPE_PCIE_SERIAL ? Mac[kMacBytes - 1 - i] : Mac[i];
        }
        if (sivo_aq_update_nvm(hw, SIVO_SR_MODULE_START, 2 * offset, kMacBytes, bytes, false, 0, nullptr) !=
            SIVO_SUCCESS) {
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        return _KepSivoWaitForNvmUpdateCompletion(Handle, SIVO_SR_MODULE_START, 2 * offset, kMacBytes, false);
    });
}

KEP_STATUS _KepSivoReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Mac)
{
    uint32_t index = 0;
    if (Type == SIVO_MAC_TYPE_PORT || Type == SIVO_MAC_TYPE_SAN || Type == SIVO_MAC_TYPE_LAN) {
        index = PfNumber(Handle);
    } else if (Type == SIVO_MAC_TYPE_LPORT) {
        index = LogicalPort(Handle);
    }
    return KepReadMacAddressFromEepromByIndex(Handle, Type, Mac, index);
}

KEP_STATUS _KepSivoWriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Mac)
{
    uint32_t index = 0;
    if (Type == SIVO_MAC_TYPE_PORT || Type == SIVO_MAC_TYPE_SAN) {
        index = PfNumber(Handle);
    } else if (Type == SIVO_MAC_TYPE_LPORT) {
        index = LogicalPort(Handle);
    }
    return KepWriteMacAddressByIndex(Handle, Type, Mac, index);
}

KEP_STATUS _KepSivoWriteMacAddressToImageByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t Index,
                                                uint16_t *Image, uint32_t ImageWords)
{
    uint32_t offset = 0;
    KEP_STATUS status = _KepSivoGetMacAddressOffset(Handle, Type, Index, &offset, Image, ImageWords);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (offset == 0 || (offset & kPointerLowBits) == kPointerLowBits) {
        return KEP_SUCCESS;
    }
    if (offset + kMacWords > ImageWords) {
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    uint8_t mac[kMacBytes] = {};
    status = KepReadMacAddressFromEepromByIndex(Handle, Type, mac, Index);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The read gives the PCIe serial address in reverse of its stored order;
    // the image receives it in the stored order, as the device holds it.
    uint8_t stored[kMacBytes];
    for (uint32_t i = 0; i < kMacBytes; i++) {
        stored[i] = Type == SIVO_MAC_TYPE_PCIE_SERIAL ? mac[kMacBytes - 1 - i] : mac[i];
    }
    for (uint32_t i = 0; i < kMacWords; i++) {
        Image[offset + i] = static_cast<uint16_t>(stored[2 * i] | (stored[2 * i + 1] << 8));
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoWriteMacAddressToImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords)
{
    KEP_STATUS status = _KepSivoWriteMacAddressToImageByIndex(Handle, SIVO_MAC_TYPE_PCIE_SERIAL, 0, Image, ImageWords);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Error: Failed to preserve PCIe Serial MAC Address.\n");
        return status;
    }
    for (uint32_t index = 0; index < 8; index++) {
        if (_KepSivoWriteMacAddressToImageByIndex(Handle, SIVO_MAC_TYPE_LAN, index, Image, ImageWords) !=
            KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to preserve Port/PF/LAN MAC Address.\n");
            break;
        }
    }
    for (uint32_t index = 0; index < 32; index++) {
        if (_KepSivoWriteMacAddressToImageByIndex(Handle, SIVO_MAC_TYPE_MNG_ALIAS, index, Image, ImageWords) !=
            KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to preserve MNG MAC Address.\n");
            break;
        }
    }
    for (uint32_t index = 0; index < 20; index++) {
        status = _KepSivoWriteMacAddressToImageByIndex(Handle, SIVO_MAC_TYPE_HLP, index, Image, ImageWords);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to preserve HLP MAC Address.\n");
            return status;
        }
    }
    return KEP_SUCCESS;
}
