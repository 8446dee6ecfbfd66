// The debug output's view of the environment: the MOX_DEBUG_LOG mask and the
// MOX_DEBUG_SYSLOG switch, and the environment block that opens every log.
#include <cstring>

#include "esxinlibrary_i.h"
#include "kep_platform.h"
#include "kepos_debug.h"
#include "kepos_file.h"

namespace {
constexpr uint32_t kAllCategories = 0xFFFFFFFFu;
constexpr uint32_t kOsTypeEsxi32 = 17;
constexpr uint32_t kOsTypeEsxi64e = 18;
constexpr size_t kVersionSize = 32;
constexpr char kMaskFormatMessage[] =
    "Env. variable debug mask incorrect, '0xXXXXXXXX' hexadecimal format should be used!\n";

// Base-driver IDs of the version queries.
constexpr uint32_t kXolNative = 0;
constexpr uint32_t kTeskNative = 1;
constexpr uint32_t kTeskEns = 2;
constexpr uint32_t kDorvNative = 3;
constexpr uint32_t kDorvEns = 4;
constexpr uint32_t kSivoNative = 5;
constexpr uint32_t kXolLegacy = 7;
constexpr uint32_t kTeskLegacy = 8;
constexpr uint32_t kDorvLegacy = 9;
constexpr uint32_t kSivoLegacy = 10;

// OS type names, indexed by OS type code; empty rows are unknown codes.
const char *const kOsTypeNames[] = {
    "",
    "DOS            ",
    "EFI32          ",
    "EFI64          ",
    "LINUX32        ",
    "WIN3XX         ",
    "WIN9X          ",
    "OS2            ",
    "WINNT4         ",
    "WIN2K          ",
    "WINXP32        ",
    "WINXP64        ",
    "WINXP64E       ",
    "LINUX64        ",
    "FREEBSD32      ",
    "FREEBSD64e     ",
    "LINUX64E       ",
    "ESXI32         ",
    "ESXI64E        ",
    "NWS            ",
    "EFI64E         ",
    "EFIAARCH64     ",
    "LINUXPPC       ",
    "LINUXPPC64     ",
    "",
    "COUNT          ",
    "SOLARIS_X86    ",
    "SOLARIS_64E    ",
    "SOLARIS_SPARC32",
    "SOLARIS_SPARC64",
};

KEP_ENVIRONMENT_QUERIES g_queries = {};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

// The mask of a "0x" token of exactly ten characters, or 0 when refused.
uint32_t ParseMask(const char *value)
{
    while (IsBlank(*value)) {
        value++;
    }
    size_t length = 0;
    while (value[length] != '\0' && !IsBlank(value[length])) {
        length++;
    }
    if (length != 10 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) {
        return 0;
    }
    uint32_t mask = 0;
    for (size_t i = 2; i < 10; i++) {
        mask = (mask << 4) | static_cast<uint32_t>(HexDigitValue(value[i]));
    }
    return mask;
}

bool DefaultGetOsType(uint32_t *osType)
{
    char name[64] = {};
    if (osType != nullptr) {
        *osType = kOsTypeEsxi64e;
    }
    return KepPlatGetSystemName(name, sizeof(name)) == 0 && std::strcmp(name, "VMkernel") == 0;
}

bool Ask(bool (*query)(void)) { return query != nullptr && query(); }

// The version text, or the status text of the failed query.
const char *VersionOrStatus(uint32_t driverId, char *buffer, KEP_STATUS *status)
{
    std::memset(buffer, 0, kVersionSize);
    *status = g_queries.GetBaseDriverVersionById == nullptr
                  ? KEP_STATUS_NOT_IMPLEMENTED
                  : g_queries.GetBaseDriverVersionById(driverId, buffer, static_cast<uint32_t>(kVersionSize));
    return *status == KEP_SUCCESS ? buffer : KepGetStatusCodeTextOrEmpty(*status);
}

void PrintNativeVersion(const char *format, uint32_t driverId)
{
    char buffer[kVersionSize];
    KEP_STATUS status;
    KepDebugPrint(kAllCategories, format, VersionOrStatus(driverId, buffer, &status));
}

void PrintMoxDriver(void)
{
    bool loaded = Ask(g_queries.IsMoxDriverLoaded);
    KepDebugPrint(kAllCategories, "     Mox Driver           : %s, %s, %s              \n",
                  Ask(g_queries.IsMoxDriverInstalled) ? "INSTALLED" : "NOT INSTALLED",
                  loaded ? "LOADED" : "NOT LOADED", Ask(g_queries.IsMoxDriverConnected) ? "CONNECTED" : "NOT CONNECTED");
    KepDebugPrint(kAllCategories, "     Expected Mox driver version  : %d.%d.x.x       \n", 1, 0);
    if (!loaded) {
        return;
    }
    char version[kVersionSize] = {};
    KEP_STATUS status = g_queries.GetMoxDriverVersion == nullptr
                            ? KEP_STATUS_NOT_IMPLEMENTED
                            : g_queries.GetMoxDriverVersion(version, static_cast<uint32_t>(sizeof(version)));
    KepDebugPrint(kAllCategories, "     Mox driver version : %s (%s)                   \n",
                  status == KEP_SUCCESS ? version : KepGetStatusCodeTextOrEmpty(status),
                  Ask(g_queries.IsMoxDriverVersionCorrect) ? "CORRECT" : "INCORRECT");
}

void PrintLegacyDrivers(void)
{
    static const struct {
        const char *Format;
        uint32_t DriverId;
    } kLegacy[] = {
        {"     DORV  Legacy Version: %s                      \n", kDorvLegacy},
        {"     TESK Legacy Version: %s                      \n", kTeskLegacy},
        {"     XOL   Legacy Version: %s                      \n", kXolLegacy},
        {"     SIVO   Legacy Version: %s                      \n", kSivoLegacy},
    };
    char versions[4][kVersionSize];
    const char *texts[4];
    bool any = false;
    for (size_t i = 0; i < 4; i++) {
        KEP_STATUS status;
        texts[i] = VersionOrStatus(kLegacy[i].DriverId, versions[i], &status);
        any = any || status == KEP_SUCCESS;
    }
    if (!any) {
        KepDebugPrint(kAllCategories, "     Legacy drivers not available\n");
        return;
    }
    for (size_t i = 0; i < 4; i++) {
        KepDebugPrint(kAllCategories, kLegacy[i].Format, texts[i]);
    }
}
} // namespace

