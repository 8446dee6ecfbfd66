// OS-layer bring-up and shut-down: the OS and root checks, driverless and
// own-driver (Mox driver) mode, the driver connection sequence and the mode
// queries the rest of the access layer asks.
#include <cstdio>
#include <cstring>

#include "device_i.h"
#include "esxinbasedriver_i.h"
#include "esxindrivernames_i.h"
#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kep_platform.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_string.h"


namespace {
KEP_OS_LAYER_STATE g_state;
uint8_t g_quiet = 0;

void ConsoleLine(const char *Text)
{
    std::printf("%s\n", Text);
    std::fflush(stdout);
}

KEP_STATUS MoxDriverVersion(char *Buffer, uint32_t Size)
{
    char version[64] = {};
    KEP_STATUS status = KepGetDriverVersion(version);
    if (status == KEP_SUCCESS && Buffer != nullptr && Size > 0) {
        KepStringCopySafe(Buffer, Size, version, sizeof(version));
        Buffer[Size - 1] = '\0';
    }
    return status;
}

// What the environment block of the debug output reports about this OS.
void InstallEnvironmentQueries(void)
{
    static const KEP_ENVIRONMENT_QUERIES queries = {
        KepGetOsType,     _KepIsMoxDriverInstalled,      KepIsMoxDriverLoaded,       _KepIsMoxDriverConnected,
        MoxDriverVersion, _KepIsMoxDriverVersionCorrect, KepGetBaseDriverVersionById,
    };
    _KepSetEnvironmentQueries(&queries);
}

} // namespace

KEP_OS_LAYER_STATE &_KepOsState(void) { return g_state; }

void _KepOsSpecClearState(void) { std::memset(&g_state, 0, sizeof(g_state)); }

bool _KepOsSpecIsDriverlessMode(void) { return g_state.MoxDriverMode == 0; }

bool _KepIsMoxDriverConnected(void) { return g_state.MoxHandle != 0; }

uint8_t KepIsDriverlessModeDefault(void) { return 1; }

void _KepOsSpecSetMoxDriverModeFlag(void) { g_state.MoxDriverMode = 1; }

void _KepOsSpecClearMoxDriverModeFlag(void) { g_state.MoxDriverMode = 0; }

void _KepOsSpecRestoreDriverModeFlag(void) { g_state.MoxDriverMode = g_state.MoxDriverModeChosen; }

bool _KepOsSpecGetCachedPciExpressBase(uint64_t *Base)
{
    *Base = g_state.PciExpressBase;
    return g_state.PciExpressBaseFound != 0;
}

void _KepOsSpecSetCachedPciExpressBase(uint64_t Base)
{
    g_state.PciExpressBase = Base;
    g_state.PciExpressBaseFound = 1;
}

uint8_t _KepOsSpecIsQuiet(void) { return g_quiet; }

bool KepGetOsType(uint32_t *OsType)
{
    char name[64] = {};
    if (KepPlatGetSystemName(name, sizeof(name)) != 0 || std::strcmp(name, "VMkernel") != 0) {
        return false;
    }
    if (OsType != nullptr) {
        *OsType = KEP_OS_TYPE_VMKERNEL;
    }
    return true;
}

KEP_STATUS _KepOsSpecCheckRootPrivileges(void)
{
    return KepPlatGetRealUserId() == 0 ? KEP_SUCCESS : KEP_STATUS_ACCESS_DENIED;
}

KEP_STATUS KepCheckAdministratorRights(void) { return _KepOsSpecCheckRootPrivileges(); }

KEP_STATUS KepIsVirtualMachine(uint8_t *IsVirtual)
{
    if (IsVirtual == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepIsMoxDriverConnected()) {
        KepDebugPrint(KEP_DEBUG_OS, "KepIsVirtualMachine: Mox driver not connected\n");
        return KEP_STATUS_MOX_NOT_CONNECTED;
    }
    *IsVirtual = 0;
    return KEP_SUCCESS;
}

KEP_STATUS KepInitializeMoxDriverConnection(uint8_t SkipVersionCheck)
{
    static const char *const name = "KepInitializeMoxDriverConnection";
    KEP_STATUS status = KEP_SUCCESS;
    if (!KepIsMoxDriverLoaded()) {
        status = _KepLoadMoxDriver();
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_OS, "%s: Cannot load Mox driver\n", name);
            return status;
        }
        if (SkipVersionCheck == 0 && !_KepIsMoxDriverVersionCorrect()) {
            KepDebugPrint(KEP_DEBUG_OS, "%s: Mox driver version is not correct\n", name);
            return KEP_STATUS_MOX_WRONG_VERSION;
        }
    } else if (SkipVersionCheck == 0 && !_KepIsMoxDriverVersionCorrect()) {
        status = _KepUnloadMoxDriver();
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_OS, "%s: Cannot unload old Mox driver - %s\n", name,
                          KepGetStatusCodeTextOrEmpty(status));
            return KEP_STATUS_MOX_WRONG_VERSION;
        }
        if (!KepIsMoxDriverLoaded()) {
            status = _KepLoadMoxDriver();
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_OS, "%s: Cannot load Mox driver\n", name);
                return status;
            }
        }
        if (!_KepIsMoxDriverVersionCorrect()) {
            KepDebugPrint(KEP_DEBUG_OS, "%s: Mox driver version is not correct\n", name);
            return KEP_STATUS_MOX_WRONG_VERSION;
        }
    }
    status = _KepConnectToMoxDriver();
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Connection to Mox driver failed: %s\n", name,
                      KepGetStatusCodeTextOrEmpty(status));
        status = _KepReloadMoxDriver();
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_OS, "%s: Reload Mox driver failed\n", name);
            return status;
        }
        status = _KepConnectToMoxDriver();
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    KepDebugPrint(KEP_DEBUG_OS, "%s: Connection to Mox driver success\n", name);
    return KEP_SUCCESS;
}

