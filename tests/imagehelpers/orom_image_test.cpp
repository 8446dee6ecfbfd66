// Option-ROM images: recognition, sizes, checksums, the last-image mark,
// device-ID stamping and the signing structure, on whole and damaged images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orom_fixture.h"
#include "wyxorom.h"

using namespace oromfixture;

namespace {

TEST(OromImage, RecognitionAndPcirTests)
{
    std::vector<uint8_t> legacy = MakeImage({});
    ImageShape efiSpec;
    efiSpec.Efi = true;
    std::vector<uint8_t> efi = MakeImage(efiSpec);
    EXPECT_TRUE(WyxIsOromImage(legacy.data()));
    EXPECT_FALSE(WyxIsOromImage(nullptr));
    EXPECT_FALSE(WyxIsEfiOromImage(legacy.data()));
    EXPECT_TRUE(WyxIsEfiOromImage(efi.data()));
    EXPECT_FALSE(WyxIsEfiOromImage(nullptr));
    EXPECT_EQ(legacy.data() + kPcirAt, WyxGetPcirHeader(legacy.data()));
    ImageShape noPcir;
    noPcir.Pcir = false;
    EXPECT_EQ(nullptr, WyxGetPcirHeader(MakeImage(noPcir).data()));
    std::vector<uint8_t> notRom(512, 0);
    EXPECT_EQ(nullptr, WyxGetPcirHeader(notRom.data()));

    ImageShape fcode;
    fcode.CodeType = 1;
    std::vector<uint8_t> f = MakeImage(fcode);
    EXPECT_TRUE(WyxIsFcodeImage(f.data() + kPcirAt));
    EXPECT_FALSE(WyxIsFcodeLastImage(f.data() + kPcirAt));
    fcode.Last = true;
    f = MakeImage(fcode);
    EXPECT_TRUE(WyxIsFcodeLastImage(f.data() + kPcirAt));
    EXPECT_FALSE(WyxIsFcodeImage(legacy.data() + kPcirAt));
    EXPECT_FALSE(WyxIsFcodeImage(nullptr));
}

TEST(OromImage, LengthNeedsSignatureAndPcir)
{
    ImageShape shape;
    shape.Blocks = 3;
    std::vector<uint8_t> image = MakeImage(shape);
    EXPECT_EQ(1536u, WyxGetOromImageLength(image.data()));
    EXPECT_EQ(1536u, WyxGetOromImageLengthBounded(image.data(), (uint32_t)image.size()));
    image[kPcirAt] = 'X';
    EXPECT_EQ(0u, WyxGetOromImageLength(image.data()));

    // A PCIR offset that points past the buffer reads nothing.
    std::vector<uint8_t> cut = MakeImage(shape);
    PutLe16(&cut[0x18], 0x7F0);
    EXPECT_EQ(0u, WyxGetOromImageLengthBounded(cut.data(), (uint32_t)cut.size()));
    EXPECT_EQ(0u, WyxGetOromImageLengthBounded(cut.data(), 0x19));
    EXPECT_EQ(0u, WyxGetOromImageLengthBounded(cut.data(), 1));
}

TEST(OromImage, SizeStopsAtTheNextImage)
{
    // A directory image whose PCIR length covers the image behind it.
    ImageShape dirSpec;
    dirSpec.Blocks = 1;
    std::vector<uint8_t> chain;
    Append(chain, {MakeImage(dirSpec), MakeImage({})});
    PutLe16(&chain[kPcirAt + 0x10], 2);
    EXPECT_EQ(1024u, WyxGetOromImageLength(chain.data()));
    EXPECT_EQ(512u, WyxGetOromImageSize(chain.data()));
    EXPECT_EQ(512u, WyxGetOromImageSizeBounded(chain.data(), (uint32_t)chain.size()));
    // Without an image behind it the length is the size; beyond the buffer
    // nothing is searched.
    EXPECT_EQ(1024u, WyxGetOromImageSizeBounded(chain.data(), 512));
    EXPECT_EQ(0u, WyxGetOromImageSize(nullptr));
    std::vector<uint8_t> notRom(512, 0);
    EXPECT_EQ(0u, WyxGetOromImageSize(notRom.data()));
}

TEST(OromImage, ChecksumRoutines)
{
    uint8_t bytes[4] = {0x10, 0x20, 0x99, 0x30};
    WyxUpdateOromChecksum(bytes, 4, 2);
    EXPECT_EQ((uint8_t)(0 - 0x60), bytes[2]);
    EXPECT_TRUE(WyxIsByteSumZero(bytes, 4));
    uint8_t one = 0x77;
    WyxUpdateOromChecksum(&one, 0, 0);
    EXPECT_EQ(0, one);
    EXPECT_FALSE(WyxIsByteSumZero(nullptr, 0));
    EXPECT_TRUE(WyxIsByteSumZero(bytes, 0));
    EXPECT_FALSE(WyxIsByteSumZero(bytes, 3));

    std::vector<uint8_t> image = MakeImage({});
    image[kPnpAt + 12] = 0x42;
    WyxUpdatePnpChecksum(image.data());
    EXPECT_EQ(0, ByteSum(&image[kPnpAt], 32));
    // A PnP header whose length runs past the buffer is left alone.
    image[kPnpAt + 5] = 0xFF;
    uint8_t before = image[kPnpAt + 9];
    EXPECT_FALSE(WyxUpdatePnpChecksumBounded(image.data(), (uint32_t)image.size()));
    EXPECT_EQ(before, image[kPnpAt + 9]);
}

TEST(OromImage, SetImageLength)
{
    std::vector<uint8_t> image = MakeImage({});
    WyxSetOromImageLength(image.data(), 4096, 1);
    EXPECT_EQ(8, Le16(&image[kPcirAt + 0x10]));

    // FCode: its own length is the total less the image behind it.
    ImageShape fcode;
    fcode.CodeType = 1;
    fcode.Blocks = 2;
    ImageShape behind;
    behind.Blocks = 3;
    std::vector<uint8_t> chain;
    Append(chain, {MakeImage(fcode), MakeImage(behind)});
    EXPECT_TRUE(WyxSetOromImageLengthBounded(chain.data(), (uint32_t)chain.size(), 7 * 512, 19));
    EXPECT_EQ(4, Le16(&chain[kPcirAt + 0x10]));
    // Only the FCode image itself in the buffer: nothing is read past it.
    std::vector<uint8_t> alone = MakeImage(fcode);
    EXPECT_FALSE(WyxSetOromImageLengthBounded(alone.data(), (uint32_t)alone.size(), 7 * 512, 19));
    EXPECT_EQ(2, Le16(&alone[kPcirAt + 0x10]));
}

TEST(OromImage, MarkLastImageOnThreeImages)
{
    ImageShape efi;
    efi.Efi = true;
    ImageShape lastAlready;
    lastAlready.Last = true;
    std::vector<uint8_t> chain;
    std::vector<uint32_t> at = Append(chain, {MakeImage(lastAlready), MakeImage(efi), MakeImage({})});
    uint8_t efiChecksumByte = chain[at[1] + 7];
    ASSERT_EQ(0u, WyxMarkOromLastImage(chain.data(), (uint32_t)chain.size()));
    EXPECT_EQ(0, chain[at[0] + kPcirAt + 0x15] & 0x80);
    EXPECT_EQ(0, chain[at[1] + kPcirAt + 0x15] & 0x80);
    EXPECT_EQ(0x80, chain[at[2] + kPcirAt + 0x15] & 0x80);
    EXPECT_EQ(0, ByteSum(&chain[at[0]], 512));
    EXPECT_EQ(0, ByteSum(&chain[at[2]], 512));
    EXPECT_EQ(efiChecksumByte, chain[at[1] + 7]);  // EFI images carry no image checksum
}

TEST(OromImage, MarkLastImageOnDamagedChains)
{
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxMarkOromLastImage(nullptr, 512));
    std::vector<uint8_t> image = MakeImage({});
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxMarkOromLastImage(image.data(), 0));
    std::vector<uint8_t> zeros(512, 0);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxMarkOromLastImage(zeros.data(), 512));

    // The second image has no PCIR: the first becomes the last.
    ImageShape noPcir;
    noPcir.Pcir = false;
    std::vector<uint8_t> chain;
    Append(chain, {MakeImage({}), MakeImage(noPcir)});
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxMarkOromLastImage(chain.data(), (uint32_t)chain.size()));
    EXPECT_EQ(0x80, chain[kPcirAt + 0x15] & 0x80);

    // Another vendor, a zero length and a length past the chain all stop the walk.
    ImageShape other;
    other.Vendor = 0x1234;
    std::vector<uint8_t> zeroLength = MakeImage({});
    PutLe16(&zeroLength[kPcirAt + 0x10], 0);
    std::vector<uint8_t> tooLong = MakeImage({});
    PutLe16(&tooLong[kPcirAt + 0x10], 9);
    for (const auto &bad : {MakeImage(other), zeroLength, tooLong}) {
        std::vector<uint8_t> c;
        Append(c, {MakeImage({}), bad});
        EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxMarkOromLastImage(c.data(), (uint32_t)c.size()));
        EXPECT_EQ(0x80, c[kPcirAt + 0x15] & 0x80);
    }
    // A checksum span (byte 2) past the chain is not summed.
    std::vector<uint8_t> wide = MakeImage({});
    wide[2] = 40;
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxMarkOromLastImage(wide.data(), (uint32_t)wide.size()));
}

