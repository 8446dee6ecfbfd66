// FLB container: writing component headers and components.
#include <cstring>

#include "kepvendorid.h"
#include "wyxflb.h"
#include "wyxflb_i.h"
#include "wyxstatus.h"
#include "wyxsupport.h"

static KEP_STATUS WyxBadParameter(void) { return WyxMakeStatus(WYX_CODE_BAD_PARAMETER); }

// Header length for DeviceCount entries, or 0 when it cannot be represented.
static uint32_t WyxFlbHeaderLengthFor(uint32_t DeviceCount)
{
    if (DeviceCount > (0xFFFFFFFFu - WYX_FLB_BASE_HEADER_LENGTH) / WYX_FLB_DEVICE_ENTRY_SIZE) {
        return 0;
    }
    return WYX_FLB_BASE_HEADER_LENGTH + WYX_FLB_DEVICE_ENTRY_SIZE * DeviceCount;
}

KEP_STATUS WyxInitFlbHeader(uint8_t *Destination, uint32_t *Space, const char *Name, uint32_t DataLength,
                            uint32_t TypeMask, uint32_t SecondType, const uint8_t *Version,
                            const WYX_4PART_DEVICE_ID *DeviceIds, uint32_t DeviceCount)
{
    if (Destination == nullptr || Space == nullptr || (DeviceIds == nullptr && DeviceCount != 0)) {
        return WyxBadParameter();
    }
    uint32_t headerLength = WyxFlbHeaderLengthFor(DeviceCount);
    if (headerLength == 0 || *Space < headerLength) {
        return WyxBadParameter();
    }
    KepPutLe32(Destination + WYX_FLB_HEADER_MAGIC, WYX_FLB_MAGIC);
    KepPutLe32(Destination + WYX_FLB_HEADER_LENGTH, headerLength);
    Destination[WYX_FLB_HEADER_CHECKSUM] = 0;
    KepPutLe32(Destination + WYX_FLB_HEADER_DATA_LENGTH, DataLength);
    KepPutLe16(Destination + WYX_FLB_HEADER_VENDOR, KEP_VENDOR_ID);
    char *name = (char *)Destination + WYX_FLB_HEADER_NAME;
    WyxStrNCpy(name, Name == nullptr ? "" : Name, WYX_FLB_NAME_SIZE - 1);
    name[WYX_FLB_NAME_SIZE - 1] = '\0';
    for (uint32_t i = 0; i < 4; i++) {
        Destination[WYX_FLB_HEADER_VERSION + i] = Version == nullptr ? 0 : Version[i];
    }
    KepPutLe32(Destination + WYX_FLB_HEADER_TYPE_MASK, TypeMask);
    KepPutLe32(Destination + WYX_FLB_HEADER_SECOND_TYPE, SecondType);
    for (uint32_t i = 0; i <= DeviceCount; i++) {
        uint8_t *entry = Destination + WYX_FLB_HEADER_DEVICE_ENTRIES + i * WYX_FLB_DEVICE_ENTRY_SIZE;
        bool last = i == DeviceCount;
        KepPutLe16(entry, last ? 0 : DeviceIds[i].VendorId);
        KepPutLe16(entry + 2, last ? 0 : DeviceIds[i].DeviceId);
        KepPutLe16(entry + 4, last ? 0 : DeviceIds[i].SubsystemVendorId);
        KepPutLe16(entry + 6, last ? 0 : DeviceIds[i].SubsystemDeviceId);
        KepPutLe16(entry + 10, 0);
    }
    *Space = headerLength;
    return KEP_SUCCESS;
}

KEP_STATUS WyxAddFlbComponent(uint8_t *Destination, uint32_t *Space, uint32_t Type, const char *Name,
                              const WYX_4PART_DEVICE_ID *DeviceIds, uint32_t DeviceCount, const void *Data,
                              uint32_t DataLength)
{
    if (Destination == nullptr || Space == nullptr || (Data == nullptr && DataLength != 0) ||
        DataLength > *Space) {
        return WyxBadParameter();
    }
    static const uint8_t version[4] = {0, 0, 0, 0};
    uint32_t headerSpace = *Space - DataLength;
    KEP_STATUS status = WyxInitFlbHeader(Destination, &headerSpace, Name, DataLength, WyxGetImageTypeMask(Type), 0,
                                         version, DeviceIds, DeviceCount);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((uint64_t)*Space < (uint64_t)headerSpace + DataLength) {
        return WyxBadParameter();
    }
    if (DataLength != 0) {
        memcpy(Destination + headerSpace, Data, DataLength);
    }
    *Space = headerSpace + DataLength;
    return KEP_SUCCESS;
}

