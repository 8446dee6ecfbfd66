// The run's copy of image file bytes. Several steps of one run read the
// same image file whole (the configuration match of a two-bank device, the
// NVM image built for it, the copy of the device list of the availability
// check); they share one read-only copy of the file's bytes instead of each
// reading and holding its own.
//
// An entry is known by the file's path and identity (device, inode, size
// and modification time): a file replaced or changed since it was read is
// read again, and the old bytes stay valid for whoever still holds them.
// Each holder takes a reference and gives it back (an image handle over
// the bytes does so in _VudFreeImageHandle); the bytes are never written.
// VudReleaseImageFileCache, at the end of the run, drops what nobody holds.
#pragma once

#include <cstdint>

// The whole file's bytes with a new reference on them. 0; 101 without a
// name or an out-parameter; 104 when the file cannot be opened (logged as
// "Can't open file <name>." like the binary image reader) or its size
// cannot be read or does not fit 32 bits; 103 without memory.
[[nodiscard]] uint32_t _VudAcquireImageFileBytes(const char *FileName, const uint8_t **Bytes, uint32_t *Size);
// Whether the run holds a current copy of the file's bytes (read through
// the cache by an earlier step and not seen changed since): a step that
// reads the file then takes that copy rather than reading one of its own.
bool _VudIsImageFileCached(const char *FileName);
// Takes another reference on bytes the cache handed out. False (and
// nothing taken) for bytes that are not the cache's.
bool _VudRetainImageFileBytes(const uint8_t *Bytes);
// Gives back one reference. False for bytes that are not the cache's (the
// caller owns them); true when they were, which the caller must not free.
bool _VudReleaseImageFileBytes(const uint8_t *Bytes);
// Ends the run's cache: frees every entry nobody holds; an entry still
// held is freed when its last reference is given back, and is not handed
// out again.
void VudReleaseImageFileCache(void);
