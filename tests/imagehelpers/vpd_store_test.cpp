// VPD library: loading from, saving to, creating in and erasing from an
// EEPROM, run against an in-memory EEPROM through the library's table of
// EEPROM operations.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "vpd_fixture.h"
#include "wyxvpd_i.h"

namespace {

// An EEPROM of 4,096 words whose reads and writes can be made to fail.
struct FakeEeprom {
    // Starts as all ones, the same value an erase leaves in the words it clears.
    std::vector<uint16_t> Words = std::vector<uint16_t>(4096, 0xFFFF);
    std::map<uint32_t, uint32_t> WriteFailures;  // word -> failures left
    // Only the presence of a key counts, not its bool, so a test ends a failure by removing the
    // entry or replacing the map.
    std::map<uint32_t, bool> ReadFailures;
    // Counts the writes that returned success, including those to a stuck word; failed attempts
    // are left out.
    uint32_t Writes = 0;
    uint32_t ChecksumUpdates = 0;
    bool ChecksumFails = false;
    uint32_t Delays = 0;
    bool SizeFails = false;
    std::map<uint32_t, uint16_t> StuckWords;  // word -> value the cell keeps whatever is written
};

// The access functions get only an adapter handle, so they reach the current test's EEPROM through
// this pointer. SetUp() sets it and TearDown() clears it.
FakeEeprom *gEeprom = nullptr;
// The fakes ignore the handle and never dereference it. A distinct nonzero value lets a test check
// that the load stored it in the record.
KEP_ADAPTER_HANDLE const kAdapter = (KEP_ADAPTER_HANDLE)0x1000;

KEP_STATUS FakeRead(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t *Value)
{
    // Offsets count 16-bit words. Reading past the end is an error here, so a library read beyond
    // the reported size shows up as a failed load.
    if (Offset >= gEeprom->Words.size() || gEeprom->ReadFailures.count(Offset)) {
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    *Value = gEeprom->Words[Offset];
    return 0;
}

KEP_STATUS FakeWrite(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t Value)
{
    // Uses up one planned failure per attempt, so a count of 9 makes the tenth attempt succeed.
    // The failure is returned before the cell or Writes changes.
    auto failure = gEeprom->WriteFailures.find(Offset);
    if (failure != gEeprom->WriteFailures.end() && failure->second > 0) {
        failure->second--;
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    if (Offset >= gEeprom->Words.size()) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    auto stuck = gEeprom->StuckWords.find(Offset);
    // A stuck word still reports success, so only reading the word back can reveal that the value
    // was not kept.
    gEeprom->Words[Offset] = stuck != gEeprom->StuckWords.end() ? stuck->second : Value;
    gEeprom->Writes++;
    return 0;
}

KEP_STATUS FakeChecksum(KEP_ADAPTER_HANDLE)
{
    gEeprom->ChecksumUpdates++;
    return gEeprom->ChecksumFails ? KEP_STATUS_INVALID_MAC_REGISTER : 0u;
}

void FakeDelay(uint32_t Microseconds)
{
    // The library's wait between write attempts is fixed at 500 microseconds; the fake checks it
    // and returns at once.
    EXPECT_EQ(500u, Microseconds);
    gEeprom->Delays++;
}

KEP_STATUS FakeSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    if (gEeprom->SizeFails) {
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    *Size = (uint32_t)gEeprom->Words.size();
    return 0;
}

const VPD_EEPROM_ACCESS kFakeAccess = {FakeRead, FakeWrite, FakeChecksum, FakeDelay, FakeSize};

// Gives each test a fresh EEPROM and record. Tests place a stream, load it into the record, change
// the record or the EEPROM, and then look at both the result code and the EEPROM contents.
class VpdStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        _WyxResetVpdStateForTest();
        // Must follow the reset, which leaves alignment on. Without padding, saved words can be
        // compared directly with those VpdStream builds.
        SetVPDAlignment(0);
        gEeprom = &eeprom;
        image = std::make_unique<VPD_IMAGE>();
    }
    void TearDown() override
    {
        // The library keeps its settings in global state, so the alignment chosen above is reset
        // before another test runs.
        _WyxResetVpdStateForTest();
        gEeprom = nullptr;
    }
    // Puts the stream at a word offset and makes the pointer word refer to it. The copy has no
    // bounds check, so Offset plus the stream's words must fit in the EEPROM.
    void Place(uint16_t Offset, VpdStream Stream)
    {
        eeprom.Words[VPD_POINTER_WORD] = Offset;
        std::vector<uint16_t> words = Stream.Words();
        std::copy(words.begin(), words.end(), eeprom.Words.begin() + Offset);
    }
    // Takes 27 bytes, so 14 words: 6 for the string, 13 for VPD-R with its RV, 7 for VPD-W and 1
    // for the end tag, which is the low byte of the last word.
    static VpdStream Standard() { return VpdStream().Str("NIC").Ro({{"PN", "P-1"}}).Rw({{"V1", "a"}}).End(); }

    FakeEeprom eeprom;
    std::unique_ptr<VPD_IMAGE> image;
};

TEST_F(VpdStore, LoadsFromThePointerWord)
{
    Place(0x200, Standard());
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    EXPECT_EQ(0x200u, image->VpdOffset);
    EXPECT_EQ(kAdapter, image->Adapter);
    EXPECT_EQ(0u, image->NotInEeprom);
    // String, VPD-R header, PN, RV, VPD-W header, V1 and end tag each count as one field.
    EXPECT_EQ(7u, image->FieldCount);
}

TEST_F(VpdStore, LoadFailures)
{
    // Both the erased value 0xFFFF and 0 in the pointer word mean that there is no VPD; a pointer
    // that cannot be read is a different error.
    eeprom.Words[VPD_POINTER_WORD] = 0xFFFF;
    EXPECT_EQ(VPD_ERROR_NO_VPD, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    eeprom.Words[VPD_POINTER_WORD] = 0;
    EXPECT_EQ(VPD_ERROR_NO_VPD, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    eeprom.ReadFailures[VPD_POINTER_WORD] = true;
    EXPECT_EQ(VPD_ERROR_EEPROM_READ, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    // A failed word read inside the VPD fails the load (it is not read as 0),
    // even past the end tag.
    eeprom.ReadFailures.clear();
    Place(0x200, Standard());
    // 0x203 lies in the 14 words of the stream. 0x3F0 lies after them but inside the 512 words
    // from 0x200 to 0x3FF, which the load reads before parsing.
    for (uint32_t word : {0x203u, 0x3F0u}) {
        eeprom.ReadFailures = {{word, true}};
        EXPECT_EQ(VPD_ERROR_EEPROM_READ, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    }
    eeprom.ReadFailures.clear();
    eeprom.SizeFails = true;
    EXPECT_EQ(VPD_ERROR_EEPROM_READ, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
}

TEST_F(VpdStore, LoadReadsOnlyWhatTheEepromHolds)
{
    // A pointer past the EEPROM end finds no VPD.
    eeprom.Words[VPD_POINTER_WORD] = 0x2000;
    EXPECT_EQ(VPD_ERROR_NO_VPD, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    // A VPD near the end is read up to the end, and the parser sees no more.
    VpdStream vpd = Standard();
    uint32_t words = (uint32_t)vpd.Words().size();
    // The stream starts at word 4082 and its last word is the last of the EEPROM, so Capacity is
    // 28 bytes instead of the usual 1,024.
    Place((uint16_t)(4096 - words), vpd);
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    EXPECT_EQ(words * 2, image->Capacity);
    // One word shorter, the word with the end tag is outside: a decoding error.
    eeprom.Words.resize(4095);
    EXPECT_EQ(VPD_ERROR_DECODING, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
}

TEST_F(VpdStore, SaveChecksItsBoundsAndReadsBack)
{
    Place(0x200, Standard());
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    // Moved past the EEPROM end: nothing is written.
    image->VpdOffset = 4090;
    EXPECT_EQ(VPD_ERROR_NO_SPACE, _VpdSave(&kFakeAccess, image.get()));
    image->VpdOffset = 0x200;
    // The pointer word has its own bounds check; the stream offset is valid again at this point.
    image->PointerWord = 5000;
    EXPECT_EQ(VPD_ERROR_NO_SPACE, _VpdSave(&kFakeAccess, image.get()));
    image->PointerWord = VPD_POINTER_WORD;
    eeprom.SizeFails = true;
    EXPECT_EQ(VPD_ERROR_EEPROM_WRITE, _VpdSave(&kFakeAccess, image.get()));
    eeprom.SizeFails = false;
    // Covers all three refusals above: the size and both bounds are checked before the first word
    // is written.
    EXPECT_EQ(0u, eeprom.Writes);
    // A word that does not keep what was written fails the save before the
    // checksum is updated.
    eeprom.StuckWords[0x201] = 0x0000;
    EXPECT_EQ(VPD_ERROR_EEPROM_WRITE, _VpdSave(&kFakeAccess, image.get()));
    EXPECT_EQ(0u, eeprom.ChecksumUpdates);
    eeprom.StuckWords.clear();
    // The record survives the failed saves, so the same save succeeds once the cell works.
    EXPECT_EQ(VPD_SUCCESS, _VpdSave(&kFakeAccess, image.get()));
    EXPECT_EQ(1u, eeprom.ChecksumUpdates);
}

TEST_F(VpdStore, SavesTheChangedWordsAndTheChecksum)
{
    Place(0x200, Standard());
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    // The new data is one byte longer, so the stream grows from 27 to 28 bytes and still takes 14
    // words.
    VPD_FIELD pn = VpdMakeField(VPD_TYPE_VPDR_KEY, "PN", "P-22");
    ASSERT_EQ(VPD_SUCCESS, ModifyVPDField(image.get(), &pn));
    ASSERT_EQ(VPD_SUCCESS, _VpdSave(&kFakeAccess, image.get()));
    EXPECT_EQ(0u, image->Modified);
    EXPECT_EQ(1u, eeprom.ChecksumUpdates);
    std::vector<uint16_t> expected = VpdStream().Str("NIC").Ro({{"PN", "P-22"}}).Rw({{"V1", "a"}}).End().Words();
    // The expected count is that of the whole stream. The pointer word already holds 0x200, and an
    // extra write for it would break this count.
    EXPECT_EQ(expected.size(), eeprom.Writes);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), eeprom.Words.begin() + 0x200));
}

TEST_F(VpdStore, RetriesAWordWriteTenTimes)
{
    Place(0x200, Standard());
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    // Nine failed attempts are each followed by a delay, and the tenth attempt succeeds.
    eeprom.WriteFailures[0x201] = 9;
    ASSERT_EQ(VPD_SUCCESS, _VpdSave(&kFakeAccess, image.get()));
    EXPECT_EQ(9u, eeprom.Delays);

    eeprom.Delays = 0;
    eeprom.ChecksumUpdates = 0;
    // With ten failures the word is given up. There are still only nine delays, because nothing
    // follows the last attempt.
    eeprom.WriteFailures[0x202] = 10;
    EXPECT_EQ(VPD_ERROR_EEPROM_WRITE, _VpdSave(&kFakeAccess, image.get()));
    EXPECT_EQ(9u, eeprom.Delays);
    EXPECT_EQ(0u, eeprom.ChecksumUpdates);  // a failed save does not commit the checksum
    // All ten planned failures were used, so the library made the full ten attempts on this word.
    EXPECT_EQ(0u, eeprom.WriteFailures[0x202]);
}

TEST_F(VpdStore, SaveWritesAMovedPointerAndReportsChecksumFailure)
{
    Place(0x200, Standard());
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    // Only the record is moved. The save has to write the stream at the new place and then make
    // the pointer word agree with it.
    image->VpdOffset = 0x300;
    eeprom.ChecksumFails = true;
    EXPECT_EQ(VPD_ERROR_EEPROM_WRITE, _VpdSave(&kFakeAccess, image.get()));
    // The pointer and the stream are in place even though the save reports an error, since the
    // checksum update comes after them. A caller must not take a failed save to mean an unchanged
    // EEPROM.
    EXPECT_EQ(0x300, eeprom.Words[VPD_POINTER_WORD]);
    // Low byte 0x82 is the string tag and high byte 0x03 the low part of its length, for "NIC".
    EXPECT_EQ(0x0382, eeprom.Words[0x300]);
}

TEST_F(VpdStore, RecordsNotFromTheEepromAreNeverWritten)
{
    std::vector<uint16_t> words = Standard().Words();
    ASSERT_EQ(VPD_SUCCESS, LoadVPDFromBuffer(words.data(), (uint32_t)words.size(), image.get()));
    // Marks the record as changed, so that the save has a reason to write. It still reports
    // success, clears the flag and touches nothing.
    image->Modified = 1;
    EXPECT_EQ(VPD_SUCCESS, _VpdSave(&kFakeAccess, image.get()));
    EXPECT_EQ(0u, image->Modified);
    EXPECT_EQ(0u, eeprom.Writes);
    EXPECT_EQ(0u, eeprom.ChecksumUpdates);
}

TEST_F(VpdStore, SaveNeedsAdapterPointerAndOffset)
{
    Place(0x200, Standard());
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    // Offset 0 is also what an absent pointer holds, so the save refuses it rather than write the
    // stream to the start of the EEPROM.
    image->VpdOffset = 0;
    EXPECT_EQ(VPD_ERROR_INTERNAL, _VpdSave(&kFakeAccess, image.get()));
    EXPECT_EQ(0u, eeprom.Writes);
}

TEST_F(VpdStore, ARefusedVpdIsNeverWritten)
{
    // 0x55 stands where the next resource tag belongs, so the parser rejects the stream. The
    // record remembers this, and the save returns the same decoding error.
    Place(0x200, VpdStream().Str("NIC").Raw({0x55}));
    ASSERT_EQ(VPD_ERROR_DECODING, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    EXPECT_EQ(VPD_ERROR_DECODING, _VpdSave(&kFakeAccess, image.get()));
    EXPECT_EQ(0u, eeprom.Writes);
    EXPECT_EQ(0u, eeprom.ChecksumUpdates);
}

TEST_F(VpdStore, CreateAtPointerChecksTheRegion)
{
    eeprom.Words[VPD_POINTER_WORD] = 0;
    // One used word inside the requested region is enough to refuse it; the other words are still
    // 0xFFFF.
    eeprom.Words[0x305] = 0x1234;
    EXPECT_EQ(VPD_ERROR_REGION_NOT_EMPTY,
              _VpdCreateAtPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, 0x300, 64, image.get()));
    // 13 is refused although the record created below ends at 11, so the minimum size is not
    // simply the size of that record.
    EXPECT_EQ(VPD_ERROR_NO_SPACE, _VpdCreateAtPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, 0x400, 13, image.get()));
    // An offset of 0 could not be told from a missing pointer, so no VPD can be created there.
    EXPECT_EQ(VPD_ERROR_NO_VPD, _VpdCreateAtPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, 0, 64, image.get()));
    EXPECT_EQ(VPD_ERROR_NO_SPACE,
              _VpdCreateAtPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, 4090, 64, image.get()));
    ASSERT_EQ(VPD_SUCCESS, _VpdCreateAtPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, 0x400, 64, image.get()));
    // Without padding, this is 3 bytes for an empty string, 7 for VPD-R with a one-byte RV and 1
    // for the end tag.
    EXPECT_EQ(11u, image->End);
    ASSERT_EQ(VPD_SUCCESS, _VpdSave(&kFakeAccess, image.get()));
    EXPECT_EQ(0x400, eeprom.Words[VPD_POINTER_WORD]);
    // The save has set the pointer to 0x400, so a second VPD is refused even though the region at
    // 0x500 is free.
    EXPECT_EQ(VPD_ERROR_POINTER_EXISTS,
              _VpdCreateAtPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, 0x500, 64, image.get()));
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    EXPECT_EQ(4u, image->FieldCount);
}

