// Exporting an option ROM into an FLB container (the option-ROM backup),
// the CLP loader flag, and the check of such a backup.
#include <cstring>

#include "wyxcivd.h"
#include "wyxcombo.h"
#include "wyxflb_i.h"
#include "wyxorom.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

namespace {

#define WYX_EXPORT_RULE_FLAGS 3u

// The destination and the bytes written so far.
struct Writer {
    uint8_t *Destination;
    uint32_t Capacity;
    uint32_t Used;
    uint32_t LoaderFlag;
};

// Adds one component behind the ones written; Header is its start.
KEP_STATUS AddComponent(Writer &W, uint32_t Type, const char *Name, const WYX_4PART_DEVICE_ID *Device,
                        const void *Data, uint32_t DataLength, uint8_t **Header)
{
    uint32_t space = W.Capacity - W.Used;
    uint8_t *header = W.Destination + W.Used;
    KEP_STATUS status = WyxAddFlbComponent(header, &space, Type, Name, Device, Device == nullptr ? 0 : 1, Data,
                                           DataLength);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Device != nullptr) {
        KepPutLe16(header + WYX_FLB_HEADER_DEVICE_ENTRIES + 8, 0);  // variant 0
    }
    if (W.LoaderFlag == 1) {
        header[WYX_FLB_HEADER_LOADER_FLAG] = 1;
    }
    W.Used += space;
    *Header = header;
    return KEP_SUCCESS;
}

KEP_STATUS AddComboRules(Writer &W, const WYX_4PART_DEVICE_ID *Device, uint32_t Mask)
{
    uint8_t rules[2 * WYX_COMBO_RULE_SIZE] = {};
    KepPutLe16(rules + WYX_COMBO_RULE_VENDOR, Device->VendorId);
    KepPutLe16(rules + WYX_COMBO_RULE_DEVICE, Device->DeviceId);
    KepPutLe16(rules + WYX_COMBO_RULE_SUBVENDOR, Device->SubsystemVendorId);
    KepPutLe16(rules + WYX_COMBO_RULE_SUBDEVICE, Device->SubsystemDeviceId);
    KepPutLe32(rules + WYX_COMBO_RULE_MASK, Mask);
    KepPutLe32(rules + WYX_COMBO_RULE_FLAGS, WYX_EXPORT_RULE_FLAGS);
    uint8_t *header = nullptr;
    KEP_STATUS status = AddComponent(W, WYX_IMAGE_TYPE_COMBO_RULES, WyxComponentNames[WYX_IMAGE_TYPE_COMBO_RULES],
                                     nullptr, rules, sizeof(rules), &header);
    return status == KEP_SUCCESS ? WyxUpdateFlbHeaderChecksum(header) : status;
}

KEP_STATUS AddRecord(Writer &W, const WYX_4PART_DEVICE_ID *Device, const WYX_OROM_COMPONENT &Record)
{
    const char *name = Record.ImageType < WYX_IMAGE_TYPE_COUNT ? WyxComponentNames[Record.ImageType] : "Invalid";
    uint8_t *header = nullptr;
    KEP_STATUS status = AddComponent(W, Record.ImageType, name, Device, Record.Image, Record.Size, &header);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t *copy = const_cast<uint8_t *>(WyxGetFlbComponentData(header));
    WyxSetOromImageLengthBounded(copy, Record.Size, Record.Size, (uint16_t)Record.ImageType);
    uint8_t major = 0, minor = 0, build = 0;
    WyxSplitOromVersion(Record.Version, &major, &minor, &build);
    return WyxSetFlbComponentVersion(header, major, minor, build);
}

KEP_STATUS AddSignature(Writer &W, const WYX_4PART_DEVICE_ID *Device, const uint8_t *Chain, uint32_t Length,
                        const WYX_IMAGE_TYPE_LIST *List, uint8_t Variant)
{
    uint8_t structure[WYX_CSS_SIZE_LARGE] = {};
    KEP_STATUS status = WyxGetCssFromOpRom(Chain, Length, structure);
    if (status != KEP_SUCCESS) {
        return status;  // a "$CSS" that cannot be read whole is not dropped silently
    }
    uint8_t *header = nullptr;
    status = AddComponent(W, WYX_IMAGE_TYPE_SIGNED_NVM_HEAD, "signature.bin", nullptr, structure, sizeof(structure),
                          &header);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = WyxSetFlbComboCapabilities(header, List);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The entry written as the terminator names the device.
    uint8_t *entry = header + WYX_FLB_HEADER_DEVICE_ENTRIES;
    KepPutLe16(entry, Device->VendorId);
    KepPutLe16(entry + 2, Device->DeviceId);
    KepPutLe16(entry + 4, Device->SubsystemVendorId);
    KepPutLe16(entry + 6, Device->SubsystemDeviceId);
    header[WYX_FLB_HEADER_SIGNATURE_VARIANT] = Variant;
    return WyxUpdateFlbHeaderChecksum(header);
}

}  // namespace

