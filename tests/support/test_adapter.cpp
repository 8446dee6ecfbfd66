// The test family module: records from the handle table and an EEPROM
// model behind the word slots.
#include "test_adapter.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct EepromModel {
    std::vector<uint16_t> Words;
    std::map<uint32_t, KEP_STATUS> ReadFaults;
    std::map<uint32_t, KEP_STATUS> WriteFaults;
    std::map<uint32_t, std::pair<uint32_t, KEP_STATUS>> LateReadFaults;
    std::map<uint32_t, uint32_t> ReadsOf;
    bool Wrap = true;
    uint32_t Reads = 0;
    uint32_t Writes = 0;
};
std::map<KEP_ADAPTER_HANDLE, EepromModel> g_eeproms;

EepromModel &ModelOf(KEP_ADAPTER_HANDLE Handle) { return g_eeproms[Handle]; }

KEP_STATUS ModelRead(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    EepromModel &m = ModelOf(Handle);
    m.Reads++;
    auto fault = m.ReadFaults.find(Offset);
    if (fault != m.ReadFaults.end()) {
        return fault->second;
    }
    auto late = m.LateReadFaults.find(Offset);
    if (late != m.LateReadFaults.end() && ++m.ReadsOf[Offset] >= late->second.first) {
        return late->second.second;
    }
    if (!m.Wrap && Offset >= m.Words.size()) {
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    *Value = m.Words[Offset % m.Words.size()];
    return 0;
}

KEP_STATUS ModelWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    EepromModel &m = ModelOf(Handle);
    m.Writes++;
    auto fault = m.WriteFaults.find(Offset);
    if (fault != m.WriteFaults.end()) {
        return fault->second;
    }
    if (!m.Wrap && Offset >= m.Words.size()) {
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    m.Words[Offset % m.Words.size()] = Value;
    return 0;
}

KEP_STATUS ModelSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(Handle);
    if (record->EepromInfo.SizeInWords == 0) {
        record->EepromInfo.SizeInWords = static_cast<uint32_t>(ModelOf(Handle).Words.size());
        record->EepromInfo.SizeKnown = 1;
    }
    *Size = record->EepromInfo.SizeInWords;
    return 0;
}

} // namespace

TestAdapter::TestAdapter() : TestAdapter(KEP_DEVICE_LOCATION{}) {}

TestAdapter::TestAdapter(const KEP_DEVICE_LOCATION &Location)
{
    m_record = nullptr;
    EXPECT_EQ(KEP_SUCCESS, _KepCreateAdapterHandle(&Location, &m_record));
}

TestAdapter::~TestAdapter()
{
    g_eeproms.erase(m_record);
    _KepDestroyAdapterHandle(m_record);
}

void TestAdapter::AttachEeprom(uint32_t Words)
{
    ModelOf(m_record).Words.assign(Words, 0xFFFF);
    Table().ReadEeprom16 = ModelRead;
    Table().WriteEeprom16 = ModelWrite;
    Table().GetEepromSize = ModelSize;
}

std::vector<uint16_t> &TestAdapter::Eeprom() { return ModelOf(m_record).Words; }
void TestAdapter::FailRead(uint32_t Word, KEP_STATUS Status) { ModelOf(m_record).ReadFaults[Word] = Status; }
void TestAdapter::FailWrite(uint32_t Word, KEP_STATUS Status) { ModelOf(m_record).WriteFaults[Word] = Status; }
void TestAdapter::FailReadFrom(uint32_t Word, uint32_t Nth, KEP_STATUS Status)
{
    ModelOf(m_record).LateReadFaults[Word] = {Nth, Status};
}
void TestAdapter::SetWrap(bool Wrap) { ModelOf(m_record).Wrap = Wrap; }
uint32_t TestAdapter::Reads() const { return ModelOf(m_record).Reads; }
uint32_t TestAdapter::Writes() const { return ModelOf(m_record).Writes; }

KEP_ADAPTER_HANDLE UnregisteredHandle()
{
    static KEP_ADAPTER_STRUCTURE stray;
    return &stray;
}