TEST_F(VpdStore, EraseStaysInsideTheEeprom)
{
    Place(0x200, Standard());
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    // 4094 plus 14 words passes the end. The pointer checked below must survive, so the bounds
    // check has to come before the pointer is cleared.
    image->VpdOffset = 4094;
    EXPECT_EQ(VPD_ERROR_INTERNAL, _VpdErase(&kFakeAccess, image.get()));
    EXPECT_EQ(0u, eeprom.Writes);
    EXPECT_EQ(0x200, eeprom.Words[VPD_POINTER_WORD]);
}

TEST_F(VpdStore, EraseClearsPointerAndWords)
{
    Place(0x200, Standard());
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromPointer(&kFakeAccess, kAdapter, VPD_POINTER_WORD, image.get()));
    // Taken before the erase, which empties the record. End is a byte count, so 27 rounds up to 14
    // words.
    uint32_t words = ((uint32_t)image->End + 1) / 2;
    ASSERT_EQ(VPD_SUCCESS, _VpdErase(&kFakeAccess, image.get()));
    // The pointer becomes 0, meaning no VPD, while the stream's words return to 0xFFFF.
    EXPECT_EQ(0, eeprom.Words[VPD_POINTER_WORD]);
    for (uint32_t i = 0; i < words; i++) {
        EXPECT_EQ(0xFFFF, eeprom.Words[0x200 + i]);
    }
    EXPECT_EQ(1u, eeprom.ChecksumUpdates);
    // The record is reset too: no fields, and the full 1,024-byte capacity.
    EXPECT_EQ(1024u, image->Capacity);
    EXPECT_EQ(0u, image->FieldCount);
}

}  // namespace

