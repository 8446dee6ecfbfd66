// Mox driver channel: signature, connection, invocation, loading, unloading,
// reference counter and version check.
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kep_platform.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepos_shell.h"
#include "kepos_string.h"


// Callback parameter size of each of the driver's four callbacks.
static const uint32_t kMoxCallbackIds[] = {KEP_MOX_CALLBACK_MEMORY, KEP_MOX_CALLBACK_PCI,
                                           KEP_MOX_CALLBACK_INTERRUPT, KEP_MOX_CALLBACK_DEVICE};

void _KepGetMoxDriverSignature(vmk_MgmtApiSignature *Signature)
{
    std::memset(Signature, 0, sizeof(*Signature));
    Signature->version = KEP_MOX_SIGNATURE_VERSION;
    KepStringCopySafe(Signature->name, sizeof(Signature->name), KEP_MOX_SIGNATURE_NAME,
                      sizeof(KEP_MOX_SIGNATURE_NAME));
    KepStringCopySafe(Signature->vendor, sizeof(Signature->vendor), KEP_MOX_SIGNATURE_VENDOR,
                      sizeof(KEP_MOX_SIGNATURE_VENDOR));
    Signature->numCallbacks = 4;
    for (uint32_t i = 0; i < 4; i++) {
        Signature->callbacks[i].callbackId = kMoxCallbackIds[i];
        Signature->callbacks[i].paramCount = 1;
        Signature->callbacks[i].paramSize[0] = KEP_MOX_METHOD_SIZE;
    }
}

void _KepMoxMethodInit(KEP_MOX_METHOD *Record, uint64_t Method, uint32_t PayloadSize)
{
    std::memset(Record->Bytes, 0, sizeof(Record->Bytes));
    KepPutLe64(Record->Bytes + 0, Method);
    KepPutLe32(Record->Bytes + 8, PayloadSize);
}

KEP_STATUS _KepOsSpecConnectToMoxDriver(vmk_MgmtUserHandle *Handle)
{
    if (Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    vmk_MgmtApiSignature signature;
    _KepGetMoxDriverSignature(&signature);
    int result = vmk_MgmtUserInit(&signature, 0, Handle);
    if (result != 0) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecConnectToMoxDriver: Cannot connect to Mox driver. Status = 0x%x\n",
                      static_cast<unsigned>(result));
        return KEP_STATUS_CONNECTION_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOsSpecDisconnectFromMoxDriver(vmk_MgmtUserHandle *Handle)
{
    if (Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (*Handle == 0) {
        return KEP_STATUS_INVALID_DRIVER_HANDLE;
    }
    int result = vmk_MgmtUserDestroy(*Handle);
    *Handle = 0;
    if (result != 0) {
        KepDebugPrint(KEP_DEBUG_OS, "Warning! %s: Cannot disconnect from Mox driver. Status = 0x%x\n", __func__,
                      static_cast<unsigned>(result));
        return KEP_STATUS_CONNECTION_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOsSpecInvokeMgmtMoxDriverMethod(vmk_MgmtUserHandle *Handle, uint32_t CallbackId,
                                               KEP_MOX_METHOD *Record)
{
    if (CallbackId < KEP_MOX_CALLBACK_MEMORY || CallbackId > KEP_MOX_CALLBACK_DEVICE) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecInvokeMgmtMoxDriverMethod: CallbackId is not recognized: %d\n",
                      static_cast<int>(CallbackId));
        return KEP_INVALID_PARAMETER;
    }
    if (Record == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecInvokeMgmtMoxDriverMethod: InputData is NULL (CallbackId = %d)\n",
                      static_cast<int>(CallbackId));
        return KEP_INVALID_PARAMETER;
    }
    int method = static_cast<int>(KepGetLe64(Record->Bytes + 0));
    if (Handle == nullptr || *Handle == 0) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "_KepOsSpecInvokeMgmtMoxDriverMethod: Mox driver not connected, cannot invoke method %d:%d\n",
                      static_cast<int>(CallbackId), method);
        return KEP_STATUS_MOX_NOT_CONNECTED;
    }
    int result = vmk_MgmtUserCallbackInvokeInt(*Handle, 0, CallbackId, 1, Record->Bytes);
    if (result != 0) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "_KepOsSpecInvokeMgmtMoxDriverMethod: invoke method (%d:%d) failed, Result = %d\n",
                      static_cast<int>(CallbackId), method, result);
        return KEP_STATUS_IOCTL_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepInvokeMoxMethod(uint32_t CallbackId, KEP_MOX_METHOD *Record)
{
    return _KepOsSpecInvokeMgmtMoxDriverMethod(&_KepOsState().MoxHandle, CallbackId, Record);
}

