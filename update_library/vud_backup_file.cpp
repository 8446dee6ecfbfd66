// The files of a backup: created new (never over an earlier backup, never
// through a symbolic link), checked whole at the close and left read-only
// for their owner (a file not written whole is removed); the backup directory checked to be a plain directory.
#include <cstdio>
#include <string>

#include "kephost.h"
#include "kepos.h"
#include "qelos_i.h"
#include "vud_backup.h"
#include "vud_log.h"
#include "vud_platform.h"

FILE *_VudCreateBackupFile(const char *Path, const char *Mode)
{
    if (Path == nullptr || Mode == nullptr) {
        return nullptr;
    }
    // Exclusive creation: an existing file (an earlier backup, perhaps the
    // only good copy) or a link planted at the name is refused, not reused.
    std::string mode = std::string(Mode) + "x";
    FILE *file = KepOpenFile(Path, mode.c_str());
    if (file == nullptr) {
        VudDebugPrint("Cannot create backup file %s: it exists or is not a new regular file.\n", Path);
    }
    return file;
}

uint32_t _VudFinishBackupFile(FILE *File, const char *Path, bool Whole)
{
    if (File == nullptr || Path == nullptr) {
        return VUD_BACKUP_COPY_FAILED;
    }
    // A buffered write that fails shows in the stream's error or at the close.
    bool whole = Whole && std::ferror(File) == 0;
    if (KepCloseFile(File) != 0) {
        whole = false;
    }
    if (!whole) {
        // The file was created by this backup: a part of an image is removed
        // so that it is never taken for a good copy.
        VudDebugPrint("Backup file %s was not written whole.\n", Path);
        if (KepRemoveFile(Path) != 0) {
            VudDebugPrint("Remove error - failed to delete the file.\n");
        }
        return VUD_BACKUP_COPY_FAILED;
    }
    uint32_t status = _VudSetFileAttributes(Path);
    return status == VUD_SUCCESS ? VUD_SUCCESS : VUD_BACKUP_COPY_FAILED;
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
