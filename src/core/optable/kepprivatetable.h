// KEP_PRIVATE_FUNCTION_TABLE: the 29 private operation slots of every adapter
// record (virtual-function object model, a family constant, preservation of
// feature-configuration data, the external-PHY flash page write) and their
// dispatchers, which only other parts of the system call.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// A virtual adapter: the family's virtual-function state, then the parent
// adapter's handle, through which the dispatchers reach the slots. The
// record that KepInitializeVirtualAdapter allocates is this placeholder
// (two pointer-sized fields, released with KEP_FREE); a family may replace
// it by its own record of the same leading layout.
typedef struct {
    void *VirtualFunctionState;
    KEP_ADAPTER_HANDLE ParentHandle;
} KEP_VIRTUAL_ADAPTER;

typedef KEP_VIRTUAL_ADAPTER *KEP_VIRTUAL_ADAPTER_HANDLE;

struct _KEP_PRIVATE_FUNCTION_TABLE {
    KEP_STATUS (*EnableQueue)(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Transmit);            // 0
    KEP_STATUS (*DisableQueue)(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Transmit);           // 1
    KEP_STATUS (*InitializeVirtualAdapter)(KEP_ADAPTER_HANDLE Handle, uint32_t VfNumber,
                                           KEP_VIRTUAL_ADAPTER_HANDLE *VirtualAdapter, uint8_t Flag);   // 2
    KEP_STATUS (*ReleaseVirtualAdapter)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);                     // 3
    KEP_STATUS (*VfInitializeAdminQ)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint16_t Length);       // 4
    KEP_STATUS (*VfShutdownAdminQ)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);                          // 5
    KEP_STATUS (*VfPrivateOperation6)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t, uint32_t, uint32_t,
                                      uint32_t, uint32_t);                                               // 6
    KEP_STATUS (*VfPrivateOperation7)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t, uint32_t, uint32_t,
                                      uint32_t, uint32_t);                                               // 7
    KEP_STATUS (*VfSendMessageToPf)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Message,
                                    uint16_t Length);                                                    // 8
    KEP_STATUS (*PfReceiveMessageFromVf)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Buffer,
                                         uint16_t *Length);                                              // 9
    KEP_STATUS (*PfSendMessageToVf)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t VfNumber, void *Message,
                                    uint16_t Length);                                                    // 10
    KEP_STATUS (*VfReceiveMessageFromPf)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Buffer,
                                         uint16_t *Length);                                              // 11
    KEP_STATUS (*VfGetCurrentTxQueue)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue);      // 12
    KEP_STATUS (*VfGetCurrentRxQueue)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue,
                                      uint32_t Argument);                                                // 13
    KEP_STATUS (*VfPrivateOperation14)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t, uint32_t, uint32_t,
                                       uint32_t, uint32_t);                                              // 14
    KEP_STATUS (*VfPrivateOperation15)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t, uint32_t, uint32_t,
                                       uint32_t, uint32_t);                                              // 15
    KEP_STATUS (*VfEnableQueue)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue, uint32_t Transmit);  // 16
    KEP_STATUS (*VfDisableQueue)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue, uint32_t Transmit); // 17
    KEP_STATUS (*VfAllocateTransmitResources)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount,
                                              uint32_t Size);                                            // 18
    KEP_STATUS (*VfAllocateTransmitResourcesPerQueue)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                      uint32_t Size, uint8_t Flag);                      // 19
    KEP_STATUS (*VfAllocateReceiveResources)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount,
                                             uint32_t Size);                                             // 20
    KEP_STATUS (*VfAllocateReceiveResourcesPerQueue)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                     uint32_t Size, uint8_t Flag);                       // 21
    KEP_STATUS (*VfFreeTransmitResources)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);                   // 22
    KEP_STATUS (*VfFreeTransmitResourcesPerQueue)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                  uint32_t State);                                       // 23
    KEP_STATUS (*VfFreeReceiveResources)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);                    // 24
    KEP_STATUS (*VfFreeReceiveResourcesPerQueue)(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue); // 25
    KEP_STATUS (*GetPrivateFamilyConstant)(uint32_t *Constant);                                          // 26
    KEP_STATUS (*PreserveFeatureConfiguration)(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t Length,
                                               void *Object);                                            // 27
    KEP_STATUS (*WritePhyFlashPage)(KEP_ADAPTER_HANDLE Handle, uint8_t *Data, uint32_t Page,
                                    uint32_t Length);                                                    // 28
};

