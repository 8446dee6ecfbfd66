// The 100-gigabit port options: read per logical port with the firmware's
// get-port-options command, checked for consistent lane counts, described
// ("4x25", "2x50", "100-2x25"), printed as the option table, and selected
// with the set-port-option command.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kepfunctiontable.h"
#include "kepos_memory.h"
#include "kord_log.h"
#include "kord_sivo_device.h"

namespace {

constexpr uint32_t KORD_QUAD_LANES = 4u;
// A quad holds four groups of at most "4x0.1" and their joints.
constexpr uint32_t KORD_QUAD_TEXT_SIZE = 32u;
constexpr uint32_t KORD_FIRST_LONG_API_PATCH = 7u;  // 1.7.7 answers 8-byte elements

typedef struct {
    uint32_t Code;
    const char *Text;
} KORD_SPEED_TEXT;

// Speed code of each firmware lane-speed value 0 to 8; 9 to 15 give 0.
constexpr uint32_t kSpeedCodes[] = {1, 2, 3, 4, 5, 6, 8, 9, 10};

constexpr KORD_SPEED_TEXT kSpeedTexts[] = {
    {1, "0.1"}, {2, "1"}, {3, "2.5"}, {4, "5"}, {5, "10"}, {6, "25"}, {8, "50"}, {9, "100"}, {10, "200"},
};

void BuildGetDescriptor(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint8_t LogicalPort)
{
    std::memset(Descriptor, 0, sizeof(*Descriptor));
    KepAdminQSetFlags(Descriptor, KORD_SIVO_GET_PORT_OPTIONS_FLAGS);
    KepAdminQSetOpcode(Descriptor, KORD_SIVO_OPC_GET_PORT_OPTIONS);
    KepAdminQSetParameter8(Descriptor, KORD_SIVO_PARAM_LPORT, LogicalPort);
    KepAdminQSetParameter8(Descriptor, KORD_SIVO_PARAM_LPORT_VALID, 1);
}

void LogCommand(const char *Title, const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "%s", Title);
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "opcode: 0x%X\n", KepAdminQGetOpcode(Descriptor));
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "flags: 0x%X\n", KepAdminQGetFlags(Descriptor));
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "retval: 0x%X\n", KepAdminQGetReturnValue(Descriptor));
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "lport_valid: 0x%X\n",
                   KepAdminQGetParameter8(Descriptor, KORD_SIVO_PARAM_LPORT_VALID));
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "lport: 0x%X\n", KepAdminQGetParameter8(Descriptor, KORD_SIVO_PARAM_LPORT));
}

void LogResponse(const KEP_ADMINQ_DESCRIPTOR *Descriptor, const uint8_t *Buffer, uint32_t BufferSize)
{
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "port_options_count: 0x%X\n",
                   KepAdminQGetParameter8(Descriptor, KORD_SIVO_PARAM_OPTION_COUNT));
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "innermost_phy_index: 0x%X\n",
                   KepAdminQGetParameter8(Descriptor, KORD_SIVO_PARAM_PHY_INDEX));
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "port_options: 0x%X\n",
                   KepAdminQGetParameter8(Descriptor, KORD_SIVO_PARAM_ACTIVE_OPTION));
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "pending_port_option_status: 0x%X\n",
                   KepAdminQGetParameter8(Descriptor, KORD_SIVO_PARAM_PENDING_OPTION));
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "addr_high: 0x%X addr_low: 0x%X\n",
                   KepAdminQGetParameter32(Descriptor, KEP_ADMINQ_OFFSET_ADDRESS_HIGH - KEP_ADMINQ_OFFSET_PARAMETERS),
                   KepAdminQGetParameter32(Descriptor, KEP_ADMINQ_OFFSET_ADDRESS_LOW - KEP_ADMINQ_OFFSET_PARAMETERS));
    for (uint32_t i = 0; i < BufferSize; i++) {
        KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "%02X%s", Buffer[i], (i % 16u) == 15u ? "\n" : " ");
    }
}