KEP_STATUS WyxUpdateFlbHeaderChecksum(uint8_t *Header)
{
    if (!WyxIsFlbComponent(Header)) {
        return WyxBadParameter();
    }
    // The sum leaves the checksum byte out, so that a header already carrying
    // a checksum can be re-checksummed after a change.
    uint32_t headerLength = KepGetLe32(Header + WYX_FLB_HEADER_LENGTH);
    uint8_t sum = 0;
    for (uint32_t i = 0; i < headerLength; i++) {
        if (i != WYX_FLB_HEADER_CHECKSUM) {
            sum = (uint8_t)(sum + Header[i]);
        }
    }
    Header[WYX_FLB_HEADER_CHECKSUM] = (uint8_t)(0u - sum);
    return KEP_SUCCESS;
}

KEP_STATUS WyxSetFlbComponentVersion(uint8_t *Header, uint8_t Major, uint8_t Minor, uint8_t Build)
{
    if (!WyxIsFlbComponent(Header)) {
        return WyxBadParameter();
    }
    Header[WYX_FLB_HEADER_VERSION] = Major;
    Header[WYX_FLB_HEADER_VERSION + 1] = Minor;
    Header[WYX_FLB_HEADER_VERSION + 2] = Build;
    return WyxUpdateFlbHeaderChecksum(Header);
}

KEP_STATUS WyxSetFlbComboCapabilities(uint8_t *Header, const WYX_IMAGE_TYPE_LIST *List)
{
    if (!WyxIsFlbComponent(Header)) {
        return WyxBadParameter();
    }
    uint32_t mask = 0;
    uint32_t second = 0;
    KEP_STATUS status = WyxGetImageTypeListMask(&mask, &second, List);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepPutLe32(Header + WYX_FLB_HEADER_CAPABILITIES, mask & WYX_COMBO_CAPABILITY_MASK);
    return KEP_SUCCESS;
}

// A prefix block followed by one component of Type for one device and variant.
static KEP_STATUS WyxBuildSingleFlb(uint8_t *Destination, uint32_t *Space, const void *Prefix,
                                    uint32_t PrefixLength, uint32_t Type, const char *Name,
                                    const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Data,
                                    uint32_t DataLength)
{
    if (Destination == nullptr || Space == nullptr || DeviceId == nullptr ||
        (Prefix == nullptr && PrefixLength != 0) || PrefixLength > *Space) {
        return WyxBadParameter();
    }
    if (PrefixLength != 0) {
        memmove(Destination, Prefix, PrefixLength);
    }
    uint8_t *header = Destination + PrefixLength;
    uint32_t space = *Space - PrefixLength;
    KEP_STATUS status = WyxAddFlbComponent(header, &space, Type, Name, DeviceId, 1, Data, DataLength);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepPutLe16(header + WYX_FLB_HEADER_DEVICE_ENTRIES + 8, Variant);
    (void)WyxUpdateFlbHeaderChecksum(header);
    *Space = PrefixLength + space;
    return KEP_SUCCESS;
}

KEP_STATUS WyxBuildNvmFlb(uint8_t *Destination, uint32_t *Space, const void *Prefix, uint32_t PrefixLength,
                          const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Data,
                          uint32_t DataLength)
{
    return WyxBuildSingleFlb(Destination, Space, Prefix, PrefixLength, WYX_IMAGE_TYPE_NVM, "Nvm Image", DeviceId,
                             Variant, Data, DataLength);
}

KEP_STATUS WyxBuildPhyNvmFlb(uint8_t *Destination, uint32_t *Space, const void *Prefix, uint32_t PrefixLength,
                             const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Data,
                             uint32_t DataLength)
{
    return WyxBuildSingleFlb(Destination, Space, Prefix, PrefixLength, WYX_IMAGE_TYPE_PHY_NVM, "Phy Nvm Image",
                             DeviceId, Variant, Data, DataLength);
}
