// The J63 clock generation unit through the adapter API: its presence, the
// PHY's recovered-clock outputs, abilities and information, clock inputs
// and outputs, reference priorities and DPLL status. Each operation holds
// Tools-ACI ownership around its commands.
#include <cstdio>
#include <cstring>

#include "kepcguinput.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "tesk_common.h"
#include "tesk_i.h"
#include "tesk_j63_cgu.h"
#include "tesk_j63_timing_ops.h"
#include "tesk_tools_aci.h"

namespace {
// Starting value of the port argument of the recovered-clock query; the port that comes back is
// not used.
constexpr uint8_t kAllPorts = 0xFF;
constexpr uint8_t kEnabledBit = 0x01;
// First flag byte of the input command. _KepJ63SetCguInputConfig sends the frequency under one bit
// and the phase delay under the other, as two commands.
constexpr uint8_t kInputSetFrequency = 0x40;
constexpr uint8_t kInputSetPhase = 0x80;
constexpr uint8_t kSync5 = 0x20;
constexpr uint8_t kSync6 = 0x40;
// Bits 2, 3 and 4, which _KepJ63SetCguOutputConfig sets whatever the record holds.
constexpr uint8_t kOutputFlagsAlways = 0x1C;
constexpr uint8_t kSourceMask = 0x1F;
constexpr uint32_t kStatusValid = 0x00;
// Bits 1 to 4 set and bit 0 clear: in the log line of _KepJ63GetCguInputConfig these are scm, cfm,
// gst and pfm raised without los.
constexpr uint32_t kStatusInvalid = 0x1E;
// The mode is the top three bits of the 16-bit state, and 0x9FFF >> 13 is 4, so modes 0 to 4 are
// reported and 5 to 7 become kUnknown.
constexpr uint16_t kModeUnknownAbove = 0x9FFF;
constexpr uint32_t kUnknown = 255;
// The three divisors split a phase offset into an integer part and three decimals; the last two
// digits of the raw value are cut off, not rounded.
constexpr int64_t kIntegerDivisor = 100000;
constexpr uint64_t kFractionDivisor = 100;
constexpr uint64_t kFractionDigits = 1000;

// N counts from the lowest bit and must stay below 32, since a wider shift of a 32-bit value is
// undefined.
bool Bit(uint32_t Value, uint32_t N) { return (Value >> N & 1u) != 0; }

// The shape every operation shares: handle and record checks, Tools-ACI
// ownership around Body, and the operation's failure message when a
// command fails. Body returns the shared code's status.
template <typename Body>
KEP_STATUS Run(KEP_ADAPTER_HANDLE Handle, const void *Record, const char *NullMessage, const char *Failure,
               Body &&body, const char *AcquireFailure = "ERROR: Could not acquire Tools ACI\n")
{
    // The handle is checked before the record, so a call with both wrong reports the handle.
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // Operations without a record of their own pass the address of one of their arguments, which
    // cannot be null, to get past this test.
    if (Record == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s", NullMessage);
        return KEP_INVALID_PARAMETER;
    }
    // A failed acquire returns without a release, as nothing is held yet. Once it succeeds,
    // control has to reach the release below.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s", AcquireFailure);
        return status;
    }
    // A return inside a body leaves just the lambda and comes back here, so ownership is still
    // released. The body's own error code is replaced by one shared status; the detail stays in
    // aci_last_status.
    if (body(hw) != TESK_SUCCESS) {
        if (Failure != nullptr) {
            // Failure is used as the format string itself, so it may hold at most one conversion,
            // and that one must fit aci_last_status. Texts without a conversion leave the argument
            // unused.
            KepDebugPrint(KEP_DEBUG_FLASH, Failure, hw->aci_last_status);
        }
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools ACI\n");
    return status;
}

// An exact match on the whole status byte: 0x00 is "valid", 0x1E is "invalid", and other values,
// such as 0x01 or 0x02, are "validating".
const char *InputStatusText(uint8_t Status)
{
    if (Status == kStatusValid) {
        return "valid";
    }
    return Status == kStatusInvalid ? "invalid" : "validating";
}

// Maps three raw DPLL modes to codes 0 to 2; another value gives 255, which callers must treat as
// unknown and not as a mode.
uint32_t ModeCodeOf(uint8_t Mode)
{
    switch (Mode) {
    case 10:
        return 0;
    case 11:
        return 1;
    case 15:
        return 2;
    default:
        return kUnknown;
    }
}
} // namespace

// The absence of the unit is an answer, not an error: the call succeeds with false. The body
// cannot fail, so no failure message is passed.
KEP_STATUS _KepJ63IsCguConfigSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    return Run(Handle, Supported, "ERROR: Invalid parameter\n", nullptr, [&](tesk_hw *hw) {
        *Supported = tesk_is_cgu_present(hw);
        return TESK_SUCCESS;
    });
}

