// Reader of the NVM settings file: the keyword tables, the two passes and
// the module's settings list.
#include "vud_settings_file.h"

#include <cstring>

#include "kepos_file.h"
#include "kepos_memory.h"
#include "vud_log.h"
#include "vud_log_dump.h"
#include "vud_markup_rows.h"
#include "vud_nvm_version_pass.h"
#include "vud_scanner.h"
#include "vud_settings_internal.h"
#include "vud_status.h"
#include "vud_string.h"

namespace {

using namespace vudrows;

// The module's single settings list.
VUD_LIST g_settings;

// Handler of the version line. When _VudVersionPass(false, 0) returns 0 the line is accepted
// without a look at its text; otherwise the text must parse and be exactly 2.0.0.
uint32_t _GetNvmSettingsVersion(char **Value, uint32_t, void *)
{
    if (_VudVersionPass(false, 0) == 0) {
        return 0;
    }
    int major = 0, minor = 0, build = 0;
    const char *text = (Value == nullptr || *Value == nullptr) ? "" : *Value;
    if (_VudParseVersion3(text, &major, &minor, &build) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "NVM Settings file line %d: Incorrect format of 'EEPROM MAP FILE VERSION'.\n",
                      (int)_VudGetLineNumber());
        return VUD_CONFIG_FILE_ERROR;
    }
    // A well-formed but different version, such as 2.0.1, gets its own status, apart from that of
    // a malformed one.
    if (major != 2 || minor != 0 || build != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Unsupported EEPROM MAP version.\n");
        return VUD_NVMMAP_FILE_ERROR;
    }
    _VudSetFileVersion(2, 0, 0);
    return 0;
}

uint32_t _GetNvmSettingsTlvOverwrite(char **Value, uint32_t, void *)
{
    VUD_NVM_SETTINGS_ITEM item = {};
    // A missing text is parsed as an empty line, which fails at the TLV type.
    uint32_t status =
        _VudParseNvmSettingsCommand((Value == nullptr || *Value == nullptr) ? "" : *Value, &item);
    if (status != 0) {
        return status;
    }
    // Once added, the values are released through _VudFreeNvmSettingsList. If the add fails no
    // list refers to them, so they are freed here.
    if (VudListAddItemData(&g_settings, &item, sizeof(item)) != 0) {
        KEP_FREE(item.Values);
        return VUD_SYNTAX_ERROR;
    }
    return 0;
}

constexpr uint32_t k100 = V(1, 0, 0);
constexpr uint32_t k110 = V(1, 1, 0);

// The tables stand innermost first because each section row names the table of its contents: g_top
// leads to g_overwrite, and that to g_tlv.
VUD_MARKUP g_tlv[] = {
    RawLine(_GetNvmSettingsTlvOverwrite, k110),
    SectionEnd("END TLV", nullptr, k110),
    End(),
};

VUD_MARKUP g_overwrite[] = {
    Section("BEGIN TLV", g_tlv, nullptr, k110),
    SectionEnd("END OVERWRITE", nullptr, k100),
    End(),
};

// Serves as the template for the working copy that the passes run on; _VudReadNvmSettingsStream
// sizes that copy by this array.
VUD_MARKUP g_top[] = {
    Required("EEPROM MAP FILE VERSION", VUD_MARKUP_TYPE_HANDLER_TEXT, nullptr, 0, _GetNvmSettingsVersion, k100),
    Section("BEGIN OVERWRITE", g_overwrite, nullptr, k100),
    End(),
};

// After the version pass: the table copy as it was, and nothing listed.
void ResetAfterVersionPass(VUD_MARKUP *Top)
{
    std::memcpy(Top, g_top, sizeof(g_top));
    _VudFreeNvmSettingsList(&g_settings);
}

}  // namespace

void _VudFreeNvmSettingsList(VUD_LIST *List)
{
    if (List == nullptr) {
        return;
    }
    // The values have to go before VudListFree, because the pointers to them are kept in the
    // list's items.
    for (VUD_LIST_NODE *node = VudListGetHead(List); node != nullptr; node = VudListGetNext(node)) {
        auto *item = static_cast<VUD_NVM_SETTINGS_ITEM *>(VudListGetItemData(node));
        if (item != nullptr) {
            KEP_FREE(item->Values);
            item->Values = nullptr;
        }
    }
    (void)VudListFree(List);
}

// TableCopy must be writable and at least as large as g_top, since ResetAfterVersionPass copies
// the whole template over it.
uint32_t _VudGetNvmSettingsVersion(FILE *File, void *TableCopy)
{
    if (File == nullptr || TableCopy == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudRunNvmMapVersionPass(File, static_cast<VUD_MARKUP *>(TableCopy), ResetAfterVersionPass,
                                    VUD_FILE_ACCESS_FAILED);
}

uint32_t _VudReadNvmSettingsStream(FILE *File, VUD_LIST **List)
{
    if (File == nullptr || List == nullptr || *List != nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // There is one list per process, so a new read empties the list that an earlier caller may
    // still point to. Finish with one result before reading again.
    _VudFreeNvmSettingsList(&g_settings);
    auto *top = static_cast<VUD_MARKUP *>(KEP_ALLOCATE(sizeof(g_top)));
    if (top == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(top, g_top, sizeof(g_top));
    uint32_t status = _VudGetNvmSettingsVersion(File, top);
    // When the version pass fails *List stays null. Only the second pass hands the list out,
    // whether it succeeds or not.
    if (status != 0) {
        VudDebugPrint("Cannot parse EEPROM VERSION parameter due to the mistakes in NVM settings file.\n");
    } else {
        _VudClearMarkupFlags(top);
        // Every failure of this pass is reported as a syntax error, so the status of the failing
        // line is not passed on.
        if (_VudParseMarkupFile(File, top, VUD_MARKUP_MODE_NVM_MAP) != 0) {
            status = VUD_SYNTAX_ERROR;
        }
        *List = &g_settings;
        VudDumpNvmSettingsList(&g_settings);
    }
    KEP_FREE(top);
    return status;
}

uint32_t _VudReadNvmSettingsFile(const char *Path, VUD_LIST **List)
{
    if (Path == nullptr || List == nullptr || *List != nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // Emptied before the open, so a file that cannot be opened leaves no settings of an earlier
    // read behind.
    _VudFreeNvmSettingsList(&g_settings);
    FILE *file = KepOpenFile(Path, "r");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open NVM settings file '%s'.\n", Path);
        return VUD_FILE_ACCESS_FAILED;
    }
    uint32_t status = _VudReadNvmSettingsStream(file, List);
    // A failed close replaces the parse status, even a successful one, and *List may already be
    // set by then.
    if (KepCloseFile(file) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Can't close NVM settings file.\n");
        status = VUD_FILE_ACCESS_FAILED;
    }
    return status;
}
