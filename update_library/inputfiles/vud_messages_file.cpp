// Reader of the custom messages file: the keyword tables of the markup
// engine's messages mode, the value checks, the two passes (version, then
// texts) and the merge over the built-in tables.
#include "vud_messages_file.h"

#include <cstring>

#include "kepos_file.h"
#include "kepos_memory.h"
#include "vud_log.h"
#include "vud_markup.h"
#include "vud_scanner.h"
#include "vud_string.h"

namespace {

// Scratch records the section tables store into; cleared before every read.
VUD_CUSTOM_STATUS_MESSAGES gStatusScratch;
VUD_CUSTOM_ERROR_MESSAGES gErrorScratch;

bool IsAcceptedVersion(const uint32_t Version[3])
{
    return Version[0] == 1 && Version[1] <= 1 && Version[2] == 0;
}

// MESSAGES VERSION: acts only in the version pass.
uint32_t _ProcessMessagesVersion(char **Value, uint32_t, void *)
{
    if (_VudMessagesVersionPass(false, 0) == 0) {
        return 0;
    }
    int parts[3] = {0, 0, 0};
    if (Value == nullptr || *Value == nullptr || _VudParseVersion3(*Value, &parts[0], &parts[1], &parts[2]) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Messages file line %d: Incorrect format of 'MESSAGES VERSION'.\n",
                      (int)_VudGetLineNumber());
        return VUD_CUSTOM_MESSAGES_ERROR;
    }
    const uint32_t version[3] = {(uint32_t)parts[0], (uint32_t)parts[1], (uint32_t)parts[2]};
    if (parts[0] < 0 || parts[1] < 0 || parts[2] < 0 || !IsAcceptedVersion(version)) {
        VudLogMessage(VUD_LOG_ERROR, "Messages file line %d: Not supported messages file version.\n",
                      (int)_VudGetLineNumber());
        return VUD_CUSTOM_MESSAGES_ERROR;
    }
    _VudSetMessagesFileVersion(version[0], version[1], version[2]);
    return 0;
}

// Copies a value of at most Max characters into Text; 125 when longer.
uint32_t StoreText(char **Value, char *Text, size_t Max, const char *Error)
{
    const char *value = (Value == nullptr || *Value == nullptr) ? "" : *Value;
    size_t length = std::strlen(value);
    if (length > Max) {
        VudLogMessage(VUD_LOG_ERROR, Error, (int)_VudGetLineNumber());
        return VUD_MESSAGE_TOO_LONG;
    }
    std::memcpy(Text, value, length + 1);
    return 0;
}

