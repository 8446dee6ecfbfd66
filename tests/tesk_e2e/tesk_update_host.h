// What the 10-gigabit update runs share: a host of one simulated J46 or J47
// adapter (nic0) with its own MAC addresses and PBA, the newer NVM image
// simhost image10 builds for it with the configuration entry "update.cfg"
// naming it, and readers of a flash (the image, or the adapter's NVM file
// from its flash on) that find the valid Shadow RAM bank, its words and the
// modules its pointer words locate.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"
#include "sim_update_run.h"

namespace tesk_e2e {

// The NVM file keeps the running Shadow RAM in its first 128 KiB; the flash
// follows.
constexpr uint32_t kFlashBase = 0x20000;
constexpr uint32_t kSectorBytes = 4096;
constexpr uint16_t kEmptyPointer = 0xFFFF;
constexpr uint16_t kSectorUnits = 0x8000;
constexpr uint32_t kJ46FpaBytes = 0x40000;

// Shadow RAM words both generations keep in the same place.
constexpr uint32_t kBlock6Word = 0x06;
constexpr uint32_t kLan0Word = 0x09;
constexpr uint32_t kLan1Word = 0x0A;
constexpr uint32_t kPbaWord = 0x15;
constexpr uint32_t kPbaPointerWord = 0x16;
constexpr uint16_t kPbaString = 0xFAFA;
constexpr uint32_t kVersionWord = 0x18;
constexpr uint32_t kEtrackLowWord = 0x2D;
constexpr uint32_t kEtrackHighWord = 0x2E;
constexpr uint32_t kChecksumWord = 0x3F;

// One flash module the update writes: its number, the pointer word of each
// generation (0: the generation has none) and its size there.
struct Generation {
    const char *name;
    const char *device;      // host.ini device key
    const char *entryDevice; // as the log and configuration entry write it
    uint32_t nvmSize;
    const char *jedec;
    uint32_t bankBytes;      // one Shadow RAM bank
    uint32_t serialMacOffset; // of the serial MAC address inside block 6
    const char *adapterLine; // the inventory's line of the adapter
    const char *otherDevice; // a device ID of another device
    // Pointer words of the modules the image carries (option ROM, PHY
    // firmware, firmware; 0: the generation has no such module), the FPA's,
    // and the word that sizes them on J47 (0: fixed sizes).
    uint32_t moduleWords[3];
    uint32_t fpaWord;
    uint32_t moduleSizeWord;
    uint32_t fixedModuleBytes[3];
};

const Generation kJ46 = {"J46",
                         "0x1528",
                         "1528",
                         0x120000,
                         "0xEF4014",
                         4096,
                         0x11,
                         "[00:018:00:00]: 10 Gigabit Ethernet Controller J46 (1528)\n",
                         "0x1563",
                         {0x05, 0x04, 0x0F},
                         0x3E,
                         0,
                         {0x80000, 0x40000, 0x40000}};
const Generation kJ47 = {"J47",
                         "0x1563",
                         "1563",
                         0x220000,
                         "0xEF4015",
                         0x4000,
                         0x04,
                         "[00:018:00:00]: 10 Gigabit Ethernet Controller J47 (1563)\n",
                         "0x15AB",
                         {0x05, 0x04, 0x3A},
                         0x40,
                         0x41,
                         {0, 0, 0}};

// The J47 family's embedded parts: J47EM_X and J47EM_a, which moved its
// EEPROM and flash registers. Neither has a PHY firmware module of its own.
const Generation kJ47EmX = {"J47EM_X",
                            "0x15AB",
                            "15AB",
                            0x220000,
                            "0xEF4015",
                            0x4000,
                            0x04,
                            "[00:018:00:00]: 10 Gigabit Ethernet Controller J47EM-X (15AB)\n",
                            "0x1563",
                            {0x05, 0, 0x3A},
                            0x40,
                            0x41,
                            {0, 0, 0}};
const Generation kJ47EmA = {"J47EM_A",
                            "0x15C2",
                            "15C2",
                            0x220000,
                            "0xEF4015",
                            0x4000,
                            0x04,
                            "[00:018:00:00]: 10 Gigabit Ethernet Controller J47EM-A (15C2)\n",
                            "0x1563",
                            {0x05, 0, 0x3A},
                            0x40,
                            0x41,
                            {0, 0, 0}};

inline std::string PrintName(const ::testing::TestParamInfo<const Generation *> &Info) { return Info.param->name; }

// The adapter's own words: MAC addresses of its two ports and a PBA, all of
// them other than an image's.
constexpr char kPortMacs[] = "00:1b:21:0a:46:00, 00:1b:21:0a:46:01";
constexpr char kBackupFolder[] = "001B210A4600";
constexpr char kPortMac0[] = "001B210A4600";
constexpr char kPba[] = "H98765-003";

inline std::string HostText(const Generation &G)
{
    return std::string("[host]\nuid = 0\nvirtual_clock = yes\n"
                       "[adapter nic0]\nfamily = 10g\nlocation = 0000:12:00.0\ndriver = teskn\n") +
           "device = " + G.device + "\nnvm_size = " + std::to_string(G.nvmSize) + "\nflash_jedec = " + G.jedec +
           "\nmac_address = " + kPortMacs + "\neeprom_pba = " + kPba + "\n";
}

inline std::string Hex(uint32_t Value, int Digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", Digits, Value);
    return text;
}

// A flash as the update road reads it: the first Shadow RAM bank when its
// word 0 carries the valid mark (bits 7-6 = 01), else the second.
class FlashView {
public:
    FlashView(const std::string &Bytes, const Generation &G) : m_bytes(Bytes), m_gen(G)
    {
        m_bank = (Byte(0) & 0xC0) == 0x40 ? 0 : G.bankBytes;
    }
    uint8_t Byte(uint32_t Offset) const
    {
        return Offset < m_bytes.size() ? static_cast<uint8_t>(m_bytes[Offset]) : 0xFF;
    }
    uint16_t At(uint32_t Offset) const { return static_cast<uint16_t>(Byte(Offset) | Byte(Offset + 1) << 8); }
    // A word of the valid Shadow RAM bank.
    uint16_t Word(uint32_t Index) const { return At(m_bank + 2 * Index); }
    uint32_t Bank() const { return m_bank; }
    uint32_t Words() const { return m_gen.bankBytes / 2; }
    std::string Mac(uint32_t First) const
    {
        std::string text;
        for (uint32_t k = 0; k < 3; k++) {
            text += Hex(Word(First + k) & 0xFF, 2) + Hex(Word(First + k) >> 8, 2);
        }
        return text;
    }
    std::string Lan(uint32_t Port) const { return Mac(Word(kLan0Word + Port) + 1u); }
    std::string SerialMac() const { return Mac(Word(kBlock6Word) + m_gen.serialMacOffset); }
    std::string ETrack() const { return Hex(static_cast<uint32_t>(Word(kEtrackHighWord)) << 16 | Word(kEtrackLowWord), 8); }
    std::string Version() const
    {
        return Hex(Word(kVersionWord) >> 12, 1) + "." + Hex(Word(kVersionWord) & 0xFF, 2);
    }
    // The PBA: a string behind word 0x16 (word 0x15 = 0xFAFA), two characters
    // a word, high byte first; or the legacy number of words 0x15 and 0x16.
    std::string Pba() const
    {
        if (Word(kPbaWord) != kPbaString) {
            return Hex(Word(kPbaWord), 4) + Hex(Word(kPbaPointerWord), 4);
        }
        const uint32_t at = Word(kPbaPointerWord);
        std::string text;
        for (uint32_t i = 1; i < Word(at) && i < 16; i++) {
            for (uint8_t c : {static_cast<uint8_t>(Word(at + i) >> 8), static_cast<uint8_t>(Word(at + i))}) {
                if (c != 0) {
                    text += static_cast<char>(c);
                }
            }
        }
        return text;
    }
    // Byte offset of the module behind pointer word Word (bit 15: 4 KiB
    // units); -1 for an empty pointer.
    int64_t ModuleOffset(uint32_t PointerWord) const
    {
        if (PointerWord == 0) {
            return -1;
        }
        const uint16_t p = Word(PointerWord);
        if (p == 0 || p == kEmptyPointer) {
            return -1;
        }
        return (p & kSectorUnits) != 0 ? static_cast<int64_t>(p & 0x7FFF) * kSectorBytes : p;
    }
    // The Shadow RAM bank that is not the valid one.
    uint32_t InactiveBank() const { return m_bank == 0 ? m_gen.bankBytes : 0; }
    // Offset (-1 when its pointer is empty) and size of the FPA, the free
    // area the module writes go through.
    int64_t FpaOffset() const { return ModuleOffset(m_gen.fpaWord); }
    uint32_t FpaBytes() const
    {
        return m_gen.moduleSizeWord != 0 ? Word(m_gen.moduleSizeWord) * kSectorBytes : kJ46FpaBytes;
    }
    // The bytes of module I of the generation's list (cut at the flash end).
    std::string Module(int I) const
    {
        const int64_t at = ModuleOffset(m_gen.moduleWords[I]);
        if (at < 0 || static_cast<uint64_t>(at) >= m_bytes.size()) {
            return std::string();
        }
        uint32_t size = m_gen.moduleSizeWord != 0 ? Word(m_gen.moduleSizeWord) * kSectorBytes
                                                  : m_gen.fixedModuleBytes[I];
        return m_bytes.substr(static_cast<size_t>(at), size);
    }
    const std::string &Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    const Generation &m_gen;
    uint32_t m_bank = 0;
};

class TeskUpdateRun : public SimUpdateRun, public ::testing::WithParamInterface<const Generation *> {
protected:
    TeskUpdateRun() : SimUpdateRun(HostTextOf()), m_gen(*GetParam()) {}
    static const char *HostTextOf()
    {
        static thread_local std::string text;
        text = HostText(*GetParam());
        return text.c_str();
    }

