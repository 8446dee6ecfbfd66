// The image handle's own recognition of a PLDM firmware update package in
// front of an image: the package header identifier, the header size and the
// header's CRC-32 with exactly one device ID record. Only what the handle
// needs to take the header off; the package reader does everything else.
#pragma once

#include <cstdint>

// True when Size bytes at Data begin with the package header identifier.
bool _VudIsPldmPackageHeader(const uint8_t *Data, uint32_t Size);
// PackageHeaderSize of a package header (at least the first 19 bytes).
uint32_t _VudGetPldmPackageHeaderSize(const uint8_t *Data);
// True when the header lies within Size, its checksum matches and it
// carries exactly one device ID record.
bool _VudIsPldmPackageHeaderValid(const uint8_t *Data, uint32_t Size);