void ClearOptionState(KORD_DEVICE *Device)
{
    if (Device->OptionKind == KORD_OPTION_KIND_FIRMWARE) {
        KEP_FREE(Device->OptionState.Sivo.Options);
    }
    Device->OptionKind = KORD_OPTION_KIND_NONE;
    std::memset(Device->Description, 0, sizeof(Device->Description));
    std::memset(&Device->OptionState, 0, sizeof(Device->OptionState));
}

// Takes one logical port's answer into the options; 21 when the lane
// counts of an option disagree between ports.
KORD_STATUS TakePortAnswer(KORD_DEVICE *Device, uint32_t LogicalPort, const uint8_t *Buffer, uint32_t ElementSize)
{
    KORD_SIVO_OPTION_STATE &state = Device->OptionState.Sivo;
    for (uint32_t i = 0; i < state.OptionCount; i++) {
        KORD_PORT_OPTION &option = state.Options[i];
        const uint8_t *element = Buffer + i * ElementSize;
        option.Invalid = (element[0] & KORD_SIVO_ELEMENT_INVALID) != 0 ? 1 : 0;
        uint8_t laneSpeed = element[1] & KORD_SIVO_ELEMENT_SPEED_MASK;
        option.Speed[LogicalPort] = _KordSivoSpeedFromFirmware(laneSpeed);
        if (laneSpeed == KORD_SIVO_LANE_SPEED_IGNORED) {
            continue;
        }
        uint8_t pmdCount = element[0] & KORD_SIVO_ELEMENT_PMD_MASK;
        if (option.PmdCount == 0) {
            option.PmdCount = pmdCount;
        } else if (option.Invalid == 0 && option.PmdCount != pmdCount) {
            KORD_LOG_NOTE("Port configuration is corrupted. PMD Count is not consistent across option %u\n", i);
            return KORD_CORRUPTED_PORT_CONFIGURATION;
        }
    }
    for (uint32_t i = 0; i < state.OptionCount; i++) {
        KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "lport %u option %u: pmd %u speed %u invalid %u\n", LogicalPort, i,
                       state.Options[i].PmdCount, state.Options[i].Speed[LogicalPort], state.Options[i].Invalid);
    }
    return KORD_SUCCESS;
}

// Checks that every valid option uses as many lanes as it has PMDs.
KORD_STATUS CheckLaneCounts(const KORD_DEVICE *Device)
{
    KORD_STATUS result = KORD_SUCCESS;
    const KORD_SIVO_OPTION_STATE &state = Device->OptionState.Sivo;
    for (uint32_t i = 0; i < state.OptionCount; i++) {
        const KORD_PORT_OPTION &option = state.Options[i];
        if (option.Invalid != 0) {
            continue;
        }
        uint32_t used = 0;
        for (uint32_t speed : option.Speed) {
            used += speed != 0 ? 1u : 0u;
        }
        if (used != option.PmdCount) {
            KORD_LOG_NOTE("Port configuration is corrupted. PMD Count is not aligned with Port Speed Count - option %u\n",
                          i);
            result = KORD_CORRUPTED_PORT_CONFIGURATION;
        }
    }
    return result;
}

// The text of one quad: runs of equal speeds, zeros skipped.
void BuildQuadText(const KORD_PORT_OPTION *Option, uint32_t FirstLane, char *Text, uint32_t TextSize)
{
    Text[0] = '\0';
    uint32_t runSpeed = 0;
    uint32_t runCount = 0;
    for (uint32_t lane = FirstLane; lane < FirstLane + KORD_QUAD_LANES; lane++) {
        uint32_t speed = Option->Speed[lane];
        if (speed == 0) {
            continue;
        }
        if (speed != runSpeed && runCount != 0) {
            _KordSivoAppendSpeedGroup(Text, TextSize, runCount, runSpeed);
            runCount = 0;
        }
        runSpeed = speed;
        runCount++;
    }
    if (runCount != 0) {
        _KordSivoAppendSpeedGroup(Text, TextSize, runCount, runSpeed);
    }
}