    // simhost image10 into the work folder ("tesk.bin") with "update.cfg"
    // naming it.
    void MakeImage(const std::vector<std::string> &Options = {})
    {
        std::vector<std::string> arguments = {"image10",   ImagePath(), "--host", m_host.Directory(),
                                              "--adapter", "nic0",      "--config", m_work.Path() + "/update.cfg"};
        arguments.insert(arguments.end(), Options.begin(), Options.end());
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, arguments);
        ASSERT_EQ(0, made.ExitCode) << made.Err;
    }
    std::string ImagePath() const { return m_work.Path() + "/tesk.bin"; }
    std::string Image() const { return m_work.Read("tesk.bin"); }
    // The adapter's flash: its NVM file from the flash base on.
    std::string FlashBytes() const
    {
        const std::string nvm = Flash();
        return nvm.size() > kFlashBase ? nvm.substr(kFlashBase) : std::string();
    }
    // The running Shadow RAM: the NVM file's first bank.
    std::string RunningShadowRam() const { return Flash().substr(0, m_gen.bankBytes); }
    std::string Backup() const { return m_work.Read(std::string(kBackupFolder) + "/" + kBackupFolder + ".bin"); }

    const Generation &m_gen;
};

// A run of tests about J46 alone: the host of HostText(kJ46).
class J46UpdateRun : public SimUpdateRun {
protected:
    J46UpdateRun() : SimUpdateRun(HostTextOf()) {}
    static const char *HostTextOf()
    {
        static const std::string text = HostText(kJ46);
        return text.c_str();
    }
    // The adapter's flash: its NVM file from the flash base on.
    std::string FlashBytes() const { return Flash().substr(kFlashBase); }
};

