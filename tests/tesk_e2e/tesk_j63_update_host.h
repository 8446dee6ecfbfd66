// What the J63 update runs share: a host of one simulated J63 adapter
// (nic0) with its own MAC address and PBA, the update package simhost
// image10 builds for it with the configuration entry "update.cfg" naming
// it, and readers of its flash (the adapter's nvm.bin from byte 0, or the
// flash inside a package) that find the valid Shadow RAM bank and the
// active and inactive bank of each two-bank module.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_fw10_j63.h"
#include "sim_host_fixture.h"
#include "sim_update_run.h"

namespace j63update {

constexpr char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                         "[adapter nic0]\nfamily = 10g\nlocation = 0000:17:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "mac_address = 00:1b:21:0a:63:00\neeprom_pba = H63063-002\n"
                         // The firmware takes whole images of 8 MiB and more.
                         "nvm_size = 0x800000\n";
constexpr char kMac[] = "001B210A6300";
constexpr char kAdapterLine[] = "[00:023:00:00]: 10 Gigabit Ethernet Controller J63 (57AE)\n";

inline uint16_t Word(const std::string &Flash, uint32_t Byte)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(Flash.at(Byte)) |
                                 static_cast<uint8_t>(Flash.at(Byte + 1)) << 8);
}

// One two-bank module of a flash: where its banks are and which one runs.
struct ModuleBanks {
    const char *name;
    uint32_t active;
    uint32_t inactive;
    uint32_t size;
};

// The byte offset of the valid Shadow RAM bank (bits 7-6 of its first
// word 01).
inline uint32_t ValidShadowRam(const std::string &Flash)
{
    return (Word(Flash, 0) & SIM_FW10_J63_CONTROL_VALID_MASK) == SIM_FW10_J63_CONTROL_VALID
               ? 0
               : SIM_FW10_J63_SR_BANK_BYTES;
}

// The NVM, option-ROM and netlist modules as the valid Shadow RAM's
// pointer words, size words and control word place them.
inline std::vector<ModuleBanks> Modules(const std::string &Flash)
{
    const uint32_t sr = ValidShadowRam(Flash);
    const uint16_t control = Word(Flash, sr + 2 * SIM_FW10_J63_SR_CONTROL);
    const struct {
        const char *name;
        uint32_t pointerWord;
        uint16_t secondBank;
    } rows[] = {{"NVM", SIM_FW10_J63_SR_NVM_POINTER, SIM_FW10_J63_CONTROL_NVM_BANK2},
                {"option ROM", SIM_FW10_J63_SR_NVM_POINTER + 2, SIM_FW10_J63_CONTROL_OROM_BANK2},
                {"netlist", SIM_FW10_J63_SR_NVM_POINTER + 4, SIM_FW10_J63_CONTROL_NETLIST_BANK2}};
    std::vector<ModuleBanks> modules;
    for (const auto &row : rows) {
        const uint32_t first = (Word(Flash, sr + 2 * row.pointerWord) & 0x7FFFu) * 4096u;
        const uint32_t size = Word(Flash, sr + 2 * (row.pointerWord + 1)) * 4096u;
        const bool second = (control & row.secondBank) != 0;
        modules.push_back({row.name, second ? first + size : first, second ? first : first + size, size});
    }
    return modules;
}

// What the adapter runs: the valid Shadow RAM bank and the active bank of
// each module.
inline std::string RunningImage(const std::string &Flash)
{
    std::string image = Flash.substr(ValidShadowRam(Flash), SIM_FW10_J63_SR_BANK_BYTES);
    for (const ModuleBanks &module : Modules(Flash)) {
        image += Flash.substr(module.active, module.size);
    }
    return image;
}

class J63UpdateRun : public SimUpdateRun {
protected:
    J63UpdateRun() : SimUpdateRun(kHost) {}

    // simhost image10 for the host's adapter into the work folder, with the
    // configuration entry "update.cfg".
    void MakeImage(const std::vector<std::string> &Options)
    {
        std::vector<std::string> arguments = {"image10", m_work.Path() + "/j63.bin", "--host", m_host.Directory(),
                                              "--config", m_work.Path() + "/update.cfg"};
        arguments.insert(arguments.end(), Options.begin(), Options.end());
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, arguments);
        ASSERT_EQ(0, made.ExitCode) << made.Err;
    }
    // The flash of Size bytes the package carries (its components end to
    // end, the last bytes of the file).
    std::string ImageFlash(size_t Size) const
    {
        const std::string package = m_work.Read("j63.bin");
        return package.size() < Size ? std::string() : package.substr(package.size() - Size);
    }
};

}  // namespace j63update
