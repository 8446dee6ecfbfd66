// Padding, case and file-name helpers.
#include "qeltext_i.h"

#include <cstring>

#include "qelhelper_i.h"
#include "qelos_i.h"

void QelPadString(char *Text, uint32_t Width, char Fill)
{
    if (Text == nullptr) {
        return;
    }
    size_t length = std::strlen(Text);
    if (length < Width) {
        std::memset(Text + length, Fill, Width - length);
        Text[Width] = '\0';
    }
}

uint32_t QelUpperCaseText(char *Text)
{
    for (; Text != nullptr && *Text != '\0'; Text++) {
        *Text = QelToUpper(*Text);
    }
    return 0;
}

uint32_t QelGetFileBaseName(const char *Path, char *Out)
{
    if (Path == nullptr || Out == nullptr) {
        return 1;
    }
    const char *name = std::strrchr(Path, '/');
    if (name == nullptr) {
        name = std::strrchr(Path, '\\');
    }
    name = name == nullptr ? Path : name + 1;
    const char *dot = std::strrchr(name, '.');
    if (dot == nullptr) {
        return 1;
    }
    size_t length = static_cast<size_t>(dot - name);
    std::memmove(Out, name, length);
    Out[length] = '\0';
    return 0;
}

uint32_t QelCopyUpToDot(const char *Text, char *Out)
{
    if (Text == nullptr || Out == nullptr) {
        return 0;
    }
    const char *dot = std::strchr(Text, '.');
    size_t length = dot == nullptr ? std::strlen(Text) : static_cast<size_t>(dot - Text);
    std::memset(Out, 0, length + 1);
    std::memcpy(Out, Text, length);
    return 0;
}

uint32_t QelGetFileExtension(const char *Path, char *Out)
{
    if (Path == nullptr || Out == nullptr) {
        return 0;
    }
    const char *dot = std::strrchr(Path, '.');
    const char *extension = dot == nullptr ? "" : dot + 1;
    std::memmove(Out, extension, std::strlen(extension) + 1);
    return 0;
}

void QelPrintToolVersion(const char *Text) { QelPrint("\nTool version: %s\n", Text == nullptr ? "" : Text); }