// Enabled is written as a bool although it is passed as void, so the caller must supply a bool. It
// keeps its old value when the command fails.
KEP_STATUS _KepJ63GetPhyRecoveredClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Pin, void *Enabled)
{
    return Run(Handle, Enabled, "ERROR: Enabled is NULL\n",
               "Error: Failed to obtain status of phy recovered clock output - last ACI error: 0x%02X\n",
               [&](tesk_hw *hw) {
                   uint8_t port = kAllPorts;
                   uint8_t flags = 0;
                   uint32_t value = 0;
                   const int32_t status = tesk_aci_get_phy_recovered_clock(hw, Pin, &port, &flags, &value);
                   if (status == TESK_SUCCESS) {
                       *static_cast<bool *>(Enabled) = (flags & kEnabledBit) != 0;
                   }
                   return status;
               });
}

// Any nonzero Enable switches the pin on and is sent as 1. The address of Pin stands in for a
// record, so the null message is empty.
KEP_STATUS _KepJ63SetPhyRecoveredClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Pin, uint8_t Enable)
{
    return Run(Handle, &Pin, "", "Error: Failed to set phy recovered clock output - last ACI error: 0x%02X\n",
               [&](tesk_hw *hw) {
                   uint32_t value = 0;
                   const int32_t status = tesk_aci_set_phy_recovered_clock(hw, Pin, Enable != 0 ? 1u : 0u, &value);
                   if (status == TESK_SUCCESS) {
                       KepDebugPrint(KEP_DEBUG_FLASH, "Recovered clock output pin %u %s\n",
                                     static_cast<unsigned>(Pin), Enable != 0 ? "enabled" : "disabled");
                   }
                   return status;
               });
}

KEP_STATUS _KepJ63GetCguAbilities(KEP_ADAPTER_HANDLE Handle, void *Abilities)
{
    return Run(Handle, Abilities, "ERROR: Abilities is NULL\n", "Error: Failed to obtain CGU abilities\n",
               [&](tesk_hw *hw) {
                   // The answer lands in a local first, so a failed command leaves the caller's
                   // record as it was.
                   uint8_t raw[TESK_CGU_ABILITIES_BYTES] = {};
                   const int32_t status = tesk_aci_get_cgu_abilities(hw, raw);
                   if (status == TESK_SUCCESS) {
                       // The copy takes KEP_CGU_ABILITIES_SIZE bytes out of a local of
                       // TESK_CGU_ABILITIES_BYTES, so the first size must not exceed the second.
                       std::memcpy(static_cast<KEP_CGU_ABILITIES *>(Abilities)->Bytes, raw, KEP_CGU_ABILITIES_SIZE);
                   }
                   return status;
               });
}

KEP_STATUS _KepJ63GetCguInfo(KEP_ADAPTER_HANDLE Handle, void *CguInfo)
{
    return Run(Handle, CguInfo, "ERROR: CguInfo is NULL\n", "Error: Failed to obtain CGU information\n",
               [&](tesk_hw *hw) {
                   auto *info = static_cast<KEP_CGU_INFO *>(CguInfo);
                   // Collected locally so that the record is filled in full or not at all.
                   uint32_t words[3] = {};
                   const int32_t status = tesk_aci_get_cgu_info(hw, &words[0], &words[1], &words[2]);
                   if (status == TESK_SUCCESS) {
                       info->Word0 = words[0];
                       // The middle word alone is stored with its bytes reversed: 0x01020304
                       // becomes 0x04030201.
                       info->Word1 = __builtin_bswap32(words[1]);
                       info->Word2 = words[2];
                   }
                   return status;
               });
}

