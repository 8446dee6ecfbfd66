// The mark of a backup whose update has not finished. The backup of a device
// is taken right before the device is written; until that update finishes,
// the device may hold anything between its old and its new content, and
// the backup is the one copy of the old. The mark is a small file of the
// backup set, written like the backup files and taking its name last, once
// the rest of the set is in place: a backup directory holding it is whole
// and belongs to an update that failed or was cut short. A later backup of
// the device keeps such a backup rather than copying the half-written
// device over it; the mark goes once an update of the device finishes.
#include <cstdio>
#include <string>

#include "kephost.h"
#include "vud_backup.h"
#include "vud_log.h"

namespace {

std::string MarkPath(const char *Directory) { return std::string(Directory) + "/" + VUD_BACKUP_PENDING_NAME; }

}  // namespace

bool _VudIsBackupUpdatePending(const char *Directory)
{
    if (Directory == nullptr || Directory[0] == '\0') {
        return false;
    }
    return KepIsPathReadable(MarkPath(Directory).c_str());
}

uint32_t _VudWriteBackupPendingMark(const char *Directory)
{
    if (Directory == nullptr || Directory[0] == '\0') {
        return VUD_BACKUP_COPY_FAILED;
    }
    std::string path = MarkPath(Directory);
    FILE *file = _VudCreateBackupFile(path.c_str(), "w");
    if (file == nullptr) {
        return VUD_BACKUP_COPY_FAILED;
    }
    bool whole = std::fputs("The update these backup images were taken for has not finished.\n", file) >= 0;
    return _VudFinishBackupFile(file, path.c_str(), whole);
}

uint32_t _VudClearBackupPendingMark(const char *Directory)
{
    if (!_VudIsBackupUpdatePending(Directory)) {
        return VUD_SUCCESS;
    }
    if (KepRemoveFile(MarkPath(Directory).c_str()) != 0) {
        VudDebugPrint("Remove error - failed to delete the file.\n");
        return VUD_BACKUP_COPY_FAILED;
    }
    return VUD_SUCCESS;
}