uint32_t _ProcessErrorMessage(char **Value, uint32_t, void *Destination)
{
    if (Destination == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    auto *entry = static_cast<VUD_CUSTOM_ERROR_ENTRY *>(Destination);
    return StoreText(Value, entry->Text, VUD_CUSTOM_ERROR_TEXT_MAX,
                     "Message file line %d: Incorrect length of error message.\n");
}

uint32_t _ProcessStatusMessage(char **Value, uint32_t, void *Destination)
{
    if (Destination == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    auto *entry = static_cast<VUD_CUSTOM_STATUS_ENTRY *>(Destination);
    return StoreText(Value, entry->Text, VUD_CUSTOM_STATUS_TEXT_MAX,
                     "Message file line %d: Incorrect length of status message.\n");
}

// Versions are major, minor, build; 999.999.999 is no upper bound and a
// required range of 0.0.0 to 0.0.0 means never required.
#define VUD_MESSAGES_ANY_VERSION {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {999, 999, 999}

constexpr VUD_MARKUP Record(const char *Keyword, uint32_t Type, void *Destination, uint32_t Size,
                            VUD_MARKUP_HANDLER Handler)
{
    return {VUD_MARKUP_KIND_KEYWORD, Keyword, VUD_MESSAGES_ANY_VERSION, Type, Destination, Size, 0, nullptr,
            Handler, nullptr, 0, 0};
}

constexpr VUD_MARKUP ErrorText(const char *Keyword, uint32_t Index)
{
    return Record(Keyword, VUD_MARKUP_TYPE_HANDLER_TEXT, &gErrorScratch.Entries[Index],
                  sizeof(gErrorScratch.Entries[Index].Text), _ProcessErrorMessage);
}

constexpr VUD_MARKUP StatusText(const char *Keyword, uint32_t Index, uint32_t ValidFromMinor = 0)
{
    VUD_MARKUP record = Record(Keyword, VUD_MARKUP_TYPE_HANDLER_TEXT, &gStatusScratch.Entries[Index],
                               sizeof(gStatusScratch.Entries[Index].Text), _ProcessStatusMessage);
    record.ValidFrom[1] = ValidFromMinor;
    return record;
}

constexpr VUD_MARKUP Section(const char *Keyword, VUD_MARKUP *Table)
{
    return Record(Keyword, VUD_MARKUP_TYPE_OPEN_SECTION, Table, 0, nullptr);
}

constexpr VUD_MARKUP SectionEnd(const char *Keyword)
{
    return Record(Keyword, VUD_MARKUP_TYPE_CLOSE_SECTION, nullptr, 0, nullptr);
}

constexpr VUD_MARKUP End(void)
{
    return {VUD_MARKUP_KIND_END, nullptr, {}, {}, {}, {}, VUD_MARKUP_TYPE_END, nullptr, 0, 0, nullptr, nullptr,
            nullptr, 0, 0};
}

// Keywords of the ERRORS section; the second column is the entry of the
// scratch error record (whose ids follow the error table's replaceable rows).
VUD_MARKUP gErrorSection[] = {
    ErrorText("VUD_SUCCESS", 0),
    ErrorText("VUD_GENERIC_ERROR", 1),
    ErrorText("VUD_CONFIG_FILE_ERROR", 2),
    ErrorText("VUD_INVENTORY_ERROR", 3),
    ErrorText("VUD_RESULTANT_FILE_ERROR", 4),
    ErrorText("VUD_BAD_COMMAND_PARAMETER", 5),
    ErrorText("VUD_UPDATE_ERROR", 6),
    ErrorText("VUD_LOG_FILE_ERROR", 7),
    ErrorText("VUD_DEVICE_ERROR", 8),
    ErrorText("VUD_NVMMAP_FILE_ERROR", 9),
    ErrorText("VUD_LOCK_INSTANCE_ERROR", 10),
    ErrorText("VUD_RESET_ERROR", 11),
    ErrorText("VUD_DEVICE_NOT_FOUND", 12),
    ErrorText("VUD_BASE_DRIVER_ERROR", 13),
    ErrorText("VUD_UNSUPPORTED_NVM", 14),
    ErrorText("VUD_BACKUP_COPY_FAILED", 15),
    ErrorText("VUD_FLASH_BAD_IMAGE", 16),
    ErrorText("VUD_RECOVERY_ERROR", 17),
    ErrorText("VUD_LOWER_SECURITY_REVISION", 18),
    ErrorText("VUD_IOMEM_STRICT_ERROR", 19),
    ErrorText("VUD_NVM_IMAGE_NOT_COMPATIBLE", 20),
    ErrorText("VUD_LOCKDOWN", 21),
    ErrorText("VUD_NVM_OPTIN_ERROR", 22),
    ErrorText("VUD_DOWNGRADE_SKIPPED_ERROR", 23),
    ErrorText("VUD_PRESERVATION_RULES_DEVICE_ERROR", 24),
    ErrorText("VUD_NEXT_UPDATE_AVAILABLE", 25),
    ErrorText("VUD_UPDATE_AVAILABLE", 26),
    ErrorText("VUD_NVM_PREREQUISITE_ERROR", 27),
    ErrorText("VUD_UNSUPPORTED_PARALLEL_EXECUTING", 28),
    ErrorText("VUD_NONCOMPLIANT_IMAGE", 29),
    ErrorText("VUD_UNSUPPORTED_MODULE_UPDATE", 30),
    SectionEnd("END ERRORS"),
    End(),
};

// Keywords of the STATUSES section, by status id; PENDING_REBOOT from 1.1.0.
VUD_MARKUP gStatusSection[] = {
    StatusText("UP_TO_DATE", 0),
    StatusText("ACCESS_ERROR", 1),
    StatusText("NOT_SUPPORTED", 2),
    StatusText("NOT_FOUND", 3),
    StatusText("UPDATE_AVAILABLE", 4),
    StatusText("UPDATE_NOT_AVAILABLE", 5),
    StatusText("UPDATE_SUCCESS", 6),
    StatusText("UPDATE_FAIL", 7),
    StatusText("UPDATE_SKIP", 8),
    StatusText("RECOVERY_AVAILABLE", 9),
    StatusText("RECOVERY_NOT_AVAILABLE", 10),
    StatusText("RECOVERY_SUCCESS", 11),
    StatusText("RECOVERY_FAIL", 12),
    StatusText("RECOVERY_SKIP", 13),
    StatusText("SREV_MISMATCH_FAIL", 14),
    StatusText("DEVICE_REQUIRES_OEM_RSB", 15),
    StatusText("PENDING_REBOOT", 16, 1),
    SectionEnd("END STATUSES"),
    End(),
};

VUD_MARKUP MessagesVersion(void)
{
    VUD_MARKUP record = Record("MESSAGES VERSION", VUD_MARKUP_TYPE_HANDLER_TEXT, nullptr, 0, _ProcessMessagesVersion);
    // Required in every version.
    record.RequiredFrom[0] = 1;
    record.RequiredTo[0] = 999;
    record.RequiredTo[1] = 999;
    record.RequiredTo[2] = 999;
    return record;
}

VUD_MARKUP gMessagesTop[] = {
    MessagesVersion(),
    Section("BEGIN ERRORS", gErrorSection),
    Section("BEGIN STATUSES", gStatusSection),
    End(),
};

void ClearScratch(void) { _VudClearCustomMessages(&gStatusScratch, &gErrorScratch); }

} // namespace

uint32_t _VudGetMessagesVersion(FILE *File)
{
    _VudMessagesVersionPass(true, 1);
    _VudSetMessagesFileVersion(0, 0, 0);
    uint32_t status = _VudParseMarkupFile(File, gMessagesTop, VUD_MARKUP_MODE_MESSAGES);
    // Leave the version pass on every path, so a later parse is a real one.
    _VudMessagesVersionPass(true, 0);
    if (status != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Error when parsing messages file in order to obtain messages version.\n");
    }
    // A refused version line stores no version, so a failed parse is still
    // told which markup was missing.
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    _VudGetMessagesFileVersion(&major, &minor, &build);
    if (major == 0 && minor == 0 && build == 0) {
        VudLogMessage(VUD_LOG_ERROR, "Cannot find markup 'MESSAGES VERSION' with correct format.\n");
        return VUD_CUSTOM_MESSAGES_ERROR;
    }
    if (status != 0) {
        return VUD_CUSTOM_MESSAGES_ERROR;
    }
    ClearScratch();
    if (std::fseek(File, 0, SEEK_SET) != 0) {
        return VUD_CUSTOM_MESSAGES_ERROR;
    }
    return 0;
}

uint32_t _VudReadMessagesStream(FILE *File, VUD_CUSTOM_STATUS_MESSAGES *StatusRecord,
                                VUD_CUSTOM_ERROR_MESSAGES *ErrorRecord)
{
    if (File == nullptr || StatusRecord == nullptr || ErrorRecord == nullptr) {
        return VUD_CUSTOM_MESSAGES_ERROR;
    }
    ClearScratch();
    _VudClearMarkupFlags(gMessagesTop);
    uint32_t status = _VudGetMessagesVersion(File);
    if (status != 0) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Cannot parse MESSAGES VERSION parameter due to a mistake in messages file.\n");
        status = VUD_CUSTOM_MESSAGES_ERROR;
    } else if (_VudParseMarkupFile(File, gMessagesTop, VUD_MARKUP_MODE_MESSAGES) != 0) {
        status = VUD_CUSTOM_MESSAGES_ERROR;
    } else {
        *StatusRecord = gStatusScratch;
        *ErrorRecord = gErrorScratch;
    }
    return status;
}

