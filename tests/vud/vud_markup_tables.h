// Builders of keyword tables for the markup engine's tests.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "vud_markup.h"
#include "vud_string.h"
#include "vud_test_support.h"

namespace vudtest {

using Version = std::array<uint32_t, 3>;
inline constexpr Version kAny = {999, 999, 999};

struct RecordRow {
    const char *keyword;
    uint32_t type;
    void *destination = nullptr;
    uint32_t size = 0;
    Version validFrom = {0, 0, 0};
    Version requiredFrom = {0, 0, 0};
    Version requiredTo = {0, 0, 0};
    uint32_t valueRequired = 0;
    const char *companions = nullptr;
    VUD_MARKUP_HANDLER handler = nullptr;
    uint32_t kind = VUD_MARKUP_KIND_KEYWORD;
};

// A table of the given records and its end record.
inline std::vector<VUD_MARKUP> MakeTable(const std::vector<RecordRow> &Rows)
{
    std::vector<VUD_MARKUP> table;
    for (const RecordRow &row : Rows) {
        VUD_MARKUP record = {};
        record.Kind = row.kind;
        record.Keyword = row.keyword;
        for (int i = 0; i < 3; i++) {
            record.RequiredFrom[i] = row.requiredFrom[i];
            record.RequiredTo[i] = row.requiredTo[i];
            record.ValidFrom[i] = row.validFrom[i];
            record.ValidTo[i] = kAny[i];
        }
        record.ValueType = row.type;
        record.Destination = row.destination;
        record.Size = row.size;
        record.ValueRequired = row.valueRequired;
        record.Requires = row.companions;
        record.Handler = row.handler;
        table.push_back(record);
    }
    VUD_MARKUP end = {};
    end.Kind = VUD_MARKUP_KIND_END;
    end.ValueType = VUD_MARKUP_TYPE_END;
    table.push_back(end);
    return table;
}

// Version keyword handlers: act only in the version pass.
inline uint32_t FileVersionHandler(char **Value, uint32_t, void *)
{
    if (_VudVersionPass(false, 0) == 0) {
        return 0;
    }
    int32_t major = 0, minor = 0, build = 0;
    if (Value == nullptr || _VudParseVersion3(*Value, &major, &minor, &build) != 0) {
        return 2;
    }
    _VudSetFileVersion(static_cast<uint32_t>(major), static_cast<uint32_t>(minor), static_cast<uint32_t>(build));
    return 0;
}

inline uint32_t MessagesVersionHandler(char **Value, uint32_t, void *)
{
    if (_VudMessagesVersionPass(false, 0) == 0) {
        return 0;
    }
    int32_t major = 0, minor = 0, build = 0;
    if (Value == nullptr || _VudParseVersion3(*Value, &major, &minor, &build) != 0) {
        return 27;
    }
    _VudSetMessagesFileVersion(static_cast<uint32_t>(major), static_cast<uint32_t>(minor),
                               static_cast<uint32_t>(build));
    return 0;
}

// Parses a text as the readers of versioned files do: a version pass, then
// the real pass over the rewound file.
inline uint32_t ParseTwice(const std::string &Content, VUD_MARKUP *Top, uint32_t Mode)
{
    TempFile input(Content);
    FILE *file = input.Open();
    if (file == nullptr) {
        return 104;
    }
    bool messages = Mode == VUD_MARKUP_MODE_MESSAGES;
    auto pass = [messages](uint8_t on) {
        return messages ? _VudMessagesVersionPass(true, on) : _VudVersionPass(true, on);
    };
    if (messages) {
        _VudSetMessagesFileVersion(0, 0, 0);
    } else {
        _VudSetFileVersion(0, 0, 0);
    }
    pass(1);
    _VudClearMarkupFlags(Top);
    uint32_t status = _VudParseMarkupFile(file, Top, Mode);
    uint32_t major = 0;
    if (messages) {
        _VudGetMessagesFileVersion(&major, nullptr, nullptr);
    } else {
        _VudGetFileVersion(&major, nullptr, nullptr);
    }
    pass(0);
    if (status == 0 && major == 0) {
        status = 2;
    }
    if (status == 0) {
        std::rewind(file);
        _VudClearMarkupFlags(Top);
        status = _VudParseMarkupFile(file, Top, Mode);
    }
    std::fclose(file);
    return status;
}

// Parses a text once in the given mode.
inline uint32_t ParseOnce(const std::string &Content, VUD_MARKUP *Top, uint32_t Mode)
{
    TempFile input(Content);
    FILE *file = input.Open();
    if (file == nullptr) {
        return 104;
    }
    _VudClearMarkupFlags(Top);
    uint32_t status = _VudParseMarkupFile(file, Top, Mode);
    std::fclose(file);
    return status;
}

}  // namespace vudtest
