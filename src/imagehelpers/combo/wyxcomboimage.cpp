// Bounded access to the images of a combo build, and the check that a built
// combo option ROM can be walked: the last-image mark, the device-ID stamp
// and the directory's checksum step from image to image by the PCIR lengths
// the build leaves, so every image they reach must have its fields and
// checksum spans inside the built length.
#include "wyxcombo_i.h"
#include "wyxcombobuild_i.h"
#include "wyxorom.h"
#include "wyxorom_i.h"

uint8_t *_WyxComboPcirAt(WYX_COMBO_BUILD *Build, uint32_t Offset)
{
    return Offset < Build->Length ? _WyxPcirWithin(Build->Work.data() + Offset, Build->Length - Offset) : nullptr;
}

uint32_t _WyxComboImageSizeAt(WYX_COMBO_BUILD *Build, uint32_t Offset)
{
    if (Offset >= Build->Length) {
        return 0;
    }
    uint32_t size = WyxGetOromImageSizeBounded(Build->Work.data() + Offset, Build->Length - Offset);
    return size <= Build->Length - Offset ? size : 0;
}

bool _WyxIsComboChainWalkable(const uint8_t *Buffer, uint32_t Length)
{
    if (Buffer == nullptr) {
        return false;
    }
    uint32_t offset = 0;
    while (offset < Length && _WyxIsOromAt(Buffer + offset, Length - offset)) {
        const uint8_t *image = Buffer + offset;
        uint32_t left = Length - offset;
        if (!_WyxChecksumSpansFit(image, left)) {
            return false;
        }
        if (KepGetLe16(image + WYX_OROM_HEADER_PCIR_OFFSET) == 0) {
            return true;  // the walks end at an image without a PCI data structure
        }
        const uint8_t *pcir = _WyxPcirWithin(image, left);
        if (pcir == nullptr) {
            return false;
        }
        if (KepGetLe32(pcir + WYX_PCIR_SIGNATURE) != WYX_OROM_PCIR_SIGNATURE) {
            return true;  // and at one without the "PCIR" signature
        }
        uint32_t step = KepGetLe16(pcir + WYX_PCIR_IMAGE_LENGTH) * WYX_OROM_BLOCK_SIZE;
        if (step == 0 || step > left) {
            return false;
        }
        offset += step;
    }
    return true;
}
