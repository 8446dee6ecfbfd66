// Reader of the EEPROM map file: the keyword tables, the section handlers
// that keep the staging item, the data-line handlers, the two passes and
// the item list.
#include "vud_eepmap_file.h"

#include <cstring>

#include "kepos_file.h"
#include "kepos_memory.h"
#include "vud_eepmap_internal.h"
#include "vud_log.h"
#include "vud_log_dump.h"
#include "vud_markup_rows.h"
#include "vud_nvm_version_pass.h"
#include "vud_scanner.h"
#include "vud_status.h"
#include "vud_string.h"

namespace {

using namespace vudrows;

// The item the open sections describe and the items parsed so far.
VUD_NVMMAP_ITEM g_staging;
VUD_LIST g_items;

const char *Text(char **Value) { return (Value == nullptr || *Value == nullptr) ? "" : *Value; }

uint32_t _GetNvmMapVersion(char **Value, uint32_t, void *)
{
    if (_VudVersionPass(false, 0) == 0) {
        return 0;
    }
    int major = 0, minor = 0, build = 0;
    if (_VudParseVersion3(Text(Value), &major, &minor, &build) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "EEPROM map file line %d: Incorrect format of 'EEPROM MAP FILE VERSION'.\n",
                      (int)_VudGetLineNumber());
        return VUD_NVMMAP_FILE_ERROR;
    }
    if (major != 1 || (minor != 0 && minor != 1) || build != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Unsupported EEPROM MAP version.\n");
        return VUD_NVMMAP_FILE_ERROR;
    }
    _VudSetFileVersion(1, static_cast<uint32_t>(minor), 0);
    return 0;
}

// Section handlers: the destination carries the section's id, type or access.
uint32_t _OpenTopSection(char **, uint32_t, void *Destination)
{
    std::memset(&g_staging, 0, sizeof(g_staging));
    g_staging.Id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Destination));
    return 0;
}

uint32_t _OpenRecordSection(char **, uint32_t, void *Destination)
{
    g_staging.Type = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Destination));
    g_staging.Body.Vpd.Access = VUD_VPD_READ_WRITE;
    return 0;
}

uint32_t _SetVpdAccess(char **, uint32_t, void *Destination)
{
    g_staging.Body.Vpd.Access = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Destination));
    return 0;
}

// Appends the staging item with the body a line parser filled.
template <typename Parser>
uint32_t AddLine(char **Value, Parser Parse)
{
    VUD_NVMMAP_ITEM item = {};
    item.Id = g_staging.Id;
    item.Type = g_staging.Type;
    if (item.Type == VUD_NVMMAP_RECORD_VPD) {
        item.Body.Vpd.Access = g_staging.Body.Vpd.Access;
    }
    uint32_t status = Parse(Text(Value), &item);
    if (status == 0 && VudListAddItemData(&g_items, &item, sizeof(item)) != 0) {
        status = VUD_OUT_OF_MEMORY;
    }
    if (status != 0 && item.Type == VUD_NVMMAP_RECORD_VPD) {
        KEP_FREE(item.Body.Vpd.ValueText);
    }
    return status;
}

template <uint32_t Kind>
uint32_t _GetLocation(char **Value, uint32_t, void *)
{
    return AddLine(Value, [](const char *Line, VUD_NVMMAP_ITEM *Item) {
        return _VudParseNvmMapLocation(Line, Kind, Item);
    });
}

template <uint32_t Kind>
uint32_t _GetLocationValue(char **Value, uint32_t, void *)
{
    return AddLine(Value, [](const char *Line, VUD_NVMMAP_ITEM *Item) {
        return _VudParseNvmMapLocationValue(Line, Kind, Item);
    });
}

uint32_t (*const _GetDirect)(char **, uint32_t, void *) = _GetLocation<VUD_NVMMAP_LOCATION_DIRECT>;
uint32_t (*const _GetPointer)(char **, uint32_t, void *) = _GetLocation<VUD_NVMMAP_LOCATION_POINTER>;
uint32_t (*const _GetDPointer)(char **, uint32_t, void *) = _GetLocation<VUD_NVMMAP_LOCATION_DOUBLE_POINTER>;
uint32_t (*const _GetDirectValue)(char **, uint32_t, void *) = _GetLocationValue<VUD_NVMMAP_LOCATION_DIRECT>;
uint32_t (*const _GetPointerValue)(char **, uint32_t, void *) = _GetLocationValue<VUD_NVMMAP_LOCATION_POINTER>;
uint32_t (*const _GetDPointerValue)(char **, uint32_t, void *) =
    _GetLocationValue<VUD_NVMMAP_LOCATION_DOUBLE_POINTER>;

