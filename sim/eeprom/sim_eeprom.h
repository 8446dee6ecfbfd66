// Bit-level models of the serial EEPROMs of the simulated adapters, shared by
// every family that has one: a word store, an SPI part and a Microwire part
// driven through their pins, and the word engine (a read or write register
// that moves one word per command) in front of the same store.
//
// The models know nothing of a family's registers. A family's register file
// hands each new pin state to SimEepromStep (chip selected, clock, data into
// the part) and ORs the part's data-out line into what the host reads back;
// it decodes its word-engine registers itself and hands the command to
// SimEepromEngineRead / SimEepromEngineWrite with the register's layout.
//
// Both parts take addresses modulo their size, as real parts do when the
// host sends more address bits than they decode: a 64-word part answers
// word 64 with word 0. The size probes of the tools rely on it.
//
// Times are in nanoseconds on the caller's clock (the simulated host's
// monotonic clock, virtual in tests).
#pragma once

#include <cstdint>
#include <vector>

// ---- Word store ---------------------------------------------------------------------
// Where the words of a store live when the family keeps them outside the
// model (in the adapter's state files, so that every process sees the same
// part): one word read and one word write, addresses already reduced.
struct SimEepromBacking {
    uint16_t (*read)(void *context, uint32_t address);
    void (*write)(void *context, uint32_t address, uint16_t value);
};

// The words of a part, addressed modulo their count (a power of two): in
// `words`, or through a backing.
struct SimEepromWords {
    std::vector<uint16_t> words;
    uint64_t writes = 0; // word or byte stores since the store was made
    const SimEepromBacking *backing = nullptr;
    void *context = nullptr;
    uint32_t backedCount = 0; // words behind the backing
};

// Makes a store of wordCount words (a power of two, 1 and up) from contents:
// missing words read 0xFFFF (an erased part), extra ones are dropped. False
// (store untouched) for a count that is not a power of two.
bool SimEepromWordsInit(SimEepromWords *store, uint32_t wordCount, const std::vector<uint16_t> &contents);
// Makes a store whose wordCount words (a power of two) live behind a backing.
bool SimEepromWordsAttach(SimEepromWords *store, uint32_t wordCount, const SimEepromBacking *backing, void *context);
uint32_t SimEepromWordCount(const SimEepromWords &store);
uint16_t SimEepromWordsRead(const SimEepromWords &store, uint32_t address);
void SimEepromWordsWrite(SimEepromWords *store, uint32_t address, uint16_t value);
// The store as bytes, as a byte-addressed (SPI) part holds it: byte 2w is
// the low byte of word w, byte 2w + 1 its high byte.
uint8_t SimEepromBytesRead(const SimEepromWords &store, uint32_t byteAddress);
void SimEepromBytesWrite(SimEepromWords *store, uint32_t byteAddress, uint8_t value);
// Sets word `checksumWord` so that words 0 to checksumWord add up, as 16-bit
// sums, to `target` (0xBABA on the 1- and 10-gigabit parts).
void SimEepromSetChecksum(SimEepromWords *store, uint32_t checksumWord, uint16_t target);

// ---- Parts ----------------------------------------------------------------------------
enum SimEepromKind : uint8_t {
    SIM_EEPROM_NONE = 0,
    SIM_EEPROM_SPI = 1,       // byte addressed, opcodes below, status register
    SIM_EEPROM_MICROWIRE = 2, // word addressed, start bit and two opcode bits
};

// SPI opcodes. With 8 address bits, byte address bit 8 travels as bit 3 of
// the read and write opcodes (0x0B, 0x0A).
#define SIM_EEPROM_SPI_READ 0x03u
#define SIM_EEPROM_SPI_WRITE 0x02u
#define SIM_EEPROM_SPI_WREN 0x06u
#define SIM_EEPROM_SPI_RDSR 0x05u
#define SIM_EEPROM_SPI_A8 0x08u
// Status register: write in progress, write enable latch.
#define SIM_EEPROM_SPI_STATUS_BUSY 0x01u
#define SIM_EEPROM_SPI_STATUS_WEL 0x02u

// Microwire instructions: the start bit and two opcode bits, then the
// address; enable and disable are 0b100 followed by address bits 11 / 00.
#define SIM_EEPROM_MW_READ 0x6u   // 110
#define SIM_EEPROM_MW_WRITE 0x5u  // 101
#define SIM_EEPROM_MW_EWEN 0x13u  // 10011, then address bits - 2 of zero
#define SIM_EEPROM_MW_EWDS 0x10u  // 10000, then address bits - 2 of zero

// What a part does when it stops answering (a fault switch of the family):
// its data-out line is stuck, nothing it is sent is executed and the word
// engine never completes.
enum SimEepromFault : uint8_t {
    SIM_EEPROM_ANSWERS = 0,
    SIM_EEPROM_STUCK_HIGH = 1, // data out pulled up: all ones, an SPI part busy for ever
    SIM_EEPROM_STUCK_LOW = 2,  // data out held low: all zeros, a Microwire part never ready
};