KEP_STATUS _KepJ63GetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *InputConfig)
{
    return Run(Handle, InputConfig, "ERROR: InputConfig is NULL\n", "Error: Failed to obtain CGU input configuration\n",
               [&](tesk_hw *hw) {
                   // The decoder reads the firmware's raw bytes directly, so the two sizes must
                   // agree; a change to one of them stops the build here.
                   static_assert(TESK_CGU_INPUT_CFG_BYTES == KEP_CGU_INPUT_ANSWER_BYTES);
                   uint8_t raw[TESK_CGU_INPUT_CFG_BYTES] = {};
                   const int32_t status = tesk_aci_get_cgu_input_config(hw, Input, raw);
                   if (status != TESK_SUCCESS) {
                       return status;
                   }
                   auto *config = static_cast<KEP_CGU_INPUT_CONFIG *>(InputConfig);
                   KepDecodeCguInputConfig(raw, config);
                   // Set after the shared decode, so this value is the one that stays. Bit 6 of
                   // byte 12 is the same 0x40 that the set operation sends for Sync6.
                   config->Sync6 = Bit(raw[12], 6);
                   // Byte 1 is the input status. Its bits are logged one by one, and the esync
                   // shown here is bit 6 of this byte, not the Sync6 setting from byte 12.
                   KepDebugPrint(KEP_DEBUG_FLASH,
                                 "Input %02u | %10s | los: %d | scm: %d | cfm: %d | gst: %d | pfm: %d | esync: %d | "
                                 "split_xo: %d\n",
                                 static_cast<unsigned>(Input), InputStatusText(raw[1]), Bit(raw[1], 0), Bit(raw[1], 1),
                                 Bit(raw[1], 2), Bit(raw[1], 3), Bit(raw[1], 4), Bit(raw[1], 6), Bit(raw[1], 7));
                   return status;
               });
}

// Takes two commands, frequency first and phase delay second. They are not one atomic change: when
// the second fails, the new frequency has already been sent.
KEP_STATUS _KepJ63SetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *InputConfig)
{
    return Run(Handle, InputConfig, "ERROR: InputConfig is NULL\n", "Error: Failed to set CGU input configuration\n",
               [&](tesk_hw *hw) {
                   const auto *config = static_cast<const KEP_CGU_INPUT_CONFIG *>(InputConfig);
                   // Both commands carry the same sync byte, so the second does not undo the sync
                   // choice of the first. Sync5 alone gives 0x20, both give 0x60, neither gives 0.
                   const uint8_t second =
                       static_cast<uint8_t>((config->Sync6 ? kSync6 : 0u) | (config->Sync5 ? kSync5 : 0u));
                   int32_t status =
                       tesk_aci_set_cgu_input_config(hw, Input, kInputSetFrequency, second, config->Frequency, 0);
                   // The phase delay is sent only after the frequency was accepted, and the status
                   // returned is that of the last command sent.
                   if (status == TESK_SUCCESS) {
                       status = tesk_aci_set_cgu_input_config(hw, Input, kInputSetPhase, second, 0,
                                                              static_cast<int32_t>(config->PhaseDelay));
                   }
                   return status;
               });
}

// Fills the record from the firmware's answer but leaves NewPhaseDelay alone. That is the field
// the set operations read, so a caller that reads, edits and writes back must fill it itself.
KEP_STATUS _KepJ63GetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig)
{
    return Run(Handle, OutputConfig, "ERROR: OutputConfig is NULL\n",
               "Error: Failed to obtain CGU output configuration\n", [&](tesk_hw *hw) {
                   tesk_cgu_output_cfg raw = {};
                   const int32_t status = tesk_aci_get_cgu_output_config(hw, Output, &raw);
                   if (status == TESK_SUCCESS) {
                       auto *config = static_cast<KEP_CGU_OUTPUT_CONFIG *>(OutputConfig);
                       config->Enable = Bit(raw.flags, 0);
                       config->Flag1 = Bit(raw.flags, 1);
                       config->Flag2 = Bit(raw.flags, 2);
                       // One byte carries two values: the low five bits are the source and the
                       // bits above them go to SourceHigh. For example 0x45 gives Source 5 and
                       // SourceHigh 2.
                       config->Source = static_cast<uint8_t>(raw.src_sel & kSourceMask);
                       config->SourceHigh = static_cast<uint8_t>(raw.src_sel >> 5);
                       config->Frequency = raw.freq;
                       config->PhaseDelay = raw.phase_delay;
                   }
                   return status;
               });
}

// Sends Flags as given and does not look at Enable, Flag1 or Flag2 in the record;
// _KepJ63SetCguOutputConfig derives the byte from the record first.
KEP_STATUS _KepJ63SetCguOutputConfigEx(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig, uint8_t Flags)
{
    return Run(
        Handle, OutputConfig, "ERROR: OutputConfig is NULL\n", "Error: Failed to set CGU output configuration\n",
        [&](tesk_hw *hw) {
            const auto *config = static_cast<const KEP_CGU_OUTPUT_CONFIG *>(OutputConfig);
            // The phase comes from NewPhaseDelay, not from the PhaseDelay that the get operation
            // fills.
            return tesk_aci_set_cgu_output_config(hw, Output, Flags, config->Source, config->Frequency,
                                                  static_cast<int32_t>(config->NewPhaseDelay));
        },
        "ERROR: Could not acquire Tools Aci\n");
}

