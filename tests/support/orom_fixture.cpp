// Small option-ROM images for the tests.
#include "orom_fixture.h"

namespace oromfixture {

// The sum wraps at 256: bytes 0xFF and 0x02 give 0x01.
uint8_t ByteSum(const uint8_t *Bytes, uint32_t Length)
{
    uint8_t sum = 0;
    for (uint32_t i = 0; i < Length; i++) {
        sum = (uint8_t)(sum + Bytes[i]);
    }
    return sum;
}

// The PnP checksum is settled first because its bytes lie inside the range the image checksum
// covers.
void FixChecksums(uint8_t *Image)
{
    uint16_t pnp = Le16(Image + 0x1A);
    if (pnp != 0) {
        // The length byte counts 16-byte units: 2 means 32 bytes.
        uint32_t length = Image[pnp + 5] * 16u;
        // Cleared first so the old checksum does not count. If the rest sums to 0x34, the byte
        // becomes 0xCC and the total wraps to 0.
        Image[pnp + 9] = 0;
        Image[pnp + 9] = (uint8_t)(0u - ByteSum(Image + pnp, length));
    }
    Image[7] = 0;
    Image[7] = (uint8_t)(0u - ByteSum(Image, Image[2] * 512u));
}

// Blocks must be at least 1, as the fixed offsets lie in the first 512 bytes, and at most 255 to
// fit the length byte.
std::vector<uint8_t> MakeImage(const ImageShape &Shape)
{
    std::vector<uint8_t> image(Shape.Blocks * 512u, 0);
    PutLe16(&image[0], 0xAA55);
    image[2] = (uint8_t)Shape.Blocks;
    for (size_t i = 0; i < Shape.Signature.size(); i++) {
        image[8 + i] = (uint8_t)Shape.Signature[i];
    }
    // Comes after the signature and overwrites its bytes from offset 10 on where both are set.
    if (Shape.Efi) {
        PutLe32(&image[4], 0xEF1);
        PutLe16(&image[10], Shape.Machine);
    }
    if (Shape.Pcir) {
        PutLe16(&image[0x18], (uint16_t)kPcirAt);
        uint8_t *pcir = &image[kPcirAt];
        PutLe32(pcir, 0x52494350);
        PutLe16(pcir + 4, Shape.Vendor);
        PutLe16(pcir + 6, Shape.Device);
        PutLe16(pcir + 0x10, (uint16_t)Shape.Blocks);
        PutLe16(pcir + 0x12, Shape.Revision);
        pcir[0x14] = Shape.CodeType;
        pcir[0x15] = Shape.Last ? 0x80 : 0;
    }
    if (Shape.Undi) {
        PutLe16(&image[0x16], (uint16_t)kUndiAt);
        image[kUndiAt] = 'U';
        image[kUndiAt + 1] = 'N';
        image[kUndiAt + 2] = 'D';
        image[kUndiAt + 3] = 'I';
        PutLe16(&image[0x1E], (uint16_t)kPxeVersionAt);
        for (int i = 0; i < 3; i++) {
            image[kPxeVersionAt + i] = Shape.PxeVersion[i];
        }
    }
    if (Shape.Pnp && !Shape.Efi) {
        PutLe16(&image[0x1A], (uint16_t)kPnpAt);
        image[kPnpAt] = '$';
        image[kPnpAt + 1] = 'P';
        image[kPnpAt + 2] = 'n';
        image[kPnpAt + 3] = 'P';
        image[kPnpAt + 5] = 2;  // 32 bytes
    }
    // In an EFI image offset 7 is the top byte of the value written at offset 4, so a checksum
    // there would spoil it.
    if (!Shape.Efi) {
        FixChecksums(image.data());
    }
    return image;
}

std::vector<uint8_t> SignedImage(const char *Signature, uint16_t Revision, uint32_t Blocks)
{
    ImageShape shape;
    shape.Signature = Signature;
    shape.Revision = Revision;
    shape.Blocks = Blocks;
    return MakeImage(shape);
}

std::vector<uint8_t> EfiImage(uint16_t Machine, uint16_t Revision)
{
    ImageShape shape;
    shape.Efi = true;
    shape.Machine = Machine;
    shape.Revision = Revision;
    return MakeImage(shape);
}

std::vector<uint32_t> Append(std::vector<uint8_t> &Chain, const std::vector<std::vector<uint8_t>> &Images)
{
    std::vector<uint32_t> offsets;
    for (const auto &image : Images) {
        // Taken before the insert: images of 512 and 1024 bytes on an empty chain give 0 and 512.
        offsets.push_back((uint32_t)Chain.size());
        Chain.insert(Chain.end(), image.begin(), image.end());
    }
    return offsets;
}

// Changes five bytes and leaves the checksums alone; FixChecksums has to follow if the image must
// sum to 0.
void SetSlot(uint8_t *Image, uint32_t Slot, uint32_t Offset, uint8_t Units)
{
    PutLe32(Image + Slot, Offset);
    Image[Slot + 4] = Units;
}

std::vector<uint8_t> MakeCivd(uint32_t Version, const std::string &Text)
{
    std::vector<uint8_t> civd(74, 0);
    civd[0] = '$';
    civd[1] = 'C';
    civd[2] = 'I';
    civd[3] = 'V';
    civd[4] = 74;
    PutLe32(&civd[5], Version);
    civd[9] = (uint8_t)Text.size();
    for (size_t i = 0; i < Text.size() && i < 32; i++) {
        // Characters take every second byte, the zero between them staying. The 32nd lands at 72,
        // just before the checksum at 73.
        civd[10 + 2 * i] = (uint8_t)Text[i];
    }
    civd[73] = (uint8_t)(0u - ByteSum(civd.data(), 73));
    return civd;
}

std::vector<uint8_t> MakeCss(uint32_t HeaderWords, uint32_t SignedBytes)
{
    // The two named sizes are the header words times 4 plus 44: 0xA1 is 161, giving 644 + 44 =
    // 688. Other values get 3464.
    uint32_t size = HeaderWords == 0xA1 ? 688 : HeaderWords == 0xE1 ? 944 : 3464;
    std::vector<uint8_t> css(size, 0x5A);
    css[0] = '$';
    css[1] = 'C';
    css[2] = 'S';
    css[3] = 'S';
    PutLe32(&css[32], HeaderWords);
    // The length is stored in 16-bit words: 1000 bytes become 500.
    PutLe32(&css[size - 10], SignedBytes / 2);
    return css;
}

}  // namespace oromfixture
