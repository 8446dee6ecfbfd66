// OEM flow 1's component version file: the package version of the OEM's
// firmware package, which the discovery report shows. Elements the tables
// do not list (the XML declaration included) are skipped with their content.
#include <cstring>
#include <initializer_list>

#include "kepos_file.h"
#include "vud_log.h"
#include "vud_markup.h"
#include "vud_markup_rows.h"
#include "vud_status.h"
#include "vud_string.h"

namespace {

using namespace vudrows;

constexpr uint32_t kAttributeSize = 1024;

char g_typeOfChange[kAttributeSize];
char g_revision[kAttributeSize];
char g_value[kAttributeSize];

constexpr VUD_MARKUP Attribute(const char *Name, char *Destination)
{
    return K(Name, VUD_MARKUP_TYPE_TEXT, Destination, kAttributeSize, nullptr, V(0, 0, 0), kAny, nullptr, kAny,
             V(0, 0, 0), 0);
}

constexpr VUD_MARKUP Word(const char *Name, uint32_t Type, VUD_MARKUP *Table)
{
    return K(Name, Type, Table, 0, nullptr, V(0, 0, 0), kAny, nullptr, kAny, V(0, 0, 0), 0);
}

VUD_MARKUP g_versionAttributes[] = {
    Attribute("type_of_change", g_typeOfChange),
    Attribute("revision", g_revision),
    Attribute("value", g_value),
    Word("/>", VUD_MARKUP_TYPE_CLOSE_SECTION, nullptr),
    End(),
};

VUD_MARKUP g_packageBody[] = {
    Word("<version", VUD_MARKUP_TYPE_OPEN_SECTION, g_versionAttributes),
    Word("</wux_package>", VUD_MARKUP_TYPE_CLOSE_SECTION, nullptr),
    End(),
};

// The package's attributes are ignored; ">" ends them and opens the body.
VUD_MARKUP g_packageAttributes[] = {
    Word(">", VUD_MARKUP_TYPE_END_OF_OPENING, nullptr),
    End(),
};

VUD_MARKUP g_package[] = {
    Word("<wux_package", VUD_MARKUP_TYPE_OPEN_SECTION, g_packageAttributes),
    End(),
};

// The top level: the package group, whose end of opening continues in the
// package body.
VUD_MARKUP g_componentTop[] = {
    {VUD_MARKUP_KIND_GROUP, reinterpret_cast<const char *>(g_package), {}, {}, {}, {}, VUD_MARKUP_TYPE_OPEN_SECTION,
     g_packageBody, 0, 0, nullptr, nullptr, nullptr, 0, 0},
    End(),
};

}  // namespace

uint32_t _VudReadComponentStream(FILE *File, char *Text, uint32_t Size)
{
    if (File == nullptr || Text == nullptr || Size == 0) {
        return VUD_INVALID_PARAMETER;
    }
    for (VUD_MARKUP *table : {g_componentTop, g_package, g_packageAttributes, g_packageBody, g_versionAttributes}) {
        _VudClearMarkupFlags(table);
    }
    g_typeOfChange[0] = g_revision[0] = g_value[0] = '\0';
    uint32_t status = _VudParseMarkupFile(File, g_componentTop, VUD_MARKUP_MODE_COMPONENT_XML) == 0
                          ? VUD_SUCCESS
                          : VUD_CONFIG_FILE_ERROR;
    if (std::strlen(g_value) + std::strlen(g_revision) < Size) {
        std::snprintf(Text, Size, "%s%s", g_value, g_revision);
    } else {
        VudDebugPrint("Component version does not fit: '%s%s'\n", g_value, g_revision);
        status = VUD_INVALID_PARAMETER;
    }
    return status;
}

uint32_t _VudReadComponentVersion(const char *Path, char *Text, uint32_t Size)
{
    if (Path == nullptr || Text == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    FILE *file = KepOpenFile(Path, "r");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open config file '%s'.\n", Path);
        return VUD_CONFIG_FILE_ERROR;
    }
    uint32_t status = _VudReadComponentStream(file, Text, Size);
    if (KepCloseFile(file) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Can't close log file.\n");
        return VUD_CONFIG_FILE_ERROR;
    }
    return status;
}
