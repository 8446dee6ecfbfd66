// Option-ROM images: recognising and measuring them, their checksums, the
// last-image mark and the device ID in their PCI data structures.
#include "kepvendorid.h"
#include "wyxorom.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

namespace {

const uint8_t *Bytes(const void *Buffer) { return static_cast<const uint8_t *>(Buffer); }

bool IsFcodePcir(const uint8_t *Pcir) { return Pcir[WYX_PCIR_CODE_TYPE] == WYX_PCIR_CODE_TYPE_FCODE; }

uint32_t PcirLengthBytes(const uint8_t *Pcir) { return (uint32_t)KepGetLe16(Pcir + WYX_PCIR_IMAGE_LENGTH) * 512u; }

}  // namespace

// ---- Bounded helpers ------------------------------------------------------------------

bool _WyxIsOromAt(const uint8_t *Image, uint32_t Available)
{
    return Image != nullptr && Available >= 2 && KepGetLe16(Image) == WYX_OROM_SIGNATURE;
}

uint8_t *_WyxPcirWithin(const uint8_t *Image, uint32_t Available)
{
    if (!_WyxIsOromAt(Image, Available) || !_WyxFits(Available, WYX_OROM_HEADER_PCIR_OFFSET, 2)) {
        return nullptr;
    }
    uint16_t offset = KepGetLe16(Image + WYX_OROM_HEADER_PCIR_OFFSET);
    if (offset == 0 || !_WyxFits(Available, offset, WYX_PCIR_STRUCTURE_SIZE)) {
        return nullptr;
    }
    return const_cast<uint8_t *>(Image) + offset;
}

uint8_t *_WyxSignedPcirWithin(const uint8_t *Image, uint32_t Available)
{
    uint8_t *pcir = _WyxPcirWithin(Image, Available);
    return pcir != nullptr && KepGetLe32(pcir + WYX_PCIR_SIGNATURE) == WYX_OROM_PCIR_SIGNATURE ? pcir : nullptr;
}

bool _WyxHasText(const uint8_t *Image, uint32_t Available, uint32_t Offset, const char *Text, uint32_t Count)
{
    if (Image == nullptr || !_WyxFits(Available, Offset, Count)) {
        return false;
    }
    for (uint32_t i = 0; i < Count; i++) {
        if (Image[Offset + i] != (uint8_t)Text[i]) {
            return false;
        }
    }
    return true;
}

bool _WyxChecksumSpansFit(const uint8_t *Image, uint32_t Available)
{
    if (!_WyxFits(Available, 0, WYX_OROM_HEADER_PNP_OFFSET + 2)) {
        return false;
    }
    if (!_WyxFits(Available, 0, (uint64_t)Image[WYX_OROM_HEADER_SIZE_UNITS] * 512u)) {
        return false;
    }
    uint16_t pnp = KepGetLe16(Image + WYX_OROM_HEADER_PNP_OFFSET);
    if (pnp == 0) {
        return true;
    }
    return _WyxFits(Available, pnp, WYX_PNP_CHECKSUM + 1) &&
           _WyxFits(Available, pnp, (uint64_t)Image[pnp + WYX_PNP_LENGTH] * 16u);
}

// The spans are measured again here: a data structure may overlap the
// length bytes they are measured by, so a change made since the caller's
// check (a stamped ID, a last-image mark) can have moved them.
void _WyxFixImageChecksums(uint8_t *Image, uint32_t Available)
{
    (void)WyxUpdatePnpChecksumBounded(Image, Available);
    uint32_t span = (uint32_t)Image[WYX_OROM_HEADER_SIZE_UNITS] * 512u;
    if (_WyxFits(Available, 0, span)) {
        WyxUpdateOromChecksum(Image, span, WYX_OROM_HEADER_CHECKSUM);
    }
}

// ---- Image tests and sizes --------------------------------------------------------------

bool WyxIsOromImage(const void *Buffer) { return _WyxIsOromAt(Bytes(Buffer), WYX_OROM_UNBOUNDED); }

bool WyxIsEfiOromImage(const void *Buffer)
{
    return Buffer != nullptr && KepGetLe32(Bytes(Buffer) + WYX_OROM_HEADER_EFI_SIGNATURE) == WYX_OROM_EFI_SIGNATURE;
}

uint8_t *WyxGetPcirHeader(const void *Image) { return _WyxPcirWithin(Bytes(Image), WYX_OROM_UNBOUNDED); }

