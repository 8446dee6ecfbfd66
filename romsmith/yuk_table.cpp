// The inventory table of interactive mode.
#include "yuk_table.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The pieces of a text cut into lines of at most Width characters at its
// spaces.
class Wrapper {
public:
    Wrapper(const char *Text, uint32_t Width) : m_rest(Text != nullptr ? Text : ""), m_width(Width) {}

    bool Done() const { return m_rest.empty(); }

    std::string Next()
    {
        if (m_rest.empty()) {
            return std::string();
        }
        uint32_t cut = FindWrapPosition(m_rest.c_str(), ' ', m_width);
        if (cut >= m_rest.size()) {
            std::string piece = m_rest;
            m_rest.clear();
            return piece;
        }
        std::string piece = m_rest.substr(0, cut);
        // A cut at a space drops the space; a forced cut inside a word keeps
        // every character for the next line.
        m_rest.erase(0, m_rest[cut] == ' ' ? cut + 1 : cut);
        return piece;
    }

private:
    std::string m_rest;
    uint32_t m_width;
};

std::string Format(const char *Format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char *Fmt, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, Fmt);
    std::vsnprintf(buffer, sizeof(buffer), Fmt, args);
    va_end(args);
    return buffer;
}

}  // namespace

uint32_t FindWrapPosition(const char *Text, char Character, uint32_t Limit)
{
    if (Text == nullptr || std::strlen(Text) <= Limit) {
        return Limit;
    }
    for (uint32_t position = Limit; position >= 1; position--) {
        if (Text[position] == Character) {
            return position;
        }
    }
    return Limit;
}

std::string _FormatDeviceTableRow(const YUK_TABLE_ROW *Row, const char *Description, const char *Version,
                                  const char *HexVersion, const char *Status)
{
    char versionCell[YUK_VERSION_TEXT_SIZE];
    const char *decimal = Version != nullptr ? Version : "";
    if (HexVersion == nullptr || HexVersion[0] == '\0') {
        std::snprintf(versionCell, sizeof(versionCell), "%s", decimal);
    } else {
        std::snprintf(versionCell, sizeof(versionCell), "%s(%s)", decimal, HexVersion);
    }
    Wrapper description(Description, YUK_DESCRIPTION_WIDTH);
    Wrapper status(Status, YUK_STATUS_WIDTH);
    std::string text = Format("%02u) %-34s %11.11s%s  %04X %02u:%03u %-14s\n", Row->Number,
                              description.Next().c_str(), versionCell, Row->Pending ? "*" : " ", Row->DeviceId,
                              Row->Segment, Row->Bus, status.Next().c_str());
    while (!description.Done() || !status.Done()) {
        text += Format("    %-34s%27s%-14s\n", description.Next().c_str(), "", status.Next().c_str());
    }
    return text;
}

void PrintDeviceTableHeader(void)
{
    std::printf("\n\n");
    std::printf("Num Description                          Ver.(hex)  DevId S:B    Status\n");
    std::printf("=== ================================== ============ ===== ====== ==============\n");
    std::fflush(stdout);
}

void _PrintDeviceTableRowText(const YUK_TABLE_ROW *Row, const char *Description, const char *Version,
                              const char *HexVersion, const char *Status)
{
    std::fputs(_FormatDeviceTableRow(Row, Description, Version, HexVersion, Status).c_str(), stdout);
    std::fflush(stdout);
}

void _FormatTableVersion(const uint32_t *Running, const uint32_t *Pending, bool UsePending, char *Version,
                         char *HexVersion)
{
    if (Running == nullptr || (Running[0] == 0 && Running[1] == 0)) {
        std::snprintf(Version, YUK_VERSION_TEXT_SIZE, "N/A");
        std::snprintf(HexVersion, YUK_VERSION_TEXT_SIZE, "N/A");
        return;
    }
    const uint32_t *words = (UsePending && Pending != nullptr) ? Pending : Running;
    std::snprintf(Version, YUK_VERSION_TEXT_SIZE, "%d.%02d", static_cast<int>(words[0]), static_cast<int>(words[1]));
    std::snprintf(HexVersion, YUK_VERSION_TEXT_SIZE, "%X.%02X", words[0], words[1]);
}
