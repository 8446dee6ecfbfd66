// The clock generation unit's abilities, information, input and output
// configuration, reference priorities and DPLL status on the 100-gigabit
// time-sync boards, as the module's records carry them.
#include <cstring>

#include "kepcguinput.h"
#include "sivo_cgu_ops.h"
#include "sivo_service_cmds.h"

namespace {

constexpr uint8_t kUpdateFrequency = 0x40;
constexpr uint8_t kUpdatePhaseDelay = 0x80;
constexpr uint8_t kInputSyncFlag = 0x20;
constexpr uint8_t kOutputFlag1 = 0x02;
constexpr uint8_t kOutputFixedFlags = 0x1C;
constexpr uint8_t kSourceMask = 0x1F;
constexpr uint32_t kSourceHighShift = 5;
constexpr uint8_t kStatusValid = 0;
constexpr uint8_t kStatusValidating = 30;
constexpr uint32_t kCurrentRefShift = 8;
constexpr uint16_t kCurrentRefMask = 0x1F;
constexpr uint16_t kModeKnownMax = 0x9FFF;
constexpr uint32_t kModeShift = 13;
constexpr uint32_t kUnknown = 255;
constexpr int32_t kPhaseIntDivisor = 100000;
constexpr int64_t kPhaseFracDivisor = 100;
constexpr int64_t kPhaseFracDigits = 1000;
constexpr uint8_t kModeCodes[][2] = {{10, 0}, {11, 1}, {15, 2}};

bool Bit(uint32_t value, uint32_t bit) { return ((value >> bit) & 1u) != 0; }

const char *InputStatusName(uint8_t status)
{
    if (status == kStatusValid) {
        return "valid";
    }
    return status == kStatusValidating ? "validating" : "invalid";
}

uint32_t ModeCodeOf(uint8_t mode)
{
    for (const auto &row : kModeCodes) {
        if (row[0] == mode) {
            return row[1];
        }
    }
    return kUnknown;
}

// The answer's phase offset (p) as the record's integer part and three decimals.
void PutPhaseOffset(int64_t p, KEP_CGU_DPLL_STATUS *out)
{
    out->PhaseOffsetInt = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(p))) / kPhaseIntDivisor;
    const int64_t hundredths = p / kPhaseFracDivisor;
    // The decimals of |p| for either sign (the sign sits in the integer part);
    // a complement would make every negative offset one thousandth short.
    const int64_t frac = (p >= 0 ? hundredths : -hundredths) % kPhaseFracDigits;
    out->PhaseOffsetFrac = static_cast<uint32_t>(frac);
}

