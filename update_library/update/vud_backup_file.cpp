// The files of a backup. A backup is written beside its final name, as a
// temporary file created new (never through a symbolic link), and takes the
// final name only once it is whole, on storage and read-only for its owner:
// an earlier backup of the device is replaced in one step, and one that
// fails part way leaves the earlier backup as it was. The final name must
// hold nothing or a regular file of this user with one link; the backup
// directory must be a plain directory.
#include <cstdio>
#include <string>

#include "kephost.h"
#include "kepos.h"
#include "qelos_i.h"
#include "vud_backup.h"
#include "vud_log.h"
#include "vud_platform.h"

namespace {

// Removes the temporary file of a backup that is not taken.
void DropTemporary(const std::string &Temporary)
{
    if (KepRemoveFile(Temporary.c_str()) != 0) {
        VudDebugPrint("Remove error - failed to delete the file.\n");
    }
}

// Whether the final name may be replaced; a debug line when not.
bool MayReplace(const char *Path)
{
    if (KepIsReplaceableFile(Path)) {
        return true;
    }
    VudDebugPrint("Cannot create backup file %s: it is not a regular file with one link.\n", Path);
    return false;
}

}  // namespace

std::string _VudBackupTemporaryPath(const char *Path)
{
    return Path == nullptr ? std::string() : std::string(Path) + VUD_BACKUP_TEMPORARY_SUFFIX;
}

FILE *_VudCreateBackupFile(const char *Path, const char *Mode)
{
    if (Path == nullptr || Mode == nullptr) {
        return nullptr;
    }
    // A link, a directory or a second name of another file at the final
    // name is refused before anything is written.
    if (!MayReplace(Path)) {
        return nullptr;
    }
    // What a run stopped part way left under the temporary name is not a
    // backup; the name is then created new, so a link planted there in the
    // meantime is refused, not followed.
    std::string temporary = _VudBackupTemporaryPath(Path);
    (void)KepRemoveFile(temporary.c_str());
    std::string mode = std::string(Mode) + "x";
    FILE *file = KepOpenFile(temporary.c_str(), mode.c_str());
    if (file == nullptr) {
        VudDebugPrint("Cannot create backup file %s: it exists or is not a new regular file.\n", temporary.c_str());
    }
    return file;
}

uint32_t _VudPublishBackupFile(const char *Path)
{
    if (Path == nullptr) {
        return VUD_BACKUP_COPY_FAILED;
    }
    std::string temporary = _VudBackupTemporaryPath(Path);
    // Read-only before it takes the final name, so that the backup never
    // shows under that name writable.
    if (_VudSetFileAttributes(temporary.c_str()) != VUD_SUCCESS || !MayReplace(Path)) {
        DropTemporary(temporary);
        return VUD_BACKUP_COPY_FAILED;
    }
    if (KepRenameFile(temporary.c_str(), Path) != 0) {
        VudDebugPrint("Rename error - failed to put backup file %s in place.\n", Path);
        DropTemporary(temporary);
        return VUD_BACKUP_COPY_FAILED;
    }
    return VUD_SUCCESS;
}

uint32_t _VudFinishBackupFile(FILE *File, const char *Path, bool Whole)
{
    if (File == nullptr || Path == nullptr) {
        return VUD_BACKUP_COPY_FAILED;
    }
    // A buffered write that fails shows in the stream's error, when the
    // buffer goes to storage, or at the close.
    bool whole = Whole && std::ferror(File) == 0 && KepSyncFile(File) == 0;
    if (KepCloseFile(File) != 0) {
        whole = false;
    }
    if (!whole) {
        // A part of an image is never taken for a good copy; the earlier
        // backup under the final name stays.
        VudDebugPrint("Backup file %s was not written whole.\n", Path);
        DropTemporary(_VudBackupTemporaryPath(Path));
        return VUD_BACKUP_COPY_FAILED;
    }
    return _VudPublishBackupFile(Path);
}

uint32_t _VudPrepareBackupDirectory(const char *Path)
{
    if (Path == nullptr || Path[0] == '\0') {
        return VUD_BACKUP_COPY_FAILED;
    }
    // The directory usually exists already from an earlier backup.
    (void)QelCreateDirectory(KepGetHostPath(Path).c_str());
    if (!KepIsPlainDirectory(Path)) {
        VudDebugPrint("Backup directory %s is not a plain directory.\n", Path);
        return VUD_BACKUP_COPY_FAILED;
    }
    return VUD_SUCCESS;
}