TEST(OromImage, StampDeviceId)
{
    const WYX_4PART_DEVICE_ID device = {0x8086, 0x15FF, 0x8086, 0x0001};
    ImageShape any;
    any.Device = 0xFFFF;
    ImageShape foreign;
    foreign.Vendor = 0x1111;
    ImageShape fcodeLast;
    fcodeLast.CodeType = 1;
    fcodeLast.Last = true;
    fcodeLast.Device = 0x1000;
    ImageShape efi;
    efi.Efi = true;
    std::vector<uint8_t> chain;
    std::vector<uint32_t> at =
        Append(chain, {MakeImage({}), MakeImage(any), MakeImage(fcodeLast), MakeImage(foreign), MakeImage(efi)});
    chain.resize(chain.size() + 512, 0);  // not an image: the walk ends
    WyxStampOromDeviceId(&device, chain.data());
    EXPECT_EQ(0x15FF, Le16(&chain[at[0] + kPcirAt + 6]));
    EXPECT_EQ(0xFFFF, Le16(&chain[at[1] + kPcirAt + 6]));
    EXPECT_EQ(0x1000, Le16(&chain[at[2] + kPcirAt + 6]));
    EXPECT_EQ(0x15FF, Le16(&chain[at[3] + kPcirAt + 6]));
    EXPECT_EQ(0x8086, Le16(&chain[at[3] + kPcirAt + 4]));
    EXPECT_EQ(0x15FF, Le16(&chain[at[4] + kPcirAt + 6]));
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(0, ByteSum(&chain[at[i]], 512)) << i;
        EXPECT_EQ(0, ByteSum(&chain[at[i] + kPnpAt], 32)) << i;
    }
}

