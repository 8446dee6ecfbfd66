// A 1-gigabit shared-code record over a test adapter whose EEPROM control
// register drives a serial EEPROM decoded from its pins, for the shared
// code's NVM tests: an SPI part (chip select active low, opcode, byte
// address, data; status register; page writes under the write-enable latch)
// or a Microwire part (chip select active high, start bit and opcode, word
// address, data; erase/write enable; DO low while programming), the
// request/grant handshake, and the EEPROM read register. Each part takes
// addresses modulo its size. What travelled on the wire is logged as one
// frame per chip selection, so that tests can check opcodes, addresses and
// page splits, not only the words that arrived.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "fumo_chip_model_base.h"
#include "fumo_hw.h"
#include "fumo_nvm.h"

enum class OlviWireKind { Spi, Microwire };

// One chip selection as the part saw it.
struct OlviWireFrame {
    uint32_t Opcode = 0;            // SPI: the opcode byte; Microwire: start bit and two opcode bits
    uint32_t Address = 0;           // as sent: SPI byte address bits, Microwire word address
    uint32_t AddressBitsSeen = 0;
    std::vector<uint8_t> DataIn;    // SPI: bytes written after the address
    std::vector<uint16_t> WordsIn;  // Microwire: words written after the address
    uint32_t BitsIn = 0;            // every bit clocked in
};

class OlviEepromWire : public FumoChipModel<OlviEepromWire> {
public:
    OlviEepromWire(OlviWireKind Kind, uint32_t AddressBits, uint32_t Words)
        : m_kind(Kind), m_addressBits(AddressBits), m_store(Words, 0xFFFF)
    {
        m_hw.mac.type = fumo_Q60;
        m_hw.nvm.word_size = static_cast<uint16_t>(Words > 0xFFFF ? 0xFFFF : Words);
        m_hw.nvm.address_bits = static_cast<uint16_t>(AddressBits);
        if (Kind == OlviWireKind::Spi) {
            m_hw.nvm.type = FUMO_NVM_EEPROM_SPI;
            m_hw.nvm.opcode_bits = 8;
            m_hw.nvm.delay_usec = 1;
            m_hw.nvm.page_size = AddressBits == 8 ? 8 : 32;
        } else {
            m_hw.nvm.type = FUMO_NVM_EEPROM_MICROWIRE;
            m_hw.nvm.opcode_bits = 3;
            m_hw.nvm.delay_usec = 50;
        }
        m_hw.nvm.ops.acquire = fumo_acquire_nvm_generic;
        m_hw.nvm.ops.release = fumo_release_nvm_generic;
    }
    std::vector<uint16_t> &Store() { return m_store; }
    const std::vector<OlviWireFrame> &Frames() const { return m_frames; }
    // Frames with the opcode (SPI reads and writes with or without the A8 bit count as one opcode each).
    std::vector<OlviWireFrame> FramesWith(uint32_t Opcode) const
    {
        std::vector<OlviWireFrame> out;
        for (const OlviWireFrame &f : m_frames) {
            if (f.Opcode == Opcode) {
                out.push_back(f);
            }
        }
        return out;
    }
    uint32_t RegisterReads(uint32_t Offset) const
    {
        auto it = m_readCounts.find(Offset);
        return it == m_readCounts.end() ? 0 : it->second;
    }
    uint32_t Accesses() const { return m_accesses; }
    void ClearLog()
    {
        m_frames.clear();
        m_readCounts.clear();
        m_accesses = 0;
    }

    // The grant answers a request (or never does).
    void SetGrant(bool Grants) { m_grants = Grants; }
    // SPI: status reads that report a write in progress after each write
    // (or for ever); Microwire: polls that read busy after each write (or for ever).
    void SetBusy(uint32_t Answers) { m_busyAfterWrite = Answers; }
    void SetStuckBusy(bool Stuck) { m_stuckBusy = Stuck; }
    // The read register: polls before done (or never done); answers for the
    // wrong word on the first N commands.
    void SetEerdPolls(uint32_t Polls) { m_eerdPolls = Polls; }
    void SetEerdNeverDone(bool Never) { m_eerdNeverDone = Never; }
    void SetEerdWrongAddress(uint32_t Times) { m_eerdWrongAddress = Times; }

