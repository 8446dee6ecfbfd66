// Preparing a two-bank update: the PLDM pass-component table the firmware
// receives with the image, and the judgement of the firmware's answer for
// each component (NVM, option ROM, netlist).
#include <cstring>

#include "kepbytes.h"
#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_dbd_orom.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_gen_device_handle.h"

namespace {

// Fields of a pass-component table entry (the PassComponentTable request
// body without its TransferFlag).
constexpr uint32_t kEntryClassification = 0;
constexpr uint32_t kEntryIdentifier = 2;
constexpr uint32_t kEntryClassificationIndex = 4;
constexpr uint32_t kEntryComparisonStamp = 5;
constexpr uint32_t kEntryVersionStringType = 9;
constexpr uint32_t kEntryVersionStringLength = 10;
constexpr uint16_t kClassificationFirmware = 0x000A;
constexpr uint8_t kVersionStringAscii = 1;

// Flags of KepPrepareUpdate.
constexpr uint8_t kCheckImage = 1;
constexpr uint32_t kPrepareWithTable = 0x400000;
constexpr uint32_t kPrepareForce = 0x40000;


// ComponentResponseCode values (DSP0267).
constexpr uint8_t kStampIdentical = 0x01;
constexpr uint8_t kStampLower = 0x02;
constexpr uint8_t kConflict = 0x04;
constexpr uint8_t kNotSupported = 0x06;
constexpr uint8_t kSecurityRestriction = 0x07;
constexpr uint8_t kIncompleteSet = 0x08;
constexpr uint8_t kVersionIdentical = 0x0A;
constexpr uint8_t kVersionLower = 0x0B;

bool IsValidPair(VUD_DBD_COMPONENT_RESPONSE Pair)
{
    switch (Pair.Response) {
    case VUD_DBD_RESPONSE_CAN_UPDATE:
    case VUD_DBD_RESPONSE_NO_REASON:
        return Pair.Code == 0;
    case VUD_DBD_RESPONSE_NOT_NEWER:
        return Pair.Code == kStampIdentical || Pair.Code == kStampLower || Pair.Code == kVersionIdentical ||
               Pair.Code == kVersionLower;
    case VUD_DBD_RESPONSE_CANNOT_UPDATE:
        return Pair.Code >= 0x03 && Pair.Code <= kIncompleteSet;
    default:
        return false;
    }
}

bool AnyCode(const VUD_DBD_COMPONENT_RESPONSE *Pairs, uint8_t Code)
{
    for (uint32_t i = 0; i < VUD_DBD_COMPONENT_SLOTS; i++) {
        if (Pairs[i].Code == Code) {
            return true;
        }
    }
    return false;
}

uint32_t SlotOfIdentifier(uint16_t Identifier, uint32_t *Slot)
{
    switch (Identifier) {
    case VUD_DBD_COMPONENT_NVM:
        *Slot = 0;
        return VUD_SUCCESS;
    case VUD_DBD_COMPONENT_OROM:
        *Slot = 1;
        return VUD_SUCCESS;
    case VUD_DBD_COMPONENT_NETLIST:
        *Slot = 2;
        return VUD_SUCCESS;
    default:
        VudDebugPrint("Identifier is unknown.\n");
        return VUD_INVALID_PARAMETER;
    }
}

void FreeTable(VUD_DBD_PASS_COMPONENT_TABLE *Table)
{
    for (VUD_DBD_COMPONENT_SLOT &slot : Table->Slots) {
        KEP_FREE(slot.Entry);
        slot = {};
    }
    KEP_FREE(Table->PackageData);
    Table->PackageData = nullptr;
}

uint32_t MapPrepareStatus(KEP_STATUS Status)
{
    if (Status == KEP_SUCCESS) {
        return VUD_SUCCESS;
    }
    VUD_DBD_LOG_ERROR("KepPrepareUpdate", Status);
    if (Status == KEP_STATUS_LOWER_SECURITY_REVISION) {
        return VUD_LOWER_SECURITY_REVISION;
    }
    return Status == KEP_STATUS_FLASH_IMAGE_BAD ? VUD_FLASH_BAD_IMAGE : VUD_UPDATE_ERROR;
}

// The package data and the entries of the package's components.
uint32_t FillTable(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE &Image, VUD_DBD_PASS_COMPONENT_TABLE *Table)
{
    uint32_t length = 0;
    if (pldm_get_fw_dev_package_data(Image.PldmHeader, Image.PldmPackageSize, nullptr, &length) != PLDM_SUCCESS ||
        length > UINT16_MAX) {
        VUD_DBD_LOG_ERROR("pldm_get_fw_dev_package_data", VUD_FLASH_BAD_IMAGE);
        return VUD_FLASH_BAD_IMAGE;
    }
    Table->PackageData = static_cast<uint8_t *>(KEP_ALLOCATE(length == 0 ? 1 : length));
    if (Table->PackageData == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    if (length != 0 &&
        pldm_get_fw_dev_package_data(Image.PldmHeader, Image.PldmPackageSize, Table->PackageData, &length) !=
            PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_get_fw_dev_package_data", VUD_FLASH_BAD_IMAGE);
        return VUD_FLASH_BAD_IMAGE;
    }
    Table->PackageDataLength = static_cast<uint16_t>(length);
    uint32_t status = _VudDoubleBankDeviceCreatePassComponentTableEntry(&Image, VUD_DBD_COMPONENT_NVM, Table);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (_VudDoubleBankDeviceIsOromUpdateSupported(Device)) {
        status = _VudDoubleBankDeviceCreatePassComponentTableEntry(&Image, VUD_DBD_COMPONENT_OROM, Table);
        if (status != VUD_SUCCESS) {
            return status;
        }
    } else {
        VudDebugPrint("OROM update is not supported.\n");
    }
    return _VudDoubleBankDeviceCreatePassComponentTableEntry(&Image, VUD_DBD_COMPONENT_NETLIST, Table);
}

}  // namespace

uint32_t _VudDoubleBankDeviceSetPassComponentTable(const VUD_IMAGE_HANDLE *Package, uint16_t Identifier, uint8_t *Entry,
                                                   uint16_t *EntrySize)
{
    if (Package == nullptr || EntrySize == nullptr || !_VudIsPldmImage(Package)) {
        return VUD_INVALID_PARAMETER;
    }
    const uint8_t *header = Package->PldmHeader;
    const uint32_t length = Package->PldmPackageSize;
    uint32_t stringLength = 0;
    if (pldm_get_component_version_string(header, length, nullptr, &stringLength, static_cast<uint8_t>(Identifier)) !=
            PLDM_SUCCESS ||
        stringLength > UINT8_MAX) {
        VUD_DBD_LOG_ERROR("pldm_get_component_version_string", VUD_FLASH_BAD_IMAGE);
        return VUD_FLASH_BAD_IMAGE;
    }
    const uint32_t size = VUD_DBD_PASS_COMPONENT_ENTRY_FIXED_SIZE + stringLength;
    if (Entry == nullptr) {
        *EntrySize = static_cast<uint16_t>(size);
        return VUD_SUCCESS;
    }
    if (*EntrySize < size) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t stamp = 0;
    if (pldm_get_component_comparison_stamp(header, length, &stamp, static_cast<uint8_t>(Identifier)) !=
        PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_get_component_comparison_stamp", VUD_FLASH_BAD_IMAGE);
        return VUD_FLASH_BAD_IMAGE;
    }
    uint32_t copied = stringLength;
    if (stringLength != 0 &&
        pldm_get_component_version_string(header, length, Entry + VUD_DBD_PASS_COMPONENT_ENTRY_FIXED_SIZE, &copied,
                                          static_cast<uint8_t>(Identifier)) != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_get_component_version_string", VUD_FLASH_BAD_IMAGE);
        return VUD_FLASH_BAD_IMAGE;
    }
    KepPutLe16(Entry + kEntryClassification, kClassificationFirmware);
    KepPutLe16(Entry + kEntryIdentifier, Identifier);
    Entry[kEntryClassificationIndex] = 0;
    KepPutLe32(Entry + kEntryComparisonStamp, stamp);
    Entry[kEntryVersionStringType] = kVersionStringAscii;
    Entry[kEntryVersionStringLength] = static_cast<uint8_t>(stringLength);
    *EntrySize = static_cast<uint16_t>(size);
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceCreatePassComponentTableEntry(const VUD_IMAGE_HANDLE *Package, uint16_t Identifier,
                                                           VUD_DBD_PASS_COMPONENT_TABLE *Table)
{
    uint32_t slot = 0;
    if (Package == nullptr || Table == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = SlotOfIdentifier(Identifier, &slot);
    if (status != VUD_SUCCESS) {
        return status;
    }
    uint16_t size = 0;
    if ((status = _VudDoubleBankDeviceSetPassComponentTable(Package, Identifier, nullptr, &size)) != VUD_SUCCESS) {
        return status;
    }
    auto *entry = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (entry == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    if ((status = _VudDoubleBankDeviceSetPassComponentTable(Package, Identifier, entry, &size)) != VUD_SUCCESS) {
        KEP_FREE(entry);
        return status;
    }
    KEP_FREE(Table->Slots[slot].Entry);
    Table->Slots[slot] = {entry, size, 1};
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceCheckNvmUpdateAcceptability(VUD_DEVICE *Device, VUD_DBD_COMPONENT_RESPONSE Nvm,
                                                         VUD_DBD_COMPONENT_RESPONSE Orom,
                                                         VUD_DBD_COMPONENT_RESPONSE Netlist)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VudDebugPrint("NVM bank ComponentResponse: 0x%02X, ComponentResponseCode: 0x%02X\n", Nvm.Response, Nvm.Code);
    VudDebugPrint("OROM ComponentResponse:     0x%02X, ComponentResponseCode: 0x%02X\n", Orom.Response, Orom.Code);
    VudDebugPrint("Netlist ComponentResponse:  0x%02X, ComponentResponseCode: 0x%02X\n", Netlist.Response,
                  Netlist.Code);
    const VUD_DBD_COMPONENT_RESPONSE pairs[VUD_DBD_COMPONENT_SLOTS] = {Nvm, Orom, Netlist};
    for (const VUD_DBD_COMPONENT_RESPONSE &pair : pairs) {
        if (!IsValidPair(pair)) {
            return VUD_NVM_PREREQUISITE_ERROR;
        }
    }
    if (Nvm.Response == VUD_DBD_RESPONSE_NO_REASON && _VudDoubleBankDeviceIsInRecoveryMode(Device)) {
        return VUD_SUCCESS;
    }
    bool refused = false;
    for (const VUD_DBD_COMPONENT_RESPONSE &pair : pairs) {
        refused = refused || pair.Response == VUD_DBD_RESPONSE_CANNOT_UPDATE;
    }
    if (refused) {
        if (AnyCode(pairs, kSecurityRestriction)) {
            return VUD_LOWER_SECURITY_REVISION;
        }
        if (AnyCode(pairs, kConflict) || AnyCode(pairs, kNotSupported) || AnyCode(pairs, kIncompleteSet)) {
            return VUD_FLASH_BAD_IMAGE;
        }
        return VUD_NVM_PREREQUISITE_ERROR;
    }
    if (Nvm.Response == VUD_DBD_RESPONSE_NOT_NEWER) {
        if (Nvm.Code == kStampIdentical || Nvm.Code == kVersionIdentical) {
            const bool forced = VudIsFlagSet(VUD_RUN_SKIP_BINARY_COMPARE) || VudIsFlagSet(VUD_RUN_OEM_FLOW1);
            return forced ? VUD_SUCCESS : VUD_NVM_PREREQUISITE_ERROR;
        }
        const VUD_NVM_VERSION_BLOCK &v = Device->Eeprom.Versions;
        return v.ImageDowngradeAllowed != 0 || v.HasReplaces != 0 ? VUD_SUCCESS : VUD_NVM_PREREQUISITE_ERROR;
    }
    return Nvm.Response == VUD_DBD_RESPONSE_CAN_UPDATE ? VUD_SUCCESS : VUD_INVALID_PARAMETER;
}

uint32_t _VudDoubleBankDevicePrepareNvmUpdate(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_DBD_PASS_COMPONENT_TABLE table = {};
    VUD_IMAGE_HANDLE image = {};
    if ((status = _VudGetNvmImage(Device, &image)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetNvmImage", status);
        return status;
    }
    if (!_VudIsPldmImage(&image)) {
        return MapPrepareStatus(KepPrepareUpdate(handle, nullptr, 0, image.Data, image.DataSize, kCheckImage, 0));
    }
    status = FillTable(Device, image, &table);
    if (status == VUD_SUCCESS) {
        const uint32_t flags = kPrepareWithTable | (Device->ForceUpdate != 0 ? kPrepareForce : 0);
        status = MapPrepareStatus(KepPrepareUpdate(handle, &table, VUD_DBD_PASS_COMPONENT_TABLE_SIZE, image.Data,
                                                   image.DataSize, kCheckImage, flags));
    }
    if (status == VUD_SUCCESS) {
        status = _VudDoubleBankDeviceCheckNvmUpdateAcceptability(Device, table.Responses[0], table.Responses[1],
                                                                 table.Responses[2]);
    }
    FreeTable(&table);
    return status;
}