void BuildDescription(KORD_PORT_OPTION *Option)
{
    char quad0[KORD_QUAD_TEXT_SIZE];
    char quad1[KORD_QUAD_TEXT_SIZE];
    std::memset(Option->Description, 0, sizeof(Option->Description));
    BuildQuadText(Option, 0, quad0, sizeof(quad0));
    if (quad0[0] == '\0') {
        return;
    }
    BuildQuadText(Option, KORD_QUAD_LANES, quad1, sizeof(quad1));
    char *description = Option->Description;
    const uint32_t size = sizeof(Option->Description);
    if (quad1[0] == '\0') {
        std::snprintf(description, size, "%s", quad0);
    } else if (std::strcmp(quad0, quad1) != 0) {
        std::snprintf(description, size, "%s-%s", quad0, quad1);
    } else if (std::strncmp(quad0, "4x", 2) == 0) {
        std::snprintf(description, size, "8%s", quad0 + 1);
    } else {
        std::snprintf(description, size, "2x%s%s", quad0[1] == 'x' ? "" : "1x", quad0);
    }
}

// Reads the options of logical ports 0 to 7 into the device.
KORD_STATUS ReadOptions(KORD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, uint8_t *Buffer, uint32_t BufferSize,
                        uint32_t ElementSize)
{
    KORD_SIVO_OPTION_STATE &state = Device->OptionState.Sivo;
    for (uint32_t port = 0; port < KORD_LANE_COUNT; port++) {
        std::memset(Buffer, 0, BufferSize);
        KEP_ADMINQ_DESCRIPTOR descriptor;
        BuildGetDescriptor(&descriptor, static_cast<uint8_t>(port));
        KEP_STATUS kep = KepSendAdminQCmd(Handle, &descriptor, KEP_ADMINQ_DESCRIPTOR_SIZE, Buffer, BufferSize, 0);
        LogCommand("Get Port Option AQC\n", &descriptor);
        if (kep != KEP_SUCCESS) {
            KordDebugPrint(KORD_DEBUG_COMMAND_FAILURE, "KepSendAdminQCmd status 0x%X\n", kep);
            return KORD_DEVICE_ACCESS_FAILED;
        }
        LogResponse(&descriptor, Buffer, BufferSize);
        if (port == 0) {
            uint8_t active = KepAdminQGetParameter8(&descriptor, KORD_SIVO_PARAM_ACTIVE_OPTION);
            uint8_t pending = KepAdminQGetParameter8(&descriptor, KORD_SIVO_PARAM_PENDING_OPTION);
            Device->OptionKind = KORD_OPTION_KIND_FIRMWARE;
            state.ActiveIndex = active & KORD_SIVO_OPTION_INDEX_MASK;
            state.Forced = (active & KORD_SIVO_OPTION_FORCED) != 0 ? 1 : 0;
            state.ActiveValid = (active & KORD_SIVO_OPTION_VALID) != 0 ? 1 : 0;
            state.PendingIndex = pending & KORD_SIVO_OPTION_INDEX_MASK;
            state.PendingValid = (pending & KORD_SIVO_OPTION_VALID) != 0 ? 1 : 0;
            // The buffer holds 16 elements; a larger count is cut to them.
            uint32_t count = KepAdminQGetParameter8(&descriptor, KORD_SIVO_PARAM_OPTION_COUNT);
            state.OptionCount = count > KORD_SIVO_MAX_OPTIONS ? KORD_SIVO_MAX_OPTIONS : count;
            if (state.OptionCount == 0) {
                return KORD_SUCCESS;
            }
            state.Options = static_cast<KORD_PORT_OPTION *>(KEP_ALLOCATE(state.OptionCount * sizeof(KORD_PORT_OPTION)));
            if (state.Options == nullptr) {
                state.OptionCount = 0;
                return KORD_OUT_OF_MEMORY;
            }
        }
        KORD_STATUS status = TakePortAnswer(Device, port, Buffer, ElementSize);
        if (status != KORD_SUCCESS) {
            return status;
        }
    }
    KORD_STATUS result = CheckLaneCounts(Device);
    _KordSivoBuildOptionDescriptions(Device);
    return result;
}