TEST(OromImage, StampStopsOnZeroLengthAndAtTheBufferEnd)
{
    const WYX_4PART_DEVICE_ID device = {0x8086, 0x15FF, 0x8086, 0x0001};
    std::vector<uint8_t> zero = MakeImage({});
    PutLe16(&zero[kPcirAt + 0x10], 0);
    WyxStampOromDeviceIdBounded(&device, zero.data(), (uint32_t)zero.size());  // returns
    EXPECT_EQ(0x15FF, Le16(&zero[kPcirAt + 6]));
    // Two images, a buffer holding only the first: the second is untouched
    // and nothing past the buffer is read (the sanitizer sees the copy).
    std::vector<uint8_t> chain;
    Append(chain, {MakeImage({}), MakeImage({})});
    std::vector<uint8_t> first(chain.begin(), chain.begin() + 512);
    WyxStampOromDeviceIdBounded(&device, first.data(), (uint32_t)first.size());
    EXPECT_EQ(0x15FF, Le16(&first[kPcirAt + 6]));
    // A PCIR past the buffer stops the walk.
    std::vector<uint8_t> cut = MakeImage({});
    PutLe16(&cut[0x18], 0x1F0);
    WyxStampOromDeviceIdBounded(&device, cut.data(), (uint32_t)cut.size());
    EXPECT_EQ(0x1572, Le16(&cut[kPcirAt + 6]));
}

