// What the J63 update runs share: a host of one simulated J63 adapter
// (nic0) with its own MAC address and PBA, the update package simhost
// image10 builds for it with the configuration entry "update.cfg" naming
// it, and readers of its flash (the adapter's nvm.bin from byte 0, or the
// flash inside a package) that find the valid Shadow RAM bank and the
// active and inactive bank of each two-bank module.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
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
    explicit J63UpdateRun(const char *Host = kHost) : SimUpdateRun(Host) {}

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
    // Adds a line to the device's entry of "update.cfg".
    void AddToTheEntry(const char *Line)
    {
        std::string config = m_work.Read("update.cfg");
        const size_t end = config.find("END DEVICE");
        ASSERT_NE(std::string::npos, end) << config;
        config.insert(end, Line);
        std::ofstream out(m_work.Path() + "/update.cfg", std::ios::binary | std::ios::trunc);
        out << config;
    }
    // Raises the NVM's minimum security revision in the running Shadow RAM's
    // PFA (TLV 0x130: valid bits, the NVM's 32-bit minimum, the option
    // ROM's) by taking the same amount off the PFA's checksum TLV, so that
    // neither the PFA's nor the Shadow RAM's checksum changes.
    void RaiseNvmMinimumSecurityRevision(uint16_t By)
    {
        std::string flash = Flash();
        ASSERT_FALSE(flash.empty());
        const uint32_t sr = ValidShadowRam(flash);
        auto word = [&](uint32_t Index) { return Word(flash, sr + 2 * Index); };
        auto put = [&](uint32_t Index, uint16_t Value) {
            flash[sr + 2 * Index] = static_cast<char>(Value & 0xFF);
            flash[sr + 2 * Index + 1] = static_cast<char>(Value >> 8);
        };
        const uint32_t pfa = word(SIM_FW10_J63_SR_PFA_POINTER);
        uint32_t minimum = 0;
        uint32_t checksum = 0;
        for (uint32_t at = pfa + 1; at + 1 < pfa + word(pfa); at += 2u + word(at + 1)) {
            if (word(at) == SIM_FW10_J63_TLV_MIN_SREV) {
                minimum = at + 3; // the NVM's low word
            } else if (word(at) == SIM_FW10_J63_TLV_CHECKSUM) {
                checksum = at + 2;
            }
        }
        ASSERT_NE(0u, minimum);
        ASSERT_NE(0u, checksum);
        put(minimum, static_cast<uint16_t>(word(minimum) + By));
        put(checksum, static_cast<uint16_t>(word(checksum) - By));
        std::ofstream out(m_host.Directory() + "/state/nic0/nvm.bin", std::ios::binary | std::ios::trunc);
        out << flash;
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
