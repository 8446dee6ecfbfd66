// The files of a backup. A backup is written beside its final name, as a
// temporary file created new (never through a symbolic link), and takes the
// final name only once it is whole, on storage and read-only for its owner:
// an earlier backup of the device is replaced in one step, and one that
// fails part way leaves the earlier backup as it was. The final name must
// hold nothing or a regular file of this user with one link; the backup
// directory must be a plain directory.
//
// The backup of a device before its update is taken as one set: its files
// and its rollback configuration all stay under their temporary names until
// the last of them is whole, and only then take their real names, so that
// a run stopped part way never leaves some real-named files of a backup it
// did not finish, nor a whole backup that the rollback cannot find.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kephost.h"
#include "kepos_file.h"
#include "qelos_i.h"
#include "vud_backup_file.h"
#include "vud_config_rollback.h"
#include "vud_log.h"
#include "vud_platform.h"

namespace {

// The backup set being collected: the final names of its files, in the
// order they were completed.
bool g_collecting = false;
std::vector<std::string> g_set;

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

// Whether the last part of Path is Name.
bool HasFileName(const std::string &Path, const char *Name)
{
    const size_t slash = Path.rfind('/');
    return Path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, Name) == 0;
}

// Whether Path names the rollback configuration of its folder.
bool IsRollbackConfig(const std::string &Path) { return HasFileName(Path, VUD_ROLLBACK_CONFIG_NAME); }

// Whether Path names the mark of an update that has not finished.
bool IsPendingMark(const std::string &Path) { return HasFileName(Path, VUD_BACKUP_PENDING_NAME); }

// Gives a completed temporary file its final name. 0 or 22.
uint32_t RenameIntoPlace(const char *Path)
{
    std::string temporary = _VudBackupTemporaryPath(Path);
    if (!MayReplace(Path)) {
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
    if (g_collecting) {
        // Its final name waits for the rest of the set.
        if (std::find(g_set.begin(), g_set.end(), Path) == g_set.end()) {
            g_set.emplace_back(Path);
        }
        return VUD_SUCCESS;
    }
    return RenameIntoPlace(Path);
}

void _VudBeginBackupSet(void)
{
    _VudDropBackupSet();
    g_collecting = true;
}

uint32_t _VudPlaceBackupSet(void)
{
    // The rollback configuration takes its name first, then the images in
    // the reverse order of their writing, so that the NVM image, written
    // first, comes last. A run stopped between two of these renames thus
    // never leaves a backup without the configuration that -r reads:
    // before the configuration's rename nothing of this set shows under a
    // real name (an earlier backup, if any, is as it was); from then on the
    // configuration is there, beside the images renamed so far and, for
    // the rest, the earlier backup's or none (which a -r run names as
    // missing), on a device that has not been written yet. The
    // configuration last would leave, for a moment, a whole backup that -r
    // cannot find.
    std::vector<std::string> order;
    for (const std::string &path : g_set) {
        if (IsRollbackConfig(path)) {
            order.push_back(path);
        }
    }
    for (auto path = g_set.rbegin(); path != g_set.rend(); ++path) {
        if (!IsRollbackConfig(*path) && !IsPendingMark(*path)) {
            order.push_back(*path);
        }
    }
    // The mark of the update comes last: a backup directory that shows it
    // holds the whole set, taken before the device was written.
    for (const std::string &path : g_set) {
        if (IsPendingMark(path)) {
            order.push_back(path);
        }
    }
    // A final name taken over while the set was written (a link or a
    // directory planted there) stops the set before any of it is renamed.
    uint32_t status = VUD_SUCCESS;
    for (const std::string &path : order) {
        if (!MayReplace(path.c_str())) {
            status = VUD_BACKUP_COPY_FAILED;
        }
    }
    if (status != VUD_SUCCESS) {
        _VudDropBackupSet();
        return status;
    }
    g_set.clear();
    g_collecting = false;
    for (const std::string &path : order) {
        if (status != VUD_SUCCESS) {
            // A rename that failed stops the set: the rest is not taken.
            DropTemporary(_VudBackupTemporaryPath(path.c_str()));
            continue;
        }
        status = RenameIntoPlace(path.c_str());
    }
    return status;
}

void _VudDropBackupSet(void)
{
    for (const std::string &path : g_set) {
        DropTemporary(_VudBackupTemporaryPath(path.c_str()));
    }
    g_set.clear();
    g_collecting = false;
}

void _VudResetBackupSetStateForTest(void)
{
    g_set.clear();
    g_collecting = false;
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
