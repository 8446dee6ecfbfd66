// The J63 firmware's alternate structure: 32-bit words by address, written
// and read two address/value pairs at a time (parameter bytes 0-3 address
// A, 4-7 value A, 8-11 address B, 12-15 value B). The words are the
// firmware's and live as long as the adapter's state
// ("j63_alt_ram.txt"); a word never written reads 0.
#include <cstdio>
#include <map>
#include <string>

#include "sim_fw10_j63_i.h"

namespace {
constexpr char kState[] = "j63_alt_ram.txt";
constexpr uint32_t kAddressA = 16;
constexpr uint32_t kValueA = 20;
constexpr uint32_t kAddressB = 24;
constexpr uint32_t kValueB = 28;

std::string Key(uint32_t address)
{
    char key[16];
    std::snprintf(key, sizeof key, "0x%X", address);
    return key;
}
} // namespace

uint16_t SimFw10J63AlternateWrite(SimFw10J63Command *command)
{
    std::map<std::string, std::string> words = SimFwLoadState(command->device, kState);
    SimFwSetStateNumber(&words, Key(SimFwGet32(command->descriptor, kAddressA)),
                        SimFwGet32(command->descriptor, kValueA));
    SimFwSetStateNumber(&words, Key(SimFwGet32(command->descriptor, kAddressB)),
                        SimFwGet32(command->descriptor, kValueB));
    return SimFwSaveState(command->device, kState, words) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw10J63AlternateRead(SimFw10J63Command *command)
{
    const std::map<std::string, std::string> words = SimFwLoadState(command->device, kState);
    const uint32_t a = SimFwGet32(command->descriptor, kAddressA);
    const uint32_t b = SimFwGet32(command->descriptor, kAddressB);
    SimFwPut32(command->descriptor, kValueA, static_cast<uint32_t>(SimFwStateNumber(words, Key(a), 0)));
    SimFwPut32(command->descriptor, kValueB, static_cast<uint32_t>(SimFwStateNumber(words, Key(b), 0)));
    return SIM_FW_RC_OK;
}
