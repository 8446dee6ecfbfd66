// Builders of keyword-table rows for the markup engine's file readers:
// versions written as one number and rows with the usual defaults.
#pragma once

#include "vud_markup.h"

namespace vudrows {

// Versions as one number: major x 1,000,000 + minor x 1,000 + build.
constexpr uint32_t V(uint32_t Major, uint32_t Minor, uint32_t Build)
{
    return Major * 1000000u + Minor * 1000u + Build;
}
constexpr uint32_t kAny = V(999, 999, 999);
constexpr uint32_t kNever = 0;

constexpr void Split(uint32_t Version, uint32_t *Parts)
{
    Parts[0] = Version / 1000000u;
    Parts[1] = Version / 1000u % 1000u;
    Parts[2] = Version % 1000u;
}

// A keyword row. Every keyword carries a value when present unless said.
constexpr VUD_MARKUP K(const char *Keyword, uint32_t Type, void *Destination, uint32_t Size,
                       VUD_MARKUP_HANDLER Handler, uint32_t ValidFrom, uint32_t ValidTo = kAny,
                       const char *Requires = nullptr, uint32_t RequiredFrom = kNever,
                       uint32_t RequiredTo = kNever, uint32_t ValueRequired = 1)
{
    VUD_MARKUP record = {VUD_MARKUP_KIND_KEYWORD, Keyword, {}, {}, {}, {}, Type, Destination, Size,
                         ValueRequired, Requires, Handler, nullptr, 0, 0};
    Split(RequiredFrom, record.RequiredFrom);
    Split(RequiredTo, record.RequiredTo);
    Split(ValidFrom, record.ValidFrom);
    Split(ValidTo, record.ValidTo);
    return record;
}

// A keyword required in every version from its first.
constexpr VUD_MARKUP Required(const char *Keyword, uint32_t Type, void *Destination, uint32_t Size,
                              VUD_MARKUP_HANDLER Handler, uint32_t ValidFrom, uint32_t RequiredTo = kAny)
{
    return K(Keyword, Type, Destination, Size, Handler, ValidFrom, kAny, nullptr, ValidFrom, RequiredTo);
}

constexpr VUD_MARKUP Section(const char *Keyword, VUD_MARKUP *Table, VUD_MARKUP_HANDLER Handler,
                             uint32_t ValidFrom, uint32_t RequiredFrom = kNever, uint32_t RequiredTo = kNever)
{
    return K(Keyword, VUD_MARKUP_TYPE_OPEN_SECTION, Table, 0, Handler, ValidFrom, kAny, nullptr, RequiredFrom,
             RequiredTo, 0);
}

constexpr VUD_MARKUP SectionEnd(const char *Keyword, VUD_MARKUP_HANDLER Handler, uint32_t ValidFrom)
{
    return K(Keyword, VUD_MARKUP_TYPE_CLOSE_SECTION, nullptr, 0, Handler, ValidFrom, kAny, nullptr, kNever,
             kNever, 0);
}

// The first row of a section whose BEGIN line may carry attributes.
constexpr VUD_MARKUP Header(VUD_MARKUP *Attributes, uint32_t ValidFrom)
{
    VUD_MARKUP record = K(nullptr, VUD_MARKUP_TYPE_OPEN_SECTION, Attributes, 0, nullptr, ValidFrom, kAny, nullptr,
                          kNever, kNever, 0);
    record.Kind = VUD_MARKUP_KIND_HEADER;
    return record;
}

constexpr VUD_MARKUP End(void)
{
    return {VUD_MARKUP_KIND_END, nullptr, {}, {}, {}, {}, VUD_MARKUP_TYPE_END, nullptr, 0, 0, nullptr, nullptr,
            nullptr, 0, 0};
}

// A row that takes every line of its section that matches no keyword.
constexpr VUD_MARKUP RawLine(VUD_MARKUP_HANDLER Handler, uint32_t ValidFrom)
{
    VUD_MARKUP record = K(nullptr, VUD_MARKUP_TYPE_HANDLER_TEXT, nullptr, 0, Handler, ValidFrom, kAny, nullptr,
                          kNever, kNever, 0);
    record.Kind = VUD_MARKUP_KIND_RAW_LINE;
    return record;
}

}  // namespace vudrows