KEP_STATUS _KepConnectToMoxDriver(void)
{
    if (_KepIsMoxDriverConnected()) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (!KepIsMoxDriverLoaded()) {
        return KEP_STATUS_MOX_NOT_LOADED;
    }
    KEP_STATUS status = _KepOsSpecConnectToMoxDriver(&_KepOsState().MoxHandle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepConnectToMoxDriver: Cannot connect to Mox driver - %s\n",
                      KepGetStatusCodeTextOrEmpty(status));
        return status;
    }
    return KepIsMoxDriverLoaded() ? KEP_SUCCESS : KEP_STATUS_MOX_NOT_LOADED;
}

KEP_STATUS _KepDisconnectFromMoxDriver(void)
{
    if (!_KepIsMoxDriverConnected()) {
        return KEP_SUCCESS;
    }
    if (!KepIsMoxDriverLoaded()) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepDisconnectFromMoxDriver: Cannot decrement reference counter, %s\n",
                      KepGetStatusCodeTextOrEmpty(KEP_STATUS_MOX_NOT_LOADED));
        return KEP_STATUS_MOX_NOT_LOADED;
    }
    return _KepOsSpecDisconnectFromMoxDriver(&_KepOsState().MoxHandle);
}

bool KepIsMoxDriverLoaded(void)
{
    if (_KepSilentCommand("vmkload_mod -l | grep " KEP_MOX_DRIVER_NAME, 1) == KEP_SUCCESS) {
        return true;
    }
    if (!_KepIsEsxcliCheckEnabled()) {
        return false;
    }
    KepDebugPrint(KEP_DEBUG_OS, "KepIsMoxDriverLoaded: vmkload_mod command failed!\n");
    if (_KepSilentCommand("esxcli software vib list | grep " KEP_MOX_DRIVER_NAME, 1) == KEP_SUCCESS) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_OS, "KepIsMoxDriverLoaded: esxcli command failed!\n");
    return false;
}

bool _KepIsMoxDriverInstalled(void)
{
    struct stat info;
    return stat(KepPlatHostPath(KEP_MOX_DRIVER_MODULE_PATH).c_str(), &info) == 0;
}

// The module is loaded only from its fixed installed path: nothing from
// outside the program takes part in the loader's command line.
KEP_STATUS _KepLoadMoxDriver(void)
{
    if (KepIsMoxDriverLoaded()) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "_KepLoadMoxDriver: Mox driver already loaded, but I will try to load it again\n");
    }
    if (!_KepIsMoxDriverInstalled()) {
        return KEP_STATUS_MOX_NOT_INSTALLED;
    }
    return _KepSilentCommand("vmkload_mod " KEP_MOX_DRIVER_MODULE_PATH, KEP_STATUS_MOX_CANNOT_LOAD);
}

KEP_STATUS _KepUnloadMoxDriver(void)
{
    if (!KepIsMoxDriverLoaded()) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "_KepUnloadMoxDriver: Driver is already unloaded, but I will try to unload it again\n");
    }
    KEP_STATUS status = _KepDisconnectFromMoxDriver();
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepUnloadMoxDriver: Error while disconnecting from Mox driver: 0x%X\n",
                      status);
    }
    int counter = _KepGetMoxDriverReferenceCounter();
    if (counter > 0) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepUnloadMoxDriver: Driver in use - reference counter = %d\n", counter);
        return KEP_STATUS_MOX_IN_USE;
    }
    return _KepSilentCommand("vmkload_mod -u " KEP_MOX_DRIVER_NAME, KEP_STATUS_MOX_CANNOT_UNLOAD);
}