bool WyxIsFcodeImage(const void *Pcir) { return Pcir != nullptr && IsFcodePcir(Bytes(Pcir)); }

bool WyxIsFcodeLastImage(const void *Pcir)
{
    return WyxIsFcodeImage(Pcir) && (Bytes(Pcir)[WYX_PCIR_INDICATOR] & WYX_PCIR_LAST_IMAGE) != 0;
}

uint32_t WyxGetOromImageLengthBounded(const void *Image, uint32_t Available)
{
    const uint8_t *pcir = _WyxSignedPcirWithin(Bytes(Image), Available);
    return pcir == nullptr ? 0 : PcirLengthBytes(pcir);
}

uint32_t WyxGetOromImageLength(const void *Image) { return WyxGetOromImageLengthBounded(Image, WYX_OROM_UNBOUNDED); }

uint32_t WyxGetOromImageSizeBounded(const void *Image, uint32_t Available)
{
    if (Image == nullptr) {
        return 0;
    }
    if (!_WyxIsOromAt(Bytes(Image), Available)) {
        // The answer has no room for the status: it is made for its text only.
        (void)WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        return 0;
    }
    uint32_t length = WyxGetOromImageLengthBounded(Image, Available);
    // A directory image whose length covers the images behind it measures
    // only up to the first of them.
    for (uint32_t offset = 512; offset < length && _WyxFits(Available, offset, 2); offset += 512) {
        if (KepGetLe16(Bytes(Image) + offset) == WYX_OROM_SIGNATURE) {
            return offset;
        }
    }
    return length;
}

uint32_t WyxGetOromImageSize(const void *Image) { return WyxGetOromImageSizeBounded(Image, WYX_OROM_UNBOUNDED); }

// ---- Checksums --------------------------------------------------------------------------

void WyxUpdateOromChecksum(uint8_t *Buffer, uint32_t Length, uint32_t Position)
{
    if (Buffer == nullptr) {
        return;
    }
    Buffer[Position] = 0;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < Length; i++) {
        sum = (uint8_t)(sum + Buffer[i]);
    }
    Buffer[Position] = (uint8_t)(0u - sum);
}

bool WyxUpdatePnpChecksumBounded(uint8_t *Image, uint32_t Available)
{
    if (Image == nullptr || !_WyxFits(Available, 0, WYX_OROM_HEADER_PNP_OFFSET + 2)) {
        return false;
    }
    uint16_t pnp = KepGetLe16(Image + WYX_OROM_HEADER_PNP_OFFSET);
    if (pnp == 0) {
        return true;
    }
    if (!_WyxFits(Available, pnp, WYX_PNP_CHECKSUM + 1) ||
        !_WyxFits(Available, pnp, (uint64_t)Image[pnp + WYX_PNP_LENGTH] * 16u)) {
        return false;
    }
    WyxUpdateOromChecksum(Image + pnp, (uint32_t)Image[pnp + WYX_PNP_LENGTH] * 16u, WYX_PNP_CHECKSUM);
    return true;
}

void WyxUpdatePnpChecksum(uint8_t *Image) { WyxUpdatePnpChecksumBounded(Image, WYX_OROM_UNBOUNDED); }

bool WyxIsByteSumZero(const void *Buffer, uint32_t Length)
{
    if (Buffer == nullptr) {
        return false;
    }
    uint8_t sum = 0;
    for (uint32_t i = 0; i < Length; i++) {
        sum = (uint8_t)(sum + Bytes(Buffer)[i]);
    }
    return sum == 0;
}

// ---- Length and marks -------------------------------------------------------------------

bool WyxSetOromImageLengthBounded(uint8_t *Image, uint32_t Available, uint32_t Length, uint16_t ImageType)
{
    uint8_t *pcir = _WyxSignedPcirWithin(Image, Available);
    if (pcir == nullptr) {
        return false;
    }
    uint32_t units = Length / 512u;
    if (ImageType == WYX_IMAGE_TYPE_FCODE) {
        // The FCode image's own length is what remains after the image behind it.
        uint32_t first = PcirLengthBytes(pcir);
        if (first >= Available) {
            return false;
        }
        const uint8_t *secondPcir = _WyxPcirWithin(Image + first, Available - first);
        if (secondPcir == nullptr) {
            return true;
        }
        uint16_t second = KepGetLe16(secondPcir + WYX_PCIR_IMAGE_LENGTH);
        if (units < second) {
            return false;
        }
        units -= second;
    }
    KepPutLe16(pcir + WYX_PCIR_IMAGE_LENGTH, (uint16_t)units);
    return true;
}