uint32_t _GetVpd(char **Value, uint32_t, void *) { return AddLine(Value, _VudParseNvmMapVpd); }
uint32_t _GetVpdValue(char **Value, uint32_t, void *) { return AddLine(Value, _VudParseNvmMapVpdValue); }
uint32_t _GetTlvPreserve(char **Value, uint32_t, void *) { return AddLine(Value, _VudParseNvmMapTlvPreserve); }
uint32_t _GetTlvOverwrite(char **Value, uint32_t, void *) { return AddLine(Value, _VudParseNvmMapTlvOverwrite); }

void *Tag(uint32_t Value) { return reinterpret_cast<void *>(static_cast<uintptr_t>(Value)); }

constexpr uint32_t k100 = V(1, 0, 0);
constexpr uint32_t k110 = V(1, 1, 0);

// Section-opening handlers of each section id, record type and VPD access.
uint32_t _OpenPreserve(char **v, uint32_t c, void *) { return _OpenTopSection(v, c, Tag(VUD_NVMMAP_ID_PRESERVE)); }
uint32_t _OpenExclude(char **v, uint32_t c, void *) { return _OpenTopSection(v, c, Tag(VUD_NVMMAP_ID_EXCLUDE)); }
uint32_t _OpenOverwrite(char **v, uint32_t c, void *) { return _OpenTopSection(v, c, Tag(VUD_NVMMAP_ID_OVERWRITE)); }
uint32_t _OpenNvm(char **v, uint32_t c, void *) { return _OpenRecordSection(v, c, Tag(VUD_NVMMAP_RECORD_NVM)); }
uint32_t _OpenVpd(char **v, uint32_t c, void *) { return _OpenRecordSection(v, c, Tag(VUD_NVMMAP_RECORD_VPD)); }
uint32_t _OpenTlv(char **v, uint32_t c, void *) { return _OpenRecordSection(v, c, Tag(VUD_NVMMAP_RECORD_TLV)); }
uint32_t _OpenRead(char **v, uint32_t c, void *) { return _SetVpdAccess(v, c, Tag(VUD_VPD_READ)); }
uint32_t _OpenWrite(char **v, uint32_t c, void *) { return _SetVpdAccess(v, c, Tag(VUD_VPD_WRITE)); }
uint32_t _CloseAccess(char **v, uint32_t c, void *) { return _SetVpdAccess(v, c, Tag(VUD_VPD_READ_WRITE)); }

VUD_MARKUP Lines(VUD_MARKUP_HANDLER Handler, uint32_t ValidFrom = k100) { return RawLine(Handler, ValidFrom); }

// Innermost sections: data lines and the section end.
VUD_MARKUP g_direct[] = {Lines(_GetDirect), SectionEnd("END DIRECT", nullptr, k100), End()};
VUD_MARKUP g_pointer[] = {Lines(_GetPointer), SectionEnd("END POINTER", nullptr, k100), End()};
VUD_MARKUP g_dpointer[] = {Lines(_GetDPointer), SectionEnd("END DOUBLE POINTER", nullptr, k100), End()};
VUD_MARKUP g_directValue[] = {Lines(_GetDirectValue), SectionEnd("END DIRECT", nullptr, k100), End()};
VUD_MARKUP g_pointerValue[] = {Lines(_GetPointerValue), SectionEnd("END POINTER", nullptr, k100), End()};
VUD_MARKUP g_dpointerValue[] = {Lines(_GetDPointerValue), SectionEnd("END DOUBLE POINTER", nullptr, k100), End()};
VUD_MARKUP g_read[] = {Lines(_GetVpd), SectionEnd("END READ", _CloseAccess, k100), End()};
VUD_MARKUP g_write[] = {Lines(_GetVpd), SectionEnd("END WRITE", _CloseAccess, k100), End()};
VUD_MARKUP g_readValue[] = {Lines(_GetVpdValue), SectionEnd("END READ", _CloseAccess, k100), End()};
VUD_MARKUP g_writeValue[] = {Lines(_GetVpdValue), SectionEnd("END WRITE", _CloseAccess, k100), End()};
VUD_MARKUP g_tlvPreserve[] = {Lines(_GetTlvPreserve, k110), SectionEnd("END TLV", nullptr, k110), End()};
VUD_MARKUP g_tlvOverwrite[] = {Lines(_GetTlvOverwrite, k110), SectionEnd("END TLV", nullptr, k110), End()};

VUD_MARKUP g_vpd[] = {
    Lines(_GetVpd),
    Section("BEGIN READ", g_read, _OpenRead, k100),
    Section("BEGIN WRITE", g_write, _OpenWrite, k100),
    SectionEnd("END VPD", nullptr, k100),
    End(),
};

VUD_MARKUP g_vpdOverwrite[] = {
    Lines(_GetVpd),
    Section("BEGIN READ", g_readValue, _OpenRead, k100),
    Section("BEGIN WRITE", g_writeValue, _OpenWrite, k100),
    SectionEnd("END VPD", nullptr, k100),
    End(),
};

