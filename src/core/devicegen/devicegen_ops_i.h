// Generic operations shared by the families: MSI and MSI-X discovery and the
// MSI-X table, register access through a configuration-space window, OTP
// memory, the PCI Express serial number, the Shadow RAM image copy, the
// register backends, the default IPsec table, the transmit-buffer pool,
// descriptors and small utilities.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

#define KEP_TRANSMIT_BUFFER_NONE 0xFFFFFFFFu
#define KEP_IPSEC_SA_ENTRY_SIZE 56u
#define KEP_OFFLOAD_PARAMETER_DEFAULT 560u

// ---- MSI, MSI-X and the serial number --------------------------------------------

[[nodiscard]] KEP_STATUS _KepGenericGetMsiConfiguration(KEP_ADAPTER_HANDLE Handle, uint32_t *CapabilityOffset, bool *Present);
[[nodiscard]] KEP_STATUS _KepGenericGetMsixConfiguration(KEP_ADAPTER_HANDLE Handle, uint32_t *VectorMask, uint64_t *TableBar,
                                           uint32_t *TableOffset, uint32_t *CapabilityOffset, bool *Present);
[[nodiscard]] KEP_STATUS _KepGenericReadMsixTable32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepGenericWriteMsixTable32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex, uint32_t Value);
// Serial: a buffer of 8 bytes, or a u64.
[[nodiscard]] KEP_STATUS _KepGenericReadSerialNumber(KEP_ADAPTER_HANDLE Handle, void *SerialNumber);

// ---- Registers through configuration space ---------------------------------------------

// Sets the window's address and data register dwords and its enable bit
// (and prepares its mutex); the families call it before installing the two
// accessors below.
void _KepSetConfigSpaceRegisterWindow(KEP_ADAPTER_HANDLE Handle, uint32_t AddressIndex, uint32_t DataIndex,
                                      uint32_t EnableBit);
[[nodiscard]] KEP_STATUS _KepReadMacRegister32ThroughConfigSpace(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepWriteMacRegister32ThroughConfigSpace(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Value);

// ---- OTP memory (the geometry is the OTP information of the family's detection) -------

[[nodiscard]] KEP_STATUS _KepGetOtpSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
// Size: room of Buffer in, bytes read out; LockCount: room of LockBuffer in,
// lock bytes stored out (one per lock block, 1 locked).
[[nodiscard]] KEP_STATUS _KepReadOtp(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Size, void *LockBuffer,
                       uint32_t *LockCount);
// Size: bytes of Data in, bytes written out; LocksWritten: flags in
// LockFlags in, lock flags written out.
[[nodiscard]] KEP_STATUS _KepWriteOtp(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t *Size, void *LockFlags,
                        uint32_t *LocksWritten);
// Length of the first run of free (all-zero, unlocked) space.
[[nodiscard]] KEP_STATUS _KepGetAvailableOtpSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);

// ---- Register backends of the families' shared code ----------------------------------

// PHY register (Page << 5 | Register & 0x1F), cut to 16 bits.
[[nodiscard]] KEP_STATUS KepReadPagedPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepWritePagedPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t Value);
// The register's value; 0 when the read fails.
uint32_t KepReadMacRegister32Value(KEP_ADAPTER_HANDLE Handle, uint32_t Register);
// Register (low half) and Register + 4 (high half), each 0 when its read fails.
uint64_t KepReadMacRegister64Value(KEP_ADAPTER_HANDLE Handle, uint32_t Register);

// ---- Default IPsec configuration ------------------------------------------------------

#define KEP_DEFAULT_IPSEC_SA_KEY_WORDS 4u
// The key of the default test security association (a setting of its own).
extern const uint32_t kDefaultIpsecSaKey[KEP_DEFAULT_IPSEC_SA_KEY_WORDS];
// Installs a table of the adapter's SA capacity whose first entry is the
// test security association; 0 when no table can be built.
[[nodiscard]] KEP_STATUS KepSetDefaultIpsecConfiguration(KEP_ADAPTER_HANDLE Handle);

// ---- Shadow RAM, packet context, offload, utilities -------------------------------------