KEP_STATUS _KepReloadMoxDriver(void)
{
    KEP_STATUS status = _KepUnloadMoxDriver();
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepReloadMoxDriver: Cannot unload Mox driver - 0x%X\n", status);
    }
    return _KepLoadMoxDriver();
}

int _KepGetMoxDriverReferenceCounter(void)
{
    if (!KepIsMoxDriverLoaded()) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepGetMoxDriverReferenceCounter: Driver is not loaded\n");
        return -1;
    }
    vmk_MgmtUserHandle handle = 0;
    if (_KepOsSpecConnectToMoxDriver(&handle) != KEP_SUCCESS) {
        return -1;
    }
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 5, 4);
    int counter = -1;
    if (_KepOsSpecInvokeMgmtMoxDriverMethod(&handle, KEP_MOX_CALLBACK_MEMORY, &record) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepGetMoxDriverReferenceCounter: IOCTL command failed\n");
    } else {
        counter = static_cast<int>(KepGetLe32(record.Bytes + 16));
    }
    (void)_KepOsSpecDisconnectFromMoxDriver(&handle);
    return counter;
}

KEP_STATUS KepGetDriverVersion(char *Text)
{
    if (Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!KepIsMoxDriverLoaded()) {
        return KEP_STATUS_MOX_NOT_LOADED;
    }
    vmk_MgmtUserHandle handle = 0;
    KEP_STATUS status = _KepOsSpecConnectToMoxDriver(&handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 9, 32);
    status = _KepOsSpecInvokeMgmtMoxDriverMethod(&handle, KEP_MOX_CALLBACK_DEVICE, &record);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "KepGetDriverVersion: Ioctl command failed: KepStatus = %s , errno = 0x%x\n",
                      KepGetStatusCodeTextOrEmpty(status), static_cast<unsigned>(errno));
    } else if (record.Bytes[16] == 0) {
        KepDebugPrint(KEP_DEBUG_OS, "KepGetDriverVersion: Version returned by the Mox driver is empty\n");
        status = KEP_STATUS_CONNECTION_FAILED;
    } else {
        std::memcpy(Text, record.Bytes + 16, 32);
        Text[32] = '\0';
    }
    (void)_KepOsSpecDisconnectFromMoxDriver(&handle);
    return status;
}

bool _KepIsMoxDriverVersionCorrect(void)
{
    if (!KepIsMoxDriverLoaded()) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepIsMoxDriverVersionCorrect: Driver not loaded or not connected\n");
        return false;
    }
    char found[64] = {};
    KEP_STATUS status = KepGetDriverVersion(found);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepIsMoxDriverVersionCorrect: Cannot read driver version: %s\n",
                      KepGetStatusCodeTextOrEmpty(status));
        return false;
    }
    char required[16] = {};
    KepPrintStringFormattedSafe(required, sizeof(required), "%d.%d", KEP_MOX_REQUIRED_VERSION_MAJOR,
                                KEP_MOX_REQUIRED_VERSION_MINOR);
    if (std::strncmp(found, required, std::strlen(required)) != 0) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepIsMoxDriverVersionCorrect: Version not correct - Required %s, Found %s\n",
                      required, found);
        return false;
    }
    return true;
}

static KEP_STATUS SetMoxDriverLogs(const char *Name, uint8_t On)
{
    if (!_KepIsMoxDriverConnected()) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Mox driver not connected!\n", Name);
        return KEP_STATUS_MOX_NOT_CONNECTED;
    }
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 54, 1);
    record.Bytes[16] = On;
    return _KepInvokeMoxMethod(KEP_MOX_CALLBACK_MEMORY, &record);
}

KEP_STATUS _KepEnableMoxDriverLogs(void) { return SetMoxDriverLogs("_KepEnableMoxDriverLogs", 1); }

KEP_STATUS _KepDisableMoxDriverLogs(void) { return SetMoxDriverLogs("_KepDisableMoxDriverLogs", 0); }

int _KepTailKernelLog(void)
{
    KepPlatRunCommand("tail -f /var/log/vmkernel.log | grep Kep");
    return 0;
}
