// The error and status tables with their built-in texts, the lookup, and the
// replacement of texts by a custom messages file or by device code.
#include "vud_messages.h"

#include <array>
#include <cstring>

#include "kepos_memory.h"
#include "vud_log.h"

namespace {

// The error table, in stored order (the order of a walk over it). Comments
// name the messages-file keyword of each replaceable row.
constexpr auto kDefaultErrorMessages = std::to_array<VUD_MESSAGE>({
    {0, 0, "All operations completed successfully"}, // VUD_SUCCESS
    {1, 0, "General tool execution error"}, // VUD_GENERIC_ERROR
    {2, 0, "The configuration file could not be opened/read, or a syntax error was discovered in the file"}, // VUD_CONFIG_FILE_ERROR
    {3, 0, "The inventory process failed"}, // VUD_INVENTORY_ERROR
    {4, 0, "A file error occurred when creating/writing the results file"}, // VUD_RESULTANT_FILE_ERROR
    {5, 0, "Bad command line parameter"}, // VUD_BAD_COMMAND_PARAMETER
    {6, 0, "An error occurred when updating a firmware module"}, // VUD_UPDATE_ERROR
    {7, 0, "The log file could not be opened/wrote"}, // VUD_LOG_FILE_ERROR
    {8, 0, "An error occurred accessing the device"}, // VUD_DEVICE_ERROR
    {12, 0, "The EEPROM MAP file could not be opened/read, or a syntax error was discovered in the file"}, // VUD_NVMMAP_FILE_ERROR
    {15, 0, "Another Romsmith instance is already running"}, // VUD_LOCK_INSTANCE_ERROR
    {18, 0, "An error occurred during reset"}, // VUD_RESET_ERROR
    {19, 0, "Device not found"}, // VUD_DEVICE_NOT_FOUND
    {20, 0, "Communication with base driver failed. Please verify that the base driver is present"}, // VUD_BASE_DRIVER_ERROR
    {21, 0, "Unsupported NVM structure"}, // VUD_UNSUPPORTED_NVM
    {22, 0, "The image backup process failed"}, // VUD_BACKUP_COPY_FAILED
    {23, 0, "Requested image cannot be applied over existing NVM content. Please download the most recent update package and retry update"}, // VUD_FLASH_BAD_IMAGE
    {24, 0, "Cannot restore manufacturing data"}, // VUD_RECOVERY_ERROR
    {25, 0, "Update aborted due to Rollback Revision mismatch"}, // VUD_LOWER_SECURITY_REVISION
    {26, 0, "The selected adapter cannot be updated due to strict MMIO memory settings in the kernel. Set the iomem kernel parameter to relaxed and reboot the system before running this utility again.  Consult the utility documentation for more information"}, // VUD_IOMEM_STRICT_ERROR
    {27, 0, "An error occurred when loading custom messages from file"},
    {28, 0, "The Requested image is not compatible with the selected adapter. Please download the correct update package for this device and retry the update"}, // VUD_NVM_IMAGE_NOT_COMPATIBLE
    {29, 0, "Update aborted due to Lockdown state detected"}, // VUD_LOCKDOWN
    {30, 0, "Opt-in MinSREV failed. Minimum security revision was not changed"}, // VUD_NVM_OPTIN_ERROR
    {34, 0, "Cannot downgrade to the older image"}, // VUD_DOWNGRADE_SKIPPED_ERROR
    {31, 0, "Image prerequisite check failed"}, // VUD_NVM_PREREQUISITE_ERROR
    {35, 0, "The tool cannot find the correct preservation rules in the NVM on the device. User settings cannot be preserved with this update. To update the NVM, overwrite the user settings by using the '-rd' switch to skip setting preservation"}, // VUD_PRESERVATION_RULES_DEVICE_ERROR
    {50, 0, "Take requested reset action and run the NVM update utility again to complete the update"}, // VUD_NEXT_UPDATE_AVAILABLE
    {51, 0, "Update available for one or more adapters"}, // VUD_UPDATE_AVAILABLE
    {36, 0, "Parallel execution of Romsmith for this device is not allowed"}, // VUD_UNSUPPORTED_PARALLEL_EXECUTING
    {37, 0, "Requested image cannot be applied over existing NVM content. Please download the most recent update package and retry update"}, // VUD_NONCOMPLIANT_IMAGE
    {40, 0, "Individual updates are not supported on this device using the kernel driver. Please download the latest driver"}, // VUD_UNSUPPORTED_MODULE_UPDATE
    {41, 0, "The base driver does not support the requested feature"},
    {42, 0, "Failed to update NVM settings. Incorrect NVM image format"},
    {43, 0, "Failed to update NVM settings. Cannot apply config file settings"},
    {44, 0, "Fuse revocation failed. The revocation structure has not been updated for the device."},
    {46, 0, "The requested update cannot be applied in recovery mode."},
    {VUD_MESSAGE_END_ID, 0, ""},
});

// The status table, ids 0 to 16.
constexpr auto kDefaultStatusMessages = std::to_array<VUD_MESSAGE>({
    {0, 0, "Up to date"}, // UP_TO_DATE
    {1, 0, "Access error"}, // ACCESS_ERROR
    {2, 0, "Not supported"}, // NOT_SUPPORTED
    {3, 0, "Not found"}, // NOT_FOUND
    {4, 0, "Update available"}, // UPDATE_AVAILABLE
    {5, 0, "Update not available"}, // UPDATE_NOT_AVAILABLE
    {6, 0, "Update successful"}, // UPDATE_SUCCESS
    {7, 0, "Update failed"}, // UPDATE_FAIL
    {8, 0, "No update"}, // UPDATE_SKIP
    {9, 0, "RECOVERY available"}, // RECOVERY_AVAILABLE
    {10, 0, "RECOVERY not available"}, // RECOVERY_NOT_AVAILABLE
    {11, 0, "RECOVERY successful"}, // RECOVERY_SUCCESS
    {12, 0, "RECOVERY failed"}, // RECOVERY_FAIL
    {13, 0, "No RECOVERY"}, // RECOVERY_SKIP
    {14, 0, "Rollback Blocked"}, // SREV_MISMATCH_FAIL
    {15, 0, "Contact OEM for Romsmith Package"}, // DEVICE_REQUIRES_OEM_RSB
    {16, 0, "Pending reboot"}, // PENDING_REBOOT
    {VUD_MESSAGE_END_ID, 0, ""},
});

// Ids of the scratch error record: the replaceable rows of the error table,
// in table order (27, 41 to 44 and 46 have no keyword).
constexpr std::array<uint32_t, VUD_CUSTOM_ERROR_COUNT> kCustomErrorIds = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 34, 35, 50, 51, 31, 36, 37, 40,
};

