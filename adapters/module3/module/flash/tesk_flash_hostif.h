// The J47 family's flash commands to the management firmware's host
// interface (read, write, erase, authenticate a module, apply firmware,
// read the update behaviour), the 1,792-byte command buffer they share, and
// the flash ownership each command takes unless its caller holds it.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "tesk_host_if.h"
#include "tesk_type.h"

// Command codes.
#define TESK_HI_CMD_FLASH_WRITE 0x32u
#define TESK_HI_CMD_AUTHENTICATE_MODULE 0x34u
#define TESK_HI_CMD_FLASH_ERASE 0x35u
#define TESK_HI_CMD_READ_UPDATE_BEHAVIOR 0x39u

// The data lengths in the header (the write's is data + 8, 16-bit big-endian
// in bytes 1-2).
#define TESK_HI_FLASH_READ_DATA_LENGTH 6u
#define TESK_HI_FLASH_ERASE_DATA_LENGTH 5u
#define TESK_HI_AUTHENTICATE_DATA_LENGTH 1u
#define TESK_HI_FLASH_WRITE_LENGTH_EXTRA 8u

// Offsets inside a flash command: address (32-bit big-endian), byte count
// (16-bit big-endian), two pad bytes, data (write) or reply data (read).
#define TESK_HI_FLASH_ADDRESS 4u
#define TESK_HI_FLASH_COUNT 8u
#define TESK_HI_FLASH_ERASE_SECTORS 8u
#define TESK_HI_FLASH_DATA 12u
#define TESK_HI_AUTHENTICATE_MODULE_ID 4u
#define TESK_HI_UPDATE_BEHAVIOR 4u

// Lengths sent and time-outs.
#define TESK_HI_FLASH_ERASE_LENGTH 12u
#define TESK_HI_AUTHENTICATE_LENGTH 8u
#define TESK_HI_UPDATE_BEHAVIOR_LENGTH 8u
#define TESK_HI_FLASH_TIMEOUT_MS 500u
#define TESK_HI_FLASH_ERASE_TIMEOUT_MS 1000u
#define TESK_HI_AUTHENTICATE_TIMEOUT_MS 5000u
#define TESK_HI_UPDATE_BEHAVIOR_TIMEOUT_MS 5000u

// A read or write carries at most this many bytes.
#define TESK_HI_FLASH_CHUNK_BYTES 1024u
// Only the low bits of a read reply's status byte are its status.
#define TESK_HI_READ_STATUS_MASK 0x0Fu

// Erase units.
#define TESK_HI_SECTOR_BYTES 0x1000u
#define TESK_HI_ERASE_SECTORS_LARGE 3u
#define TESK_HI_ERASE_SECTORS_SMALL 1u

// The firmware reset counter the apply command makes grow.
#define TESK_FWRESETCNT 0x15F40u

// The command buffer: 1,792 bytes, filled with 0xFF before each command,
// the header in its first four bytes. Ok() is false when it could not be
// allocated.
class TeskHostIfBuffer {
public:
    TeskHostIfBuffer();
    ~TeskHostIfBuffer();
    TeskHostIfBuffer(const TeskHostIfBuffer &) = delete;
    TeskHostIfBuffer &operator=(const TeskHostIfBuffer &) = delete;

    bool Ok() const { return m_dwords != nullptr; }
    uint32_t *Dwords() { return m_dwords; }
    // 0xFF everywhere, then command, length byte, reserved 0 and the
    // no-checksum byte.
    void Start(uint8_t Command, uint8_t Length);
    uint8_t Byte(uint32_t Index) const;
    void SetByte(uint32_t Index, uint8_t Value);
    void SetBigEndian16(uint32_t Index, uint16_t Value);
    void SetBigEndian32(uint32_t Index, uint32_t Value);
    void CopyIn(uint32_t Index, const uint8_t *Data, uint32_t Count);
    void CopyOut(uint32_t Index, uint8_t *Data, uint32_t Count) const;

private:
    uint32_t *m_dwords;
};

// Takes flash ownership for one command unless the adapter already holds
// it, and gives back only what it took. For reading, either ownership
// flag counts as held; for writing, the write flag.
class TeskFlashOwnershipScope {
public:
    TeskFlashOwnershipScope(KEP_ADAPTER_HANDLE Handle, bool ForWrite);
    ~TeskFlashOwnershipScope();
    TeskFlashOwnershipScope(const TeskFlashOwnershipScope &) = delete;
    TeskFlashOwnershipScope &operator=(const TeskFlashOwnershipScope &) = delete;

    // The status of taking it (0 when it was already held).
    KEP_STATUS Status() const { return m_status; }
    bool Taken() const { return m_taken; }
    // Gives back what was taken now; later calls and the destructor do
    // nothing more.
    KEP_STATUS Release();

private:
    KEP_ADAPTER_HANDLE m_handle;
    bool m_taken = false;
    KEP_STATUS m_status = KEP_SUCCESS;
};

// The commands. Each answers true when the command was sent and the
// firmware answered status 1. The buffer is the caller's.
bool _KepTeskHostIfReadChunk(tesk_hw *Hw, TeskHostIfBuffer &Buffer, uint32_t Offset, uint32_t Count,
                             uint8_t *Data);
bool _KepTeskHostIfWriteChunk(tesk_hw *Hw, TeskHostIfBuffer &Buffer, uint32_t Offset, uint32_t Count,
                              const uint8_t *Data);
bool _KepTeskHostIfEraseSectors(tesk_hw *Hw, TeskHostIfBuffer &Buffer, uint32_t Offset, uint8_t Sectors);
bool _KepTeskHostIfAuthenticateModule(tesk_hw *Hw, TeskHostIfBuffer &Buffer, uint8_t ModuleId);
// Sent without waiting for a reply: true when it was sent.
bool _KepTeskHostIfApplyFirmware(tesk_hw *Hw, TeskHostIfBuffer &Buffer);

// The record and the hardware of a handle that names a 10-gigabit adapter,
// or null.
KEP_ADAPTER_STRUCTURE *_KepTeskHostIfAdapter(KEP_ADAPTER_HANDLE Handle);