    bool Requested() const { return (Value(FUMO_EECD) & FUMO_EECD_REQ) != 0; }

private:
    friend class FumoChipModel<OlviEepromWire>;

    uint32_t Value(uint32_t Offset) const
    {
        auto it = m_registers.find(Offset);
        return it == m_registers.end() ? 0 : it->second;
    }

    uint32_t Read(uint32_t Offset)
    {
        m_accesses++;
        m_readCounts[Offset]++;
        uint32_t value = Value(Offset);
        if (Offset == FUMO_EECD) {
            value &= ~(FUMO_EECD_GNT | FUMO_EECD_DO);
            if (m_grants && (value & FUMO_EECD_REQ) != 0) {
                value |= FUMO_EECD_GNT;
            }
            if (DataOut()) {
                value |= FUMO_EECD_DO;
            }
        } else if (Offset == FUMO_EERD && m_eerdPending) {
            if (m_eerdNeverDone || m_eerdWait > 0) {
                if (m_eerdWait > 0) {
                    m_eerdWait--;
                }
            } else {
                uint32_t word = m_eerdWord;
                if (m_eerdWrongAddress > 0) {
                    m_eerdWrongAddress--;
                    word++;
                }
                value = (static_cast<uint32_t>(m_store[word % m_store.size()]) << 16) | (word << 2) |
                        FUMO_NVM_RW_REG_DONE;
                m_registers[Offset] = value;
                m_eerdPending = false;
            }
        }
        return value;
    }

    void Write(uint32_t Offset, uint32_t Value)
    {
        m_accesses++;
        if (Offset == FUMO_EECD) {
            Pins(Value);
            m_registers[Offset] = Value;
            return;
        }
        if (Offset == FUMO_EERD && (Value & FUMO_NVM_RW_REG_START) != 0) {
            m_eerdPending = true;
            m_eerdWait = m_eerdPolls;
            m_eerdWord = (Value >> 2) & 0x3FFF;
            m_registers[Offset] = Value & ~FUMO_NVM_RW_REG_DONE;
            return;
        }
        m_registers[Offset] = Value;
    }

    bool Selected(uint32_t Eecd) const
    {
        return m_kind == OlviWireKind::Spi ? (Eecd & FUMO_EECD_CS) == 0 : (Eecd & FUMO_EECD_CS) != 0;
    }

    void Pins(uint32_t Eecd)
    {
        const bool selected = Selected(Eecd);
        const bool clock = (Eecd & FUMO_EECD_SK) != 0;
        if (m_selected && !selected) {
            EndFrame();
        }
        if (!m_selected && selected) {
            m_frame = OlviWireFrame();
            m_inFrame = true;
            m_shift = 0;
            m_bits = 0;
            m_out.clear();
        }
        if (selected && clock && !m_clock) {
            Rising((Eecd & FUMO_EECD_DI) != 0);
        }
        m_selected = selected;
        m_clock = clock;
    }

    // The part's data-out line.
    bool DataOut()
    {
        if (!m_selected) {
            return true;
        }
        if (!m_out.empty() || m_outActive) {
            return m_outBit;
        }
        if (m_kind == OlviWireKind::Microwire && m_frame.BitsIn == 0) {
            // Ready/busy status between instructions.
            if (m_stuckBusy && m_programmed) {
                return false;
            }
            if (m_busyPolls > 0) {
                m_busyPolls--;
                return false;
            }
            return true;
        }
        return m_outBit;
    }

    void Rising(bool DataIn)
    {
        if (m_outActive) {
            // Output phase: the part moves its next bit out.
            if (!m_out.empty()) {
                m_outBit = m_out.front();
                m_out.erase(m_out.begin());
            } else {
                Refill();
            }
            return;
        }
        m_frame.BitsIn++;
        m_shift = (m_shift << 1) | (DataIn ? 1u : 0u);
        m_bits++;
        if (m_kind == OlviWireKind::Spi) {
            SpiBit();
        } else {
            MicrowireBit();
        }
    }

