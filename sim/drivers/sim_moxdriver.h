// The simulated host's stand-in for the maker's own kernel access driver
// (module revazoza64e): its management interface, its methods, and its
// loading and unloading by vmkload_mod. Installed when the host holds the
// module file /var/log/vmware/revazoza64e.ko; loaded when the host
// description lists the driver or a vmkload_mod run loaded it (the loaded
// state and the version live in the host's state/revazoza64e.ini).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vmkmgmt.h"

// ---- Hooks of the management library and the shell ---------------------------

// vmk_MgmtUserInit for the driver's signature: true when the signature is the
// driver's (name "kep"), with the library's result in *result.
bool SimMoxTryInit(const vmk_MgmtApiSignature *signature, vmk_MgmtUserHandle *handle, int *result);
bool SimMoxOwnsHandle(vmk_MgmtUserHandle handle);
[[nodiscard]] int SimMoxInvoke(vmk_MgmtUserHandle handle, uint32_t callbackId, uint32_t paramCount, void *record);
[[nodiscard]] int SimMoxDestroy(vmk_MgmtUserHandle handle);
// The driver's answer to a shell command (without a silent redirection).
bool SimMoxShellAnswer(const std::string &command, int *exitStatus, std::string *output);

// ---- Controls for tests ----------------------------------------------------------

// Physical memory the driver maps and copies from (firmware tables): the
// bytes at base .. base + size. Empty by default.
void SimMoxSetPhysicalMemory(uint64_t base, const std::vector<uint8_t> &bytes);
// Saves an image in the host (state/revazoza64e-memory.bin, its base in
// state/revazoza64e.ini), so that programs started on the host see it; used
// when no image was set in the process.
bool SimMoxSavePhysicalMemory(uint64_t base, const std::vector<uint8_t> &bytes);
// Kernel memory at address .. address + length (the physical image or a
// block the driver allocated, such as a device's DMA memory), or null.
// Simulated devices read and write their descriptor rings through it.
uint8_t *SimMoxResolveMemory(uint64_t address, uint64_t length);
// Version text the loaded driver reports (default "1.0.0").
void SimMoxSetVersion(const std::string &version);
// Connections that other processes hold (the reference counter's share).
void SimMoxSetOtherUsers(int users);
bool SimMoxIsLoaded(void);
// The next count connection attempts are refused (as a kernel that is short
// of resources would).
void SimMoxRefuseConnections(int count);
// Open connections of this process.
int SimMoxOpenConnections(void);
// Allocates kernel memory as the driver's allocation methods do (for tests
// that play the driver's client); its address, physical and virtual alike.
uint64_t SimMoxAllocateKernelMemory(uint32_t size, uint32_t alignment);
// Allocations larger than bytes fail from now on (0: none does), as on a
// kernel whose memory is fragmented.
void SimMoxLimitBlockSize(uint32_t bytes);
// Kernel blocks allocated and not freed yet.
size_t SimMoxLiveBlockCount(void);
// Methods invoked since the last reset, as {callback, method}.
std::vector<std::pair<uint32_t, uint64_t>> SimMoxMethodLog(void);
// Forgets the per-process state (connections, memory, method log).
void SimMoxReset(void);
