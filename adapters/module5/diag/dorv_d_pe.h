// The 40-gigabit module's protocol-engine entry points that the family's
// RDMA tests call: whether the engine is enabled, and the per-VSI switches
// that open the engine and the VSI loopback to it.
#pragma once

#include <cstdint>

#include "kepadapter.h"

// VSIs the per-VSI switches cover.
#define DORV_PE_VSI_COUNT 384u

// False when Check is false; otherwise bit 0 of the engine's enable register.
bool _KepDorvIsProtocolEngineEnabled(KEP_ADAPTER_HANDLE Handle, bool Check);
// RDMA (bit 1) and the UDA bits (2, 3 and 5) of a VSI's engine register,
// each set or cleared; 1 for a VSI beyond the table.
KEP_STATUS _KepDorvEnableProtocolEngineForVsi(KEP_ADAPTER_HANDLE Handle, uint16_t Vsi, bool Rdma, bool Uda);
// Bit 20 of a VSI's loopback register set or cleared; 1 for a VSI beyond the table.
KEP_STATUS _KepDorvEnableVsiLoopback(KEP_ADAPTER_HANDLE Handle, uint16_t Vsi, bool Enable);

struct dorviw_sc_dev;
// The engine's device record of an adapter: the adapter interface's RDMA
// record (null without one).
dorviw_sc_dev *_KepDorvPeDevice(KEP_ADAPTER_HANDLE Handle);
// The FPM commit and query buffers (128 bytes each) and the shared code's
// device initialization (HMC function = the PCI function); a failure frees
// both buffers.
KEP_STATUS _KepDorvInitializeProtocolEngineSharedCodeDevice(KEP_ADAPTER_HANDLE Handle, bool Pf);
// Frees the FPM buffers and clears their addresses; 0.
KEP_STATUS _KepDorvFreeProtocolEngineSharedCodeDevice(KEP_ADAPTER_HANDLE Handle);
// The control queue pair: 4 send elements, initialized and started.
KEP_STATUS _KepDorvInitializePeControlQueuePair(KEP_ADAPTER_HANDLE Handle);
// Stops the control queue pair and frees its memory; the queue is kept when the stop fails.
KEP_STATUS _KepDorvDestroyPeControlQueuePair(KEP_ADAPTER_HANDLE Handle);
// The control completion queue: 4 entries of 64 bytes, set up and started.
KEP_STATUS _KepDorvInitializePeControlCompletionQueue(KEP_ADAPTER_HANDLE Handle);
// The completion event queue 0 (Count 1..0x1FFFF, else 1), created and waited for.
KEP_STATUS _KepDorvInitializePeControlCompletionEventQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Count);
// The asynchronous event queue (Count 1..0x7FFFF, else 1), created and waited for.
KEP_STATUS _KepDorvInitializePeAsynchronousEventQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Count);
// Each destroy: 0xC86A1005 without the queue, 0xC86A1004 when its stop
// fails (the queue is then kept), else the queue's memory is freed.
KEP_STATUS _KepDorvDestroyPeAsynchronousEventQueue(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepDorvDestroyPeControlCompletionEventQueue(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepDorvDestroyPeControlCompletionQueuePair(KEP_ADAPTER_HANDLE Handle);
// The host-memory cache: object counts for 128 queue pairs, every object
// type with a count created, the static pages announced, the PBLE pool set
// up with one 4 KB chunk taken. A failure frees what was made.
KEP_STATUS _KepDorvAllocateHmcForProtocolEngine(KEP_ADAPTER_HANDLE Handle);
// Deletes the objects and frees the cache's records; 1 without a cache.
KEP_STATUS _KepDorvFreeHmcForProtocolEngine(KEP_ADAPTER_HANDLE Handle);
// Brings the engine up on a VSI: the shared-code device, the VSI's engine
// and loopback switches, the CQP, the host-memory cache, the CCQ, CEQ 0
// and the AEQ. A failing step returns its status after its message, with
// the steps before it undone in reverse order.
KEP_STATUS _KepDorvInitializeProtocolEngine(KEP_ADAPTER_HANDLE Handle, uint16_t Vsi, bool Pf);
// Tears down what exists: AEQ, CEQ, CCQ, cache, CQP, then the device.
KEP_STATUS _KepDorvReleaseProtocolEngine(KEP_ADAPTER_HANDLE Handle);
