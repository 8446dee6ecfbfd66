// The J47 family's host-interface flash commands: the shared command
// buffer, the ownership each command runs under, one builder and sender a
// command, the host-interface module ids, the module authentication (and
// the firmware apply after it) and the update behaviour.
#include "tesk_flash_hostif.h"

#include <cstring>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "tesk_api.h"
#include "tesk_flash.h"
#include "tesk_i.h"

namespace {


constexpr uint8_t kFillByte = 0xFF;
constexpr uint8_t kReserved = 0;

// Apply-firmware: header only, no wait for an answer.
constexpr uint32_t kApplyLength = TESK_HI_HDR_SIZE;
constexpr uint32_t kApplyTimeoutMs = 0;

// The firmware's reset counter is polled this often, this far apart, after
// the apply command; a grown counter is followed by a settling wait.
constexpr uint32_t kResetPolls = 200;
constexpr uint32_t kResetPollMs = 1;
constexpr uint32_t kAppliedSettleMs = 1000;

// Update behaviour answered when it cannot be read.
constexpr uint8_t kBehaviorUnknown = 1;

// Host-interface module id of every module not listed.
constexpr uint8_t kHostIfModuleNone = 0;

struct HOST_IF_MODULE_ROW {
    uint32_t Module;
    uint8_t HostIfId;
};

const HOST_IF_MODULE_ROW kHostIfModules[] = {
    {TESK_FLASH_MODULE_SHADOW_RAM, 0xFF},
    {TESK_FLASH_MODULE_OPTION_ROM, 0xFE},
    {TESK_FLASH_MODULE_PHY, 5},
    {TESK_FLASH_MODULE_J47_SMALL_12, 6},
    {TESK_FLASH_MODULE_FIRMWARE, 1},
    {TESK_FLASH_MODULE_J47_SMALL_22, 4},
};

// Rounds a length sent up to whole dwords: the mailbox takes dwords, and
// the header's own length says how much of it is data.
uint32_t DwordLength(uint32_t Length) { return (Length + 3u) & ~3u; }

// Sends and checks the answer through the status of the last command.
bool SendForStatus(tesk_hw *Hw, TeskHostIfBuffer &Buffer, uint32_t Length, uint32_t TimeoutMs)
{
    if (tesk_host_interface_command(Hw, Buffer.Dwords(), DwordLength(Length), TimeoutMs, false) != TESK_SUCCESS) {
        return false;
    }
    uint8_t status = 0;
    return tesk_get_hi_status(Hw, &status) == TESK_SUCCESS;
}

} // namespace

// ---- Buffer ---------------------------------------------------------------------------------

TeskHostIfBuffer::TeskHostIfBuffer()
    : m_dwords(static_cast<uint32_t *>(KEP_ALLOCATE(TESK_HI_MAX_BLOCK_BYTE_LENGTH)))
{
}

TeskHostIfBuffer::~TeskHostIfBuffer()
{
    if (m_dwords != nullptr) {
        KEP_FREE(m_dwords);
    }
}

void TeskHostIfBuffer::Start(uint8_t Command, uint8_t Length)
{
    std::memset(m_dwords, kFillByte, TESK_HI_MAX_BLOCK_BYTE_LENGTH);
    SetByte(TESK_HI_HDR_CMD, Command);
    SetByte(TESK_HI_HDR_BUF_LEN, Length);
    SetByte(TESK_HI_HDR_STATUS, kReserved);
    SetByte(TESK_HI_HDR_CHECKSUM, TESK_HI_CHECKSUM_NONE);
}

uint8_t TeskHostIfBuffer::Byte(uint32_t Index) const { return tesk_hi_get_byte(m_dwords, Index); }

void TeskHostIfBuffer::SetByte(uint32_t Index, uint8_t Value) { tesk_hi_set_byte(m_dwords, Index, Value); }

void TeskHostIfBuffer::SetBigEndian16(uint32_t Index, uint16_t Value)
{
    SetByte(Index, static_cast<uint8_t>(Value >> 8));
    SetByte(Index + 1, static_cast<uint8_t>(Value));
}

void TeskHostIfBuffer::SetBigEndian32(uint32_t Index, uint32_t Value)
{
    SetBigEndian16(Index, static_cast<uint16_t>(Value >> 16));
    SetBigEndian16(Index + 2, static_cast<uint16_t>(Value));
}

