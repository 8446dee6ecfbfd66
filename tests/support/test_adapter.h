// A test family module: adapter records made the way the adapter life cycle
// makes them (zero-filled record, private table, registered handle), whose
// slots a test fills, and an EEPROM model behind the word slots. The record
// of an adapter on a simulated host is family_adapter_fixture.h's.
#pragma once

#include <cstdint>
#include <vector>

#include "debug_capture.h"

#include "device_priv_i.h"
#include "kepprivatetable.h"
#include "kepadapter.h"

class TestAdapter {
public:
    // A record at the zero location, or at the given one.
    TestAdapter();
    explicit TestAdapter(const KEP_DEVICE_LOCATION &Location);
    ~TestAdapter();
    TestAdapter(const TestAdapter &) = delete;
    TestAdapter &operator=(const TestAdapter &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return m_record; }
    KEP_ADAPTER_STRUCTURE *Record() const { return m_record; }
    KEP_ADAPTER_FUNCTION_TABLE &Table() const { return m_record->FunctionTable; }
    KEP_PRIVATE_FUNCTION_TABLE &Private() const { return *m_record->PrivateFunctionTable; }
    // The slot at a table index, as a raw pointer.
    void *&SlotAt(uint32_t Index) const { return reinterpret_cast<void **>(&m_record->FunctionTable)[Index]; }

    // Fills ReadEeprom16, WriteEeprom16 and GetEepromSize with an EEPROM of
    // the given number of words (all 0xFFFF) that wraps its addresses.
    void AttachEeprom(uint32_t Words);
    std::vector<uint16_t> &Eeprom();
    // Word offsets whose reads (or writes) fail with the given status.
    void FailRead(uint32_t Word, KEP_STATUS Status);
    void FailWrite(uint32_t Word, KEP_STATUS Status);
    // Reads of the word fail from its Nth read on (N counted from 1).
    void FailReadFrom(uint32_t Word, uint32_t Nth, KEP_STATUS Status);
    // Without wrapping, accesses at or beyond the size fail with KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE.
    void SetWrap(bool Wrap);
    // Number of reads and writes that reached the model.
    uint32_t Reads() const;
    uint32_t Writes() const;

private:
    KEP_ADAPTER_STRUCTURE *m_record;
};

// A handle that was never registered.
KEP_ADAPTER_HANDLE UnregisteredHandle();
