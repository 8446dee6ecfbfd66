// The firmware log service that the 10- and 100-gigabit emulators answer
// alike: the configuration of 32 log modules (set 0xFF30, query 0xFF32;
// entries of u16 module ID, level byte and a spare byte in the buffer,
// flags in parameter byte 0, resolution u16 at parameter 4 and the entry
// count u16 at parameter 6), registration for log events (0xFF31,
// parameter byte 0: 1 register, 0 unregister), and two logs (bit 0 of
// parameter byte 0 selects one) that the host reads by polling (0xFF34:
// bit 1 of parameter byte 1 says that more is waiting) and clears
// (0xFF35). The firmware's RAM: the state lives as long as its emulator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define SIM_FW_LOG_MODULES 32u

struct SimFwLog {
    bool known = false; // the defaults are in place
    uint8_t levels[SIM_FW_LOG_MODULES] = {};
    uint8_t flags = 0;       // the delivery flags last set (UART 0x01, events 0x02, auto reset 0x10)
    uint16_t resolution = 0;
    bool registered = false; // the host asked for log events
    std::string data[2];     // the text each log holds
};

// One command of the service: its descriptor, its buffer (the data sent,
// then the answer's) and the answer's length.
struct SimFwLogRequest {
    uint8_t *descriptor;
    std::vector<uint8_t> *buffer;
    uint32_t *answerLength;
};

// Puts the defaults in place the first time: level 1 for every module,
// resolution 10, and eight lines "<Name> firmware log N line M" in each log.
void SimFwLogStart(SimFwLog *log, const char *Name);

uint16_t SimFwLogConfig(SimFwLog *log, const SimFwLogRequest &command);
uint16_t SimFwLogQuery(SimFwLog *log, const SimFwLogRequest &command);
uint16_t SimFwLogRegister(SimFwLog *log, const SimFwLogRequest &command);
uint16_t SimFwLogGet(SimFwLog *log, const SimFwLogRequest &command);
uint16_t SimFwLogClear(SimFwLog *log, const SimFwLogRequest &command);
