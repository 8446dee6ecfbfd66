// MAC address and alternate MAC address words of the image helpers. An
// address is three little-endian words (byte 0 in the low byte of the first).
#include <cstring>

#include "kepmactypefacts.h"
#include "wyxaccess_i.h"
#include "wyxeeprom.h"
#include "wyxeeprom_i.h"
#include "wyxstatus.h"

namespace {

bool WyxIsTeskLayout(uint32_t Family) { return Family == WYX_MAC_FAMILY_10G || Family == WYX_MAC_FAMILY_10G_X550; }

KEP_STATUS WyxReadAddressWords(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint8_t *Mac, const uint16_t *Buffer,
                               uint32_t Count)
{
    for (uint32_t i = 0; i < 3; i++) {
        uint16_t word = 0;
        KEP_STATUS status = _WyxReadRequiredWord(Handle, First + i, &word, Buffer, Count);
        if (status != KEP_SUCCESS) {
            return status;
        }
        Mac[2 * i] = (uint8_t)(word & 0xFF);
        Mac[2 * i + 1] = (uint8_t)(word >> 8);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxWriteAddressWords(KEP_ADAPTER_HANDLE Handle, uint32_t First, const uint8_t *Mac, uint16_t *Buffer,
                                uint32_t Count)
{
    for (uint32_t i = 0; i < 3; i++) {
        uint16_t word = (uint16_t)(Mac[2 * i] | Mac[2 * i + 1] << 8);
        KEP_STATUS status = _WyxWriteRequiredWord(Handle, First + i, word, Buffer, Count);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

// The first word of the port's address on the 10-gigabit layout: the word
// after the one the port's pointer word (9 or 10) names.
KEP_STATUS WyxTeskAddressWord(KEP_ADAPTER_HANDLE Handle, uint8_t Port, const uint16_t *Buffer, uint32_t Count,
                              uint32_t *First)
{
    uint16_t pointer = 0;
    KEP_STATUS status = _WyxReadRequiredWord(Handle, Port == 0 ? 9 : 10, &pointer, Buffer, Count);
    if (status == KEP_SUCCESS) {
        *First = (uint32_t)pointer + 1;
    }
    return status;
}

KEP_STATUS WyxWriteMac(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac, uint16_t *Buffer, uint32_t Count)
{
    if (Handle == nullptr || Mac == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WYX_ADAPTER_KIND kind = _WyxGetAdapterKind(Handle);
    uint8_t port = 0;
    KEP_STATUS status = WyxGetLanPort(Handle, &port);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The caller's bytes are not changed: port 1's inverted bit goes into a copy.
    uint8_t mac[6];
    memcpy(mac, Mac, sizeof(mac));
    if (WyxIsTeskLayout(kind.Family)) {
        uint32_t first = 0;
        status = WyxTeskAddressWord(Handle, port, Buffer, Count, &first);
        if (status == KEP_SUCCESS) {
            status = WyxWriteAddressWords(Handle, first, mac, Buffer, Count);
        }
        if (status == KEP_SUCCESS && port == 0 &&
            KepMacTypeHasTraits(kind.MacType, KEP_MAC_TRAIT_PORT0_ADDRESS_COPY)) {
            uint16_t base = 0;
            status = _WyxReadRequiredWord(Handle, 6, &base, Buffer, Count);
            if (status == KEP_SUCCESS) {
                status = WyxWriteAddressWords(Handle, (uint32_t)base + 17, mac, Buffer, Count);
            }
        }
    } else {
        if (port == 1) {
            mac[5] ^= 1u;
        }
        status = WyxWriteAddressWords(Handle, 0, mac, Buffer, Count);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _WyxFinishDeviceWrite(Handle, Buffer, true);
}

// The two places of alternate addresses of a family (Second 0xFFFFFFFF: none).
bool WyxAltPlaces(uint32_t Family, uint8_t Port, uint32_t *Own, uint32_t *First, uint32_t *Second)
{
    switch (Family) {
    case 8:
    case 10:
        *Own = Port == 1 ? 0x52 : 0x42;
        *First = 0x52;
        *Second = 0x42;
        return true;
    case 7:
        *Own = *First = 0x9B;
        *Second = 0;
        return true;
    case 9:
        *Own = *First = 0x80;
        *Second = 0;
        return true;
    default:
        return false;
    }
}

KEP_STATUS WyxAltPlacesOf(KEP_ADAPTER_HANDLE Handle, uint32_t *Family, uint32_t *Own, uint32_t *First,
                          uint32_t *Second)
{
    if (Handle == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    *Family = WyxGetMacFamily(Handle);
    uint8_t port = 0;
    if (*Family == 8 || *Family == 10) {
        KEP_STATUS status = WyxGetLanPort(Handle, &port);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    if (!WyxAltPlaces(*Family, port, Own, First, Second)) {
        return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
    }
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS _WyxReadTeskMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac)
{
    if (Handle == nullptr || Mac == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    if (!_WyxAccess()->IsEepromPresent(Handle)) {
        return _WyxAccess()->ReadAdapterMacAddress(Handle, Mac);
    }
    uint8_t port = 0;
    KEP_STATUS status = WyxGetLanPort(Handle, &port);
    uint32_t first = 0;
    if (status == KEP_SUCCESS) {
        status = WyxTeskAddressWord(Handle, port, nullptr, 0, &first);
    }
    return status == KEP_SUCCESS ? WyxReadAddressWords(Handle, first, Mac, nullptr, 0) : status;
}

KEP_STATUS WyxReadMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac)
{
    if (Handle == nullptr || Mac == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    if (WyxIsTeskLayout(WyxGetMacFamily(Handle))) {
        return _WyxReadTeskMacAddress(Handle, Mac);
    }
    if (!_WyxAccess()->IsEepromPresent(Handle)) {
        return _WyxAccess()->ReadAdapterMacAddress(Handle, Mac);
    }
    uint8_t port = 0;
    KEP_STATUS status = WyxGetLanPort(Handle, &port);
    if (status == KEP_SUCCESS) {
        status = WyxReadAddressWords(Handle, 0, Mac, nullptr, 0);
    }
    if (status == KEP_SUCCESS && port == 1) {
        Mac[5] ^= 1u;
    }
    return status;
}

KEP_STATUS WyxWriteMacAddress(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac)
{
    return WyxWriteMac(Handle, Mac, nullptr, 0);
}

KEP_STATUS WyxWriteMacAddressToImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac, uint16_t *Buffer,
                                     uint32_t Count)
{
    if (Buffer == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    return WyxWriteMac(Handle, Mac, Buffer, Count);
}

KEP_STATUS WyxReadAltMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac)
{
    uint32_t family = 0, own = 0, first = 0, second = 0;
    if (Mac == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    KEP_STATUS status = WyxAltPlacesOf(Handle, &family, &own, &first, &second);
    return status == KEP_SUCCESS ? WyxReadAddressWords(Handle, own, Mac, nullptr, 0) : status;
}

KEP_STATUS WyxReadAltMacAddresses(KEP_ADAPTER_HANDLE Handle, uint8_t *Addresses, uint32_t *AddressCount)
{
    uint32_t family = 0, own = 0, first = 0, second = 0;
    if (Addresses == nullptr || AddressCount == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    KEP_STATUS status = WyxAltPlacesOf(Handle, &family, &own, &first, &second);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = WyxReadAddressWords(Handle, first, Addresses, nullptr, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    (*AddressCount)++;
    if (family == 8 || family == 10) {
        status = WyxReadAddressWords(Handle, second, Addresses + 6, nullptr, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
        (*AddressCount)++;
    }
    return KEP_SUCCESS;
}

static KEP_STATUS WyxWriteAlt(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac, uint16_t *Buffer, uint32_t Count)
{
    uint32_t family = 0, own = 0, first = 0, second = 0;
    if (Mac == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    KEP_STATUS status = WyxAltPlacesOf(Handle, &family, &own, &first, &second);
    if (status == KEP_SUCCESS) {
        status = WyxWriteAddressWords(Handle, own, Mac, Buffer, Count);
    }
    return status == KEP_SUCCESS ? _WyxFinishDeviceWrite(Handle, Buffer, false) : status;
}

KEP_STATUS WyxWriteAltMacAddress(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac)
{
    return WyxWriteAlt(Handle, Mac, nullptr, 0);
}

KEP_STATUS WyxWriteAltMacAddressToImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac, uint16_t *Buffer,
                                        uint32_t Count)
{
    if (Buffer == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    return WyxWriteAlt(Handle, Mac, Buffer, Count);
}

KEP_STATUS WyxWriteAltMacAddresses(KEP_ADAPTER_HANDLE Handle, const uint8_t *Addresses, uint32_t AddressCount,
                                   uint16_t *Buffer, uint32_t Count)
{
    uint32_t family = 0, own = 0, first = 0, second = 0;
    if (Addresses == nullptr || AddressCount == 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    KEP_STATUS status = WyxAltPlacesOf(Handle, &family, &own, &first, &second);
    for (uint32_t i = 0; status == KEP_SUCCESS && i < AddressCount; i++) {
        status = WyxWriteAddressWords(Handle, i == 0 ? first : second, Addresses + 6 * i, Buffer, Count);
    }
    return status == KEP_SUCCESS ? _WyxFinishDeviceWrite(Handle, Buffer, false) : status;
}