void TeskHostIfBuffer::CopyIn(uint32_t Index, const uint8_t *Data, uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        SetByte(Index + i, Data[i]);
    }
}

void TeskHostIfBuffer::CopyOut(uint32_t Index, uint8_t *Data, uint32_t Count) const
{
    for (uint32_t i = 0; i < Count; i++) {
        Data[i] = Byte(Index + i);
    }
}

// ---- Ownership ------------------------------------------------------------------------------

TeskFlashOwnershipScope::TeskFlashOwnershipScope(KEP_ADAPTER_HANDLE Handle, bool ForWrite) : m_handle(Handle)
{
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    // Write ownership covers reading too: taking read ownership over it
    // would drop the caller's write ownership.
    const bool held = ForWrite ? info.WriteOwnershipHeld != 0
                               : (info.ReadOwnershipHeld != 0 || info.WriteOwnershipHeld != 0);
    if (held) {
        return;
    }
    m_status = KepAcquireFlashOwnership(Handle, ForWrite);
    m_taken = m_status == KEP_SUCCESS;
}

TeskFlashOwnershipScope::~TeskFlashOwnershipScope() { (void)Release(); }

KEP_STATUS TeskFlashOwnershipScope::Release()
{
    if (!m_taken) {
        return KEP_SUCCESS;
    }
    m_taken = false;
    return KepReleaseFlashOwnership(m_handle);
}

KEP_ADAPTER_STRUCTURE *_KepTeskHostIfAdapter(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return nullptr;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    return adapter->AdapterInterface != nullptr ? adapter : nullptr;
}

// ---- Commands -------------------------------------------------------------------------------

bool _KepTeskHostIfReadChunk(tesk_hw *Hw, TeskHostIfBuffer &Buffer, uint32_t Offset, uint32_t Count, uint8_t *Data)
{
    Buffer.Start(TESK_HI_CMD_FLASH_READ, TESK_HI_FLASH_READ_DATA_LENGTH);
    Buffer.SetBigEndian32(TESK_HI_FLASH_ADDRESS, Offset);
    Buffer.SetBigEndian16(TESK_HI_FLASH_COUNT, static_cast<uint16_t>(Count));
    if (tesk_host_interface_command(Hw, Buffer.Dwords(), TESK_HI_MAX_BLOCK_BYTE_LENGTH, TESK_HI_FLASH_TIMEOUT_MS,
                                    true) != TESK_SUCCESS) {
        return false;
    }
    // The upper bits of the read reply's status byte extend its length.
    if ((Buffer.Byte(TESK_HI_HDR_STATUS) & TESK_HI_READ_STATUS_MASK) != TESK_HI_STATUS_SUCCESS) {
        return false;
    }
    Buffer.CopyOut(TESK_HI_FLASH_DATA, Data, Count);
    return true;
}

bool _KepTeskHostIfWriteChunk(tesk_hw *Hw, TeskHostIfBuffer &Buffer, uint32_t Offset, uint32_t Count,
                              const uint8_t *Data)
{
    Buffer.Start(TESK_HI_CMD_FLASH_WRITE, 0);
    // The write's length is 16-bit big-endian over bytes 1 and 2.
    Buffer.SetBigEndian16(TESK_HI_HDR_BUF_LEN, static_cast<uint16_t>(Count + TESK_HI_FLASH_WRITE_LENGTH_EXTRA));
    Buffer.SetBigEndian32(TESK_HI_FLASH_ADDRESS, Offset);
    Buffer.SetBigEndian16(TESK_HI_FLASH_COUNT, static_cast<uint16_t>(Count));
    Buffer.CopyIn(TESK_HI_FLASH_DATA, Data, Count);
    return SendForStatus(Hw, Buffer, Count + TESK_HI_FLASH_DATA, TESK_HI_FLASH_TIMEOUT_MS);
}

bool _KepTeskHostIfEraseSectors(tesk_hw *Hw, TeskHostIfBuffer &Buffer, uint32_t Offset, uint8_t Sectors)
{
    Buffer.Start(TESK_HI_CMD_FLASH_ERASE, TESK_HI_FLASH_ERASE_DATA_LENGTH);
    Buffer.SetBigEndian32(TESK_HI_FLASH_ADDRESS, Offset);
    Buffer.SetByte(TESK_HI_FLASH_ERASE_SECTORS, Sectors);
    return SendForStatus(Hw, Buffer, TESK_HI_FLASH_ERASE_LENGTH, TESK_HI_FLASH_ERASE_TIMEOUT_MS);
}

