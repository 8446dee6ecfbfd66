// Small option-ROM images for the tests: a header with the 0xAA55
// signature, a "PCIR" data structure, a PnP header, a component signature,
// UNDI and PXE version fields, EFI fields and directory slots, and chains
// of such images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kepbytes.h"

namespace oromfixture {

// Where the fixture puts the structures inside an image.
constexpr uint32_t kPcirAt = 0x40;
constexpr uint32_t kPnpAt = 0x60;
constexpr uint32_t kUndiAt = 0x80;
constexpr uint32_t kPxeVersionAt = 0x90;

struct ImageShape {
    uint32_t Blocks = 1;          // image length in 512-byte units
    std::string Signature;        // the component signature at offset 8
    bool Efi = false;
    uint16_t Machine = 0x8664;    // EFI machine type
    bool Undi = false;            // a "UNDI" structure (PXE)
    uint8_t PxeVersion[3] = {0, 0, 0};
    uint16_t Revision = 0;        // PCIR code revision
    uint8_t CodeType = 0;
    bool Last = false;
    uint16_t Vendor = 0x8086;
    uint16_t Device = 0x1572;
    bool Pcir = true;             // false: no PCI data structure pointer
    bool Pnp = true;
};

std::vector<uint8_t> MakeImage(const ImageShape &Shape);
// An image with a component signature and a PCIR code revision.
std::vector<uint8_t> SignedImage(const char *Signature, uint16_t Revision = 0, uint32_t Blocks = 1);
// An EFI image of the machine type and PCIR code revision.
std::vector<uint8_t> EfiImage(uint16_t Machine, uint16_t Revision);
// The image checksums (PnP header and offset 7) made right again.
void FixChecksums(uint8_t *Image);
// Appends images back to back; returns the offset of each.
std::vector<uint32_t> Append(std::vector<uint8_t> &Chain, const std::vector<std::vector<uint8_t>> &Images);
// Writes a directory slot (u32 offset, u8 size in 512-byte units).
void SetSlot(uint8_t *Image, uint32_t Slot, uint32_t Offset, uint8_t Units);
// The access layer's little-endian helpers under the fixture's short names.
inline uint16_t Le16(const uint8_t *Bytes) { return KepGetLe16(Bytes); }
inline uint32_t Le32(const uint8_t *Bytes) { return KepGetLe32(Bytes); }
inline void PutLe16(uint8_t *Bytes, uint16_t Value) { KepPutLe16(Bytes, Value); }
inline void PutLe32(uint8_t *Bytes, uint32_t Value) { KepPutLe32(Bytes, Value); }
uint8_t ByteSum(const uint8_t *Bytes, uint32_t Length);
// A 74-byte CIVD record with the given version and text, summing to 0.
std::vector<uint8_t> MakeCivd(uint32_t Version, const std::string &Text);
// A signing structure of the given header-length word and signed length in bytes.
std::vector<uint8_t> MakeCss(uint32_t HeaderWords, uint32_t SignedBytes);

}  // namespace oromfixture
