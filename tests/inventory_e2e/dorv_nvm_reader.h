// Reads a simulated 40-gigabit adapter's NVM file the way the layout keeps
// its fields (address tables, ETrack ID, NVM version, PBA block, VPD, option
// ROM), for end-to-end tests that check what a run left in the NVM bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The adapter's NVM as the layout reads it.
class Nvm {
public:
    explicit Nvm(const std::string &Bytes) : m_bytes(Bytes) {}
    uint16_t Word(uint32_t Index) const
    {
        if (2 * Index + 1 >= m_bytes.size()) {
            return 0xFFFF;
        }
        return static_cast<uint16_t>(Byte(2 * Index) | Byte(2 * Index + 1) << 8);
    }
    uint8_t Byte(uint32_t Offset) const { return static_cast<uint8_t>(m_bytes[Offset]); }
    // Three words from First, each word's low byte first, as 12 hex digits.
    std::string Mac(uint32_t First) const
    {
        std::string text;
        for (uint32_t k = 0; k < 3; k++) {
            text += Hex(Word(First + k) & 0xFF, 2) + Hex(Word(First + k) >> 8, 2);
        }
        return text;
    }
    // PF 0's LAN address: EMP settings (word 0x48) + 24 holds the table's
    // relative pointer; its first address follows the table's length word.
    std::string Lan() const
    {
        uint32_t at = Word(0x48) + 24u;
        return Mac(at + Word(at) + 1u);
    }
    // PF 0's SAN address: after the length word at word 0x28's pointer.
    std::string San() const { return Mac(Word(0x28) + 1u); }
    std::string ETrack() const { return Hex(static_cast<uint32_t>(Word(0x2E)) << 16 | Word(0x2D), 8); }
    std::string Version() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%X.%02X", Word(0x18) >> 12, Word(0x18) & 0xFF);
        return text;
    }
    // The PBA block (word 0x16; word 0x15 marks it): a length word, then two
    // characters a word, high byte first.
    std::string Pba() const
    {
        if (Word(0x15) != 0xFAFA) {
            return "";
        }
        uint32_t block = Word(0x16);
        std::string text;
        for (uint32_t i = 1; i < Word(block); i++) {
            text += static_cast<char>(Word(block + i) >> 8);
            text += static_cast<char>(Word(block + i) & 0xFF);
        }
        return text;
    }
    // The value of a VPD read-only keyword (VPD area at word 0x2F).
    std::string VpdField(const std::string &Key) const
    {
        uint32_t at = 2u * Word(0x2F);
        at += 3u + (Byte(at + 1) | Byte(at + 2) << 8); // the identifier string
        uint32_t end = at + 3u + (Byte(at + 1) | Byte(at + 2) << 8);
        for (at += 3; at + 3 <= end; at += 3u + Byte(at + 2)) {
            if (Byte(at) == static_cast<uint8_t>(Key[0]) && Byte(at + 1) == static_cast<uint8_t>(Key[1])) {
                return m_bytes.substr(at + 3, Byte(at + 2));
            }
        }
        return "";
    }
    // The CIVD record of the option ROM (module pointer word 0x05, in 4 KiB
    // units): major, minor (16 bits) and build as the inventory prints them.
    std::string Civd() const
    {
        uint32_t rom = (Word(0x05) & 0x7FFFu) * 0x1000u;
        size_t record = m_bytes.find("$CIV", rom);
        if (record == std::string::npos) {
            return "";
        }
        uint32_t at = static_cast<uint32_t>(record);
        char text[32];
        std::snprintf(text, sizeof text, "%u.%u.%u", Byte(at + 8), Byte(at + 7) << 8 | Byte(at + 6), Byte(at + 5));
        return text;
    }

    static std::string Hex(uint32_t Value, int Digits)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%0*X", Digits, Value);
        return text;
    }

private:
    std::string m_bytes;
};

} // namespace
