// The J63 tools' command window (Tools ACI): its ownership (acquire with a
// nesting count, refresh of the ownership time stamp, release), the send on
// its registers, the common send entry with its retry of a busy firmware
// (tesk_aci_send_cmd, declared with the shared code's transport), the
// module's SendAdminQCmd operation for J63, and the texts of the ACI status
// codes.
#pragma once

#include <cstdint>

#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "tesk_j63_aci.h"

// ---- Registers of the tools' window ---------------------------------------------------------
#define TESK_TOOLS_ACI_DESC_WINDOW 0x82000u  // descriptor word i at +4*i; word 0 is the owner word
#define TESK_TOOLS_ACI_TIMESTAMP 0x8200Cu    // descriptor word 3: the ownership time stamp (seconds)
#define TESK_TOOLS_ACI_TIMESTAMP_WORD 3u
#define TESK_TOOLS_ACI_ALT_WINDOW 0x82020u   // answer of a later completion
#define TESK_TOOLS_ACI_CONTROL 0x82040u      // bits as the driver window's HICR
#define TESK_TOOLS_ACI_ENABLE 0x82044u       // bit 0: the tools' window is enabled
#define TESK_TOOLS_ACI_ENABLE_BIT 0x1u
#define TESK_TOOLS_ACI_BUFFER_WINDOW 0x81000u

// The owner word: free when its upper half (the opcode field) is 0 or
// 0xFFFF; this tool writes its marker there, and all-ones on release.
#define TESK_TOOLS_ACI_OWNER_MARKER 0x7E0A7001u
#define TESK_TOOLS_ACI_OWNER_FREE 0xFFFFFFFFu

// A stamp older than this (seconds) makes a refresh fail; another tool may
// take over once it is more than the takeover age old (or more than the
// slack in the future).
#define TESK_TOOLS_ACI_REFRESH_LIMIT_S 200u
#define TESK_TOOLS_ACI_TAKEOVER_SLACK_S 5u
#define TESK_TOOLS_ACI_TAKEOVER_LIMIT_S 210u

// Attempts of the common send while the firmware answers busy, and the
// wait between them.
#define TESK_ACI_SEND_ATTEMPTS 10u
#define TESK_ACI_SEND_RETRY_DELAY_MS 100u

// Flash modes in which no ownership is needed (blank flash).
#define TESK_J63_FLASH_MODE_BLANK 4u
#define TESK_J63_FLASH_MODE_GLOBAL_BLANK 5u

// Debug categories of the ownership and send logs.
#define TESK_DEBUG_TOOLS_ACI_ENTRY (KEP_DEBUG_INIT | KEP_DEBUG_ENTRY)

// ---- Ownership ------------------------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepTeskAcquireToolsAci(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskReleaseToolsAci(KEP_ADAPTER_HANDLE Handle);
// The refresh step of a nested acquire.
[[nodiscard]] KEP_STATUS _KepTeskRefreshToolsAciTimestamp(KEP_ADAPTER_HANDLE Handle);

// ---- Sending ----------------------------------------------------------------------------------
// One command through the tools' window, owning it for the command; buf
// may be null.
int32_t tesk_tools_aci_send_cmd(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size);
// The J63 SendAdminQCmd operation slot. Flag is not used.
[[nodiscard]] KEP_STATUS _KepTeskSendAdminQCmd(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize,
                                               void *Buffer, uint32_t BufferSize, uint8_t Flag);

// ---- Status texts -----------------------------------------------------------------------------
#define TESK_ACI_STATUS_TEXT_COUNT 30u
// The text of an ACI status code ("Unknown TESK ACI error" beyond the table).
const char *_KepTeskAciStatusText(uint32_t Code);
// The text of the last ACI status of the adapter's hardware record.
const char *_KepTeskGetLastAciStatusText(KEP_ADAPTER_HANDLE Handle);

// The tools' window held for the length of one operation and given back on
// every way out. Status() is the acquire's status (KEP_SUCCESS when held);
// with Take false nothing is taken and Status() is KEP_SUCCESS (an
// operation that needs the window on J63 only).
class TeskToolsAciHold {
public:
    explicit TeskToolsAciHold(KEP_ADAPTER_HANDLE Handle, bool Take = true)
        : m_handle(Handle), m_status(Take ? _KepTeskAcquireToolsAci(Handle) : KEP_SUCCESS), m_held(Take)
    {
    }
    ~TeskToolsAciHold()
    {
        if (m_held && m_status == KEP_SUCCESS) {
            (void)_KepTeskReleaseToolsAci(m_handle);
        }
    }
    TeskToolsAciHold(const TeskToolsAciHold &) = delete;
    TeskToolsAciHold &operator=(const TeskToolsAciHold &) = delete;
    KEP_STATUS Status() const { return m_status; }
    bool Ok() const { return m_status == KEP_SUCCESS; }

private:
    KEP_ADAPTER_HANDLE m_handle;
    KEP_STATUS m_status;
    bool m_held;
};