// The index of the first valid option described exactly as Text, or -1.
int32_t FindOption(const KORD_DEVICE *Device, const char *Text)
{
    const KORD_SIVO_OPTION_STATE &state = Device->OptionState.Sivo;
    for (uint32_t i = 0; state.Options != nullptr && i < state.OptionCount; i++) {
        if (state.Options[i].Invalid == 0 && std::strcmp(state.Options[i].Description, Text) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

}  // namespace

uint32_t _KordSivoSpeedFromFirmware(uint8_t LaneSpeed)
{
    return LaneSpeed < sizeof(kSpeedCodes) / sizeof(kSpeedCodes[0]) ? kSpeedCodes[LaneSpeed] : 0u;
}

const char *_KordSivoSpeedToString(uint32_t SpeedCode)
{
    for (const KORD_SPEED_TEXT &row : kSpeedTexts) {
        if (row.Code == SpeedCode) {
            return row.Text;
        }
    }
    return "-";
}

const char *_KordSivoLanesToString(uint32_t SpeedCode)
{
    if (SpeedCode >= 1 && SpeedCode <= 6) {
        return "1";
    }
    switch (SpeedCode) {
    case 7:
    case 9:
    case 10:
        return "4";
    case 8:
        return "2";
    default:
        return KORD_UNKNOWN_TEXT;
    }
}

bool _KordSivoHasLongPortOptionEntries(const KORD_DEVICE *Device)
{
    if (Device == nullptr) {
        return false;
    }
    return Device->ApiMajor > 1 || (Device->ApiMajor == 1 && Device->ApiMinor > 7) ||
           (Device->ApiMajor == 1 && Device->ApiMinor == 7 && Device->ApiPatch >= KORD_FIRST_LONG_API_PATCH);
}

void _KordSivoAppendSpeedGroup(char *Text, uint32_t TextSize, uint32_t Count, uint32_t SpeedCode)
{
    size_t length = std::strlen(Text);
    if (length + 1 >= TextSize) {
        return;
    }
    const char *joint = length == 0 ? "" : "+";
    const char *speed = _KordSivoSpeedToString(SpeedCode);
    if (Count > 1) {
        std::snprintf(Text + length, TextSize - length, "%s%ux%s", joint, Count, speed);
    } else {
        std::snprintf(Text + length, TextSize - length, "%s%s", joint, speed);
    }
}

void _KordSivoBuildOptionDescriptions(KORD_DEVICE *Device)
{
    KORD_SIVO_OPTION_STATE &state = Device->OptionState.Sivo;
    for (uint32_t i = 0; state.Options != nullptr && i < state.OptionCount; i++) {
        BuildDescription(&state.Options[i]);
    }
    if (state.Options != nullptr && state.ActiveIndex < state.OptionCount) {
        std::snprintf(Device->Description, sizeof(Device->Description), "%s", state.Options[state.ActiveIndex].Description);
    }
}

KORD_STATUS _KordSivoGetPortOptions(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    ClearOptionState(Device);
    uint32_t elementSize =
        _KordSivoHasLongPortOptionEntries(Device) ? KORD_SIVO_LONG_ELEMENT_SIZE : KORD_SIVO_SHORT_ELEMENT_SIZE;
    uint32_t bufferSize = elementSize * KORD_SIVO_MAX_OPTIONS;
    uint8_t *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(bufferSize));
    if (buffer == nullptr) {
        KORD_LOG_NOTE("KepAllocateMemory returns NULL\n");
        return KORD_OUT_OF_MEMORY;
    }
    KORD_STATUS result = ReadOptions(Device, handle, buffer, bufferSize, elementSize);
    KEP_FREE(buffer);
    if (result != KORD_SUCCESS) {
        KORD_LOG_FAILURE("Reading the port options failed", result);
    }
    return result;
}

KORD_STATUS _KordSivoPrintPortOptions(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr || Device->OptionKind != KORD_OPTION_KIND_FIRMWARE) {
        return KORD_PORT_CONFIGURATION_UNSUPPORTED;
    }
    std::puts("Available Port Options:");
    std::puts("==========================================================================");
    std::puts("        Port                             Quad 0           Quad 1          ");
    std::puts("Option  Option (Gbps)                    L0  L1  L2  L3   L4  L5  L6  L7  ");
    std::puts("======= =============================    ================ ================");
    const KORD_SIVO_OPTION_STATE &state = Device->OptionState.Sivo;
    for (uint32_t i = 0; state.Options != nullptr && i < state.OptionCount; i++) {
        const KORD_PORT_OPTION &option = state.Options[i];
        if (option.Invalid != 0) {
            continue;
        }
        const char *mark = i == state.ActiveIndex                         ? "Active"
                           : i == state.PendingIndex && state.PendingValid ? "Pending"
                                                                           : " ";
        const uint32_t *speed = option.Speed;
        KordFprintf(stdout, "%-7s %#29s -> %3.3s %3.3s %3.3s %3.3s  %3.3s %3.3s %3.3s %3.3s\n", mark,
                    option.Description, _KordSivoSpeedToString(speed[0]), _KordSivoSpeedToString(speed[1]),
                    _KordSivoSpeedToString(speed[2]), _KordSivoSpeedToString(speed[3]),
                    _KordSivoSpeedToString(speed[4]), _KordSivoSpeedToString(speed[5]),
                    _KordSivoSpeedToString(speed[6]), _KordSivoSpeedToString(speed[7]));
    }
    if (!KordIsActiveOptionValid(Device)) {
        std::printf("\nAn invalid port option is set as the active port option.\n");
        return KORD_CORRUPTED_PORT_CONFIGURATION;
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoSetPortOption(KORD_DEVICE *Device, const char *Option)
{
    KORD_TRACE_ENTRY();
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr || Option == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_STATUS pending = _KordSivoCheckPendingUpdate(Device);
    if (pending != KORD_SUCCESS) {
        return pending;
    }
    uint32_t index = 0;
    if (Option[0] == 'o') {
        // "o" and an index selects that option as it is, unchecked; but an
        // index too large for the command's one-byte field (or a negative
        // one) would select another option than the one asked for, so it
        // is not sent.
        if (std::strchr(Option + 1, '-') != nullptr || !_KordDecimalRunsFit(Option + 1, 1u, UINT8_MAX)) {
            KORD_LOG_NOTE("Specified port option is not available for the device.\n");
            return KORD_CONFIGURATION_NOT_SUPPORTED;
        }
        index = static_cast<uint32_t>(std::strtoul(Option + 1, nullptr, 10));
    } else {
        KORD_STATUS status = _KordSivoGetPortOptions(Device);
        if (status != KORD_SUCCESS) {
            return status;
        }
        int32_t found = FindOption(Device, Option);
        if (found < 0) {
            KORD_LOG_NOTE("Specified port option is not available for the device.\n");
            return KORD_CONFIGURATION_NOT_SUPPORTED;
        }
        const KORD_SIVO_OPTION_STATE &state = Device->OptionState.Sivo;
        if (static_cast<uint32_t>(found) == state.ActiveIndex) {
            return KORD_SAME_SETTING_ACTIVE;
        }
        if (static_cast<uint32_t>(found) == state.PendingIndex && state.PendingValid != 0) {
            return KORD_ALREADY_PENDING;
        }
        index = static_cast<uint32_t>(found);
    }
    KEP_ADMINQ_DESCRIPTOR descriptor = {};
    KepAdminQSetFlags(&descriptor, KORD_SIVO_SET_PORT_OPTION_FLAGS);
    KepAdminQSetOpcode(&descriptor, KORD_SIVO_OPC_SET_PORT_OPTION);
    KepAdminQSetParameter8(&descriptor, KORD_SIVO_PARAM_LPORT, 0);
    KepAdminQSetParameter8(&descriptor, KORD_SIVO_PARAM_LPORT_VALID, 1);
    KepAdminQSetParameter8(&descriptor, KORD_SIVO_PARAM_OPTION_COUNT, static_cast<uint8_t>(index));
    KEP_STATUS kep = KepSendAdminQCmd(handle, &descriptor, KEP_ADMINQ_DESCRIPTOR_SIZE, nullptr, 0, 0);
    LogCommand("Set Port Option AQC\n", &descriptor);
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "selected_port_option: 0x%X\n",
                   KepAdminQGetParameter8(&descriptor, KORD_SIVO_PARAM_OPTION_COUNT));
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepSendAdminQCmd status", kep);
        KORD_LOG_FAILURE("AQC error", KepAdminQGetReturnValue(&descriptor));
        return KORD_DEVICE_ACCESS_FAILED;
    }
    return _KordSivoCommitShadowRam(Device);
}