KEP_STATUS WyxGetOromLoaderFlag(uint8_t *Chain, uint32_t Length, uint32_t *Flag)
{
    if (Chain == nullptr || Length == 0 || Flag == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    if (!_WyxIsOromAt(Chain, Length)) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    if (!_WyxHasText(Chain, Length, WYX_OROM_HEADER_COMPONENT_SIGNATURE, "$LDR", 4)) {
        *Flag = 0xFF;
        return KEP_SUCCESS;
    }
    uint32_t units = WyxGetOromImageLengthBounded(Chain, Length) / 512u;
    uint32_t own = WyxGetOromImageSizeBounded(Chain, Length);
    for (uint32_t at = 512; _WyxFits(Length, at, 2); at += 512) {
        if (KepGetLe16(Chain + at) != WYX_OROM_SIGNATURE) {
            continue;
        }
        uint32_t next = WyxGetOromImageSizeBounded(Chain + at, Length - at);
        if (next == 0) {
            return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        *Flag = units == ((uint64_t)own + next) / 512u ? 1 : 0;
        return KEP_SUCCESS;
    }
    return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
}

KEP_STATUS WyxBuildFlbFromOpRom(const WYX_4PART_DEVICE_ID *DeviceId, uint8_t *Chain, uint32_t ChainLength,
                                uint8_t *Destination, uint32_t *Length, uint8_t SignatureVariant)
{
    if (DeviceId == nullptr || Chain == nullptr || ChainLength == 0 || Destination == nullptr || Length == nullptr ||
        *Length == 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    Writer writer = {Destination, *Length, 0, 0};
    KEP_STATUS status = WyxGetOromLoaderFlag(Chain, ChainLength, &writer.LoaderFlag);
    if (status != KEP_SUCCESS) {
        return status;
    }
    WYX_OROM_COMPONENT table[WYX_OROM_COMPONENT_TABLE_SIZE];
    uint32_t count = WYX_OROM_COMPONENT_TABLE_SIZE;
    status = WyxParseOromComponents(Chain, ChainLength, table, &count);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (count == 0) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    WYX_IMAGE_TYPE_LIST list = {};
    for (uint32_t i = 0; i < count; i++) {
        uint32_t type = table[i].ImageType;
        WyxAddImageTypeToList(type == WYX_IMAGE_TYPE_CLP_LOADER ? WYX_IMAGE_TYPE_SETUP : type, &list);
    }
    uint32_t mask = 0;
    uint32_t second = 0;
    (void)WyxGetImageTypeListMask(&mask, &second, &list);
    // Header fields the writer does not set must read 0.
    memset(Destination, 0, *Length);
    status = AddComboRules(writer, DeviceId, mask);
    for (uint32_t i = 0; status == KEP_SUCCESS && i < count; i++) {
        status = AddRecord(writer, DeviceId, table[i]);
    }
    WYX_CIVD civd;
    if (status == KEP_SUCCESS && WyxGetCivdFromOpRom(Chain, ChainLength, &civd) == KEP_SUCCESS) {
        uint8_t *header = nullptr;
        status = AddComponent(writer, WYX_IMAGE_TYPE_CIVD, "civd.bin", nullptr, civd.Bytes, WYX_CIVD_SIZE, &header);
        if (status == KEP_SUCCESS) {
            status = WyxUpdateFlbHeaderChecksum(header);
        }
    }
    uint32_t css = 0;
    if (status == KEP_SUCCESS && WyxFindCssHeader(Chain, ChainLength, &css) == KEP_SUCCESS) {
        status = AddSignature(writer, DeviceId, Chain, ChainLength, &list, SignatureVariant);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Length = writer.Used;
    return KEP_SUCCESS;
}

KEP_STATUS WyxValidateFlbForBackup(const uint8_t *Flb, uint32_t Length)
{
    if (Flb == nullptr || Length == 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t offset = 0;
    for (bool first = true; offset < Length; first = false) {
        uint32_t size = 0;
        if (_WyxFlbExamine(Flb, Length, offset, &size) != WYX_FLB_AT_COMPONENT) {
            return WyxMakeStatus(WYX_CODE_INVALID_FLB_FORMAT);
        }
        const uint8_t *component = Flb + offset;
        if (!first && WyxGetFlbComponentType(component) == WYX_IMAGE_TYPE_FCODE) {
            // An FCode component always carries a second image behind the FCode image.
            const uint8_t *data = WyxGetFlbComponentData(component);
            uint32_t dataLength = WyxGetFlbComponentDataLength(component);
            if (_WyxPcirWithin(data, dataLength) == nullptr ||
                WyxGetOromImageLengthBounded(data, dataLength) == dataLength) {
                return WyxMakeStatus(WYX_CODE_INVALID_FLB_FORMAT);
            }
        }
        offset += size;
    }
    return KEP_SUCCESS;
}
