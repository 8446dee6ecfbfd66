// The backup files: each written under a temporary name and put in place
// only once it is whole, read-only for its owner; a backup taken as one set
// is put in place as a whole. What the files hold is the update loop's
// (vud_backup.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The mark, in the backup directory, of a backup whose update has not
// finished (vud_backup_pending.cpp).
#define VUD_BACKUP_PENDING_NAME ".update_pending"
// Added to a backup file's name while it is being written.
#define VUD_BACKUP_TEMPORARY_SUFFIX ".tmp"

// The name a backup file is written under until it is whole: the final
// name with VUD_BACKUP_TEMPORARY_SUFFIX.
std::string _VudBackupTemporaryPath(const char *Path);
// Opens the backup file for Path for writing ("w" text or "wb" binary): a
// new file under the temporary name, created without following a symbolic
// link. Null (after a debug line naming the file) when the final name holds
// anything but nothing or a regular file of this user with one link, or the
// temporary file cannot be created.
FILE *_VudCreateBackupFile(const char *Path, const char *Mode);
// Closes a backup file of _VudCreateBackupFile and puts it in place. 0 when
// it was written whole (Whole, and nothing failed in the stream, on its way
// to storage or at the close), made read-only for its owner and given the
// final name, replacing an earlier backup there (within a backup set, see
// below, the name waits for the set); else 22, the temporary file removed
// and what the final name held left as it was.
[[nodiscard]] uint32_t _VudFinishBackupFile(FILE *File, const char *Path, bool Whole);
// Puts a closed temporary backup file, already on storage, in place of
// Path: read-only for its owner, then renamed over Path when Path may be
// replaced (within a backup set, once the set is placed). 0, or 22 with
// the temporary file removed.
[[nodiscard]] uint32_t _VudPublishBackupFile(const char *Path);
// A backup taken as one set. After _VudBeginBackupSet, a backup file that
// _VudFinishBackupFile or _VudPublishBackupFile completes is made read-only
// and checked as usual but keeps its temporary name; _VudPlaceBackupSet then
// renames the whole set into place (0, or 22 when a rename failed, the
// files not yet renamed removed), and _VudDropBackupSet removes it (every
// final name left as it was). Either ends the set; a new set drops what an
// earlier one left.
void _VudBeginBackupSet(void);
[[nodiscard]] uint32_t _VudPlaceBackupSet(void);
void _VudDropBackupSet(void);
void _VudResetBackupSetStateForTest(void);
// Creates the backup directory when it is missing and checks that it is a
// plain directory (not a symbolic link). 0 or 22.
[[nodiscard]] uint32_t _VudPrepareBackupDirectory(const char *Path);