KEP_STATUS KepInitializeMoxDriverMode(uint8_t SkipVersionCheck)
{
    KEP_STATUS status = KepInitializeMoxDriverConnection(SkipVersionCheck);
    if (status != KEP_SUCCESS) {
        ConsoleLine("Error: Connection to Mox driver failed - please reinstall it!");
        KepDebugPrint(KEP_DEBUG_OS, "KepInitializeMoxDriverMode - Error: Connection to Mox driver failed\n");
        return status;
    }
    uint8_t isVirtual = 0;
    status = KepIsVirtualMachine(&isVirtual);
    if (status != KEP_SUCCESS) {
        ConsoleLine("Cannot verify OS domain. Please try to reinstall Mox driver");
        return status;
    }
    if (isVirtual != 0) {
        ConsoleLine("Virtual machine detected - it is not supported.");
        return KEP_STATUS_INCORRECT_OS;
    }
    g_state.MoxDriverMode = 1;
    g_state.MoxDriverModeChosen = 1;
    g_state.PassThrough = 1;
    return KEP_SUCCESS;
}

KEP_STATUS KepInitializeDriverlessMode(void)
{
    if (_KepOsSpecOpenBaseDriverInterfaces() != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "KepInitializeDriverlessMode: None of base drivers can be opened - using only "
                                    "Legacy Mode\n");
    }
    g_state.PassThrough = 1;
    g_state.MoxDriverMode = 0;
    g_state.MoxDriverModeChosen = 0;
    return KEP_SUCCESS;
}

KEP_STATUS KepInitializeOsEx(uint32_t Flags)
{
    g_quiet = static_cast<uint8_t>(KEP_OS_FLAGS_QUIET(Flags));
    // Done before the checks, so that they are logged too.
    InstallEnvironmentQueries();
    _KepApplyDebugEnvironment();
    if (!KepGetOsType(nullptr)) {
        if (g_quiet == 0) {
            ConsoleLine("Attempt to Load on Incorrect OS");
        }
        KepDebugPrint(KEP_DEBUG_OS, "Attempt to Load on Incorrect OS\n");
        return KEP_STATUS_INCORRECT_OS;
    }
    if (_KepOsSpecCheckRootPrivileges() != KEP_SUCCESS) {
        if (g_quiet == 0) {
            ConsoleLine("Insufficient privileges. Please run this program from the root account");
        }
        KepDebugPrint(KEP_DEBUG_OS, "Insufficient privileges. Please run this program from the root account\n");
        return KEP_STATUS_ACCESS_DENIED;
    }
    _KepOsSpecClearState();
    _KepOsSpecResetBaseDriverInterfaces();
    _KepClearDeviceIdOverrides();
    if (KEP_OS_FLAGS_MODE(Flags) == 0) {
        KEP_STATUS status = KepInitializeMoxDriverMode(static_cast<uint8_t>(KEP_OS_FLAGS_SKIP_VERSION_CHECK(Flags)));
        if (status == KEP_SUCCESS) {
            return KEP_SUCCESS;
        }
        if (KEP_OS_FLAGS_FALLBACK(Flags) == 0) {
            KepDebugPrint(KEP_DEBUG_OS, "KepInitializeOsEx: Failed to connect with Mox driver, status: 0x%x\n",
                          status);
            return status;
        }
    }
    return KepInitializeDriverlessMode();
}

KEP_STATUS KepInitializeOs(void) { return KepInitializeOsEx(0x00000100u); }

KEP_STATUS KepExitOs(void)
{
    if (_KepIsSdkLogOpen()) {
        (void)_KepCloseSdkLog();
    }
    if (_KepIsMoxDriverConnected()) {
        KEP_STATUS status = _KepUnloadMoxDriver();
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_OS, "KepExitOs: Cannot unload Mox driver - 0x%X\n", status);
        }
    }
    return KEP_SUCCESS;
}

void _KepResetOsLayerStateForTest(void)
{
    if (g_state.MoxHandle != 0) {
        vmk_MgmtUserDestroy(g_state.MoxHandle);
    }
    _KepOsSpecClearState();
    _KepClearDeviceIdOverrides();
    g_quiet = 0;
}