// Shadow RAM words of After (Its bank) that are neither the image's nor the
// device's of before, skipping the words an update derives (Derived).
inline std::vector<uint32_t> WordsNeitherImageNorKept(const FlashView &Image, const FlashView &Before, const FlashView &After,
                                                      const std::vector<uint32_t> &Derived)
{
    std::vector<uint32_t> offending;
    for (uint32_t w = 0; w < After.Words(); w++) {
        const uint16_t now = After.Word(w);
        bool derived = false;
        for (uint32_t d : Derived) {
            derived = derived || d == w;
        }
        if (!derived && now != Image.Word(w) && now != Before.Word(w)) {
            offending.push_back(w);
        }
    }
    return offending;
}

// What a flash written through the FPA keeps of its content: the running
// Shadow RAM (the NVM file's first bank), the flash's valid Shadow RAM bank
// and every module behind its pointer word. A module written through the
// FPA leaves its old copy where the FPA now points and may exchange the
// module's and the FPA's pointer words, and a Shadow RAM commit moves the
// valid bank: those free areas and pointer words are not content. Gives
// what differs between Before and After (NVM files), empty when nothing.
inline std::vector<std::string> ContentDifferences(const std::string &Before, const std::string &After,
                                                   const Generation &G)
{
    std::vector<std::string> differences;
    if (Before.size() != After.size() || Before.size() <= kFlashBase) {
        return {"the NVM file's size"};
    }
    const FlashView runningBefore(Before.substr(0, G.bankBytes), G);
    const FlashView runningAfter(After.substr(0, G.bankBytes), G);
    const FlashView flashBefore(Before.substr(kFlashBase), G);
    const FlashView flashAfter(After.substr(kFlashBase), G);
    auto isPointer = [&G](uint32_t w) {
        return w != 0 && (w == G.fpaWord || w == G.moduleWords[0] || w == G.moduleWords[1] || w == G.moduleWords[2]);
    };
    for (uint32_t w = 0; w < G.bankBytes / 2; w++) {
        if (isPointer(w)) {
            continue;
        }
        if (runningBefore.At(2 * w) != runningAfter.At(2 * w)) {
            differences.push_back("running Shadow RAM word 0x" + Hex(w, 3));
        }
        if (flashBefore.Word(w) != flashAfter.Word(w)) {
            differences.push_back("flash Shadow RAM word 0x" + Hex(w, 3));
        }
    }
    for (int i = 0; i < 3; i++) {
        if (G.moduleWords[i] != 0 && flashBefore.Module(i) != flashAfter.Module(i)) {
            differences.push_back("module behind word " + std::to_string(G.moduleWords[i]));
        }
    }
    return differences;
}

