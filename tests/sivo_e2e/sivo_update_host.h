// What the 100-gigabit update runs share: a host of one simulated
// 100-gigabit adapter, the update package simhost image100 builds for it,
// the flash file and what of it the adapter runs.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "program_runner.h"
#include "sim_fw100.h"
#include "sim_fw100_layout.h"
#include "sim_host_fixture.h"
#include "sim_update_run.h"

namespace sivoupdate {

const char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n";
const char kMac[] = "00A0C93B0000";

// Flash writes of a whole update: every page of the NVM, option-ROM and
// netlist banks.
constexpr uint32_t kUpdateWrites = SIM_FW100_NVM_SIZE + SIM_FW100_OROM_SIZE + SIM_FW100_NETLIST_SIZE;
// Erases of a whole update: one inactive bank per module.
constexpr uint32_t kUpdateErases = 3;

inline std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What the adapter runs: both shadow RAM copies and the first bank of each
// module (the factory flash runs its first banks).
inline std::string RunningImage(const std::string &Flash)
{
    std::string image = Flash.substr(0, 0x20000);
    for (const auto &[pointer, sectors] : {std::pair{SIM_FW100_NVM_POINTER, SIM_FW100_NVM_SIZE},
                                           std::pair{SIM_FW100_OROM_POINTER, SIM_FW100_OROM_SIZE},
                                           std::pair{SIM_FW100_NETLIST_POINTER, SIM_FW100_NETLIST_SIZE}}) {
        image += Flash.substr((pointer & 0x7FFFu) * 0x1000u, sectors * 0x1000u);
    }
    return image;
}

// Word Index of shadow RAM bytes.
inline uint16_t ShadowRamWord(const std::string &Bytes, uint32_t Index)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(Bytes.at(2 * Index)) |
                                 static_cast<uint8_t>(Bytes.at(2 * Index + 1)) << 8);
}

// The valid shadow RAM copy of a flash.
inline std::string ValidShadowRamCopy(const std::string &Flash)
{
    const uint32_t copy = (Flash.at(0) & SIM_FW100_SR_VALID_MASK) == SIM_FW100_SR_VALID ? 0 : 0x10000;
    return Flash.substr(copy, SIM_FW100_SR_WORDS * 2);
}

// The indexes of the data words of PFA TLV Type in shadow RAM bytes (none
// when the PFA has no such TLV).
inline std::vector<uint32_t> PfaTlvWords(const std::string &ShadowRam, uint16_t Type)
{
    const uint32_t pfa = ShadowRamWord(ShadowRam, SIM_FW100_SR_PFA_POINTER);
    for (uint32_t at = pfa + 1; at + 1 < pfa + ShadowRamWord(ShadowRam, pfa);) {
        const uint16_t length = ShadowRamWord(ShadowRam, at + 1);
        if (ShadowRamWord(ShadowRam, at) == Type) {
            std::vector<uint32_t> words;
            for (uint32_t i = 0; i < length; i++) {
                words.push_back(at + 2 + i);
            }
            return words;
        }
        at += 2u + length;
    }
    return {};
}

class SivoUpdateRun : public SimUpdateRun {
protected:
    SivoUpdateRun() : SivoUpdateRun(kHost) {}
    explicit SivoUpdateRun(const char *Host) : SimUpdateRun(Host) {}

    // simhost image100 for the host's adapter into the work folder, with
    // the configuration entry "update.cfg".
    void MakeImage(const std::vector<std::string> &Options) { MakeFile("image100", "sivo.bin", Options); }

    // simhost Command for the host's adapter, writing File into the work
    // folder and the configuration entry "update.cfg" that names it.
    void MakeFile(const char *Command, const char *File, const std::vector<std::string> &Options)
    {
        std::vector<std::string> arguments = {Command, m_work.Path() + "/" + File, "--host", m_host.Directory(),
                                              "--config", m_work.Path() + "/update.cfg"};
        arguments.insert(arguments.end(), Options.begin(), Options.end());
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, arguments);
        ASSERT_EQ(0, made.ExitCode) << made.Err;
    }

    // The data words of PFA TLV Type in the shadow RAM the firmware runs:
    // the copy it keeps in its state while that differs from the flash, else
    // the flash's valid copy.
    std::vector<uint16_t> PfaTlv(uint16_t Type) const
    {
        const std::string bytes = RunningShadowRam();
        std::vector<uint16_t> value;
        for (uint32_t w : PfaTlvWords(bytes, Type)) {
            value.push_back(ShadowRamWord(bytes, w));
        }
        return value;
    }
    // The shadow RAM the firmware runs: the copy it keeps in its state while
    // that differs from the flash, else the flash's valid copy.
    std::string RunningShadowRam() const
    {
        const std::string kept = State("shadow_ram.bin");
        return kept.empty() ? ValidShadowRamCopy(Flash()) : kept;
    }
};

}  // namespace sivoupdate