VUD_MARKUP g_preserve[] = {
    Section("BEGIN DIRECT", g_direct, _OpenNvm, k100),
    Section("BEGIN POINTER", g_pointer, _OpenNvm, k100),
    Section("BEGIN DOUBLE POINTER", g_dpointer, _OpenNvm, k100),
    Section("BEGIN VPD", g_vpd, _OpenVpd, k100),
    Section("BEGIN TLV", g_tlvPreserve, _OpenTlv, k110),
    SectionEnd("END PRESERVE", nullptr, k100),
    End(),
};

VUD_MARKUP g_exclude[] = {
    Section("BEGIN DIRECT", g_direct, _OpenNvm, k100),
    Section("BEGIN POINTER", g_pointer, _OpenNvm, k100),
    Section("BEGIN DOUBLE POINTER", g_dpointer, _OpenNvm, k100),
    Section("BEGIN VPD", g_vpd, _OpenVpd, k100),
    SectionEnd("END VERIFICATION EXCLUDED", nullptr, k100),
    End(),
};

VUD_MARKUP g_overwrite[] = {
    Section("BEGIN DIRECT", g_directValue, _OpenNvm, k100),
    Section("BEGIN POINTER", g_pointerValue, _OpenNvm, k100),
    Section("BEGIN DOUBLE POINTER", g_dpointerValue, _OpenNvm, k100),
    Section("BEGIN VPD", g_vpdOverwrite, _OpenVpd, k100),
    Section("BEGIN TLV", g_tlvOverwrite, _OpenTlv, k110),
    SectionEnd("END OVERWRITE", nullptr, k100),
    End(),
};

VUD_MARKUP g_top[] = {
    Required("EEPROM MAP FILE VERSION", VUD_MARKUP_TYPE_HANDLER_TEXT, nullptr, 0, _GetNvmMapVersion, k100),
    Section("BEGIN PRESERVE", g_preserve, _OpenPreserve, k100),
    Section("BEGIN VERIFICATION EXCLUDED", g_exclude, _OpenExclude, k100),
    Section("BEGIN OVERWRITE", g_overwrite, _OpenOverwrite, k100),
    End(),
};

// After the version pass: the table copy as it was, and nothing listed.
void ResetAfterVersionPass(VUD_MARKUP *Top)
{
    std::memcpy(Top, g_top, sizeof(g_top));
    _VudFreeNvmMapList(&g_items);
}

}  // namespace

void _VudFreeNvmMapList(VUD_LIST *List)
{
    if (List == nullptr) {
        return;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(List); node != nullptr; node = VudListGetNext(node)) {
        auto *item = static_cast<VUD_NVMMAP_ITEM *>(VudListGetItemData(node));
        if (item != nullptr && item->Type == VUD_NVMMAP_RECORD_VPD) {
            KEP_FREE(item->Body.Vpd.ValueText);
            item->Body.Vpd.ValueText = nullptr;
        }
    }
    (void)VudListFree(List);
}

uint32_t _VudGetNvmMapVersion(FILE *File, void *TableCopy)
{
    if (File == nullptr || TableCopy == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudRunNvmMapVersionPass(File, static_cast<VUD_MARKUP *>(TableCopy), ResetAfterVersionPass,
                                    VUD_NVMMAP_FILE_ERROR);
}

uint32_t _VudReadNvmMapStream(FILE *File, VUD_LIST *List)
{
    _VudFreeNvmMapList(&g_items);
    if (File == nullptr) {
        return VUD_NVMMAP_FILE_ERROR;
    }
    auto *top = static_cast<VUD_MARKUP *>(KEP_ALLOCATE(sizeof(g_top)));
    if (top == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(top, g_top, sizeof(g_top));
    uint32_t status = _VudGetNvmMapVersion(File, top);
    if (status != 0) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Cannot parse EEPROM VERSION parameter due to the mistakes in EEPROM map file.\n");
        status = VUD_NVMMAP_FILE_ERROR;
    } else {
        _VudClearMarkupFlags(top);
        if (_VudParseMarkupFile(File, top, VUD_MARKUP_MODE_NVM_MAP) != 0) {
            status = VUD_NVMMAP_FILE_ERROR;
        }
        VudDumpNvmMapList(&g_items);
    }
    if (List != nullptr) {
        (void)VudListAppendList(List, &g_items);
    } else {
        _VudFreeNvmMapList(&g_items);
    }
    KEP_FREE(top);
    return status;
}

uint32_t _VudReadNvmMapFile(const char *Path, VUD_LIST *List)
{
    _VudFreeNvmMapList(&g_items);
    FILE *file = Path == nullptr ? nullptr : KepOpenFile(Path, "r");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open NVM map file '%s'.\n", Path == nullptr ? "" : Path);
        return VUD_NVMMAP_FILE_ERROR;
    }
    uint32_t status = _VudReadNvmMapStream(file, List);
    if (KepCloseFile(file) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Can't close log file.\n");
        status = VUD_NVMMAP_FILE_ERROR;
    }
    return status;
}
