// Debug output captured into a temporary file.
#include "debug_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "kepos_debug.h"
#include "kepos_system.h"

DebugCapture::DebugCapture(uint32_t Mask)
{
    char path[] = "/tmp/accessapi_debug_XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0) {
        // Only the unique name is needed from here: mkstemp has already created the file, and the
        // log opens it by path.
        close(fd);
    }
    m_path = path;
    KepInitializeDebugPrint(Mask);
    EXPECT_EQ(KEP_SUCCESS, KepOpenDebugLogFile(m_path.c_str()));
}

DebugCapture::~DebugCapture()
{
    _KepResetOsServicesStateForTest();
    std::remove(m_path.c_str());
}

// The log is closed for the read and opened again on the same path, so the object stays usable; a
// failed reopen fails the test, but the text is still returned.
std::string DebugCapture::Text()
{
    (void)KepCloseDebugLogFile();
    std::ifstream in(m_path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(KEP_SUCCESS, KepOpenDebugLogFile(m_path.c_str()));
    return text.str();
}
