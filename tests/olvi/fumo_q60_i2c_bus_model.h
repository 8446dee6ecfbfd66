// A server-family shared-code record over a test adapter whose I2C
// parameters register drives a modelled two-wire bus with one device on it
// (a register file behind a device address), plus a port-0 PHY semaphore
// that counts its takes and releases. The bus lines follow the register's
// clock-out and data-out/data-release bits; the device answers START and
// STOP conditions, acknowledges its address, takes a register pointer and
// data bytes, and shifts out the byte at the pointer. Switches hold the
// clock or the data line low, or take the device off the bus.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "fumo_api.h"
#include "fumo_chip_model_base.h"
#include "fumo_hw.h"
#include "fumo_q60_nvm.h"

class FumoI2cBusModel : public FumoChipModel<FumoI2cBusModel> {
public:
    FumoI2cBusModel()
    {
        m_hw.mac.type = fumo_Q73;
        m_hw.mac.ops.acquire_swfw_sync = [](fumo_hw *, uint16_t Mask) -> int32_t {
            s_current->SemaphoreMasks.push_back(Mask);
            if (s_current->SemaphoreBusy) {
                return FUMO_ERR_SWFW_SYNC;
            }
            s_current->Held++;
            return FUMO_SUCCESS;
        };
        m_hw.mac.ops.release_swfw_sync = [](fumo_hw *, uint16_t Mask) {
            s_current->SemaphoreMasks.push_back(Mask);
            s_current->Held--;
            s_current->Releases++;
        };
    }

    // The device.
    uint8_t DeviceAddress = 0xF8;
    bool DevicePresent = true;
    std::map<uint8_t, uint8_t> DeviceRegisters;
    std::vector<std::pair<uint8_t, uint8_t>> DeviceWrites;  // register, byte
    // Line faults.
    bool ClockHeldLow = false;
    bool DataHeldLow = false;
    // What the bus saw.
    uint32_t Starts = 0;
    uint32_t Stops = 0;
    uint32_t AddressMatches = 0;
    bool MasterAckedLastByte = false;   // the master's answer to the byte the device sent
    // The semaphore.
    bool SemaphoreBusy = false;
    int Held = 0;
    uint32_t Releases = 0;
    std::vector<uint16_t> SemaphoreMasks;  // of every take and release

private:
    friend class FumoChipModel<FumoI2cBusModel>;

    enum class State { Idle, Address, Pointer, Data, Ack, Send, MasterAck };

    bool Scl() const { return m_clockOut && !ClockHeldLow; }
    bool Sda() const { return m_masterData && m_deviceData && !DataHeldLow; }

    uint32_t Read(uint32_t Offset)
    {
        uint32_t value = m_registers[Offset];
        if (Offset == FUMO_I2CPARAMS) {
            value &= ~(FUMO_I2C_DATA_IN | FUMO_I2C_CLK_IN);
            value |= (Sda() ? FUMO_I2C_DATA_IN : 0u) | (Scl() ? FUMO_I2C_CLK_IN : 0u);
        }
        return value;
    }

    void Write(uint32_t Offset, uint32_t Value)
    {
        if (Offset != FUMO_I2CPARAMS) {
            m_registers[Offset] = Value;
            return;
        }
        m_registers[Offset] = Value & ~(FUMO_I2C_DATA_IN | FUMO_I2C_CLK_IN);
        const bool oldScl = Scl();
        const bool oldSda = Sda();
        m_clockOut = (Value & FUMO_I2C_CLK_OUT) != 0;
        m_masterData = (Value & FUMO_I2C_DATA_OE_N) != 0 || (Value & FUMO_I2C_DATA_OUT) != 0;
        const bool newScl = Scl();
        if (!oldScl && newScl) {
            Rising();
        } else if (oldScl && !newScl) {
            Falling();
        } else if (newScl && oldSda && !Sda()) {
            Starts++;
            Begin(State::Address);
        } else if (newScl && !oldSda && Sda()) {
            Stops++;
            Begin(State::Idle);
        }
    }

    void Begin(State Next)
    {
        m_state = Next;
        m_bits = 0;
        m_shift = 0;
        m_deviceData = true;
    }

    void Rising()
    {
        if (m_state == State::Address || m_state == State::Pointer || m_state == State::Data) {
            m_shift = static_cast<uint8_t>((m_shift << 1) | (Sda() ? 1 : 0));
            m_bits++;
        } else if (m_state == State::MasterAck) {
            MasterAckedLastByte = !Sda();
        }
    }

    void Falling()
    {
        switch (m_state) {
        case State::Address:
        case State::Pointer:
        case State::Data:
            if (m_bits == 8) {
                ByteReceived();
            }
            break;
        case State::Ack:
            m_deviceData = true;
            m_state = m_afterAck;
            m_bits = 0;
            m_shift = 0;
            if (m_state == State::Send) {
                m_out = DeviceRegisters[m_pointer];
                m_deviceData = (m_out & 0x80) != 0;
            }
            break;
        case State::Send:
            m_bits++;
            if (m_bits == 8) {
                m_deviceData = true;
                m_state = State::MasterAck;
            } else {
                m_deviceData = ((m_out >> (7 - m_bits)) & 1) != 0;
            }
            break;
        case State::MasterAck:
            // One byte per transfer is all this device sends.
            Begin(State::Idle);
            break;
        case State::Idle:
            break;
        }
    }

    void ByteReceived()
    {
        const uint8_t byte = m_shift;
        if (m_state == State::Address) {
            if (!DevicePresent || (byte >> 1) != (DeviceAddress >> 1)) {
                Begin(State::Idle);
                return;
            }
            AddressMatches++;
            m_afterAck = (byte & 1) != 0 ? State::Send : State::Pointer;
        } else if (m_state == State::Pointer) {
            m_pointer = byte;
            m_afterAck = State::Data;
        } else {
            DeviceRegisters[m_pointer] = byte;
            DeviceWrites.emplace_back(m_pointer, byte);
            m_pointer++;
            m_afterAck = State::Data;
        }
        m_state = State::Ack;
        m_deviceData = false;
    }

    bool m_clockOut = false;
    bool m_masterData = true;
    bool m_deviceData = true;
    State m_state = State::Idle;
    State m_afterAck = State::Idle;
    uint32_t m_bits = 0;
    uint8_t m_shift = 0;
    uint8_t m_pointer = 0;
    uint8_t m_out = 0;
};