bool _KepTeskHostIfAuthenticateModule(tesk_hw *Hw, TeskHostIfBuffer &Buffer, uint8_t ModuleId)
{
    Buffer.Start(TESK_HI_CMD_AUTHENTICATE_MODULE, TESK_HI_AUTHENTICATE_DATA_LENGTH);
    Buffer.SetByte(TESK_HI_AUTHENTICATE_MODULE_ID, ModuleId);
    return SendForStatus(Hw, Buffer, TESK_HI_AUTHENTICATE_LENGTH, TESK_HI_AUTHENTICATE_TIMEOUT_MS);
}

bool _KepTeskHostIfApplyFirmware(tesk_hw *Hw, TeskHostIfBuffer &Buffer)
{
    Buffer.Start(TESK_HI_CMD_APPLY_UPDATE, 0);
    return tesk_host_interface_command(Hw, Buffer.Dwords(), kApplyLength, kApplyTimeoutMs, false) == TESK_SUCCESS;
}

// ---- Module ids, module update, update behaviour --------------------------------------------

uint8_t _KepTeskGetHostIfModuleId(uint32_t Module)
{
    for (const HOST_IF_MODULE_ROW &row : kHostIfModules) {
        if (row.Module == Module) {
            return row.HostIfId;
        }
    }
    return kHostIfModuleNone;
}

KEP_STATUS _KepTeskHostIfFlashModuleUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskHostIfAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s: Invalid parameter - handle", "_KepTeskHostIfFlashModuleUpdate");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    TeskHostIfBuffer buffer;
    if (!buffer.Ok()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    const uint8_t id = _KepTeskGetHostIfModuleId(Module);
    bool authenticated = false;
    {
        TeskFlashOwnershipScope ownership(Handle, true);
        if (ownership.Status() != KEP_SUCCESS) {
            return ownership.Status();
        }
        authenticated = _KepTeskHostIfAuthenticateModule(hw, buffer, id);
    }
    if (!authenticated) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error authenticating module 0x%02x\n", id);
        return KEP_STATUS_FLASH_AUTHENTICATION_FAILED;
    }
    if (Module != TESK_FLASH_MODULE_FIRMWARE) {
        return KEP_SUCCESS;
    }
    // The firmware takes the new image in by resetting itself: its reset
    // counter grows once it has.
    const uint32_t before = tesk_read_reg(hw, TESK_FWRESETCNT);
    if (!_KepTeskHostIfApplyFirmware(hw, buffer)) {
        return KEP_STATUS_FLASH_AUTHENTICATION_FAILED;
    }
    for (uint32_t poll = 0; poll < kResetPolls; poll++) {
        if (tesk_read_reg(hw, TESK_FWRESETCNT) > before) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Succesfully applied FW update\n");
            KepDelayMilliseconds(kAppliedSettleMs);
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(kResetPollMs);
    }
    return KEP_STATUS_FIRMWARE_AUTHENTICATION_TIMEOUT;
}

uint8_t _KepTeskReadUpdateBehavior(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskHostIfAdapter(Handle) != nullptr ? _KepTeskGetHw(Handle) : nullptr;
    TeskHostIfBuffer buffer;
    if (hw == nullptr || !buffer.Ok()) {
        return kBehaviorUnknown;
    }
    buffer.Start(TESK_HI_CMD_READ_UPDATE_BEHAVIOR, 0);
    const bool sent = tesk_host_interface_command(hw, buffer.Dwords(), TESK_HI_UPDATE_BEHAVIOR_LENGTH,
                                                  TESK_HI_UPDATE_BEHAVIOR_TIMEOUT_MS, true) == TESK_SUCCESS;
    uint8_t status = 0;
    const bool answered = tesk_get_hi_status(hw, &status) == TESK_SUCCESS;
    if (!sent || !answered) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Unable to read Update Behavior 0x%02x\n", status);
        return kBehaviorUnknown;
    }
    return buffer.Byte(TESK_HI_UPDATE_BEHAVIOR);
}
