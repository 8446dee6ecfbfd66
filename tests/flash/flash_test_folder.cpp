#include "flash_test_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "kepos_debug.h"
#include "kepos_system.h"

FlashTestFolder::FlashTestFolder()
{
    if (getcwd(m_previous, sizeof m_previous) == nullptr) {
        return;
    }
    char pattern[] = "/tmp/kepflashXXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return;
    }
    m_folder = pattern;
    if (chdir(m_folder.c_str()) != 0) {
        return;
    }
    _KepResetOsServicesStateForTest();
    // Every category but the register trace (0x2, 0x4), which bit-banging would flood.
    KepInitializeDebugPrint(0xFFFFFFF9u);
    m_ok = KepOpenDebugLogFile("debug.log") == KEP_SUCCESS;
}

FlashTestFolder::~FlashTestFolder()
{
    (void)KepCloseDebugLogFile();
    _KepResetOsServicesStateForTest();
    if (!m_folder.empty()) {
        if (chdir(m_previous) != 0) {
            std::abort();
        }
        std::filesystem::remove_all(m_folder);
    }
}

void FlashTestFolder::WriteFile(const char *name, const std::string &content) const
{
    std::ofstream out(m_folder + "/" + name, std::ios::binary);
    out << content;
}

std::string FlashTestFolder::DebugText() const
{
    std::ifstream in(m_folder + "/debug.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    return m_seen < all.size() ? all.substr(m_seen) : std::string();
}

void FlashTestFolder::ClearDebugText()
{
    std::ifstream in(m_folder + "/debug.log", std::ios::binary | std::ios::ate);
    m_seen = static_cast<size_t>(in.tellg());
}