uint32_t _VudReadMessageFileText(const char *FileName, VUD_CUSTOM_STATUS_MESSAGES *StatusRecord,
                                 VUD_CUSTOM_ERROR_MESSAGES *ErrorRecord)
{
    if (FileName == nullptr || StatusRecord == nullptr || ErrorRecord == nullptr) {
        return VUD_CUSTOM_MESSAGES_ERROR;
    }
    FILE *file = KepOpenFile(FileName, "r");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open config file '%s'.\n", FileName);
        return VUD_CUSTOM_MESSAGES_ERROR;
    }
    uint32_t status = _VudReadMessagesStream(file, StatusRecord, ErrorRecord);
    if (KepCloseFile(file) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Can't close log file.\n");
        status = VUD_CUSTOM_MESSAGES_ERROR;
    }
    return status;
}

uint32_t VudLoadMessagesFromFile(const char *FileName, uint32_t Kind)
{
    if (FileName == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Kind != VUD_MESSAGES_FILE_TEXT) {
        return VUD_GENERIC_ERROR;
    }
    auto *statuses = static_cast<VUD_CUSTOM_STATUS_MESSAGES *>(KEP_ALLOCATE(sizeof(VUD_CUSTOM_STATUS_MESSAGES)));
    auto *errors = static_cast<VUD_CUSTOM_ERROR_MESSAGES *>(KEP_ALLOCATE(sizeof(VUD_CUSTOM_ERROR_MESSAGES)));
    uint32_t status = VUD_OUT_OF_MEMORY;
    if (statuses == nullptr || errors == nullptr) {
        VUD_LOG_CALL_ERROR("KepAllocateMemory", status);
    } else {
        status = _VudReadMessageFileText(FileName, statuses, errors);
        if (status == 0) {
            status = _VudMergeMessages(statuses, errors);
            if (status != 0) {
                VudLogMessage(VUD_LOG_ERROR, "Can't merge messages from %s.\n", FileName);
            }
        }
    }
    KEP_FREE(errors);
    KEP_FREE(statuses);
    return status;
}