std::array<VUD_MESSAGE, kDefaultErrorMessages.size()> VudErrorMessages = kDefaultErrorMessages;
std::array<VUD_MESSAGE, kDefaultStatusMessages.size()> VudStatusMessages = kDefaultStatusMessages;

VUD_MESSAGE *GetTable(uint32_t Kind)
{
    if (Kind == VUD_MESSAGE_KIND_ERROR) {
        return VudErrorMessages.data();
    }
    if (Kind == VUD_MESSAGE_KIND_STATUS) {
        return VudStatusMessages.data();
    }
    return nullptr;
}

// The row of Id, or null; the end row is not a row of its own.
VUD_MESSAGE *FindRow(VUD_MESSAGE *Table, uint32_t Id)
{
    for (VUD_MESSAGE *row = Table; row->Id != VUD_MESSAGE_END_ID; ++row) {
        if (row->Id == Id) {
            return row;
        }
    }
    return nullptr;
}

template <size_t N>
void RestoreDefaults(std::array<VUD_MESSAGE, N> &Table, const std::array<VUD_MESSAGE, N> &Defaults)
{
    for (size_t i = 0; i < N; ++i) {
        if (Table[i].Owned != 0) {
            KEP_FREE(const_cast<char *>(Table[i].Text));
        }
        Table[i] = Defaults[i];
    }
}

} // namespace

const VUD_MESSAGE *_VudGetMessageTable(uint32_t Kind) { return GetTable(Kind); }

const char *VudGetMessage(uint32_t Kind, uint32_t Id)
{
    VUD_MESSAGE *table = GetTable(Kind);
    if (table == nullptr) {
        VUD_LOG_CALL_ERROR("VudGetMessage", VUD_INVALID_PARAMETER);
        return "";
    }
    const VUD_MESSAGE *row = FindRow(table, Id);
    return row == nullptr ? "" : row->Text;
}

uint32_t _VudSetMessage(uint32_t Kind, uint32_t Id, const char *Text)
{
    VUD_MESSAGE *table = GetTable(Kind);
    if (table == nullptr || Text == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_MESSAGE *row = FindRow(table, Id);
    if (row == nullptr) {
        return 1;
    }
    size_t size = std::strlen(Text) + 1;
    char *copy = static_cast<char *>(KEP_ALLOCATE(size));
    if (copy == nullptr) {
        VUD_LOG_CALL_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(copy, Text, size);
    if (row->Owned != 0) {
        KEP_FREE(const_cast<char *>(row->Text));
    }
    row->Text = copy;
    row->Owned = 1;
    return 0;
}

uint32_t _VudMergeMessages(const VUD_CUSTOM_STATUS_MESSAGES *StatusRecord,
                           const VUD_CUSTOM_ERROR_MESSAGES *ErrorRecord)
{
    if (StatusRecord == nullptr || ErrorRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = 0;
    for (const VUD_CUSTOM_ERROR_ENTRY &entry : ErrorRecord->Entries) {
        if (status == 0 && entry.Text[0] != '\0') {
            status = _VudSetMessage(VUD_MESSAGE_KIND_ERROR, entry.Id, entry.Text);
        }
    }
    for (const VUD_CUSTOM_STATUS_ENTRY &entry : StatusRecord->Entries) {
        if (status == 0 && entry.Text[0] != '\0') {
            status = _VudSetMessage(VUD_MESSAGE_KIND_STATUS, entry.Id, entry.Text);
        }
    }
    if (status != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Failed to merge custom and generic messages together");
    }
    return status;
}

void VudFreeCustomMessages(void)
{
    RestoreDefaults(VudErrorMessages, kDefaultErrorMessages);
    RestoreDefaults(VudStatusMessages, kDefaultStatusMessages);
}

void _VudClearCustomMessages(VUD_CUSTOM_STATUS_MESSAGES *StatusRecord, VUD_CUSTOM_ERROR_MESSAGES *ErrorRecord)
{
    if (ErrorRecord != nullptr) {
        std::memset(ErrorRecord, 0, sizeof(*ErrorRecord));
        for (size_t i = 0; i < VUD_CUSTOM_ERROR_COUNT; ++i) {
            ErrorRecord->Entries[i].Id = kCustomErrorIds[i];
        }
    }
    if (StatusRecord != nullptr) {
        std::memset(StatusRecord, 0, sizeof(*StatusRecord));
        for (uint32_t i = 0; i < VUD_CUSTOM_STATUS_COUNT; ++i) {
            StatusRecord->Entries[i].Id = i;
        }
    }
}