struct SimEepromParams {
    SimEepromKind kind = SIM_EEPROM_NONE;
    uint32_t addressBits = 0;       // on the wire: SPI 8 or 16, Microwire 6 or 8
    uint32_t pageBytes = 0;         // SPI page size (8, 32, 64, 128 ...); Microwire: unused
    uint64_t writeNanoseconds = 0;  // programming time of a page (SPI) or a word (Microwire)
};

// The part's protocol state while selected (private to the model).
enum SimEepromPhase : uint8_t {
    SIM_EEPROM_PHASE_IDLE = 0,     // deselected, or selected with nothing clocked in
    SIM_EEPROM_PHASE_COMMAND,      // opcode (SPI) or instruction and address (Microwire) coming in
    SIM_EEPROM_PHASE_ADDRESS,      // SPI address bytes coming in
    SIM_EEPROM_PHASE_READ,         // data going out
    SIM_EEPROM_PHASE_WRITE,        // data coming in
    SIM_EEPROM_PHASE_STATUS,       // SPI status register going out
    SIM_EEPROM_PHASE_DONE,         // instruction complete; the rest of the transaction is ignored
};

// How an SPI page write goes as the part programs it (a family's fault
// switches decide): it lands, it is dropped (nothing of it is stored), or it
// lands and the part then stops answering (the power is gone).
enum SimEepromPageWrite : uint8_t {
    SIM_EEPROM_PAGE_LANDS = 0,
    SIM_EEPROM_PAGE_DROPPED = 1,
    SIM_EEPROM_PAGE_LANDS_THEN_SILENT = 2,
};
// Asked once per page write that would be programmed; null: every write lands.
typedef SimEepromPageWrite (*SimEepromPageGate)(void *context);

struct SimEeprom {
    SimEepromParams params;
    SimEepromWords store;
    SimEepromFault fault = SIM_EEPROM_ANSWERS;
    // Lines as last driven.
    bool selected = false;
    bool clock = false;
    bool dataOut = true;
    // Transaction (private to the model).
    SimEepromPhase phase = SIM_EEPROM_PHASE_IDLE;
    uint32_t bits = 0;        // bits clocked in during the current phase
    uint32_t shift = 0;       // the bits themselves, most significant first
    uint8_t opcode = 0;
    uint32_t address = 0;     // byte (SPI) or word (Microwire) address of the next data
    uint32_t outBits = 0;     // bits of the outgoing value not yet shifted out
    uint32_t outValue = 0;
    std::vector<uint8_t> pageData;   // SPI: bytes of a page write, in order
    uint32_t pageStart = 0;          // SPI: byte address of the first of them
    // Part state.
    bool writeEnabled = false;  // SPI write-enable latch, Microwire EWEN
    uint64_t busyUntil = 0;     // end of the programming time of the last write
    bool busyStarted = false;   // a write was programmed (busyUntil is meaningful)
    uint64_t refusedWrites = 0; // writes the part ignored (no write enable, or busy)
    SimEepromPageGate pageGate = nullptr; // set by the family after the part is made
    void *pageGateContext = nullptr;
};

// Makes a part: params must name a kind, address bits the kind has and, for
// SPI, a page size that is a power of two; wordCount a power of two. False
// (part untouched) otherwise.
bool SimEepromInit(SimEeprom *part, const SimEepromParams &params, uint32_t wordCount,
                   const std::vector<uint16_t> &contents);
// The same for a part whose words live behind a backing.
bool SimEepromInitBacked(SimEeprom *part, const SimEepromParams &params, uint32_t wordCount,
                         const SimEepromBacking *backing, void *context);

// One register access of the pins: the new state of chip select (true: the
// part is selected; the family maps its own polarity), clock and data in,
// at time `now`. Returns the part's data-out line after the change.
// SPI is mode 0 (input sampled on the rising edge, output moved on the
// falling one); Microwire samples and moves its output on the rising edge.
// A part that is deselected drives its line high.
bool SimEepromStep(SimEeprom *part, bool select, bool clock, bool dataIn, uint64_t now);

// The data-out line as it reads now without a change of the pins (a
// Microwire part that finished programming turns ready on its own).
bool SimEepromDataOut(const SimEeprom &part, uint64_t now);

// Whether the part is still programming its last write at `now`.
bool SimEepromBusy(const SimEeprom &part, uint64_t now);

// ---- Word engine ----------------------------------------------------------------------
// The layout of a read or write register that moves one word per command:
// start bit, done bit, word address field and data field.
struct SimEepromEngineLayout {
    uint32_t startBit;     // bit number
    uint32_t doneBit;      // bit number
    uint32_t addressShift; // lowest bit of the word address
    uint32_t addressMask;  // mask of the address field after the shift
    uint32_t dataShift;    // lowest bit of the 16-bit data field
};

// A command written to the read register: with the start bit set the word is
// read (its address modulo the part's size) and the register's new value
// returned with the done bit and the data; a part that stops answering, or
// a value without the start bit, gives the value with done clear.
uint32_t SimEepromEngineRead(SimEeprom *part, const SimEepromEngineLayout &layout, uint32_t command);
// A command written to the write register: with the start bit set the data
// is stored (no write enable needed) and the value returned with done set;
// otherwise, or when the part stops answering, nothing is stored and done is
// clear.
uint32_t SimEepromEngineWrite(SimEeprom *part, const SimEepromEngineLayout &layout, uint32_t command);
