// Operations of a 1-gigabit virtual-function adapter: its 16 KB register
// window with the offsets a VF decodes, the mailbox to the PF's driver, the
// VF's packet counters and the link-change check.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define OLVI_VF_REGISTER_WINDOW 0x4000u
#define OLVI_VF_MAILBOX_ACK_POLLS 500u
#define OLVI_VF_MAILBOX_ACK_POLL_MS 5u
#define OLVI_VF_MAILBOX_MSG_POLLS 501u
#define OLVI_VF_MAILBOX_MSG_POLL_MS 1u
#define OLVI_VF_GPRC 0x0F10u
#define OLVI_VF_GPTC 0x0F14u
#define OLVI_VF_GORC 0x0F18u
#define OLVI_VF_GOTC 0x0F34u
#define OLVI_VF_MPRC 0x0F3Cu
#define OLVI_VF_STATUS 0x0008u
#define OLVI_VF_STATUS_LINK_UP 0x2u

// Whether a VF decodes the register offset.
bool _KepOlviVirtIsLegalRegister(uint32_t Offset);
KEP_STATUS _KepOlviVirtReadRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
KEP_STATUS _KepOlviVirtWriteRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
// Message: a KEP_OLVI_MAILBOX_MESSAGE (its length in dwords at byte 2, the dwords from byte 4).
KEP_STATUS _KepOlviVirtSendMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message);
KEP_STATUS _KepOlviVirtReceiveMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message);
KEP_STATUS _KepOlviVirtUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive);
KEP_STATUS _KepOlviVirtGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length);
bool _KepOlviVirtHasLinkChanged(KEP_ADAPTER_HANDLE Handle);
// Forgets the link state the check remembers (one for every VF adapter).
void _KepOlviVirtResetLinkMemory();
