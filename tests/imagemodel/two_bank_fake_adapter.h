// An in-memory adapter whose firmware keeps the NVM in two banks: on top of
// the EEPROM and flash arrays of NvmFakeAdapter it answers the firmware
// update calls the way the firmware does. The pass-component table is read
// and answered with chosen component responses, an image write lands in
// the inactive bank and leaves the update pending, the EMP reset switches
// banks, and the reset level the host still needs is kept. Every call is
// recorded. One at a time, like NvmFakeAdapter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "nvm_fake_adapter.h"
#include "vud_dbd.h"

struct TwoBankFakeAdapter : NvmFakeAdapter {
    explicit TwoBankFakeAdapter(uint64_t MacType);
    ~TwoBankFakeAdapter();

    // The NVM banks and which one runs.
    std::array<std::vector<uint8_t>, 2> Banks;
    uint32_t ActiveBank = 0;
    uint32_t PendingBits = 0;           // KepIsPendingUpdate's answer
    uint32_t RequiredResetLevel = 0;    // KepGetRequiredResetLevel's answer
    bool ResetRestriction = true;
    bool UnifiedUpdate = false;
    bool NetlistSigned = false;
    std::string FirmwareVersion = "FW:7.3 API:1.7 0x1234";  // KepGetFirmwareVersion's text
    // The firmware's answers.
    std::array<VUD_DBD_COMPONENT_RESPONSE, VUD_DBD_COMPONENT_SLOTS> Responses{};
    KEP_STATUS PrepareAnswer = 0;
    KEP_STATUS WriteAnswer = 0;
    KEP_STATUS EmprAnswer = 0;
    KEP_STATUS ValidateAnswer = 0;
    KEP_STATUS PendingAnswer = 0;
    KEP_STATUS ResetLevelAnswer = 0;
    uint32_t NetlistModuleSize = 0x2000;
    KEP_STATUS ModuleWriteAnswer = 0;
    bool CorruptModuleWrite = false;  // the written netlist bank reads back changed
    // What the tool handed over.
    uint32_t Prepares = 0;
    uint32_t PrepareTableSize = 0;
    uint32_t PrepareFlags = 0;
    std::array<std::vector<uint8_t>, VUD_DBD_COMPONENT_SLOTS> Entries;  // empty when not present
    std::vector<uint8_t> PackageData;
    uint32_t Writes = 0;
    uint32_t WriteFlags = 0;
    uint32_t Activations = 0;
    uint32_t ActivationWord = 0;
    uint32_t Emprs = 0;
    uint32_t ValidateMask = 0;
    uint32_t ModuleWrites = 0;
    uint32_t ModuleWriteFlags = 0;
    std::vector<uint8_t> ModuleWritten;
    std::vector<uint8_t> ModuleValidated;
};
