// The firmware-device package data of a device ID record as this system
// uses it: two leading bytes, carried over unchanged, then TLVs, each a
// 16-bit type, a 16-bit length counted in 16-bit words and a value of that
// many words (little-endian):
//   type 1   two 36-byte values one after the other; length 36
//   type 16  PFA TLV type (2), word offset (2), word count n (2), n words;
//            length n + 3
//   type 17  a 16-bit value, a byte count c (2), c bytes
// Words of a TLV after its value are written as zeros.
#pragma once

#include <cstdint>

#include "pldm_status.h"

#define PLDM_TLV_TYPE_PAIR 1u
#define PLDM_TLV_TYPE_PFA 16u
#define PLDM_TLV_TYPE_VALUE 17u

#define PLDM_TLV_HEADER_SIZE 4u
#define PLDM_TLV_PAIR_VALUE_SIZE 36u
#define PLDM_TLV_PAIR_LENGTH 36u      // words: the two 36-byte values
#define PLDM_TLV_PFA_FIXED_WORDS 3u   // PFA TLV type, word offset, word count
#define PLDM_TLV_VALUE_FIXED_WORDS 2u // value, byte count
#define PLDM_PACKAGE_DATA_LEADING_SIZE 2u

struct PldmTlvNode {
    uint16_t type;
    uint16_t length;           // in 16-bit words, after type and length
    uint16_t pfa_tlv_type;     // type 16
    uint16_t word_offset;      // type 16
    uint16_t word_count;       // type 16
    uint16_t value;            // type 17
    uint16_t byte_count;       // type 17
    uint8_t first_value[PLDM_TLV_PAIR_VALUE_SIZE];  // type 1
    // Type 16: word_count words as stored (little-endian); type 17:
    // byte_count bytes; type 1: the second 36-byte value. None when empty.
    uint8_t *data;
    PldmTlvNode *next;
};

// The parsed package data: created empty by pldm_package_data_init,
// released by pldm_package_data_free.
struct PldmPackageData {
    uint8_t leading[PLDM_PACKAGE_DATA_LEADING_SIZE];
    PldmTlvNode *head;
};

// Clears a list to empty (no allocations). 2 for a missing argument.
[[nodiscard]] uint32_t pldm_package_data_init(PldmPackageData *List);
// Frees every node and leaves the list empty; 2 when a node of an unknown
// type was met (it is freed all the same).
[[nodiscard]] uint32_t pldm_package_data_free(PldmPackageData *List);
// Parses Length bytes into an empty list. 6 when a TLV or a value passes
// its end, 7 for an unknown type or a type-1 TLV whose length is not 36,
// 5; on failure the caller frees the partly filled list.
[[nodiscard]] uint32_t pldm_package_data_deserialize_data(const uint8_t *Data, uint32_t Length,
                                                          PldmPackageData *List);
// 2 + the sum of 4 + 2 x length over the nodes.
[[nodiscard]] uint32_t pldm_package_data_count_length(const PldmPackageData *List, uint32_t *Length);
// Writes the list into Buffer; 6 when Length is smaller than its counted
// length.
[[nodiscard]] uint32_t pldm_package_data_serialize_data(const PldmPackageData *List, uint8_t *Buffer,
                                                        uint32_t Length);
// Appends a copy of Tlv (type 1, 16 or 17; its next field is ignored). 2
// for a missing argument or a value that does not fit its stated length, 7
// for another type or a type-1 length other than 36, 5.
[[nodiscard]] uint32_t pldm_package_data_add_tlv(PldmPackageData *List, const PldmTlvNode *Tlv);
