// Loopback modes of the 10-gigabit module: detection of the mode a port is
// in, the apply and clear sequence of each mode per generation, and the
// 8-bit analog registers of the older MACs the sequences reach, and the
// packet-buffer windows.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// Unpaged analog register access through the shared code (1 for a bad
// handle or a null output).
[[nodiscard]] KEP_STATUS _KepTeskReadAnalogRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepTeskWriteAnalogRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint8_t Value);
// The paged slot entries: on the J23 and later analog register 1 selects
// the page (0-14) under the MAC-register semaphore.
KEP_STATUS _KepTeskReadAnalogRegister8(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint8_t *Value);
KEP_STATUS _KepTeskWriteAnalogRegister8(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint8_t Value);

// The loopback mode the port is in (KEP_LOOPBACK_*), 0 when none is found.
[[nodiscard]] KEP_STATUS _KepTeskGetLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode);
// Puts the port into the mode the link settings ask for, clearing the
// current one first; nothing when it is already in it.
[[nodiscard]] KEP_STATUS _KepTeskApplyLoopbackSettings(KEP_ADAPTER_HANDLE Handle, const KEP_LINK_SETTINGS *Settings);
[[nodiscard]] KEP_STATUS _KepTeskApplyLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
[[nodiscard]] KEP_STATUS _KepTeskRevertLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);

// Packet-buffer windows (tesk_i_fifo_window.cpp): dword index in, 1 for a
// null output or an index at or beyond the packet buffers' size. The J21
// has a 16-byte receive window, the others a 32-byte one.
KEP_STATUS _KepTeskReadFifo32(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value);
KEP_STATUS _KepTeskWriteFifo32(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value);
KEP_STATUS _KepTeskReadFifo32J21(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value);
KEP_STATUS _KepTeskWriteFifo32J21(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value);

// Line loopback (J21, J23): PHY type 2 through PHY register 0 of MMD 4,
// the others through 0x42B8 bit 11 (refused while another loopback is on).
KEP_STATUS _KepTeskSetLineLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable);

// Register access through PCI configuration space (tesk_i_csr_window.cpp):
// the window's set-up (0xC86A2014 up to J23) and the check that the device
// answers through it.
[[nodiscard]] KEP_STATUS _KepTeskConfigureCsrAccessViaPciIo(KEP_ADAPTER_HANDLE Handle);
bool _KepTeskIsCsrAccessViaPciIoAllowed(KEP_ADAPTER_HANDLE Handle);
