// The NVM words behind a TeskFakeDevice: the J46 road (EERD and EEWR
// complete at once, EEC's flash-update start bit commits the words and sets
// the done bit) and the J47 road (the management firmware answers the
// shadow-RAM read, write and flush commands over the words). Either road
// can be made to fail.
#pragma once

#include <cstdint>
#include <vector>

#include "tesk_fake_device.h"

class TeskFakeShadowRam {
public:
    // Words of the shadow RAM, all 0 until the test sets them.
    TeskFakeShadowRam(TeskFakeDevice &Device, size_t WordCount);
    ~TeskFakeShadowRam();
    TeskFakeShadowRam(const TeskFakeShadowRam &) = delete;
    TeskFakeShadowRam &operator=(const TeskFakeShadowRam &) = delete;

    std::vector<uint16_t> Words;
    // Gives every word a value of its own: word i holds First + i.
    void FillCounting(uint16_t First);

    // J46: EEC as the device holds it (size code, sector-1 bit), the flash
    // updates started through it, and an update that never finishes.
    uint32_t FlashUpdates = 0;
    bool FlashStuck = false;
    // EERD never reports a read done.
    bool EerdStuck = false;
    // SW_FW_SYNC when each EERD or EEWR access began.
    std::vector<uint32_t> SyncAtWordAccess;

    // J47: one decoded command as the firmware received it.
    struct HostCommand {
        uint8_t Code;
        uint32_t ByteAddress; // bytes 4-7, big-endian
        uint16_t ByteLength;  // bytes 8-9, big-endian
    };
    std::vector<HostCommand> HostCommands;
    // Reply status of the write commands, and from which write (counted from
    // 1) it applies; the earlier ones succeed.
    uint8_t WriteReplyStatus = 0x01;
    uint32_t WriteReplyFromNth = 1;
    uint32_t Flushes = 0;
    uint32_t WritesSeen = 0;

private:
    friend struct TeskFakeShadowRamAccess;
    void OnHostCommand(std::vector<uint8_t> &Bytes);
    void OnWrite(uint32_t Offset, uint32_t Value);

    TeskFakeDevice &m_device;
    KEP_ADAPTER_STRUCTURE *m_record;
    decltype(KEP_ADAPTER_FUNCTION_TABLE::WriteMacRegister32) m_write;
};