// What a rollback leaves other than the flash it restores, byte for byte
// (NVM files Before and After). The module road cannot give two areas back:
// the FPA, into which it writes modules and which keeps the last module
// written (on J46 the image's firmware, whose area the pointer exchange made
// the FPA), and the Shadow RAM bank that is not valid, which a commit wrote
// and then invalidated. Both are free space: nothing reads them while the
// pointer and the valid mark point elsewhere. Everything else, the running
// Shadow RAM, the valid bank with its pointer words and every module area,
// must be as before. With PointersMayMove (a rollback after an interrupted
// update, where a module may have gone through the FPA once more, so that
// the module and the FPA exchanged their areas), the FPA and the inactive
// bank of both flashes and the module and FPA pointer words are free
// space too, and the modules are compared by content instead.
inline std::vector<std::string> RollbackDifferences(const std::string &Before, const std::string &After,
                                                    const Generation &G, bool PointersMayMove)
{
    if (Before.size() != After.size() || Before.size() <= kFlashBase) {
        return {"the NVM file's size"};
    }
    std::vector<bool> free(Before.size(), false);
    auto mark = [&free](uint64_t At, uint64_t Bytes) {
        for (uint64_t i = At; i < At + Bytes && i < free.size(); i++) {
            free[i] = true;
        }
    };
    const FlashView flashBefore(Before.substr(kFlashBase), G);
    const FlashView flashAfter(After.substr(kFlashBase), G);
    std::vector<const FlashView *> flashes = {&flashBefore};
    if (PointersMayMove) {
        flashes.push_back(&flashAfter);
    }
    for (const FlashView *flash : flashes) {
        mark(kFlashBase + flash->InactiveBank(), G.bankBytes);
        if (flash->FpaOffset() >= 0) {
            mark(kFlashBase + static_cast<uint64_t>(flash->FpaOffset()), flash->FpaBytes());
        }
    }
    std::vector<std::string> differences;
    if (PointersMayMove) {
        for (uint32_t w : {G.fpaWord, G.moduleWords[0], G.moduleWords[1], G.moduleWords[2]}) {
            if (w != 0) {
                for (uint32_t at : {0u, kFlashBase, kFlashBase + G.bankBytes}) {
                    mark(at + 2 * w, 2);
                }
            }
        }
        differences = ContentDifferences(Before, After, G);
    }
    for (size_t i = 0; i < Before.size();) {
        if (free[i] || Before[i] == After[i]) {
            i++;
            continue;
        }
        size_t end = i;
        while (end < Before.size() && !free[end] && Before[end] != After[end]) {
            end++;
        }
        const bool running = i < kFlashBase;
        const size_t at = running ? i : i - kFlashBase;
        differences.push_back(std::string(running ? "running Shadow RAM" : "flash") + " bytes 0x" +
                              Hex(static_cast<uint32_t>(at), 6) + "-0x" +
                              Hex(static_cast<uint32_t>(at + (end - i) - 1), 6));
        i = end;
    }
    return differences;
}

inline std::string Joined(const std::vector<std::string> &Texts)
{
    std::string text;
    for (const std::string &t : Texts) {
        text += "\n  " + t;
    }
    return text;
}

inline std::string HexList(const std::vector<uint32_t> &Words)
{
    std::string text;
    for (size_t i = 0; i < Words.size() && i < 16; i++) {
        text += " 0x" + Hex(Words[i], 3);
    }
    return text;
}

} // namespace tesk_e2e
