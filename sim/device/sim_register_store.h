// The stored register file of one simulated device, shared by every process
// that opens the adapter as the registers of a real adapter are: a value
// written is seen at once by any other process (the next tool run, simhost,
// a test reading the adapter's state), and it stays when the writing
// process ends, by SIGKILL too.
//
// The live store is state/<adapter>/registers.map, a fixed layout mapped
// shared into each process: a header and (offset, value) slots in the order
// the offsets were first written. A write of a register already there is a
// store to the mapping; a first write appends a slot under an exclusive lock
// of the file. Each process indexes the slots for itself and picks up slots
// another one appended from the header's count.
//
// registers.txt ("0xOFFSET = 0xVALUE" lines, by offset) stays the form tests
// and users read and edit. It is written when a process releases the device
// after changing a value, and read when a process opens the device or
// releases it: an edit of the file made since it was last written or read
// is taken in then. Lines appended to the file as it was are written over
// the live registers; a file replaced, rewritten or removed is the register
// file from then on.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct SimAdapter;
struct SimRegisterStore;

// Opens the adapter's store. The shared file is made, from registers.txt,
// by the first write of any process: one that only reads a device never
// written leaves its state folder as it was. Where
// no shared store can be had (the state folder is not writable, no mapping)
// the registers are this process's, read from registers.txt and written back
// whole at each changed value.
SimRegisterStore *SimRegisterStoreOpen(const SimAdapter &adapter);
// Writes registers.txt when a value changed, and closes the store.
void SimRegisterStoreRelease(SimRegisterStore *store);

// The value stored at the offset: false when it was never written (and is
// not in registers.txt).
bool SimRegisterStoreFind(SimRegisterStore *store, uint32_t offset, uint32_t *value);
// Stores a value; false when it cannot be kept.
bool SimRegisterStorePut(SimRegisterStore *store, uint32_t offset, uint32_t value);

// Adds the "0xOFFSET = 0xVALUE" lines of a registers.txt text to registers;
// other lines are skipped.
void SimParseRegisters(const std::string &text, std::map<uint32_t, uint32_t> *registers);
// The registers.txt text of registers: one line a register, by offset.
std::string SimFormatRegisters(const std::map<uint32_t, uint32_t> &registers);
