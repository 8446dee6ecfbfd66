// The OS side of an adapter record: its OS context along the access route
// (a base-driver connection in driverless mode, the own kernel access
// driver's resources in own-driver mode), and the access-mode switch.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepadapter.h"
#include "kepstatus.h"

// InitFlags bits the life cycle reads.
#define KEP_INIT_FLAG_TXRX 0x80000000u
#define KEP_INIT_FLAG_READ_MAC_ADDRESS 0x20000000u
#define KEP_INIT_FLAG_STOP_BASE_DRIVER 0x10000000u
#define KEP_INIT_FLAG_FORCE_BASE_DRIVER 0x2000u
#define KEP_INIT_FLAG_REFUSE_EXCLUSIVE_BAR 0x1000u

#define KEP_KERNEL_MODE_CONTEXT_SIZE 24u

// The current access mode: on selects the own kernel access driver for the
// adapters initialised from now on.
void KepSetMoxDriverMode(bool On);
bool KepIsDriverlessMode(void);

KEP_STATUS _KepInitializeAdapterOs(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                   KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags);
KEP_STATUS _KepReleaseAdapterOs(KEP_ADAPTER_STRUCTURE *Adapter);
KEP_OS_CONTEXT *_KepOsSpecGetAdapterOsContext(KEP_ADAPTER_STRUCTURE *Adapter, const char *Caller, int Line);
KEP_STATUS _KepOsSpecInitializeAdapterInDriverlessMode(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                                       KEP_ADAPTER_STRUCTURE *Adapter);
KEP_STATUS _KepOsSpecInitializeAdapterWithMoxDriver(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                                    KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags);
KEP_STATUS _KepOsSpecReleaseAdapterInDriverlessMode(KEP_ADAPTER_STRUCTURE *Adapter);
KEP_STATUS _KepOsSpecReleaseAdapterInMoxMode(KEP_ADAPTER_STRUCTURE *Adapter);
// Own-driver mode: hands the 24-byte kernel-mode context to the driver.
KEP_STATUS _KepCompleteAdapterInitializationOs(KEP_ADAPTER_STRUCTURE *Adapter);
// The kernel-mode context's bytes (little-endian, as the driver reads them).
void _KepBuildKernelModeContext(const KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InterruptLine,
                                uint8_t Context[KEP_KERNEL_MODE_CONTEXT_SIZE]);

// On this OS: always KEP_STATUS_NOT_SUPPORTED_IN_MODE, the out value untouched.
KEP_STATUS _KepIsMemoryBarExclusive(const KEP_DEVICE *Device, uint8_t *Exclusive);
KEP_STATUS _KepOsSpecSetRuntimeD3State(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t State);

// OS parts of the interrupt entry points: the own kernel access driver's
// interrupt set-up (request 1) and tear-down (request 3) with the address of
// the kernel-mode context, and the interrupt-occurred byte read back from it
// (0 when the record or its OS context is missing).
KEP_STATUS _KepOsSpecInitializeInterrupts(KEP_ADAPTER_STRUCTURE *Adapter);
KEP_STATUS _KepOsSpecUninitializeInterrupts(KEP_ADAPTER_STRUCTURE *Adapter);
uint8_t _KepOsSpecHasInterruptOccurred(KEP_ADAPTER_STRUCTURE *Adapter);
