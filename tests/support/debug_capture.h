// Debug output of the access layer captured into a temporary file.
#pragma once

#include <cstdint>
#include <string>

// Debug output captured into a file for the life of the object.
class DebugCapture {
public:
    explicit DebugCapture(uint32_t Mask);
    ~DebugCapture();
    std::string Text();

private:
    std::string m_path;
};
