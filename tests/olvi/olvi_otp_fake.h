// An integrated-NVM adapter record whose OTP memory is a model behind the
// register slots: data dwords that program only 1 bits and only while the
// control register holds the write-enable value and the block is not
// locked, lock bits, the protection bit, the ready bit, and the Shadow RAM
// word-write register. The record's slots are the module's own (filled by
// the module's filler), with the register slots replaced by the model.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "kepmactypes.h"
#include "olvi_i.h"
#include "olvi_otp.h"
#include "test_adapter.h"

class OlviOtpFake {
public:
    OlviOtpFake()
    {
        s_current = this;
        m_adapter.Record()->MacType = KEP_MAC_TYPE_1G_70;
        _KepOlviSetupFunctionMappings(m_adapter.Record(), OLVI_INIT_NVM);
        m_adapter.Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) {
            *Value = s_current->Read(Offset);
            return KEP_SUCCESS;
        };
        m_adapter.Table().WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) {
            s_current->Write(Offset, Value);
            return KEP_SUCCESS;
        };
        Shadow.fill(0xABCD);
    }
    ~OlviOtpFake() { s_current = nullptr; }
    OlviOtpFake(const OlviOtpFake &) = delete;
    OlviOtpFake &operator=(const OlviOtpFake &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    TestAdapter &Adapter() { return m_adapter; }

    std::array<uint32_t, OLVI_OTP_SIZE_IN_UNITS> Data{};
    std::array<uint32_t, OLVI_OTP_SIZE_IN_UNITS / OLVI_OTP_UNITS_PER_LOCK_BIT> Locks{};
    std::array<uint16_t, OLVI_SHADOW_RAM_MIRROR_WORDS> Shadow{};
    uint32_t Protection = 0;
    bool NeverReady = false;
    uint32_t IgnoredProgramWrites = 0;   // programming writes that do not stick
    uint32_t StuckShadowWord = UINT32_MAX;
    std::vector<uint32_t> ControlWrites;
    uint32_t DataWrites = 0;
    uint32_t LockWrites = 0;
    uint32_t ControlReads = 0;
    uint32_t ShadowWrites = 0;

private:
    uint32_t Read(uint32_t Offset)
    {
        if (Offset == OLVI_REGISTER_OTP_CONTROL) {
            ControlReads++;
            return NeverReady ? 0x4u : 0x1u;
        }
        if (Offset == OLVI_REGISTER_OTP_PROTECTION) {
            return Protection;
        }
        if (Offset >= OLVI_REGISTER_OTP_DATA && Offset < OLVI_REGISTER_OTP_DATA + 4 * Data.size()) {
            return Data[(Offset - OLVI_REGISTER_OTP_DATA) / 4];
        }
        if (Offset >= OLVI_REGISTER_OTP_LOCK && Offset < OLVI_REGISTER_OTP_LOCK + 4 * Locks.size()) {
            return Locks[(Offset - OLVI_REGISTER_OTP_LOCK) / 4];
        }
        if (Offset == OLVI_REGISTER_SHADOW_WORD_WRITE) {
            return m_shadowCommand | (m_shadowDone ? OLVI_SHADOW_WORD_WRITE_DONE : 0u);
        }
        return 0;
    }
    bool Programming() const { return m_control == OLVI_OTP_CONTROL_WRITE_ENABLE; }
    bool Sticks()
    {
        if (IgnoredProgramWrites != 0) {
            IgnoredProgramWrites--;
            return false;
        }
        return true;
    }
    void Write(uint32_t Offset, uint32_t Value)
    {
        if (Offset == OLVI_REGISTER_OTP_CONTROL) {
            m_control = Value;
            ControlWrites.push_back(Value);
        } else if (Offset >= OLVI_REGISTER_OTP_DATA && Offset < OLVI_REGISTER_OTP_DATA + 4 * Data.size()) {
            DataWrites++;
            const uint32_t unit = (Offset - OLVI_REGISTER_OTP_DATA) / 4;
            if (Programming() && Locks[unit / OLVI_OTP_UNITS_PER_LOCK_BIT] == 0 && Sticks()) {
                Data[unit] |= Value;
            }
        } else if (Offset >= OLVI_REGISTER_OTP_LOCK && Offset < OLVI_REGISTER_OTP_LOCK + 4 * Locks.size()) {
            LockWrites++;
            if (Programming() && Sticks()) {
                Locks[(Offset - OLVI_REGISTER_OTP_LOCK) / 4] |= Value & 1u;
            }
        } else if (Offset == OLVI_REGISTER_SHADOW_WORD_WRITE) {
            ShadowWrites++;
            m_shadowCommand = Value & ~OLVI_SHADOW_WORD_WRITE_DONE;
            const uint32_t word = (Value >> 2) & 0x3FFFu;
            m_shadowDone = (Value & OLVI_SHADOW_WORD_WRITE_START) != 0 && word != StuckShadowWord &&
                           word < Shadow.size();
            if (m_shadowDone) {
                Shadow[word] = static_cast<uint16_t>(Value >> 16);
            }
        }
    }

    static inline OlviOtpFake *s_current = nullptr;
    TestAdapter m_adapter;
    uint32_t m_control = 0;
    uint32_t m_shadowCommand = 0;
    bool m_shadowDone = false;
};
