// Drives the firmware package readers and writers with one input.
#include "pldm_inputs.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <vector>

#include "fuzz_require.h"
#include "kepbytes.h"
#include "kepcrc32.h"
#include "pldm_package.h"
#include "pldm_package_data.h"

namespace {

using fuzzinput::Require;

bool OneOf(uint32_t Status, std::initializer_list<uint32_t> Allowed)
{
    for (uint32_t allowed : Allowed) {
        if (Status == allowed) {
            return true;
        }
    }
    return false;
}

// Package data read, written and read again gives the same bytes the second
// time.
void ExercisePackageData(const uint8_t *Data, uint32_t Length)
{
    PldmPackageData list;
    // Set up before the read, since the free at the end runs whether or not the read succeeded.
    Require(pldm_package_data_init(&list) == PLDM_SUCCESS);
    uint32_t status = pldm_package_data_deserialize_data(Data, Length, &list);
    Require(OneOf(status, {PLDM_SUCCESS, PLDM_ERROR_PAST_END, PLDM_ERROR_MALFORMED}));
    if (status == PLDM_SUCCESS) {
        uint32_t counted = 0;
        // Accepted data must account for the whole input: a read that took 20 of 24 bytes as valid
        // would count 20 and stop here.
        Require(pldm_package_data_count_length(&list, &counted) == PLDM_SUCCESS && counted == Length);
        std::vector<uint8_t> written(counted);
        Require(pldm_package_data_serialize_data(&list, written.data(), counted) == PLDM_SUCCESS);
        // A buffer one byte short must be refused; the guard keeps that shortened length at
        // PLDM_PACKAGE_DATA_LEADING_SIZE or more. The call reuses written, so the second read
        // below gets whatever the refused write left there.
        if (counted > PLDM_PACKAGE_DATA_LEADING_SIZE) {
            Require(pldm_package_data_serialize_data(&list, written.data(), counted - 1) == PLDM_ERROR_PAST_END);
        }
        PldmPackageData again;
        Require(pldm_package_data_init(&again) == PLDM_SUCCESS);
        Require(pldm_package_data_deserialize_data(written.data(), counted, &again) == PLDM_SUCCESS);
        std::vector<uint8_t> rewritten(counted);
        Require(pldm_package_data_serialize_data(&again, rewritten.data(), counted) == PLDM_SUCCESS);
        // Compared with the first writing and not with Data: the output has to be stable after one
        // pass, but need not reproduce the input's own bytes.
        Require(rewritten == written);
        Require(pldm_package_data_free(&again) == PLDM_SUCCESS);
    }
    Require(pldm_package_data_free(&list) == PLDM_SUCCESS);
}

// The header read into a handle; a header that reads is written back to
// the same bytes.
void ExerciseHandle(const uint8_t *Data, uint32_t Length)
{
    PldmHandle handle;
    Require(pldm_handle_init(&handle) == PLDM_SUCCESS);
    uint32_t status = pldm_handle_deserialize_header(Data, Length, &handle);
    Require(OneOf(status, {PLDM_SUCCESS, PLDM_ERROR_NOT_PACKAGE, PLDM_ERROR_CHECKSUM_POSITION, PLDM_ERROR_PAST_END,
                           PLDM_ERROR_MALFORMED, PLDM_ERROR_CHECKSUM_MISMATCH}));
    if (status == PLDM_SUCCESS) {
        Require(pldm_validate_header(Data, Length) == PLDM_SUCCESS);
        uint32_t counted = 0;
        Require(pldm_handle_count_header_length(&handle, &counted) == PLDM_SUCCESS);
        // The bound on Length has to hold before the memcmp below, which reads counted bytes of
        // Data.
        Require(counted == handle.header_size && counted <= Length);
        std::vector<uint8_t> written(counted);
        Require(pldm_handle_serialize_header(&handle, written.data(), counted) == PLDM_SUCCESS);
        Require(std::memcmp(written.data(), Data, counted) == 0);
        // Runs before the handle is freed, as the records are reached through it. Records without
        // package data are skipped.
        for (uint32_t i = 0; i < handle.fw_dev_id_area.record_count; i++) {
            const PldmFwDevIdRecord &record = handle.fw_dev_id_area.records[i];
            if (record.fw_device_package_data_length != 0) {
                ExercisePackageData(record.fw_device_package_data, record.fw_device_package_data_length);
            }
        }
    }
    Require(pldm_handle_free(&handle) == PLDM_SUCCESS);
}

void ExerciseQueries(const uint8_t *Data, uint32_t Length)
{
    bool flag = false;
    // Recognition has to succeed on arbitrary bytes, even none; the answer goes into flag, whose
    // value is not checked.
    Require(pldm_is_correct_format(Data, Length, &flag) == PLDM_SUCCESS);
    uint32_t status = pldm_is_correct_image(Data, Length, &flag);
    Require(OneOf(status, {PLDM_SUCCESS, PLDM_ERROR_NOT_PACKAGE, PLDM_ERROR_SHORT_BUFFER}));
    status = pldm_validate_header(Data, Length);
    Require(OneOf(status, {PLDM_SUCCESS, PLDM_ERROR_NOT_PACKAGE, PLDM_ERROR_SHORT_BUFFER,
                           PLDM_ERROR_CHECKSUM_MISMATCH}));
    uint32_t offset = 0;
    status = pldm_get_nvm_image_offset(Data, Length, &offset);
    Require(status != PLDM_SUCCESS || offset <= Length);

    uint16_t count = 0;
    if (pldm_get_component_image_count(Data, Length, &count) == PLDM_SUCCESS) {
        // Reaches past the count on purpose: a count of 3 asks for indexes 0 to 4. With a count of
        // 65535 the first bound is 65536, so the second one ends the loop after 65535, before the
        // cast could wrap to 0.
        for (uint32_t index = 0; index <= count + 1u && index <= 0xFFFF; index++) {
            uint32_t location = 0;
            uint32_t size = 0;
            uint16_t identifier = 0;
            status = pldm_get_component_location(Data, Length, static_cast<uint16_t>(index), &location, &size,
                                                 &identifier);
            // Added in 64 bits: location 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
            // and seem to lie inside.
            Require(status != PLDM_SUCCESS || (uint64_t{location} + size <= Length));
            if (status == PLDM_ERROR_SHORT_BUFFER) {
                break;  // the records after a cut one are cut too
            }
        }
    }
    for (uint8_t identifier : {5, 6, 8}) {
        uint32_t stamp = 0;
        (void)pldm_get_component_comparison_stamp(Data, Length, &stamp, identifier);
        uint32_t needed = 0;
        // The null buffer asks for the length alone. The second call offers one byte more and must
        // set given back to the real length: needed 7 offers 8 and expects 7.
        if (pldm_get_component_version_string(Data, Length, nullptr, &needed, identifier) == PLDM_SUCCESS) {
            std::vector<uint8_t> text(needed + 1);
            uint32_t given = needed + 1;
            Require(pldm_get_component_version_string(Data, Length, text.data(), &given, identifier) ==
                        PLDM_SUCCESS &&
                    given == needed);
        }
    }
    uint32_t needed = 0;
    if (pldm_get_component_image_set_version_string(Data, Length, nullptr, &needed) == PLDM_SUCCESS) {
        std::vector<uint8_t> text(needed + 1);
        uint32_t given = needed + 1;
        Require(pldm_get_component_image_set_version_string(Data, Length, text.data(), &given) == PLDM_SUCCESS);
    }
    if (pldm_get_fw_dev_package_data(Data, Length, nullptr, &needed) == PLDM_SUCCESS) {
        // The extra byte keeps the pointer non-null when needed is 0, so the next call is not
        // another size query; given still states the exact size.
        std::vector<uint8_t> data(needed + 1);
        uint32_t given = needed;
        status = pldm_get_fw_dev_package_data(Data, Length, data.data(), &given);
        Require(OneOf(status, {PLDM_SUCCESS, PLDM_ERROR_INVALID_ARGUMENT, PLDM_ERROR_PAST_END}));
        Require(status != PLDM_SUCCESS || given == needed);
    }
}

}  // namespace

