// Firmware update packages of the two-bank devices (PLDM for firmware
// update, package header format 1.0): recognition and checksum of a package,
// queries on its first device ID record and its components, the header read
// into a PldmHandle and written back with a fresh checksum, and the
// firmware-device package data as a list of TLVs.
//
// A self-contained library: it allocates with the standard allocator, prints
// nothing and returns the PLDM_* statuses below. Every offset and length
// taken from a package is checked against the length the caller gives, and
// every field is read and written byte by byte, little-endian.
//
// Package header (byte offsets):
//   0   16  PackageHeaderIdentifier (PLDM_PACKAGE_HEADER_IDENTIFIER)
//   16  1   PackageHeaderFormatRevision
//   17  2   PackageHeaderSize
//   19  13  PackageReleaseDateTime
//   32  2   ComponentBitmapBitLength; ApplicableComponents is (bits + 7) / 8 bytes
//   34  1   PackageVersionStringType
//   35  1   PackageVersionStringLength
//   36  n   PackageVersionString
//       1   DeviceIDRecordCount, then the firmware device ID records
//       2   ComponentImageCount, then the component image information records
//   size - 4  4  PackageHeaderChecksum: CRC-32 of every header byte before it
// Firmware device ID record: RecordLength (2), DescriptorCount (1),
//   DeviceUpdateOptionFlags (4), ComponentImageSetVersionStringType (1),
//   ComponentImageSetVersionStringLength (1), FirmwareDevicePackageDataLength
//   (2), ApplicableComponents, ComponentImageSetVersionString, the
//   descriptors (type 2, length 2, data), FirmwareDevicePackageData.
// Component image information record: ComponentClassification (2),
//   ComponentIdentifier (2), ComponentComparisonStamp (4), ComponentOptions
//   (2), RequestedComponentActivationMethod (2), ComponentLocationOffset (4,
//   from the package start), ComponentSize (4), ComponentVersionStringType
//   (1), ComponentVersionStringLength (1), ComponentVersionString.
#pragma once

#include <cstdint>

#include "pldm_status.h"

#define PLDM_HEADER_IDENTIFIER_SIZE 16u
#define PLDM_RELEASE_DATE_TIME_SIZE 13u
#define PLDM_HEADER_FIXED_SIZE 36u       // identifier to PackageVersionStringLength
#define PLDM_RECORD_FIXED_SIZE 11u       // RecordLength to FirmwareDevicePackageDataLength
#define PLDM_COMPONENT_FIXED_SIZE 22u    // ComponentClassification to ComponentVersionStringLength
#define PLDM_DESCRIPTOR_FIXED_SIZE 4u    // descriptor type and length
#define PLDM_CHECKSUM_SIZE 4u
#define PLDM_SIZE_FIELD_END 19u          // the bytes a reader needs to learn PackageHeaderSize

// An SPI flash image header may follow the package header: 16 zero bytes and
// this 32-bit signature; the NVM image then starts PLDM_SPI_HEADER_SIZE bytes
// after the package header.
#define PLDM_SPI_SIGNATURE_OFFSET 16u
#define PLDM_SPI_SIGNATURE 0x0FF0A55Au
#define PLDM_SPI_HEADER_SIZE 4096u

extern const uint8_t PLDM_PACKAGE_HEADER_IDENTIFIER[PLDM_HEADER_IDENTIFIER_SIZE];

struct PldmDescriptor {
    uint16_t type;
    uint16_t length;
    uint8_t *data;  // length bytes; none for a zero length
};

struct PldmFwDevIdRecord {
    // The 11 fixed bytes.
    uint16_t record_length;
    uint8_t descriptor_count;
    uint32_t device_update_option_flags;
    uint8_t comp_image_set_version_string_type;
    uint8_t comp_image_set_version_string_length;
    uint16_t fw_device_package_data_length;
    uint8_t *applicable_components;        // the header's bitmap size in bytes
    char *comp_image_set_version_string;   // zero-terminated copy
    PldmDescriptor *descriptors;           // descriptor_count entries
    uint8_t *fw_device_package_data;       // fw_device_package_data_length bytes
};

struct PldmFwDevIdArea {
    uint8_t record_count;
    PldmFwDevIdRecord *records;
};

struct PldmComponent {
    // The 22 fixed bytes.
    uint16_t classification;
    uint16_t identifier;
    uint32_t comparison_stamp;
    uint16_t options;
    uint16_t requested_activation_method;
    uint32_t location_offset;
    uint32_t size;
    uint8_t version_string_type;
    uint8_t version_string_length;
    char *version_string;  // zero-terminated copy
};

// A parsed package header; every variable part is an allocation of its own,
// owned by the handle (pldm_handle_init creates an empty one,
// pldm_handle_free releases it).
struct PldmHandle {
    // The 36 fixed bytes.
    uint8_t identifier[PLDM_HEADER_IDENTIFIER_SIZE];
    uint8_t format_revision;
    uint16_t header_size;
    uint8_t release_date_time[PLDM_RELEASE_DATE_TIME_SIZE];
    uint16_t component_bitmap_bit_length;
    uint8_t package_version_string_type;
    uint8_t package_version_string_length;
    char *package_version_string;  // zero-terminated copy
    PldmFwDevIdArea fw_dev_id_area;
    uint16_t component_count;
    PldmComponent *components;
    uint32_t checksum;  // as read from the package
};

// Recognition and header facts.