// A PnP header laid over the PCIR so that its length byte is the low byte
// of the PCIR's device ID: stamping the ID stretches the PnP span past the
// buffer, and the checksum fix must measure it again rather than read on.
TEST(OromImage, StampOverlappingPnpLengthStaysInside)
{
    const WYX_4PART_DEVICE_ID device = {0x8086, 0x15FF, 0x8086, 0x0001};
    std::vector<uint8_t> rom(512, 0);
    PutLe16(&rom[0], 0xAA55);
    rom[2] = 1;
    const uint32_t pcir = 0x40;
    PutLe16(&rom[0x18], (uint16_t)pcir);
    PutLe16(&rom[0x1A], (uint16_t)(pcir + 1));  // PnP length byte = PCIR device ID low byte
    std::memcpy(&rom[pcir], "PCIR", 4);
    PutLe16(&rom[pcir + 4], 0x8086);
    PutLe16(&rom[pcir + 6], 0x0001);  // PnP length 1 (16 bytes) before the stamp
    PutLe16(&rom[pcir + 0x10], 1);
    rom[pcir + 0x15] = 0x80;
    WyxStampOromDeviceIdBounded(&device, rom.data(), (uint32_t)rom.size());
    EXPECT_EQ(0x15FF, Le16(&rom[pcir + 6]));
    EXPECT_EQ(0, ByteSum(rom.data(), 512));
}

TEST(OromCss, SizeFindAndCopy)
{
    struct {
        uint32_t Words;
        uint16_t Size;
    } sizes[] = {{0xA1, 688}, {0xE1, 944}, {0x1A1, 3464}, {0xA0, 0}, {0, 0}};
    for (const auto &row : sizes) {
        std::vector<uint8_t> css(64, 0);
        PutLe32(&css[32], row.Words);
        EXPECT_EQ(row.Size, WyxGetCssSize(css.data())) << row.Words;
    }
    EXPECT_EQ(0, WyxGetCssSize(nullptr));

    std::vector<uint8_t> chain(1024, 0);
    std::vector<uint8_t> css = MakeCss(0xA1, 1024 + 688);
    chain.insert(chain.end(), css.begin(), css.end());
    uint32_t offset = 7;
    ASSERT_EQ(0u, WyxFindCssHeader(chain.data(), (uint32_t)chain.size(), &offset));
    EXPECT_EQ(1024u, offset);
    std::vector<uint8_t> out(WYX_CSS_SIZE_LARGE, 0);
    ASSERT_EQ(0u, WyxGetCssFromOpRom(chain.data(), (uint32_t)chain.size(), out.data()));
    EXPECT_EQ(0, memcmp(out.data(), css.data(), css.size()));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetCssFromOpRom(chain.data(), 0, out.data()));

    // An odd offset is not searched; a structure cut short is refused.
    std::vector<uint8_t> odd(9, 0);
    memcpy(&odd[1], "$CSS", 4);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxFindCssHeader(odd.data(), (uint32_t)odd.size(), &offset));
    std::vector<uint8_t> cut(chain.begin(), chain.end() - 1);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxGetCssFromOpRom(cut.data(), (uint32_t)cut.size(), out.data()));
    std::vector<uint8_t> head(chain.begin(), chain.begin() + 1024 + 30);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxGetCssFromOpRom(head.data(), (uint32_t)head.size(), out.data()));
    std::vector<uint8_t> sig(chain.begin(), chain.begin() + 1024 + 3);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxFindCssHeader(sig.data(), (uint32_t)sig.size(), &offset));
}

