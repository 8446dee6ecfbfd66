// The categories of the access layer's debug print: one bit each of the
// 32-bit mask a line carries (KepDebugPrint) and of the masks that enable
// lines (the current debug mask, the SDK mask that MOX_DEBUG_LOG sets). Every
// layer of both programs prints under these; a line of several categories
// joins them with |.
#pragma once

#define KEP_DEBUG_APPLICATION 0x00000001u   // application prints
#define KEP_DEBUG_MAC_READ 0x00000002u      // MAC register reads
#define KEP_DEBUG_MAC_WRITE 0x00000004u     // MAC register writes
#define KEP_DEBUG_TX_SETUP 0x00000008u      // transmit set-up flow
#define KEP_DEBUG_RX_SETUP 0x00000010u      // receive set-up flow
#define KEP_DEBUG_TXRX_LOOP 0x00000020u     // transmit/receive looping flow
#define KEP_DEBUG_SHARED_CODE 0x00000040u   // the families' shared code
#define KEP_DEBUG_PHY_READ 0x00000080u      // PHY register reads
#define KEP_DEBUG_PHY_WRITE 0x00000100u     // PHY register writes
#define KEP_DEBUG_INIT 0x00000200u          // initialization flow
#define KEP_DEBUG_RELEASE 0x00000400u       // adapter release flow
#define KEP_DEBUG_RESET 0x00000800u         // adapter reset flow
#define KEP_DEBUG_LINK_RESET 0x00001000u    // link reset flow
#define KEP_DEBUG_GET_LINK 0x00002000u      // get-link flow
#define KEP_DEBUG_OS 0x00004000u            // OS-specific trace
#define KEP_DEBUG_APP_TRACE 0x00008000u     // application function trace
#define KEP_DEBUG_ENTRY 0x00010000u         // SDK function trace ("Entering ...")
#define KEP_DEBUG_KERNEL 0x00020000u        // kernel-level debug
#define KEP_DEBUG_EEPROM 0x00040000u        // EEPROM access flow
#define KEP_DEBUG_FLASH 0x00080000u         // flash access flow
#define KEP_DEBUG_DIAG 0x00100000u          // diagnostic test debug
#define KEP_DEBUG_MEMORY 0x00200000u        // memory allocation debug
#define KEP_DEBUG_BUS_SCAN 0x00400000u      // bus scan flow
#define KEP_DEBUG_FAILURE 0x00800000u       // diagnostic failures
#define KEP_DEBUG_TIMESYNC_SV 0x01000000u   // timesync SV test logs
#define KEP_DEBUG_USER 0x80000000u          // reserved for the user