void PldmExercisePackageInput(const uint8_t *Data, size_t Size)
{
    // Longer inputs are cut to 1 MiB, not dropped.
    auto length = static_cast<uint32_t>(Size > 0x100000 ? 0x100000 : Size);
    // A copy of exactly the input's bytes, so a read past them is seen.
    std::vector<uint8_t> input(Data, Data + length);
    // An empty vector may return a null pointer, so an empty input is passed as a valid address
    // with length 0.
    const uint8_t *bytes = input.empty() ? reinterpret_cast<const uint8_t *>("") : input.data();
    ExerciseQueries(bytes, length);
    ExerciseHandle(bytes, length);
    // The input as a record's package data on its own.
    ExercisePackageData(bytes, length);

    // The same input with its header checksum made to match.
    uint16_t headerSize = 0;
    if (pldm_get_header_size(bytes, length, &headerSize) == PLDM_SUCCESS) {
        // The lower bound keeps the subtraction from wrapping; the upper one keeps the checksum
        // write inside input.
        if (headerSize >= PLDM_CHECKSUM_SIZE && headerSize <= length) {
            uint32_t covered = headerSize - PLDM_CHECKSUM_SIZE;
            // Changes input in place, and bytes points at the same storage, so the runs on the
            // unpatched input have to come first.
            KepPutLe32(input.data() + covered, KepCrc32(input.data(), covered));
            ExerciseHandle(input.data(), length);
        }
    }
}