TEST(OromCss, PlaceAtTheSignedEnd)
{
    std::vector<uint8_t> css = MakeCss(0xA1, 4096);
    std::vector<uint8_t> image(8192, 0xEE);
    uint32_t fill = 1000;
    ASSERT_EQ(0u, WyxPlaceCssInOprom(image.data(), (uint32_t)image.size(), &fill, css.data()));
    EXPECT_EQ(4096u, fill);
    EXPECT_EQ(0xEE, image[999]);
    EXPECT_EQ(0, image[1000]);
    EXPECT_EQ(0, image[4096 - 688 - 1]);
    EXPECT_EQ(0, memcmp(&image[4096 - 688], css.data(), css.size()));
    EXPECT_EQ(0xEE, image[4096]);

    struct {
        const char *Name;
        uint32_t Signed;
        uint32_t Capacity;
        uint32_t Fill;
        KEP_STATUS Expected;
    } cases[] = {
        {"end past capacity", 4096, 4000, 0, WYX_STATUS_BAD_PARAMETER},
        {"fill past end", 4096, 8192, 4098, WYX_STATUS_BAD_PARAMETER},
        {"signed length shorter than the structure", 600, 8192, 0, WYX_STATUS_INVALID_FIRMWARE_IMAGE},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> s = MakeCss(0xA1, c.Signed);
        uint32_t f = c.Fill;
        EXPECT_EQ(c.Expected, WyxPlaceCssInOprom(image.data(), c.Capacity, &f, s.data())) << c.Name;
        EXPECT_EQ(c.Fill, f) << c.Name;
    }
    std::vector<uint8_t> notCss(64, 0);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxPlaceCssInOprom(image.data(), 8192, &fill, notCss.data()));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxPlaceCssInOprom(image.data(), 8192, &fill, nullptr));
}

}  // namespace

namespace {

TEST(OromDevice, DeviceIdsChainLengthAndClpBit)
{
    ImageShape iscsi;
    iscsi.Signature = "$iSCSI";
    iscsi.Device = 0;
    ImageShape fcoe;
    fcoe.Signature = "$iFCoE";
    fcoe.Device = 0x15AB;
    std::vector<uint8_t> chain;
    Append(chain, {MakeImage(iscsi), MakeImage(fcoe)});
    EXPECT_EQ(0, WyxGetOromDeviceId(chain.data()));
    EXPECT_EQ(0x15AB, WyxGetOromDeviceId(chain.data() + 512));
    std::vector<uint8_t> zeros(512, 0);
    EXPECT_EQ(0, WyxGetOromDeviceId(zeros.data()));
    uint16_t device = 0;
    ASSERT_EQ(0u, WyxGetOromDeviceIdFromOprom(chain.data(), (uint32_t)chain.size(), &device));
    EXPECT_EQ(0x15AB, device);

    uint32_t sum = 0;
    ASSERT_EQ(0u, WyxGetOromChainLength(chain.data(), (uint32_t)chain.size(), &sum));
    EXPECT_EQ(1024u, sum);
    ImageShape foreign;
    foreign.Vendor = 0x10EC;
    std::vector<uint8_t> mixed;
    Append(mixed, {MakeImage({}), MakeImage(foreign)});
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxGetOromChainLength(mixed.data(), (uint32_t)mixed.size(), &sum));
    EXPECT_EQ(512u, sum);
    PutLe16(&mixed[kPcirAt + 0x10], 0);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxGetOromChainLength(mixed.data(), (uint32_t)mixed.size(), &sum));
    EXPECT_EQ(0u, sum);

    const uint16_t bits[][2] = {{0x10, 0x50}, {0x01, 0x01}, {0x21, 0x61}, {0x22, 0x62},
                                {0x20, 0x20}, {0x50, 0x50}, {0x0, 0x0},   {0x03, 0x03}};
    for (const auto &row : bits) {
        EXPECT_EQ(row[1], WyxAddClpCapability(row[0])) << row[0];
    }
}

}  // namespace