// Flash write enable and disable of a family whose flash needs neither:
// nothing to do, success.
[[nodiscard]] KEP_STATUS _KepGenericFlashWriteEnable(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepGenericFlashWriteDisable(KEP_ADAPTER_HANDLE Handle);

[[nodiscard]] KEP_STATUS _KepGenericWriteShadowRamImageToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                                  uint8_t CopyFirstThree, uint16_t *Buffer, uint32_t BufferWords);
[[nodiscard]] KEP_STATUS KepGetPacketContextInfo(KEP_ADAPTER_HANDLE Handle, uint8_t *Context);
uint8_t KepGetCurrentIpsecSa(KEP_ADAPTER_HANDLE Handle, uint8_t *Entry);
[[nodiscard]] KEP_STATUS KepSetCurrentIpsecSa(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint8_t *Entry);
void KepSetDefaultOffloadSetting(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepDeriveMacAddress(const uint8_t *MacAddress, uint32_t Index, uint8_t *Out);
void KepStringToUpper(char *Text);

// ---- Descriptors, firmware load, configuration words --------------------------------------

// Types below 4 are 16 bytes long, the others 32.
void *KepReadDescriptor(void *Descriptor, void *LocalBuffer, uint32_t Type, bool Direct);
[[nodiscard]] KEP_STATUS KepWriteDescriptor(void *Descriptor, void *LocalBuffer, uint32_t Type, bool Direct);
void *KepConvertDescriptorByteOrder(void *Buffer, uint32_t Length);
void KepPrintDescriptor(const void *Descriptor, uint32_t Type);
// The 1-gigabit firmware-load slot: a null image gives 1.
[[nodiscard]] KEP_STATUS KepLoadFirmware(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t A1, uint32_t A2, uint32_t A3,
                           uint32_t A4, uint32_t A5);
// The 16-bit word at a byte offset of the PCI Express space (0 on failure).
uint16_t KepReadPciExConfigWord(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset);
[[nodiscard]] KEP_STATUS KepWritePciExConfigWord(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, uint16_t Value);

// ---- Transmit-buffer pool ------------------------------------------------------------------

typedef struct {
    uint64_t PhysicalAddress;
    uint64_t VirtualAddress;
    uint32_t ReferenceCount;
    uint32_t Owner;  // transmit queue + 1; 0 free
} KEP_TRANSMIT_BUFFER;

[[nodiscard]] KEP_STATUS _KepAllocateTransmitBuffers(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint32_t Size, uint32_t Alignment);
[[nodiscard]] KEP_STATUS _KepFreeTransmitBuffers(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] uint32_t KepAcquireTransmitBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS KepAddTransmitBufferReference(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Queue);
[[nodiscard]] KEP_STATUS KepReleaseTransmitBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t *Index, uint32_t Queue);
[[nodiscard]] KEP_STATUS KepResetTransmitBuffers(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepCountFreeTransmitBuffers(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepGetAvailableTransmitResourcesOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);

// Transmit rings over the pool. A ring's BufferIndexes hold the pool buffer of
// each descriptor or KEP_TRANSMIT_BUFFER_NONE.
// Gives descriptor Index's pool buffer back; the descriptor then holds none.
void KepReleaseDescriptorBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t *BufferIndexes, uint32_t Index, uint32_t Queue);
// Head - Tail - 1 modulo Count, logged under DebugMask.
uint32_t KepFreeDescriptorsBetween(uint32_t Head, uint32_t Tail, uint32_t Count, uint32_t DebugMask);
// Walks back from Head over at most Free descriptors, releasing their pool
// buffers, and stops at the first that holds none.
void KepReleaseDescriptorsBefore(KEP_ADAPTER_HANDLE Handle, uint32_t *BufferIndexes, uint32_t Count, uint32_t Head,
                                 uint32_t Free, uint32_t Queue);
// The head the device wrote into a 4-byte write-back word.
uint32_t KepReadHeadWriteBack(const void *Word);

// Test support: the DMA allocator the pool uses (null restores the OS one).
typedef void *(*KEP_DMA_ALLOCATOR)(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Size, uint32_t Alignment,
                                   uint64_t *PhysicalAddress);
typedef void (*KEP_DMA_RELEASER)(KEP_ADAPTER_STRUCTURE *Adapter, void *Address);
void _KepSetTransmitBufferAllocatorForTest(KEP_DMA_ALLOCATOR Allocate, KEP_DMA_RELEASER Release);