// *IsPldm: the first 16 bytes are the package header identifier. 2 for a
// missing argument.
[[nodiscard]] uint32_t pldm_is_correct_format(const uint8_t *Package, uint32_t Length, bool *IsPldm);
// 1 when no package; 10 when the header does not lie within Length;
// otherwise 0 and *IsCorrect: the checksum matches and the package holds
// exactly one device ID record.
[[nodiscard]] uint32_t pldm_is_correct_image(const uint8_t *Package, uint32_t Length, bool *IsCorrect);
// PackageHeaderSize; 10 when Length does not reach it.
[[nodiscard]] uint32_t pldm_get_header_size(const uint8_t *Package, uint32_t Length, uint16_t *HeaderSize);
// 10 when Length is below 19 bytes or below the header size, 1 when no
// package (or a header size too small for one), 11 on a checksum mismatch.
[[nodiscard]] uint32_t pldm_validate_header(const uint8_t *Package, uint32_t Length);
// The header size when an SPI flash image header follows the package
// header within Length, else 3.
[[nodiscard]] uint32_t pldm_get_spi_image_offset(const uint8_t *Package, uint32_t Length, uint32_t *Offset);
// Where the NVM image starts: the header size, plus 4096 when an SPI flash
// image header follows; 6 when that lies beyond Length.
[[nodiscard]] uint32_t pldm_get_nvm_image_offset(const uint8_t *Package, uint32_t Length, uint32_t *Offset);
// ComponentImageCount; 10 when the device ID area does not lie within Length.
[[nodiscard]] uint32_t pldm_get_component_image_count(const uint8_t *Package, uint32_t Length, uint16_t *Count);
// Location offset, size and identifier of component Index (from 1): 2 for
// index 0, 3 above the count, 10 when a record passes Length, 6 when the
// component image does not lie within Length.
[[nodiscard]] uint32_t pldm_get_component_location(const uint8_t *Package, uint32_t Length, uint16_t Index,
                                                   uint32_t *LocationOffset, uint32_t *Size, uint16_t *Identifier);

// Queries on the first device ID record and the components (Length: the
// searchable area). Components are visited in order; the walk stops at the
// first that does not lie within Length. A component is found when its
// ComponentIdentifier equals Identifier.

// 3 when no component has the identifier.
[[nodiscard]] uint32_t pldm_get_component_comparison_stamp(const uint8_t *Package, uint32_t Length, uint32_t *Stamp,
                                                           uint8_t Identifier);
// The component's version string (without terminator). *StringLength
// receives the string's length; with a Destination, *StringLength gives its
// size on entry: 0 gives 2, a smaller size than the string's copies nothing
// and gives 2. 3 when no component has the identifier.
[[nodiscard]] uint32_t pldm_get_component_version_string(const uint8_t *Package, uint32_t Length,
                                                         uint8_t *Destination, uint32_t *StringLength,
                                                         uint8_t Identifier);
// The first record's ComponentImageSetVersionString, the same way; 1 when
// it does not lie within Length.
[[nodiscard]] uint32_t pldm_get_component_image_set_version_string(const uint8_t *Package, uint32_t Length,
                                                                   uint8_t *Destination, uint32_t *StringLength);
// The first record's FirmwareDevicePackageData. Without a Destination
// *DataLength receives its length; with one, 2 when *DataLength is smaller
// or the record has no descriptors, 6 when the data does not lie within
// Length, else the data is copied and *DataLength receives its length.
[[nodiscard]] uint32_t pldm_get_fw_dev_package_data(const uint8_t *Package, uint32_t Length, uint8_t *Destination,
                                                    uint32_t *DataLength);

// The handle.

// Clears a handle to empty (no allocations).
[[nodiscard]] uint32_t pldm_handle_init(PldmHandle *Handle);
// Frees every allocation of the handle and leaves it empty.
[[nodiscard]] uint32_t pldm_handle_free(PldmHandle *Handle);
// Reads the package header of a package of Length bytes into an empty
// handle. 1 when no package; 4 for a zero length or a checksum at or beyond
// Length; 5; 6 when a field passes Length; 7 when the device ID area or the
// component area does not lie within Length, a record's RecordLength is not
// its size, the header size is not the size of its parts or a component
// image does not lie after the header within Length; 11 when the checksum
// does not match. On failure the caller frees the partly filled handle.
[[nodiscard]] uint32_t pldm_handle_deserialize_header(const uint8_t *Package, uint32_t Length, PldmHandle *Handle);
// The header length the handle serializes to; 7 when it or a record's
// length does not fit its 16-bit field.
[[nodiscard]] uint32_t pldm_handle_count_header_length(const PldmHandle *Handle, uint32_t *HeaderLength);
// Writes the header into Buffer, whose Length must equal the counted header
// length (else 6), with every RecordLength, the PackageHeaderSize (stored
// in the handle too) and the checksum computed afresh.
[[nodiscard]] uint32_t pldm_handle_serialize_header(PldmHandle *Handle, uint8_t *Buffer, uint32_t Length);
// Replaces one variable field of the handle (e.g. a record's package data):
// the old allocation is freed, Size bytes of Source copied into a new one
// and *FieldSize set. 2 for a missing argument or a size of 0 or above
// 0xFFFF; 5.
[[nodiscard]] uint32_t pldm_handle_set_data_field(uint8_t **Field, uint16_t *FieldSize, const uint8_t *Source,
                                                  uint32_t Size);