    void QueueWord(uint32_t Value, uint32_t Bits)
    {
        for (uint32_t i = Bits; i > 0; i--) {
            m_out.push_back(((Value >> (i - 1)) & 1u) != 0);
        }
    }

    // Output beyond what was queued: SPI reads stream on, status repeats.
    void Refill()
    {
        if (m_kind == OlviWireKind::Spi && (m_frame.Opcode & ~FUMO_NVM_A8_OPCODE_SPI) == FUMO_NVM_READ_OPCODE_SPI) {
            QueueWord(SpiByte(m_spiAddress++), 8);
        } else if (m_kind == OlviWireKind::Spi && m_frame.Opcode == FUMO_NVM_RDSR_OPCODE_SPI) {
            QueueWord(SpiStatus(), 8);
        } else if (m_kind == OlviWireKind::Microwire) {
            m_mwAddress++;
            QueueWord(m_store[m_mwAddress % m_store.size()], 16);
        }
        m_outBit = m_out.front();
        m_out.erase(m_out.begin());
    }

    uint8_t SpiByte(uint32_t ByteAddress) const
    {
        const uint32_t byte = ByteAddress % (2 * m_store.size());
        const uint16_t word = m_store[byte / 2];
        return static_cast<uint8_t>((byte & 1) != 0 ? word >> 8 : word);
    }

    uint32_t SpiStatus()
    {
        if (m_stuckBusy) {
            return 0xFF;
        }
        if (m_busyPolls > 0) {
            m_busyPolls--;
            return FUMO_NVM_STATUS_RDY_SPI | (m_wel ? 2u : 0u);
        }
        return m_wel ? 2u : 0u;
    }

    void SpiBit()
    {
        if (m_bits == 8 && m_frame.AddressBitsSeen == 0 && m_frame.BitsIn == 8) {
            m_frame.Opcode = m_shift & 0xFF;
            m_shift = 0;
            m_bits = 0;
            if (m_frame.Opcode == FUMO_NVM_RDSR_OPCODE_SPI) {
                m_outActive = true;
                m_out.clear();
                QueueWord(SpiStatus(), 8);
            } else if (m_frame.Opcode == FUMO_NVM_WREN_OPCODE_SPI) {
                m_wel = true;
            }
            return;
        }
        const uint32_t base = m_frame.Opcode & ~FUMO_NVM_A8_OPCODE_SPI;
        const bool addressed = base == FUMO_NVM_READ_OPCODE_SPI || base == FUMO_NVM_WRITE_OPCODE_SPI;
        if (!addressed) {
            return;
        }
        if (m_frame.AddressBitsSeen < m_addressBits) {
            m_frame.AddressBitsSeen++;
            if (m_frame.AddressBitsSeen == m_addressBits) {
                m_frame.Address = m_shift;
                m_spiAddress = m_shift;
                if (m_addressBits == 8 && (m_frame.Opcode & FUMO_NVM_A8_OPCODE_SPI) != 0) {
                    m_spiAddress |= 0x100;
                }
                m_shift = 0;
                m_bits = 0;
                if (base == FUMO_NVM_READ_OPCODE_SPI) {
                    m_outActive = true;
                    m_out.clear();
                    QueueWord(SpiByte(m_spiAddress++), 8);
                }
            }
            return;
        }
        if (m_bits == 8) {
            m_frame.DataIn.push_back(static_cast<uint8_t>(m_shift));
            m_shift = 0;
            m_bits = 0;
        }
    }