static_assert(sizeof(struct _KEP_PRIVATE_FUNCTION_TABLE) == KEP_PRIVATE_FUNCTION_SLOT_COUNT * sizeof(void *),
              "29 pointer-sized slots");

[[nodiscard]] KEP_STATUS KepEnableQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Transmit);
[[nodiscard]] KEP_STATUS KepDisableQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Transmit);
[[nodiscard]] KEP_STATUS KepInitializeVirtualAdapter(KEP_ADAPTER_HANDLE Handle, uint32_t VfNumber,
                                       KEP_VIRTUAL_ADAPTER_HANDLE *VirtualAdapter, uint8_t Flag);
[[nodiscard]] KEP_STATUS KepReleaseVirtualAdapter(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);
// Length: the entry count of each of the virtual function's two queues.
[[nodiscard]] KEP_STATUS KepVfInitializeAdminQ(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint16_t Length);
[[nodiscard]] KEP_STATUS KepVfShutdownAdminQ(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);
[[nodiscard]] KEP_STATUS KepVfPrivateOperation6(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t A1, uint32_t A2, uint32_t A3,
                                  uint32_t A4, uint32_t A5);
[[nodiscard]] KEP_STATUS KepVfPrivateOperation7(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t A1, uint32_t A2, uint32_t A3,
                                  uint32_t A4, uint32_t A5);
[[nodiscard]] KEP_STATUS KepVfSendMessageToPf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Message, uint16_t Length);
[[nodiscard]] KEP_STATUS KepPfReceiveMessageFromVf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Buffer, uint16_t *Length);
[[nodiscard]] KEP_STATUS KepPfSendMessageToVf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t VfNumber, void *Message,
                                uint16_t Length);
[[nodiscard]] KEP_STATUS KepVfReceiveMessageFromPf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Buffer, uint16_t *Length);
[[nodiscard]] KEP_STATUS KepVfGetCurrentTxQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue);
[[nodiscard]] KEP_STATUS KepVfGetCurrentRxQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue, uint32_t Argument);
[[nodiscard]] KEP_STATUS KepVfPrivateOperation14(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t A1, uint32_t A2, uint32_t A3,
                                   uint32_t A4, uint32_t A5);
[[nodiscard]] KEP_STATUS KepVfPrivateOperation15(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t A1, uint32_t A2, uint32_t A3,
                                   uint32_t A4, uint32_t A5);
[[nodiscard]] KEP_STATUS KepVfEnableQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue, uint32_t Transmit);
[[nodiscard]] KEP_STATUS KepVfDisableQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue, uint32_t Transmit);
[[nodiscard]] KEP_STATUS KepVfAllocateTransmitResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount,
                                          uint32_t Size);
[[nodiscard]] KEP_STATUS KepVfAllocateTransmitResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                  uint32_t Size, uint8_t Flag);
[[nodiscard]] KEP_STATUS KepVfAllocateReceiveResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount,
                                         uint32_t Size);
[[nodiscard]] KEP_STATUS KepVfAllocateReceiveResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                 uint32_t Size, uint8_t Flag);
[[nodiscard]] KEP_STATUS KepVfFreeTransmitResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);
[[nodiscard]] KEP_STATUS KepVfFreeTransmitResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                              uint32_t State);
[[nodiscard]] KEP_STATUS KepVfFreeReceiveResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);
[[nodiscard]] KEP_STATUS KepVfFreeReceiveResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue);

// The dispatchers of slots 26-28 take a handle their callers validated.
[[nodiscard]] KEP_STATUS KepGetPrivateFamilyConstant(KEP_ADAPTER_HANDLE Handle, uint32_t *Constant);
[[nodiscard]] KEP_STATUS KepPreserveFeatureConfiguration(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t Length,
                                           void *Object);
[[nodiscard]] KEP_STATUS KepWritePhyFlashPage(KEP_ADAPTER_HANDLE Handle, uint8_t *Data, uint32_t Page, uint32_t Length);

// The family's private operation that carries the device's feature
// configuration into a word image (slot 27) as the image builders call it:
// the device-side preserve record goes through untouched; 0xC86A0003 when
// the family has none.
[[nodiscard]] KEP_STATUS _KepPreserveFeatureConfig(KEP_ADAPTER_HANDLE Adapter, uint16_t *Words, uint32_t WordCount,
                                                   void *DeviceRecord);
