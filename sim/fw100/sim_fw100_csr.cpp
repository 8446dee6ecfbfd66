// The CSR mailbox road of the simulated 100-gigabit firmware: two
// descriptor windows, a 4 KiB data buffer, the control and enable
// registers. Setting the control register's pending bit runs the command in
// window 1 at once; the answer comes back in window 1 (window 2 as well for
// a long operation) with the pending bit cleared.
#include <cstring>

#include "kep_platform.h"
#include "sim_fw100_i.h"

namespace {
const uint32_t kWindowDwords = 8;
const uint16_t kOpcodeErase = 0x0702;
const uint16_t kOpcodeEmpReset = 0x0709;
const uint32_t kForeignMarker = 0x5A5A0000u; // owner marker of another agent (csr_owner switch)
const int64_t kStaleAhead = 100000;          // seconds a stale stamp lies ahead of the wall clock

uint32_t Window(const SimFw100 *firmware, uint32_t offset)
{
    return firmware->csrWindow[(offset - SIM_FW100_CSR_WINDOW1) / 4];
}

// What a stale or foreign owner left in window 1 (the csr_owner switch):
// its marker, and a zero stamp (foreign: the mailbox is busy) or one far in
// the future of any clock (stale: it counts as aged out).
[[gnu::noinline]] bool OwnerFault(const SimFw100 *firmware, uint32_t offset, uint32_t *value)
{
    std::string owner = SimFwFaultValue(firmware->device, "csr_owner");
    if (owner.empty() || firmware->csrWindow[0] != SIM_FW100_CSR_FREE) {
        return false;
    }
    if (offset == SIM_FW100_CSR_WINDOW1) {
        *value = kForeignMarker;
        return true;
    }
    if (offset == SIM_FW100_CSR_STAMP) {
        *value = owner == "stale" ? static_cast<uint32_t>(KepPlatGetWallTime() + kStaleAhead) : 0;
        return true;
    }
    return false;
}

void Run(SimFw100 *firmware)
{
    SimFw100Command command;
    command.device = firmware->device;
    command.firmware = firmware;
    command.road = SIM_FW100_ROAD_CSR;
    for (uint32_t i = 0; i < kWindowDwords; i++) {
        SimFwPut32(command.descriptor, 4 * i, firmware->csrWindow[i]);
    }
    const uint16_t flags = SimFwDescFlags(command.descriptor);
    const uint16_t opcode = SimFwDescOpcode(command.descriptor);
    if ((flags & SIM_FW_FLAG_BUF) != 0) {
        uint32_t length = SimFwDescDataLength(command.descriptor);
        length = length > SIM_FW100_CSR_DATA_SIZE ? SIM_FW100_CSR_DATA_SIZE : length;
        command.buffer.assign(length, 0);
        if ((flags & SIM_FW_FLAG_RD) != 0) {
            std::memcpy(command.buffer.data(), firmware->csrData, length);
        }
    }
    if (!SimFw100Dispatch(&command)) {
        return; // no answer: the command stays pending
    }
    uint32_t control = firmware->csrControl & ~SIM_FW100_CSR_PENDING;
    if (opcode == kOpcodeEmpReset && SimFwDescReturnValue(command.descriptor) == SIM_FW_RC_OK) {
        // The reset clears the mailbox: no answer bits, and a free owner marker.
        firmware->csrControl = control & ~(SIM_FW100_CSR_ANSWER1 | SIM_FW100_CSR_ANSWER2);
        return;
    }
    if (command.answerLength > 0) {
        std::memcpy(firmware->csrData, command.buffer.data(), command.answerLength);
    }
    for (uint32_t i = 0; i < kWindowDwords; i++) {
        firmware->csrWindow[i] = SimFwGet32(command.descriptor, 4 * i);
    }
    if (opcode == kOpcodeErase) {
        std::memcpy(firmware->csrWindow + kWindowDwords, firmware->csrWindow, kWindowDwords * 4);
        control |= SIM_FW100_CSR_ANSWER1 | SIM_FW100_CSR_ANSWER2;
    } else {
        control |= SIM_FW100_CSR_ANSWER1;
    }
    firmware->csrControl = control;
}
} // namespace

bool SimFw100CsrRead(SimFw100 *firmware, uint32_t offset, uint32_t *value)
{
    if (offset >= SIM_FW100_CSR_DATA && offset < SIM_FW100_CSR_DATA + SIM_FW100_CSR_DATA_SIZE) {
        *value = firmware->csrData[(offset - SIM_FW100_CSR_DATA) / 4];
        return true;
    }
    if (offset >= SIM_FW100_CSR_WINDOW1 && offset < SIM_FW100_CSR_CONTROL) {
        if (!OwnerFault(firmware, offset, value)) {
            *value = Window(firmware, offset);
        }
        return true;
    }
    if (offset == SIM_FW100_CSR_CONTROL) {
        *value = firmware->csrControl;
        return true;
    }
    if (offset == SIM_FW100_CSR_ENABLE) {
        *value = firmware->resetBusyReads > 0 ? 0 : firmware->csrEnable;
        return true;
    }
    return false;
}

bool SimFw100CsrWrite(SimFw100 *firmware, uint32_t offset, uint32_t value)
{
    if (offset >= SIM_FW100_CSR_DATA && offset < SIM_FW100_CSR_DATA + SIM_FW100_CSR_DATA_SIZE) {
        firmware->csrData[(offset - SIM_FW100_CSR_DATA) / 4] = value;
        return true;
    }
    if (offset >= SIM_FW100_CSR_WINDOW1 && offset < SIM_FW100_CSR_CONTROL) {
        firmware->csrWindow[(offset - SIM_FW100_CSR_WINDOW1) / 4] = value;
        return true;
    }
    if (offset == SIM_FW100_CSR_CONTROL) {
        bool start = (value & SIM_FW100_CSR_PENDING) != 0 && (firmware->csrControl & SIM_FW100_CSR_PENDING) == 0;
        firmware->csrControl = value;
        if (start) {
            Run(firmware);
        }
        return true;
    }
    if (offset == SIM_FW100_CSR_ENABLE) {
        return true; // read-only
    }
    return false;
}