void WyxSetOromImageLength(uint8_t *Image, uint32_t Length, uint16_t ImageType)
{
    WyxSetOromImageLengthBounded(Image, WYX_OROM_UNBOUNDED, Length, ImageType);
}

bool WyxSetOromLastImageBounded(uint8_t *Image, uint32_t Available, bool Last)
{
    uint8_t *pcir = _WyxSignedPcirWithin(Image, Available);
    if (pcir == nullptr) {
        return false;
    }
    bool checksummed = !WyxIsEfiOromImage(Image) && !IsFcodePcir(pcir);
    if (checksummed && !_WyxChecksumSpansFit(Image, Available)) {
        return false;
    }
    if (Last) {
        pcir[WYX_PCIR_INDICATOR] = (uint8_t)(pcir[WYX_PCIR_INDICATOR] | WYX_PCIR_LAST_IMAGE);
    } else {
        pcir[WYX_PCIR_INDICATOR] = (uint8_t)(pcir[WYX_PCIR_INDICATOR] & ~WYX_PCIR_LAST_IMAGE);
    }
    if (checksummed) {
        _WyxFixImageChecksums(Image, Available);
    }
    return true;
}

void WyxSetOromLastImage(uint8_t *Image, bool Last) { WyxSetOromLastImageBounded(Image, WYX_OROM_UNBOUNDED, Last); }

KEP_STATUS WyxMarkOromLastImage(uint8_t *Chain, uint32_t Length)
{
    if (Chain == nullptr || Length == 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    if (!_WyxIsOromAt(Chain, Length)) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    uint32_t previous = 0;
    bool walked = false;
    uint32_t position = 0;
    while (position < Length && _WyxIsOromAt(Chain + position, Length - position)) {
        uint8_t *image = Chain + position;
        uint32_t available = Length - position;
        const uint8_t *pcir = _WyxSignedPcirWithin(image, available);
        uint32_t step = pcir == nullptr ? 0 : PcirLengthBytes(pcir);
        // An image without a valid data structure, or one that cannot be
        // stepped over inside the chain, ends the walk as a damaged chain.
        if (pcir == nullptr || KepGetLe16(pcir + WYX_PCIR_VENDOR_ID) != KEP_VENDOR_ID || step == 0 ||
            step > available || !WyxSetOromLastImageBounded(image, available, false)) {
            if (walked) {
                WyxSetOromLastImageBounded(Chain + previous, Length - previous, true);
            }
            return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        previous = position;
        walked = true;
        position += step;
    }
    WyxSetOromLastImageBounded(Chain + previous, Length - previous, true);
    return KEP_SUCCESS;
}

void WyxStampOromDeviceIdBounded(const WYX_4PART_DEVICE_ID *DeviceId, uint8_t *Chain, uint32_t Length)
{
    if (DeviceId == nullptr || Chain == nullptr) {
        return;
    }
    uint32_t position = 0;
    while (position < Length) {
        uint8_t *image = Chain + position;
        uint32_t available = Length - position;
        uint8_t *pcir = _WyxPcirWithin(image, available);
        if (pcir == nullptr || KepGetLe32(pcir + WYX_PCIR_SIGNATURE) != WYX_OROM_PCIR_SIGNATURE) {
            return;
        }
        if (!WyxIsFcodeLastImage(pcir)) {
            bool checksummed = !WyxIsEfiOromImage(image) && !IsFcodePcir(pcir);
            if (checksummed && !_WyxChecksumSpansFit(image, available)) {
                return;
            }
            if (KepGetLe16(pcir + WYX_PCIR_DEVICE_ID) != 0xFFFF) {
                KepPutLe16(pcir + WYX_PCIR_DEVICE_ID, DeviceId->DeviceId);
            }
            KepPutLe16(pcir + WYX_PCIR_VENDOR_ID, KEP_VENDOR_ID);
            if (checksummed) {
                _WyxFixImageChecksums(image, available);
            }
        }
        uint32_t step = PcirLengthBytes(pcir);
        if (step == 0) {
            return;  // a zero length would never advance
        }
        position += step;
    }
}

void WyxStampOromDeviceId(const WYX_4PART_DEVICE_ID *DeviceId, uint8_t *Chain)
{
    WyxStampOromDeviceIdBounded(DeviceId, Chain, WYX_OROM_UNBOUNDED);
}
