// The run's image files. Every step of one run that reads an image file
// (the configuration match, its validation, the inventory, the update and
// its verification, the checks of a foreign or damaged image) reads the
// bytes of one record per path, made at the first reader's open: the file
// is opened and read whole once per run, and every step sees the same
// copy, even when the file changes on disk while the run goes on. The
// readers parse the record's bytes as they parsed the file, so their
// results and messages stay theirs.
//
// A file that cannot be opened leaves no record: the next reader tries
// again and logs what it logs. Handles over the bytes take a reference and
// give it back (_VudFreeImageHandle does); the bytes are never written.
// VudReleaseImageFileCache, at the end of the run, drops the records.
#pragma once

#include <cstdint>
#include <cstdio>

// One image file of the run: its bytes as the first open read them.
typedef struct {
    const char *Path;     // the name the file was opened by
    const uint8_t *Bytes;  // Size bytes (a valid pointer also when empty)
    uint32_t Size;
} VUD_IMAGE_FILE;

// The run's record of the file: at the first call for a name the file is
// opened and read whole into a new record, later calls give that record.
// 0; 101 without a name or an out-parameter; 104 when the file cannot be
// opened, 106 when its size cannot be read or does not fit 32 bits
// (nothing is logged and no record is kept: each reader says it its own
// way); 103 without memory.
[[nodiscard]] uint32_t _VudOpenImageFile(const char *FileName, const VUD_IMAGE_FILE **File);
// A stream that reads the record's bytes as the file's own stream read
// them (closed with fclose); null without memory.
FILE *_VudOpenImageFileStream(const VUD_IMAGE_FILE *File);

// The whole file's bytes with a new reference on them. 0; 101 without a
// name or an out-parameter; 104 when the file cannot be opened (logged as
// "Can't open file <name>." like the binary image reader) or its size
// cannot be read or does not fit 32 bits; 103 without memory.
[[nodiscard]] uint32_t _VudAcquireImageFileBytes(const char *FileName, const uint8_t **Bytes, uint32_t *Size);
// Whether the run holds a record of the file (read by an earlier step): a
// step that reads the file then takes that copy rather than one of its own.
bool _VudIsImageFileCached(const char *FileName);
// Takes another reference on bytes the cache handed out. False (and
// nothing taken) for bytes that are not the cache's.
bool _VudRetainImageFileBytes(const uint8_t *Bytes);
// Gives back one reference. False for bytes that are not the cache's (the
// caller owns them); true when they were, which the caller must not free.
bool _VudReleaseImageFileBytes(const uint8_t *Bytes);
// Ends the run's records: frees every record nobody holds; one still held
// is freed when its last reference is given back, and is not handed out
// again.
void VudReleaseImageFileCache(void);
