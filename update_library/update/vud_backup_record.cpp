// The record of the device a backup was taken from. The backup directory is
// named after the adapter's MAC address at the time of the backup, but an
// update can change what the adapter reports (a damaged image's MAC words):
// a rollback that looked for the device by its MAC address now would find
// none. The record, a backup file of the set, names the device's PCI
// location, which an NVM write does not change, so that -r -m with the MAC
// the backup was taken with finds the device again.
#include <cstdio>
#include <string>

#include "kepos_file.h"
#include "vud_backup.h"
#include "vud_device_log.h"

namespace {

constexpr char kLocationKey[] = "LOCATION: ";
constexpr int kLocationFields = 4;
// Highest device and function numbers of a PCI location.
constexpr int kMaxDevice = 0x1F;
constexpr int kMaxFunction = 0x7;
constexpr int kMaxByte = 0xFF;

std::string RecordPath(const char *Directory) { return std::string(Directory) + "/" + VUD_BACKUP_RECORD_NAME; }

}  // namespace

uint32_t _VudWriteBackupDeviceRecord(VUD_DEVICE *Device, const char *Directory)
{
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    if (location == nullptr || Directory == nullptr || Directory[0] == '\0') {
        return VUD_BACKUP_COPY_FAILED;
    }
    std::string path = RecordPath(Directory);
    FILE *file = _VudCreateBackupFile(path.c_str(), "w");
    if (file == nullptr) {
        return VUD_BACKUP_COPY_FAILED;
    }
    bool whole = std::fprintf(file, "%s" VUD_LOCATION_FORMAT "\n", kLocationKey, VUD_LOCATION_ARGS(location)) > 0;
    return _VudFinishBackupFile(file, path.c_str(), whole);
}

bool _VudReadBackupDeviceRecord(const char *Directory, VUD_BACKUP_DEVICE_RECORD *Record)
{
    if (Directory == nullptr || Directory[0] == '\0' || Record == nullptr) {
        return false;
    }
    FILE *file = KepOpenFile(RecordPath(Directory).c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    char line[128] = "";
    bool read = std::fgets(line, sizeof(line), file) != nullptr;
    KepCloseFile(file);
    std::string text = read ? line : "";
    if (text.rfind(kLocationKey, 0) != 0) {
        return false;
    }
    int segment = 0, bus = 0, device = 0, function = 0;
    char extra = '\0';
    int fields = std::sscanf(text.c_str() + sizeof(kLocationKey) - 1, "%d:%d:%d:%d%c", &segment, &bus, &device,
                             &function, &extra);
    if (fields < kLocationFields || (fields > kLocationFields && extra != '\n') || segment < 0 || segment > kMaxByte ||
        bus < 0 || bus > kMaxByte || device < 0 || device > kMaxDevice || function < 0 || function > kMaxFunction) {
        return false;
    }
    Record->Segment = static_cast<uint32_t>(segment);
    Record->Bus = static_cast<uint32_t>(bus);
    Record->Device = static_cast<uint32_t>(device);
    Record->Function = static_cast<uint32_t>(function);
    return true;
}
