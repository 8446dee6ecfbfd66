// NVM settings of a two-bank update (option -nvmsettings): each record of
// the settings file becomes a type-16 TLV of the package's firmware-device
// package data, the package header is written again through the PLDM
// writer (component offsets moved by the header's growth, fresh checksum)
// and put in place of the old one in the image.
#include <cstring>

#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepos_memory.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_gen_device_handle.h"
#include "vud_pfa.h"

namespace {

constexpr uint32_t kMaxHeaderSize = 1024;
// Offset of a TLV's data from its type word.
constexpr uint32_t kTlvDataWords = 2;

// The new location of a component of the identifier, or false to keep its
// own.
bool NewOffset(uint16_t Identifier, uint32_t Nvm, uint32_t Orom, uint32_t Netlist, uint32_t *Relative)
{
    switch (Identifier) {
    case VUD_DBD_COMPONENT_NVM:
        *Relative = Nvm;
        return true;
    case VUD_DBD_COMPONENT_OROM:
        *Relative = Orom;
        return true;
    case VUD_DBD_COMPONENT_NETLIST:
        *Relative = Netlist;
        return true;
    default:
        return false;
    }
}

void FreePackage(PldmHandle *Package, PldmPackageData *Data)
{
    (void)pldm_handle_free(Package);
    (void)pldm_package_data_free(Data);
}

}  // namespace

uint32_t _VudDeserializePldmPackageData(const uint8_t *Header, uint32_t Size, PldmHandle *Package,
                                        PldmPackageData *Data)
{
    if (Package == nullptr || Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Header == nullptr) {
        return VUD_NO_IMAGE_FILE;
    }
    uint32_t status = pldm_handle_deserialize_header(Header, Size, Package);
    if (status != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_handle_deserialize_header", status);
        return VUD_NO_IMAGE_FILE;
    }
    if (Package->fw_dev_id_area.record_count != 1) {
        VUD_DBD_LOG_ERROR("PldmHandle->fw_dev_id_area.record_count", Package->fw_dev_id_area.record_count);
        return VUD_NO_IMAGE_FILE;
    }
    const PldmFwDevIdRecord &record = Package->fw_dev_id_area.records[0];
    status = pldm_package_data_deserialize_data(record.fw_device_package_data, record.fw_device_package_data_length,
                                                Data);
    if (status != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_package_data_deserialize_data", status);
        return VUD_NO_IMAGE_FILE;
    }
    return VUD_SUCCESS;
}

