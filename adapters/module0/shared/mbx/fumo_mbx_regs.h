// Registers and message words of the PF/VF mailbox of the 1-gigabit
// server family (Q61, Q73 and Q74) and its virtual functions.
#pragma once

#include <cstdint>

// PF side: per-VF control, the VF's message buffer, the interrupt cause and
// the VF reset events.
#define FUMO_P2VMAILBOX(n) (0x0C00u + 4u * (n))
#define FUMO_P2VMAILBOX_STS 0x1u            // message sent
#define FUMO_P2VMAILBOX_ACK 0x2u
#define FUMO_P2VMAILBOX_PFU 0x8u            // the PF owns the buffer
#define FUMO_VMBMEM(n) (0x0800u + 0x40u * (n))
#define FUMO_MBVFICR 0x0C80u                // bit n message, bit 16 + n acknowledge
#define FUMO_MBVFICR_ACK_SHIFT 16u
#define FUMO_VFLRE 0x0C88u                  // bit n: VF n was reset

// VF side.
#define FUMO_V2PMAILBOX 0x0C40u
#define FUMO_V2PMAILBOX_REQ 0x1u            // message sent
#define FUMO_V2PMAILBOX_ACK 0x2u
#define FUMO_V2PMAILBOX_VFU 0x4u            // the VF owns the buffer
#define FUMO_V2PMAILBOX_PFSTS 0x10u         // the PF sent a message
#define FUMO_V2PMAILBOX_PFACK 0x20u         // the PF acknowledged
#define FUMO_V2PMAILBOX_RSTI 0x40u          // PF reset in progress
#define FUMO_V2PMAILBOX_RSTD 0x80u          // PF reset done
#define FUMO_V2PMAILBOX_R2C_BITS 0xB0u      // the sticky bits: cleared when read
#define FUMO_VF_VMBMEM 0x0800u
#define FUMO_VF_CTRL 0x0000u
#define FUMO_VF_CTRL_RST 0x04000000u
#define FUMO_VF_STATUS 0x0008u
#define FUMO_VF_STATUS_FD 0x1u
#define FUMO_VF_STATUS_LU 0x2u
#define FUMO_VF_STATUS_SPEED_100 0x40u
#define FUMO_VF_STATUS_SPEED_1000 0x80u

#define FUMO_VFMAILBOX_SIZE 16u             // dwords
#define FUMO_MBX_LOCK_TRIES 11u
#define FUMO_VF_INIT_TIMEOUT 200u           // reset checks, 5 us apart
#define FUMO_VF_MBX_INIT_TIMEOUT 2000u      // poll limit after a VF reset
#define FUMO_VF_MBX_INIT_DELAY 500u         // poll interval, us

// Message word 0: type in bits 15-0, argument in 23-16, flags in 31-29.
#define FUMO_VT_MSGTYPE_ACK 0x80000000u
#define FUMO_VT_MSGTYPE_NACK 0x40000000u
#define FUMO_VT_MSGTYPE_CTS 0x20000000u
#define FUMO_VT_MSGINFO_SHIFT 16u
#define FUMO_VT_MSGINFO_MASK 0x00FF0000u
#define FUMO_VF_RESET 0x01u
#define FUMO_VF_SET_MAC_ADDR 0x02u
#define FUMO_VF_SET_MULTICAST 0x03u
#define FUMO_VF_SET_MULTICAST_OVERFLOW 0x00800000u
#define FUMO_VF_SET_VLAN 0x04u
#define FUMO_VF_SET_LPE 0x05u
#define FUMO_VF_SET_PROMISC 0x06u
#define FUMO_VF_MAX_MULTICAST 30u
#define FUMO_VF_RESET_REPLY_DWORDS 3u