    void MicrowireBit()
    {
        if (m_frame.BitsIn == 3) {
            m_frame.Opcode = m_shift & 7;
            m_shift = 0;
            m_bits = 0;
            return;
        }
        if (m_frame.BitsIn < 3) {
            return;
        }
        if (m_frame.AddressBitsSeen < m_addressBits) {
            m_frame.AddressBitsSeen++;
            if (m_frame.AddressBitsSeen == m_addressBits) {
                m_frame.Address = m_shift;
                m_shift = 0;
                m_bits = 0;
                if (m_frame.Opcode == FUMO_NVM_READ_OPCODE_MICROWIRE) {
                    m_mwAddress = m_frame.Address;
                    m_outActive = true;
                    m_out.clear();
                    QueueWord(m_store[m_mwAddress % m_store.size()], 16);
                } else if (m_frame.Opcode == (FUMO_NVM_EWEN_OPCODE_MICROWIRE >> 2)) {
                    // 100 then the two top address bits: 11 enable, 00 disable.
                    const uint32_t top = m_frame.Address >> (m_addressBits - 2);
                    if (top == 3) {
                        m_ewen = true;
                    } else if (top == 0) {
                        m_ewen = false;
                    }
                }
            }
            return;
        }
        if (m_bits == 16) {
            m_frame.WordsIn.push_back(static_cast<uint16_t>(m_shift));
            m_shift = 0;
            m_bits = 0;
        }
    }

    void EndFrame()
    {
        if (!m_inFrame) {
            return;
        }
        m_inFrame = false;
        m_outActive = false;
        m_out.clear();
        m_outBit = true;
        if (m_kind == OlviWireKind::Spi) {
            if ((m_frame.Opcode & ~FUMO_NVM_A8_OPCODE_SPI) == FUMO_NVM_WRITE_OPCODE_SPI && m_wel &&
                !m_frame.DataIn.empty()) {
                CommitSpiPage();
            }
        } else if (m_frame.Opcode == FUMO_NVM_WRITE_OPCODE_MICROWIRE && !m_frame.WordsIn.empty()) {
            if (m_ewen) {
                m_store[m_frame.Address % m_store.size()] = m_frame.WordsIn.front();
                m_busyPolls = m_busyAfterWrite;
                m_programmed = true;
            }
        }
        if (m_frame.BitsIn > 0) {
            m_frames.push_back(m_frame);
        }
        m_frame = OlviWireFrame();
    }

    // The bytes of a page write land in their page, wrapping inside it.
    void CommitSpiPage()
    {
        uint32_t address = m_frame.Address;
        if (m_addressBits == 8 && (m_frame.Opcode & FUMO_NVM_A8_OPCODE_SPI) != 0) {
            address |= 0x100;
        }
        const uint32_t page = m_hw.nvm.page_size == 0 ? 2 : m_hw.nvm.page_size;
        const uint32_t pageStart = address - address % page;
        for (size_t i = 0; i < m_frame.DataIn.size(); i++) {
            const uint32_t byte = (pageStart + (address - pageStart + i) % page) % (2 * m_store.size());
            uint16_t &word = m_store[byte / 2];
            if ((byte & 1) != 0) {
                word = static_cast<uint16_t>((word & 0x00FF) | (m_frame.DataIn[i] << 8));
            } else {
                word = static_cast<uint16_t>((word & 0xFF00) | m_frame.DataIn[i]);
            }
        }
        m_wel = false;
        m_busyPolls = m_busyAfterWrite;
    }

    OlviWireKind m_kind;
    uint32_t m_addressBits;
    std::vector<uint16_t> m_store;
    std::map<uint32_t, uint32_t> m_readCounts;
    uint32_t m_accesses = 0;
    bool m_grants = true;
    // Pins and frame.
    bool m_selected = false;
    bool m_clock = false;
    bool m_inFrame = false;
    OlviWireFrame m_frame;
    std::vector<OlviWireFrame> m_frames;
    uint32_t m_shift = 0;
    uint32_t m_bits = 0;
    bool m_outActive = false;
    std::vector<bool> m_out;
    bool m_outBit = true;
    uint32_t m_spiAddress = 0;
    uint32_t m_mwAddress = 0;
    // Part state.
    bool m_wel = false;
    bool m_ewen = false;
    bool m_programmed = false;
    bool m_stuckBusy = false;
    uint32_t m_busyAfterWrite = 0;
    uint32_t m_busyPolls = 0;
    // Read register.
    bool m_eerdPending = false;
    bool m_eerdNeverDone = false;
    uint32_t m_eerdPolls = 0;
    uint32_t m_eerdWait = 0;
    uint32_t m_eerdWord = 0;
    uint32_t m_eerdWrongAddress = 0;
};