bool _KepGetDebugMaskFromEnvironment(uint32_t *Mask)
{
    const char *value = KepGetEnvironmentVariable("MOX_DEBUG_LOG", nullptr, 0);
    if (value == nullptr) {
        return false;
    }
    uint32_t mask = ParseMask(value);
    if (mask == 0) {
        _KepWriteToOsSink(kMaskFormatMessage);
        return false;
    }
    if (Mask != nullptr) {
        *Mask = mask;
    }
    return true;
}

bool _KepIsDebugSyslogRequested(void)
{
    char value[100] = {};
    KepGetEnvironmentVariable("MOX_DEBUG_SYSLOG", value, sizeof(value));
    return std::strcmp(value, "TRUE") == 0 || std::strcmp(value, "true") == 0;
}

const char *_KepGetOsTypeName(uint32_t OsType)
{
    if (OsType >= sizeof(kOsTypeNames) / sizeof(kOsTypeNames[0]) || kOsTypeNames[OsType][0] == '\0') {
        return "Unknown";
    }
    return kOsTypeNames[OsType];
}

void _KepSetEnvironmentQueries(const KEP_ENVIRONMENT_QUERIES *Queries)
{
    g_queries = Queries == nullptr ? KEP_ENVIRONMENT_QUERIES{} : *Queries;
}

void _KepPrintEnvironmentInfo(void)
{
    KepDebugPrint(kAllCategories, "=========== ENVIRONMENTAL INFO ===========\n");
    KepDebugPrint(kAllCategories, "     SDK mask            : 0x%08X                  \n", _KepGetSdkMask());
    KepDebugPrint(kAllCategories, "     DBG mask            : 0x%08X                  \n", KepGetDebugMask());
    uint32_t osType = 0;
    bool correct = g_queries.GetOsType != nullptr ? g_queries.GetOsType(&osType) : DefaultGetOsType(&osType);
    KepDebugPrint(kAllCategories, "     OS Type             : %s (%s)                 \n", _KepGetOsTypeName(osType),
                  correct ? "CORRECT" : "INCORRECT");
    PrintMoxDriver();
    bool esxi = osType == kOsTypeEsxi32 || osType == kOsTypeEsxi64e;
    PrintNativeVersion("     DORV      Version   : %s                      \n", kDorvNative);
    if (esxi) {
        PrintNativeVersion("     DORV-ENS  Version   : %s                      \n", kDorvEns);
    }
    PrintNativeVersion("     TESK     Version   : %s                      \n", kTeskNative);
    if (esxi) {
        PrintNativeVersion("     TESK-ENS Version   : %s                      \n", kTeskEns);
    }
    PrintNativeVersion("     XOL       Version   : %s                      \n", kXolNative);
    PrintNativeVersion("     SIVO       Version   : %s                      \n", kSivoNative);
    if (_KepGetDebugMaskFromEnvironment(nullptr)) {
        PrintLegacyDrivers();
    }
    KepDebugPrint(kAllCategories, "==========================================\n");
}

void _KepResetEnvironmentQueriesStateForTest(void) { g_queries = KEP_ENVIRONMENT_QUERIES{}; }