uint32_t _VudAddPackageDataTlv(VUD_DEVICE *Device, PldmPackageData *Data, const VUD_NVM_SETTINGS_ITEM *Record)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, Data != nullptr && Record != nullptr, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_TLV tlv = {Record->TlvType, 0, nullptr};
    uint32_t offset = 0;
    status = _VudSearchTlv(Device, &tlv, &offset);
    if (status == VUD_TLV_NOT_FOUND) {
        VudLogMessage(VUD_LOG_ERROR, "Failed to update NVM settings. TLV type out of scope.\n");
        return VUD_NVM_SETTINGS_APPLY_ERROR;
    }
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudSearchTlv", status);
        return status;
    }
    if (tlv.Length < Record->Offset) {
        VudLogMessage(VUD_LOG_ERROR, "Failed to update NVM settings. Offset out of TLV range.\n");
        return VUD_NVM_SETTINGS_APPLY_ERROR;
    }
    if (tlv.Length < static_cast<uint32_t>(Record->Offset) + Record->WordCount) {
        VudLogMessage(VUD_LOG_ERROR, "Failed to update NVM settings. Buffer length out of TLV range.\n");
        return VUD_NVM_SETTINGS_APPLY_ERROR;
    }
    if (Record->WordCount == 0 || Record->Values == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const uint32_t bytes = 2u * Record->WordCount;
    auto *words = static_cast<uint8_t *>(KEP_ALLOCATE(bytes));
    if (words == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    if (Record->Command == VUD_NVM_SETTINGS_WRITE) {
        for (uint32_t i = 0; i < Record->WordCount; i++) {
            KepPutLe16(words + 2 * i, Record->Values[i]);
        }
    } else if (Record->Command == VUD_NVM_SETTINGS_MODIFY) {
        uint16_t word = 0;
        KEP_STATUS kep = KepReadEeprom16(handle, offset + kTlvDataWords + Record->Offset, &word);
        if (kep != KEP_SUCCESS) {
            VUD_DBD_LOG_ERROR("KepReadEeprom16", kep);
            KEP_FREE(words);
            return VUD_DEVICE_ERROR;
        }
        const uint16_t value = static_cast<uint16_t>((word & ~Record->Mask) | (Record->Mask & Record->Values[0]));
        std::memset(words, 0, bytes);
        KepPutLe16(words, value);
    } else {
        VudDebugPrint("NvmSettings variable error\n");
        KEP_FREE(words);
        return VUD_INVALID_PARAMETER;
    }
    PldmTlvNode node = {};
    node.type = PLDM_TLV_TYPE_PFA;
    node.length = static_cast<uint16_t>(Record->WordCount + PLDM_TLV_PFA_FIXED_WORDS);
    node.pfa_tlv_type = Record->TlvType;
    node.word_offset = Record->Offset;
    node.word_count = Record->WordCount;
    node.data = words;
    status = pldm_package_data_add_tlv(Data, &node);
    KEP_FREE(words);
    if (status != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_package_data_add_tlv", status);
        return VUD_NO_IMAGE_FILE;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetModulesOffset(const PldmHandle *Package, uint32_t *Nvm, uint32_t *Orom, uint32_t *Netlist)
{
    if (Package == nullptr || Nvm == nullptr || Orom == nullptr || Netlist == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = VUD_SUCCESS;
    for (uint32_t i = 0; i < Package->component_count; i++) {
        const PldmComponent &component = Package->components[i];
        const uint32_t relative = component.location_offset - Package->header_size;
        if (component.identifier == VUD_DBD_COMPONENT_NVM) {
            *Nvm = relative;
        } else if (component.identifier == VUD_DBD_COMPONENT_OROM) {
            *Orom = relative;
        } else if (component.identifier == VUD_DBD_COMPONENT_NETLIST) {
            *Netlist = relative;
        } else {
            status = VUD_INVALID_PARAMETER;
        }
    }
    return status;
}

uint32_t _VudSetModulesOffset(PldmHandle *Package, uint32_t Nvm, uint32_t Orom, uint32_t Netlist)
{
    if (Package == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t length = 0;
    uint32_t status = pldm_handle_count_header_length(Package, &length);
    if (status != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_handle_count_header_length", status);
        return VUD_NO_IMAGE_FILE;
    }
    for (uint32_t i = 0; i < Package->component_count; i++) {
        uint32_t relative = 0;
        if (NewOffset(Package->components[i].identifier, Nvm, Orom, Netlist, &relative)) {
            Package->components[i].location_offset = length + relative;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetSerializedPldmHeaderBuffer(PldmHandle *Package, const PldmPackageData *Data, uint8_t **Buffer,
                                           uint32_t *Size)
{
    if (Package == nullptr || Data == nullptr || Buffer == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t dataLength = 0;
    uint32_t status = pldm_package_data_count_length(Data, &dataLength);
    if (status != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_package_data_count_length", status);
        return VUD_NO_IMAGE_FILE;
    }
    auto *bytes = static_cast<uint8_t *>(KEP_ALLOCATE(dataLength == 0 ? 1 : dataLength));
    if (bytes == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    if ((status = pldm_package_data_serialize_data(Data, bytes, dataLength)) != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_package_data_serialize_data", status);
        KEP_FREE(bytes);
        return VUD_NO_IMAGE_FILE;
    }
    uint32_t nvm = 0;
    uint32_t orom = 0;
    uint32_t netlist = 0;
    if ((status = _VudGetModulesOffset(Package, &nvm, &orom, &netlist)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetModulesOffset", status);
        KEP_FREE(bytes);
        return status;
    }
    if (Package->fw_dev_id_area.record_count != 1) {
        VUD_DBD_LOG_ERROR("PldmHandle->fw_dev_id_area.record_count", Package->fw_dev_id_area.record_count);
        KEP_FREE(bytes);
        return VUD_NO_IMAGE_FILE;
    }
    PldmFwDevIdRecord &record = Package->fw_dev_id_area.records[0];
    status = pldm_handle_set_data_field(&record.fw_device_package_data, &record.fw_device_package_data_length, bytes,
                                        dataLength);
    KEP_FREE(bytes);
    if (status != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_handle_set_data_field", status);
        return VUD_NO_IMAGE_FILE;
    }
    if ((status = _VudSetModulesOffset(Package, nvm, orom, netlist)) != VUD_SUCCESS) {
        return status;
    }
    uint32_t headerLength = 0;
    if ((status = pldm_handle_count_header_length(Package, &headerLength)) != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_handle_count_header_length", status);
        return VUD_NO_IMAGE_FILE;
    }
    if (headerLength > kMaxHeaderSize) {
        VudLogMessage(VUD_LOG_ERROR, "Failed to update NVM settings. Buffer length exceeds 1KByte.\n");
        return VUD_NVM_SETTINGS_APPLY_ERROR;
    }
    auto *header = static_cast<uint8_t *>(KEP_ALLOCATE(headerLength));
    if (header == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    if ((status = pldm_handle_serialize_header(Package, header, headerLength)) != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_handle_serialize_header", status);
        KEP_FREE(header);
        return VUD_NO_IMAGE_FILE;
    }
    *Buffer = header;
    *Size = headerLength;
    return VUD_SUCCESS;
}

uint32_t _VudReplacePldmHeaderInNvmImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, const uint8_t *Header,
                                         uint32_t HeaderSize)
{
    if (Image == nullptr || Header == nullptr || Image->Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const uint32_t spi = Image->SpiHeader != nullptr ? Image->SpiHeaderSize : 0;
    const uint64_t size = static_cast<uint64_t>(HeaderSize) + spi + Image->DataSize;
    auto *buffer = size <= UINT32_MAX ? static_cast<uint8_t *>(KEP_ALLOCATE(size)) : nullptr;
    if (buffer == nullptr) {
        return VUD_GENERIC_ERROR;
    }
    std::memcpy(buffer, Header, HeaderSize);
    if (spi != 0) {
        std::memcpy(buffer + HeaderSize, Image->SpiHeader, spi);
    }
    std::memcpy(buffer + HeaderSize + spi, Image->Data, Image->DataSize);
    const uint32_t kind = Image->Kind;
    _VudFreeImageHandle(Image);
    uint32_t status = _VudInitializeImageHandle(Device, kind, buffer, static_cast<uint32_t>(size), Image);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudInitializeImageHandle", status);
    }
    return status;
}

uint32_t _VudDoubleBankDeviceModifyNvmImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Device->NvmSettingsFilePath[0] == '\0') {
        return VUD_SUCCESS;
    }
    PldmHandle package = {};
    PldmPackageData data = {};
    (void)pldm_handle_init(&package);
    (void)pldm_package_data_init(&data);
    uint32_t status = _VudDeserializePldmPackageData(Image->PldmHeader, Image->PldmPackageSize, &package, &data);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudDeserializePldmPackageData", status);
        FreePackage(&package, &data);
        return status;
    }
    VUD_LIST *list = nullptr;
    if ((status = _VudReadNvmSettingsFile(Device->NvmSettingsFilePath, &list)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudReadNvmSettingsFile", status);
    }
    for (VUD_LIST_NODE *node = list != nullptr ? VudListGetHead(list) : nullptr;
         status == VUD_SUCCESS && node != nullptr; node = VudListGetNext(node)) {
        auto *record = static_cast<const VUD_NVM_SETTINGS_ITEM *>(VudListGetItemData(node));
        status = record == nullptr ? VUD_LIST_ITEM_EMPTY : _VudAddPackageDataTlv(Device, &data, record);
    }
    uint8_t *header = nullptr;
    uint32_t headerSize = 0;
    if (status == VUD_SUCCESS) {
        status = _VudGetSerializedPldmHeaderBuffer(&package, &data, &header, &headerSize);
    }
    if (status == VUD_SUCCESS) {
        status = _VudReplacePldmHeaderInNvmImage(Device, Image, header, headerSize);
    }
    KEP_FREE(header);
    _VudFreeNvmSettingsList(list);
    FreePackage(&package, &data);
    return status;
}
