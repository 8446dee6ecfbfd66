// The PCI Express MSI side of the families' interrupt tests: switching the
// function between MSI and MSI-X in configuration space, and the generic
// MSI test, which raises each selected cause and checks the message it
// delivers.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kepstatus.h"

// The bits of a capability's first dword that enable MSI and MSI-X.
#define BROX_MSI_ENABLE 0x00010000u
#define BROX_MSIX_ENABLE 0x80000000u
// The data word of the MSI test's message.
#define BROX_MSI_TEST_MESSAGE 0xBEEFu

// With Switch set: MSI on and MSI-X off (MsiFirst), or MSI off and MSI-X
// on; the control dwords as they were go to SavedMsi and SavedMsix when
// given. With Switch clear the given saved dwords are written back. Each
// write is read back and retried up to five times. Always 0.
KEP_STATUS _BroxSelectMsiMode(BROX_ADAPTER_NODE *Node, bool MsiFirst, bool Switch, uint32_t *SavedMsi,
                              uint32_t *SavedMsix);

// Raises each cause whose byte in Causes is non-zero through the cause-set
// register with MSI on and the message aimed at the node's MSI page, and
// checks that the cause register shows it and the page received 0xBEEF;
// the capability is restored afterwards. 0 or 0xC86B8002.
KEP_STATUS _BroxGenericTestMsiInterrupts(BROX_ADAPTER_NODE *Node, uint32_t CauseRead, uint32_t CauseSet,
                                         uint32_t MaskClear, uint32_t MaskSet, const uint8_t Causes[32]);

// The MSI-X table set-up of the families' MSI-X tests, over the node's
// vectors (MsixVectorCount, MsixVectors). With Program set each vector's
// four table dwords go to Save (vector v's dword d at 4v + d; the caller
// gives room for the vectors in use), then each entry is aimed at its
// vector's message slot (address low, high), with the data the test waits
// for (the vector's clear mask) and unmasked (0), and every vector's slot
// is cleared (4 bytes). With Program clear the saved dwords go back,
// vector control (dword 3) first so that the entry is masked again before
// its address changes, then dwords 0, 1 and 2. 1 µs after each access.
void _BroxSetupMsixTable(BROX_ADAPTER_NODE *Node, uint32_t *Save, bool Program);
// The first Count vectors in turn: masked, raised through CauseSet, the
// pending register read and logged under PendingName, unmasked, and the
// message judged; the first failure logs the vector's state and stops.
// The number of vectors whose message arrived.
uint32_t _BroxRunMaskedMsixVectors(BROX_ADAPTER_NODE *Node, uint32_t Count, uint32_t CauseSet,
                                   uint32_t PendingRegister, const char *PendingName);

// The register helpers the interrupt tests share: a MAC register write
// followed by a wait of WaitMicroseconds, and a MAC register read that
// gives 0 when it fails.
void _BroxWriteTestRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Value,
                            uint32_t WaitMicroseconds = 1);
uint32_t _BroxReadTestRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register);
