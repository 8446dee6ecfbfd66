// Device IDs of option-ROM images, the summed length of a chain and the
// capability word's "$CLP" bit.
#include "kepvendorid.h"
#include "wyxorom.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

uint16_t WyxGetOromDeviceId(const void *Image)
{
    const uint8_t *pcir = _WyxSignedPcirWithin(static_cast<const uint8_t *>(Image), WYX_OROM_UNBOUNDED);
    return pcir == nullptr ? 0 : KepGetLe16(pcir + WYX_PCIR_DEVICE_ID);
}

KEP_STATUS WyxGetOromDeviceIdFromOprom(uint8_t *Chain, uint32_t Length, uint16_t *DeviceId)
{
    if (DeviceId == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WYX_OROM_COMPONENT table[WYX_OROM_COMPONENT_TABLE_SIZE];
    uint32_t count = WYX_OROM_COMPONENT_TABLE_SIZE;
    KEP_STATUS status = WyxParseOromComponents(Chain, Length, table, &count);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *DeviceId = 0;
    for (uint32_t i = 0; i < count && *DeviceId == 0; i++) {
        // Every record lies inside the chain: its structure is read there.
        const uint8_t *pcir = _WyxSignedPcirWithin(table[i].Image, table[i].Size);
        *DeviceId = pcir == nullptr ? 0 : KepGetLe16(pcir + WYX_PCIR_DEVICE_ID);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxGetOromChainLength(const uint8_t *Chain, uint32_t Length, uint32_t *Sum)
{
    if (Chain == nullptr || Sum == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    *Sum = 0;
    while (*Sum < Length) {
        const uint8_t *pcir = _WyxSignedPcirWithin(Chain + *Sum, Length - *Sum);
        uint32_t size = WyxGetOromImageLengthBounded(Chain + *Sum, Length - *Sum);
        // A zero length would never advance.
        if (pcir == nullptr || KepGetLe16(pcir + WYX_PCIR_VENDOR_ID) != KEP_VENDOR_ID || size == 0) {
            return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        if (size > Length - *Sum) {
            *Sum = Length;  // the last image runs past the length asked for
            break;
        }
        *Sum += size;
    }
    return KEP_SUCCESS;
}

uint16_t WyxAddClpCapability(uint16_t Capabilities)
{
    bool iscsi = (Capabilities & 0x10) != 0;
    bool pxeWithBoot = (Capabilities & 0x3) != 0 && (Capabilities & 0x30) != 0;
    if ((Capabilities & 0x40) == 0 && (iscsi || pxeWithBoot)) {
        Capabilities = (uint16_t)(Capabilities | 0x40);
    }
    return Capabilities;
}
