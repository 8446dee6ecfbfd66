// Writer of the rollback configuration of one device.
#include "vud_config_rollback.h"

#include <string>

#include "vud_backup.h"
#include "vud_log.h"
#include "vud_path.h"
#include "vud_platform.h"
#include "vud_status.h"

namespace {

// Version of the configuration files this writer produces.
constexpr unsigned kVersion[3] = {1, 26, 0};

bool Updated(const VUD_MODULE_ACTION &Action) { return Action.Action == VUD_ACTION_DONE; }

void WriteIdentification(const VUD_ROLLBACK_FACTS &Facts, FILE *File)
{
    bool nvmDone = Updated(Facts.NvmAction);
    bool eepromDone = Updated(Facts.EepromAction);
    if (Facts.BeforeUpdate != 0 || (nvmDone && Facts.NvmAction.Result != 0) ||
        (eepromDone && Facts.EepromAction.Result != 0)) {
        // A failed update, or one that may yet be cut short: the device may
        // run anything, so match it by its subsystem IDs.
        std::fprintf(File, "\tSUBVENDOR: %X\n", Facts.SubVendorId);
        std::fprintf(File, "\tSUBDEVICE: %X\n", Facts.SubDeviceId);
    } else if (nvmDone || eepromDone) {
        std::fprintf(File, "\tREPLACES: %08X\n", Facts.ImageETrackId);
        std::fprintf(File, "\tEEPID: %08X\n", Facts.DeviceETrackId);
    } else {
        std::fprintf(File, "\tREPLACES: %08X\n", Facts.DeviceETrackId);
    }
}

void WriteOptionRom(const VUD_ROLLBACK_FACTS &Facts, FILE *File, const char *ImageName)
{
    if (Facts.PhysicalEeprom == 0 || Facts.OromSupported == 0) {
        return;
    }
    bool written = false;
    uint32_t count = Facts.OromComponentCount < VUD_ROLLBACK_MAX_OROM_COMPONENTS ? Facts.OromComponentCount
                                                                                 : VUD_ROLLBACK_MAX_OROM_COMPONENTS;
    for (uint32_t i = 0; i < count; i++) {
        const char *name = _VudOromComponentKeyword(Facts.OromComponents[i].Type);
        if (Facts.OromComponents[i].Present != 0 && name != nullptr) {
            // An empty value accepts any version of the component.
            std::fprintf(File, "\t\t%s:\n", name);
            written = true;
        }
    }
    if (written) {
        std::fprintf(File, "\tOROM IMAGE: %s%s%s.flb\n", ImageName, "/", ImageName);
        std::fprintf(File, "\tOROM DOWNGRADE: TRUE\n");
    }
}

// The PHY sections; 101 after a failed function lookup, else the status of
// the last PHY image name when that one failed.
uint32_t WritePhys(const VUD_ROLLBACK_FACTS &Facts, FILE *File)
{
    uint32_t status = 0;
    uint32_t count = Facts.PhyCount < VUD_ROLLBACK_MAX_PHYS ? Facts.PhyCount : VUD_ROLLBACK_MAX_PHYS;
    for (uint32_t i = 0; i < count; i++) {
        const VUD_ROLLBACK_PHY &phy = Facts.Phys[i];
        if (phy.Status == VUD_INVALID_PARAMETER) {
            return VUD_INVALID_PARAMETER;
        }
        if (phy.Status != 0 && phy.Status != VUD_PHY_ID_READ_FAILED) {
            VUD_LOG_CALL_ERROR("_VudPreparePhyNvmFileName", phy.Status);
            status = phy.Status;
            continue;
        }
        status = phy.Status;
        if (Facts.SinglePhy != 0 || phy.Status == VUD_PHY_ID_READ_FAILED || phy.Identifier == 0) {
            std::fprintf(File, "\tBEGIN PHY\n");
        } else {
            std::fprintf(File, "\tBEGIN PHY: ID=%x\n", phy.Identifier);
        }
        std::fprintf(File, "\t\tIMAGE: %s\n", phy.ImageName);
        std::fprintf(File, "\t\tDOWNGRADE: TRUE\n");
        std::fprintf(File, "\tEND PHY\n");
    }
    return status;
}

}  // namespace

