// Excluded words of a verification: when a comparison of device and image
// words finds a difference, the difference is skipped when it lies inside
// one of the excluded records (resolved to word ranges: Location.Offset1 and
// Size in words).
#pragma once

#include <cstdint>

#include "vud_preserve.h"

// Records[i] and, when given, Second[i] are tried in order; inside one, the
// line naming the difference and the skipped range is written, *WordOffset
// moves to the range's last word and the answer is 0. 115 when no record
// covers the offset (a real difference) or there are no records.
[[nodiscard]] uint32_t _VudSkipExcludedRecordsFromVerification(uint16_t DeviceWord, const VUD_PRESERVE_RECORD *Records,
                                                               const VUD_PRESERVE_RECORD *Second, uint32_t *WordOffset,
                                                               uint16_t BufferWord, uint32_t Count);

// Sets the resolve-only bit in every record of both arrays (image records
// only when given) and has the handlers turn them into word ranges. 0 for
// an empty array; 109 is passed on, any other failure gives 115.
[[nodiscard]] uint32_t _VudPrepareExcludedWordsArrays(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                      VUD_PRESERVE_RECORD *ImageRecords,
                                                      VUD_PRESERVE_RECORD *DeviceRecords, uint32_t Count);
