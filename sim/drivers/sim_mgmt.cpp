// The kernel management library as the simulated host answers it: a
// management interface opens when a loaded driver registered the same
// signature, and invocations reach that driver's callbacks.
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <map>
#include <string_view>

#include "sim_drivers.h"
#include "sim_host.h"
#include "sim_moxdriver.h"
#include "vmkmgmt.h"

namespace {
struct Registration {
    const char *driver; // the driver that registers it
    const char *name;
    uint32_t version;
    const char *vendor;
};

// The six native drivers' interfaces, then the own kernel access driver's.
constexpr Registration kRegistrations[] = {
    {"dorvn", "dorvn_DrvMgmtToKernel", 0x01000904, "Tarvo Corporation"},
    {"xoln", "xoln_DrvMgmtToKernel", 0x01000904, "Tarvo Corporation"},
    {"teskn", "teskn_DrvMgmtToKernel", 0x01000904, "Tarvo Corporation"},
    {"sivon", "sivon_DrvMgmtToKernel", 0x01000904, "Tarvo Corporation"},
    {"teskn_ens", "teskn-ens_DrvMgmtToKernel", 0x01000904, "Tarvo Corporation"},
    {"dorvn_ens", "dorvn-ens_DrvMgmtToKernel", 0x01000904, "Tarvo Corporation"},
    {SIM_OWN_DRIVER_MODULE, "kep", 0x01000001, "Tarvo Corporation "},
};

std::map<vmk_MgmtUserHandle, const Registration *> g_open;
vmk_MgmtUserHandle g_nextHandle = 0x6D670001;
// The open interface the last invocation reached: every register access is
// one invocation, nearly always on the same interface as the one before.
vmk_MgmtUserHandle g_lastHandle = 0;
const Registration *g_lastRegistration = nullptr;

// The own driver's registration is known by its place: no name compare on
// every invocation.
bool IsOwnDriver(const Registration &registration)
{
    return &registration == &kRegistrations[std::size(kRegistrations) - 1];
}
static_assert(std::string_view(kRegistrations[std::size(kRegistrations) - 1].driver) == SIM_OWN_DRIVER_MODULE,
              "the own kernel access driver's registration comes last");

const Registration *OpenRegistration(vmk_MgmtUserHandle handle)
{
    if (g_lastRegistration != nullptr && handle == g_lastHandle) {
        return g_lastRegistration;
    }
    auto found = g_open.find(handle);
    if (found == g_open.end()) {
        return nullptr;
    }
    g_lastHandle = handle;
    g_lastRegistration = found->second;
    return found->second;
}

void ForgetLast()
{
    g_lastHandle = 0;
    g_lastRegistration = nullptr;
}

bool Matches(const vmk_MgmtApiSignature &signature, const Registration &registration)
{
    return signature.version == registration.version &&
           std::strncmp(signature.name, registration.name, VMK_MGMT_NAME_LENGTH) == 0 &&
           std::strncmp(signature.vendor, registration.vendor, VMK_MGMT_NAME_LENGTH) == 0;
}
} // namespace

void SimMgmtReset(void)
{
    g_open.clear();
    g_nextHandle = 0x6D670001;
    ForgetLast();
}

int vmk_MgmtUserInit(vmk_MgmtApiSignature *signature, uint64_t, vmk_MgmtUserHandle *handle)
{
    if (signature == nullptr || handle == nullptr) {
        errno = EINVAL;
        return -1;
    }
    int ownDriverResult = -1;
    if (SimMoxTryInit(signature, handle, &ownDriverResult)) {
        return ownDriverResult;
    }
    for (const auto &registration : kRegistrations) {
        if (Matches(*signature, registration) && SimHostDriverLoaded(registration.driver)) {
            *handle = g_nextHandle++;
            g_open[*handle] = &registration;
            return 0;
        }
    }
    errno = ENOENT;
    return -1;
}

int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtUserHandle handle, uint64_t, uint32_t callbackId, uint32_t paramCount,
                                  ...)
{
    // The interface of the invocation before answers first: the own
    // driver's connections are numbered apart from the native interfaces,
    // so a handle found there is not one of them.
    const bool sameAsLast = g_lastRegistration != nullptr && handle == g_lastHandle;
    if (!sameAsLast && SimMoxOwnsHandle(handle)) {
        va_list arguments;
        va_start(arguments, paramCount);
        void *record = va_arg(arguments, void *);
        va_end(arguments);
        return SimMoxInvoke(handle, callbackId, paramCount, record);
    }
    const Registration *open = sameAsLast ? g_lastRegistration : OpenRegistration(handle);
    if (open == nullptr) {
        errno = EBADF;
        return -1;
    }
    const Registration &registration = *open;
    if (IsOwnDriver(registration) || paramCount != 2) {
        errno = EINVAL; // the own driver's methods are not simulated yet
        return -1;
    }
    va_list arguments;
    va_start(arguments, paramCount);
    const uint8_t *deviceHandle = static_cast<const uint8_t *>(va_arg(arguments, void *));
    uint8_t *record = static_cast<uint8_t *>(va_arg(arguments, void *));
    va_end(arguments);
    if (deviceHandle == nullptr || record == nullptr ||
        !SimNativeDriverCallback(registration.driver, callbackId, deviceHandle, record)) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

int vmk_MgmtUserDestroy(vmk_MgmtUserHandle handle)
{
    if (SimMoxOwnsHandle(handle)) {
        return SimMoxDestroy(handle);
    }
    ForgetLast();
    if (g_open.erase(handle) == 0) {
        errno = EBADF;
        return -1;
    }
    return 0;
}