const char *_VudOromComponentKeyword(uint32_t Type)
{
    switch (Type) {
    case 1:
        return "PXE";
    case 2:
    case 13:
        return "SMCLP";
    case 3:
        return "ISCSI";
    case 5:
        return "FCOE";
    case 6:
    case 7:
    case 8:
        return "EFI";
    case 11:
        return "OCD";
    case 17:
        return "EFI_FCOE";
    case 19:
        return "FCODE";
    default:
        return nullptr;
    }
}

void _VudFormatBackupDirectoryName(const uint8_t *MacAddress, char *Name, size_t Size)
{
    if (MacAddress == nullptr || Name == nullptr || Size == 0) {
        return;
    }
    std::snprintf(Name, Size, "%02X%02X%02X%02X%02X%02X", MacAddress[0], MacAddress[1], MacAddress[2],
                  MacAddress[3], MacAddress[4], MacAddress[5]);
}

uint32_t _VudWriteRollbackConfig(const VUD_ROLLBACK_FACTS *Facts, FILE *File, const char *ImageName)
{
    if (Facts == nullptr || File == nullptr || ImageName == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Facts->BrandingStatus != 0) {
        VUD_LOG_CALL_ERROR("KepGetDeviceBrandingString", Facts->BrandingStatus);
        return VUD_BACKUP_COPY_FAILED;
    }
    if (Facts->ResetStatus != 0) {
        VUD_LOG_CALL_ERROR("_VudGetRollbackRequiredReset", Facts->ResetStatus);
        return VUD_BACKUP_COPY_FAILED;
    }
    std::fprintf(File, ";File generated automatically by Romsmith tool\n");
    std::fprintf(File, "CONFIG VERSION: %u.%u.%u\n\n", kVersion[0], kVersion[1], kVersion[2]);
    std::fprintf(File, "BEGIN DEVICE\n");
    std::fprintf(File, "\tDEVICENAME: %s\n", Facts->BrandingName);
    std::fprintf(File, "\tVENDOR: %X\n", Facts->VendorId);
    std::fprintf(File, "\tDEVICE: %X\n", Facts->DeviceId);
    WriteIdentification(*Facts, File);
    if (Facts->HasAdapterHandle == 0) {
        VUD_LOG_CALL_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    if (Facts->PhysicalEeprom == 0) {
        std::fprintf(File, "\tNVM IMAGE: %s%s%s.bin\n", ImageName, "/", ImageName);
    } else {
        std::fprintf(File, "\tEEP IMAGE: %s%s%s.eep\n", ImageName, "/", ImageName);
    }
    std::fprintf(File, "\tIMAGE DOWNGRADE: TRUE\n");
    WriteOptionRom(*Facts, File, ImageName);
    uint32_t status = WritePhys(*Facts, File);
    if (Facts->ResetFlags != 0) {
        std::fprintf(File, "\tRESET TYPE:");
        if ((Facts->ResetFlags & 0x01u) != 0) {
            std::fprintf(File, " PHY");
        }
        if ((Facts->ResetFlags & 0x08u) != 0) {
            std::fprintf(File, " REBOOT");
        }
        if ((Facts->ResetFlags & 0x20u) != 0) {
            std::fprintf(File, " POWER");
        }
        std::fprintf(File, "\n");
    }
    std::fprintf(File, "END DEVICE\n");
    return status;
}

uint32_t _VudSaveRollbackConfigFile(const VUD_ROLLBACK_FACTS *Facts, const char *Name)
{
    if (Name == nullptr || Name[0] == '\0' || Facts == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    char mac[13];
    _VudFormatBackupDirectoryName(Facts->MacAddress, mac, sizeof(mac));
    std::string path = std::string(_VudGetArchivePath()) + mac + "/" + Name;
    // Written like the backup files beside it: the new configuration takes
    // the name only once it is whole and on storage, so an earlier one is
    // replaced in one step and never left cut short.
    FILE *file = _VudCreateBackupFile(path.c_str(), "w");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't create config file '%s'.\n", Name);
        return VUD_RESULTANT_FILE_ERROR;
    }
    uint32_t written = _VudWriteRollbackConfig(Facts, file, mac);
    // A buffered write that fails shows in the stream, on its way to
    // storage or at the close; the earlier file then stays.
    uint32_t status = _VudFinishBackupFile(file, path.c_str(), true);
    // A file that is not in place is the first thing a caller must know:
    // no configuration stands beside the backup. A rollback configuration
    // whose facts could not all be written is a failure even when the file
    // itself could be put in place.
    if (status != VUD_SUCCESS) {
        return VUD_FILE_ACCESS_FAILED;
    }
    return written;
}
