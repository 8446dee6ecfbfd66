// The NVM configuration commands of the simulated 100-gigabit firmware:
// read (0x0704) and write (0x0705) of feature-configuration fields and
// immediate fields. Each field is a 6-byte entry {16-bit ID, 16-bit
// options (0), 16-bit value}. The fields are kept in the adapter's state
// file "nvm_config.txt" so that a write is seen by the next process; a
// device without the file holds the factory fields: the option ROM enabled
// for every PF (feature (PF << 8) + 0x17 = 1) and the S-IOV fields of its
// description (sim_fw100_board.h).
#include <cstdio>
#include <map>
#include <string>

#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_fw100_board.h"

namespace {

constexpr char kStateFile[] = "nvm_config.txt";

// Command parameters (descriptor byte offsets).
constexpr uint32_t kFlags = SIM_FW_DESC_PARAMS + 0;
constexpr uint32_t kEntryCount = SIM_FW_DESC_PARAMS + 2;
constexpr uint32_t kFieldId = SIM_FW_DESC_PARAMS + 4;
constexpr uint8_t kFlagAllFields = 0x01;
constexpr uint8_t kFlagImmediate = 0x02;

constexpr uint32_t kEntrySize = 6;
constexpr uint32_t kEntryOptions = 2;
constexpr uint32_t kEntryValue = 4;

constexpr uint16_t kOromFeature = 0x17;
constexpr uint16_t kOromEnabled = 1;
constexpr uint32_t kFactoryPfs = 8;

using Fields = std::map<uint16_t, uint16_t>;

struct NvmConfig {
    Fields feature;
    Fields immediate;
};

std::string Key(const char *kind, uint16_t id)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s_%04X", kind, id);
    return key;
}

NvmConfig FactoryConfig(const SimDevice *device)
{
    NvmConfig config;
    SimFw100AddFactorySiovFields(*device->adapter, &config.feature);
    for (uint32_t pf = 0; pf < kFactoryPfs; pf++) {
        config.feature[static_cast<uint16_t>((pf << 8) + kOromFeature)] = kOromEnabled;
    }
    return config;
}

NvmConfig LoadConfig(const SimDevice *device)
{
    std::map<std::string, std::string> values = SimFwLoadState(device, kStateFile);
    if (values.empty()) {
        return FactoryConfig(device);
    }
    NvmConfig config;
    for (const auto &[key, text] : values) {
        unsigned id = 0;
        Fields *fields = nullptr;
        if (std::sscanf(key.c_str(), "feature_%4X", &id) == 1) {
            fields = &config.feature;
        } else if (std::sscanf(key.c_str(), "immediate_%4X", &id) == 1) {
            fields = &config.immediate;
        }
        if (fields != nullptr) {
            (*fields)[static_cast<uint16_t>(id)] = static_cast<uint16_t>(SimFwStateNumber(values, key, 0));
        }
    }
    return config;
}

bool SaveConfig(const SimDevice *device, const NvmConfig &config)
{
    std::map<std::string, std::string> values;
    for (const auto &[id, value] : config.feature) {
        SimFwSetStateNumber(&values, Key("feature", id), value);
    }
    for (const auto &[id, value] : config.immediate) {
        SimFwSetStateNumber(&values, Key("immediate", id), value);
    }
    return SimFwSaveState(device, kStateFile, values);
}

void PutEntry(uint8_t *entry, uint16_t id, uint16_t value)
{
    SimFwPut16(entry, 0, id);
    SimFwPut16(entry, kEntryOptions, 0);
    SimFwPut16(entry, kEntryValue, value);
}

} // namespace

uint16_t SimFw100ReadNvmConfig(SimFw100Command *command)
{
    uint8_t *descriptor = command->descriptor;
    const uint8_t flags = SimFwGet8(descriptor, kFlags);
    const uint16_t field = SimFwGet16(descriptor, kFieldId);
    NvmConfig config = LoadConfig(command->device);
    const Fields &fields = (flags & kFlagImmediate) != 0 ? config.immediate : config.feature;
    Fields answer;
    if ((flags & kFlagAllFields) != 0) {
        answer = fields;
    } else {
        auto found = fields.find(field);
        if (found == fields.end()) {
            return SIM_FW_RC_ENOENT;
        }
        answer[found->first] = found->second;
    }
    if (command->buffer.size() < answer.size() * kEntrySize) {
        return SIM_FW_RC_ENOSPC;
    }
    uint32_t count = 0;
    for (const auto &[id, value] : answer) {
        PutEntry(command->buffer.data() + count * kEntrySize, id, value);
        count++;
    }
    command->answerLength = count * kEntrySize;
    SimFwPut16(descriptor, kEntryCount, static_cast<uint16_t>(count));
    return SIM_FW_RC_OK;
}

uint16_t SimFw100WriteNvmConfig(SimFw100Command *command)
{
    const uint8_t *descriptor = command->descriptor;
    const uint8_t flags = SimFwGet8(descriptor, kFlags);
    const uint16_t count = SimFwGet16(descriptor, kEntryCount);
    if (count == 0 || command->buffer.size() < count * kEntrySize) {
        return SIM_FW_RC_EINVAL;
    }
    NvmConfig config = LoadConfig(command->device);
    Fields &fields = (flags & kFlagImmediate) != 0 ? config.immediate : config.feature;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *entry = command->buffer.data() + i * kEntrySize;
        fields[SimFwGet16(entry, 0)] = SimFwGet16(entry, kEntryValue);
    }
    return SaveConfig(command->device, config) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}