// A firmware command's answer as the operation's status, logging Failure
// ("obtain CGU abilities") when the command failed.
KEP_STATUS CommandResult(sivo_status Rc, const char *Failure)
{
    if (Rc != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Error: Failed to %s\n", Failure);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepSivoGetCguAbilities(KEP_ADAPTER_HANDLE Handle, void *Abilities)
{
    return _KepSivoCguRecordOperation(Handle, "_KepSivoGetCguAbilities", Abilities, "Abilities", [&](sivo_hw *hw) {
        uint8_t answer[SIVO_AQC_CGU_ABILITIES_SIZE] = {};
        if (sivo_aq_get_cgu_abilities(hw, answer) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to obtain CGU abilities\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        std::memcpy(static_cast<KEP_CGU_ABILITIES *>(Abilities)->Bytes, answer, KEP_CGU_ABILITIES_SIZE);
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoGetCguInfo(KEP_ADAPTER_HANDLE Handle, void *CguInfo)
{
    auto *info = static_cast<KEP_CGU_INFO *>(CguInfo);
    return _KepSivoCguRecordOperation(Handle, "_KepSivoGetCguInfo", info, "CguInfo", [&](sivo_hw *hw) {
        uint32_t words[3] = {};
        if (sivo_aq_get_cgu_info(hw, &words[0], &words[1], &words[2]) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to obtain CGU information\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        info->Word0 = words[0];
        info->Word1 = __builtin_bswap32(words[1]);
        info->Word2 = words[2];
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoGetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *InputConfig)
{
    auto *config = static_cast<KEP_CGU_INPUT_CONFIG *>(InputConfig);
    return _KepSivoCguRecordOperation(Handle, "_KepSivoGetCguInputConfig", config, "InputConfig", [&](sivo_hw *hw) {
        uint8_t raw[KEP_CGU_INPUT_ANSWER_BYTES] = {};
        if (sivo_aq_get_cgu_input_config(hw, Input, raw) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to obtain CGU input configuration\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        KepDecodeCguInputConfig(raw, config);
        config->Sync6 = Bit(raw[12], 0);
        const uint8_t s = raw[1];
        KepDebugPrint(kSivoModuleLog,
                      "Input %02u | %10s | los: %d | scm: %d | cfm: %d | gst: %d | pfm: %d | esync: %d | split_xo: %d\n",
                      Input, InputStatusName(s), Bit(s, 0), Bit(s, 1), Bit(s, 2), Bit(s, 3), Bit(s, 4), Bit(s, 6),
                      Bit(s, 7));
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoSetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *InputConfig)
{
    auto *config = static_cast<KEP_CGU_INPUT_CONFIG *>(InputConfig);
    return _KepSivoCguRecordOperation(Handle, "_KepSivoSetCguInputConfig", config, "InputConfig", [&](sivo_hw *hw) {
        // Each flag goes back to the bit it was read from (bit 5, bit 0), so
        // that a configuration read and set again stays as it was.
        const uint8_t flags = static_cast<uint8_t>((config->Sync5 ? kInputSyncFlag : 0) | (config->Sync6 ? 1 : 0));
        sivo_status rc = sivo_aq_set_cgu_input_config(hw, Input, kUpdateFrequency, flags, config->Frequency, 0);
        if (rc == SIVO_SUCCESS) {
            rc = sivo_aq_set_cgu_input_config(hw, Input, kUpdatePhaseDelay, flags, 0,
                                              static_cast<int32_t>(config->PhaseDelay));
        }
        return CommandResult(rc, "set CGU input configuration");
    });
}

KEP_STATUS _KepSivoGetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig)
{
    auto *config = static_cast<KEP_CGU_OUTPUT_CONFIG *>(OutputConfig);
    return _KepSivoCguRecordOperation(Handle, "_KepSivoGetCguOutputConfig", config, "OutputConfig", [&](sivo_hw *hw) {
        uint8_t flags = 0;
        uint8_t source = 0;
        uint32_t freq = 0;
        uint32_t phase = 0;
        if (sivo_aq_get_cgu_output_config(hw, Output, &flags, &source, &freq, &phase) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to obtain CGU output configuration\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        config->Enable = Bit(flags, 0);
        config->Flag1 = Bit(flags, 1);
        config->Flag2 = Bit(flags, 2);
        config->Source = static_cast<uint8_t>(source & kSourceMask);
        config->SourceHigh = static_cast<uint8_t>(source >> kSourceHighShift);
        config->Frequency = freq;
        config->PhaseDelay = phase;
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoSetCguOutputConfigEx(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig, uint8_t Flags)
{
    auto *config = static_cast<KEP_CGU_OUTPUT_CONFIG *>(OutputConfig);
    return _KepSivoCguRecordOperation(Handle, "_KepSivoSetCguOutputConfigEx", config, "OutputConfig", [&](sivo_hw *hw) {
        return CommandResult(sivo_aq_set_cgu_output_config(hw, Output, Flags,
                                                           static_cast<uint8_t>(config->Source & kSourceMask),
                                                           config->Frequency,
                                                           static_cast<int32_t>(config->NewPhaseDelay)),
                             "set CGU output configuration");
    });
}

KEP_STATUS _KepSivoSetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoSetCguOutputConfig");
    auto *config = static_cast<KEP_CGU_OUTPUT_CONFIG *>(OutputConfig);
    if (config == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: OutputConfig is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t flags =
        static_cast<uint8_t>((config->Enable ? 1 : 0) | (config->Flag1 ? kOutputFlag1 : 0) | kOutputFixedFlags);
    return _KepSivoSetCguOutputConfigEx(Handle, Output, OutputConfig, flags);
}

KEP_STATUS _KepSivoGetCguReferencePriority(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, uint8_t Reference,
                                           uint8_t *Priority)
{
    return _KepSivoCguRecordOperation(
        Handle, "_KepSivoGetCguReferencePriority", Priority, "Priority", [&](sivo_hw *hw) {
        return CommandResult(sivo_aq_get_cgu_ref_priority(hw, Dpll, Reference, Priority),
                             "obtain CGU reference priority");
    });
}

KEP_STATUS _KepSivoSetCguReferencePriority(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, uint8_t Reference,
                                           uint8_t Priority)
{
    if (!_KepSivoCguEnter(Handle, "_KepSivoSetCguReferencePriority")) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoCguOperation(Handle, [&](sivo_hw *hw) {
        return CommandResult(sivo_aq_set_cgu_ref_priority(hw, Dpll, Reference, Priority), "set CGU reference priority");
    });
}

KEP_STATUS _KepSivoGetCguDpllStatus(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, void *DpllStatus)
{
    auto *out = static_cast<KEP_CGU_DPLL_STATUS *>(DpllStatus);
    return _KepSivoCguRecordOperation(Handle, "_KepSivoGetCguDpllStatus", out, "DpllStatus", [&](sivo_hw *hw) {
        uint8_t ref_state = 0;
        uint16_t state = 0;
        int64_t phase = 0;
        uint8_t mode = 0;
        if (sivo_aq_get_cgu_dpll_status(hw, Dpll, &ref_state, &state, &phase, &mode) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error: Failed to obtain CGU DPLL status\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        for (uint32_t i = 0; i < KEP_CGU_DPLL_REF_STATES; i++) {
            out->RefState[i] = Bit(ref_state, i);
        }
        out->StateBit0 = Bit(state, 0);
        out->StateBit1 = Bit(state, 1);
        out->StateBit2 = Bit(state, 2);
        out->StateBit5 = Bit(state, 5);
        out->StateBit7 = Bit(state, 7);
        out->CurrentRef = static_cast<uint8_t>((state >> kCurrentRefShift) & kCurrentRefMask);
        out->Mode = state <= kModeKnownMax ? static_cast<uint32_t>(state >> kModeShift) : kUnknown;
        PutPhaseOffset(phase, out);
        out->ModeCode = ModeCodeOf(mode);
        return KEP_SUCCESS;
    });
}
