// Statuses of the firmware package library (pldm_package.h,
// pldm_package_data.h): small codes of its own, which the update flows map
// to theirs.
#pragma once

#define PLDM_SUCCESS 0u
#define PLDM_ERROR_NOT_PACKAGE 1u          // not a package, or a string outside the area
#define PLDM_ERROR_INVALID_ARGUMENT 2u     // also a destination too small, an unknown TLV type when freeing
#define PLDM_ERROR_NOT_FOUND 3u            // component, SPI header, checksum position
#define PLDM_ERROR_CHECKSUM_POSITION 4u    // the checksum lies beyond the given length
#define PLDM_ERROR_NO_MEMORY 5u
#define PLDM_ERROR_PAST_END 6u             // a read or write would pass the buffer's end
#define PLDM_ERROR_MALFORMED 7u            // device ID area, component area or package data malformed
#define PLDM_ERROR_SHORT_BUFFER 10u        // the buffer is shorter than the header
#define PLDM_ERROR_CHECKSUM_MISMATCH 11u