KEP_STATUS _KepJ63SetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *OutputConfig)
{
    const auto *config = static_cast<const KEP_CGU_OUTPUT_CONFIG *>(OutputConfig);
    // This check cannot be left to Run, because the flags are read from the record before Run is
    // reached. A null record is therefore reported ahead of a bad handle.
    if (config == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: OutputConfig is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    // Enable alone gives 0x1D, Enable with Flag1 gives 0x1F, and neither gives 0x1C. Flag2 is not
    // read.
    const uint8_t flags = static_cast<uint8_t>((config->Enable ? 0x01u : 0u) | (config->Flag1 ? 0x02u : 0u) |
                                               kOutputFlagsAlways);
    return _KepJ63SetCguOutputConfigEx(Handle, Output, OutputConfig, flags);
}

KEP_STATUS _KepJ63GetCguReferencePriority(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, uint8_t Reference,
                                          uint8_t *Priority)
{
    // The caller's byte is handed straight to the command, with no local copy in between.
    return Run(Handle, Priority, "ERROR: Priority is NULL\n", "Error: Failed to obtain CGU reference priority\n",
               [&](tesk_hw *hw) { return tesk_aci_get_cgu_ref_priority(hw, Dpll, Reference, Priority); });
}

KEP_STATUS _KepJ63SetCguReferencePriority(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, uint8_t Reference,
                                          uint8_t Priority)
{
    // Priority is passed by value, so its address serves as the record that Run wants to be
    // non-null.
    return Run(Handle, &Priority, "", "Error: Failed to set CGU reference priority\n",
               [&](tesk_hw *hw) { return tesk_aci_set_cgu_ref_priority(hw, Dpll, Reference, Priority); });
}

// Looks the name up without using the handle or taking Tools-ACI ownership.
KEP_STATUS _KepJ63GetCguInputName(KEP_ADAPTER_HANDLE, uint8_t Input, uint8_t Size, char *Name)
{
    // Size 0 would leave no room even for the terminator.
    if (Size == 0 || Name == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s - ERROR: Invalid parameter\n", __func__);
        return KEP_INVALID_PARAMETER;
    }
    (void)std::snprintf(Name, Size, "%s", tesk_get_cgu_input_pin_name(Input));
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetCguDpllStatus(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, void *DpllStatus)
{
    return Run(Handle, DpllStatus, "ERROR: DpllStatus is NULL\n", "Error: Failed to obtain CGU DPLL status\n",
               [&](tesk_hw *hw) {
                   // The raw answer stays local until the command has succeeded; on failure the
                   // caller's record is unchanged.
                   tesk_cgu_dpll_status raw = {};
                   const int32_t status = tesk_aci_get_cgu_dpll_status(hw, Dpll, &raw);
                   if (status != TESK_SUCCESS) {
                       return status;
                   }
                   auto *out = static_cast<KEP_CGU_DPLL_STATUS *>(DpllStatus);
                   // Reference state i is bit i of the raw field, so 0x05 marks entries 0 and 2.
                   for (uint32_t i = 0; i < KEP_CGU_DPLL_REF_STATES; i++) {
                       out->RefState[i] = Bit(raw.ref_state, i);
                   }
                   out->StateBit0 = Bit(raw.dpll_state, 0);
                   out->StateBit1 = Bit(raw.dpll_state, 1);
                   out->StateBit2 = Bit(raw.dpll_state, 2);
                   out->StateBit5 = Bit(raw.dpll_state, 5);
                   out->StateBit7 = Bit(raw.dpll_state, 7);
                   // The state packs flags in bits 0 to 7, the current reference in bits 8 to 12
                   // and the mode in bits 13 to 15. For example 0x6500 gives reference 5 and mode
                   // 3.
                   out->CurrentRef = static_cast<uint8_t>(raw.dpll_state >> 8 & 0x1F);
                   out->Mode = raw.dpll_state > kModeUnknownAbove ? kUnknown : static_cast<uint32_t>(raw.dpll_state >> 13);
                   // The offset reads as a number with three decimals: the sign
                   // sits in the integer part.
                   const int32_t p = static_cast<int32_t>(raw.phase_offset);
                   // With p = -1234567 the division truncates toward zero to -12, and the fraction
                   // below gives 1234567 / 100 % 1000 = 345, read as -12.345.
                   out->PhaseOffsetInt = static_cast<int32_t>(p / kIntegerDivisor);
                   // Widened to 64 bits before the negation, because the lowest 32-bit value has
                   // no positive 32-bit counterpart.
                   const uint64_t magnitude = p < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(p)) : static_cast<uint64_t>(p);
                   out->PhaseOffsetFrac = static_cast<uint32_t>(magnitude / kFractionDivisor % kFractionDigits);
                   out->ModeCode = ModeCodeOf(raw.mode);
                   return status;
               });
}
