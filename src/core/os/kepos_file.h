// Files and environment variables of the OS services.
#pragma once

#include <cstddef>
#include <cstdio>

// Opens a path (mapped to the host's folders) with an fopen mode. Only a
// regular file is opened: a directory, a FIFO, a device or a final symbolic
// link is refused without blocking. A mode that writes refuses, besides, an
// existing file with more than one link or of another owner, before
// truncating it. A missing file is created by the modes that create.
FILE *KepOpenFile(const char *Path, const char *Mode);
int KepScanFormattedFile(FILE *Stream, const char *Format, ...);
int KepCloseFile(FILE *Stream);
// Writes what the stream holds through to storage (its buffer, then the
// file's data, like fflush(3) and fsync(2)), so that the file can be put in
// place of another knowing its content is there. 0, or -1 with errno set.
int KepSyncFile(FILE *Stream);
const char *KepGetEnvironmentVariable(const char *Name, char *Buffer, size_t Size);
bool _KepIsEsxcliCheckEnabled(void);
