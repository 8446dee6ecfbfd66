// Test drivers of the simulated 100-gigabit firmware's two command roads:
// the CSR mailbox, and a small control queue whose rings and buffers sit in
// simulated DMA memory. Both talk to the device only through its registers.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_device.h"
#include "sim_fw100.h"

struct Fw100Answer {
    bool answered = false;         // the firmware answered (CSR: pending bit cleared; ring: head moved)
    uint8_t descriptor[32] = {};   // the answer descriptor
    std::vector<uint8_t> data;     // answer data (as long as the buffer sent)
    uint32_t control = 0;          // CSR: control register after the command
};

// A default descriptor of an opcode (flags SI), with parameter bytes set by the caller.
void Fw100Descriptor(uint8_t *descriptor, uint16_t opcode);

// Sends a command over the CSR mailbox; a non-empty buffer is attached
// (with RD when toFirmware).
Fw100Answer Fw100CsrSend(SimDevice *device, const uint8_t *descriptor, std::vector<uint8_t> buffer = {},
                         bool toFirmware = false);

// A queue of 8 slots, send and receive, on the PF or the tools register set,
// in DMA memory given to the simulated kernel driver.
class Fw100Ring {
public:
    Fw100Ring(SimDevice *device, const SimFw100QueueRegisters &registers);
    bool SetUpOk() const { return m_setUpOk; }
    Fw100Answer Send(const uint8_t *descriptor, std::vector<uint8_t> buffer = {}, bool toFirmware = false);
    // The next event on the receive ring, if one waits.
    bool NextEvent(Fw100Answer *event);
    uint32_t Register(uint32_t offset) const;
    void SetRegister(uint32_t offset, uint32_t value) const;

private:
    SimDevice *m_device;
    SimFw100QueueRegisters m_registers;
    uint32_t m_nextToUse = 0;
    uint32_t m_nextToClean = 0;
    bool m_setUpOk = false;
};

// The firmware return code of an answer.
uint16_t Fw100Code(const Fw100Answer &answer);