namespace {

// A flash of 4 KB with ownership and byte reads that can fail.
struct FakeFlash {
    std::vector<uint8_t> Bytes = std::vector<uint8_t>(4096, 0xFF);
    KEP_STATUS AcquireStatus = 0;
    std::set<uint32_t> ReadFailures;
    uint32_t Releases = 0;
};
FakeFlash *gFlash = nullptr;

KEP_STATUS FlashAcquire(KEP_ADAPTER_HANDLE, bool WriteAccess)
{
    // Loading only reads, so it must ask for ownership without write access.
    EXPECT_FALSE(WriteAccess);
    return gFlash->AcquireStatus;
}
KEP_STATUS FlashRead(KEP_ADAPTER_HANDLE, uint32_t Offset, uint8_t *Value)
{
    // Offsets count bytes here, unlike those of the EEPROM functions.
    if (Offset >= gFlash->Bytes.size() || gFlash->ReadFailures.count(Offset)) {
        return KEP_STATUS_ADAPTER_STOP_FAILED;
    }
    *Value = gFlash->Bytes[Offset];
    return 0;
}
KEP_STATUS FlashRelease(KEP_ADAPTER_HANDLE)
{
    gFlash->Releases++;
    return 0;
}
const VPD_FLASH_ACCESS kFlashAccess = {FlashAcquire, FlashRead, FlashRelease};

TEST(VpdFlash, GroupsOfFourAreReversedAndReadErrorsFail)
{
    FakeFlash flash;
    // The access functions find the flash through this global, so it has to be set before the
    // first load.
    gFlash = &flash;
    std::vector<uint8_t> stream = VpdStream().Str("NIC").Ro({{"PN", "P-1"}}).Rw({{"V1", "a"}}).End().Finish();
    // Rounds the 27 bytes up to 28, so that the last group of four is complete.
    stream.resize((stream.size() + 3) / 4 * 4, 0);
    for (size_t g = 0; g < stream.size(); g += 4) {
        for (size_t i = 0; i < 4; i++) {
            // Stream byte 0, the tag 0x82, goes to 0x203 and stream byte 3 to 0x200. The load has
            // to undo this order within each group.
            flash.Bytes[0x200 + g + 3 - i] = stream[g + i];
        }
    }
    auto image = std::make_unique<VPD_IMAGE>();
    ASSERT_EQ(VPD_SUCCESS, _VpdLoadFromFlash(&kFlashAccess, kAdapter, 0x200, image.get()));
    // Without a pointer word and marked as not in the EEPROM, this record is of the kind
    // _VpdSave() does not write.
    EXPECT_EQ(1u, image->NotInEeprom);
    EXPECT_EQ(0u, image->PointerWord);
    EXPECT_EQ(7u, image->FieldCount);
    EXPECT_EQ(1u, flash.Releases);
    // Ownership that the family does not implement counts as taken.
    flash.AcquireStatus = KEP_STATUS_NOT_IMPLEMENTED;
    EXPECT_EQ(VPD_SUCCESS, _VpdLoadFromFlash(&kFlashAccess, kAdapter, 0x200, image.get()));
    // Any other acquire error is reported as a read error; only the not-implemented status is let
    // through.
    flash.AcquireStatus = KEP_STATUS_NO_TIMESTAMP;
    EXPECT_EQ(VPD_ERROR_EEPROM_READ, _VpdLoadFromFlash(&kFlashAccess, kAdapter, 0x200, image.get()));
    flash.AcquireStatus = 0;
    // A failed byte fails the load, past the end tag too, and ownership is given back.
    for (uint32_t offset : {0x201u, 0x5FFu}) {
        flash.ReadFailures = {offset};
        flash.Releases = 0;
        EXPECT_EQ(VPD_ERROR_EEPROM_READ, _VpdLoadFromFlash(&kFlashAccess, kAdapter, 0x200, image.get()));
        EXPECT_EQ(1u, flash.Releases);
    }
    // The flash ends before the 1,024 bytes: a read error, not zeros.
    flash.ReadFailures.clear();
    // From 0xE00 only 512 bytes remain in the 4,096-byte flash.
    EXPECT_EQ(VPD_ERROR_EEPROM_READ, _VpdLoadFromFlash(&kFlashAccess, kAdapter, 0xE00, image.get()));
    gFlash = nullptr;
}

}  // namespace
