// Test helpers of the flash tests: a private current directory (fparts.txt
// and the debug log live there) and the debug lines written meanwhile.
#pragma once

#include <climits>
#include <string>

class FlashTestFolder {
public:
    // Makes a temporary directory, changes into it and opens "debug.log"
    // there with every debug category but the register trace switched on.
    FlashTestFolder();
    // Closes the log, returns to the previous directory, removes the folder.
    ~FlashTestFolder();
    FlashTestFolder(const FlashTestFolder &) = delete;
    FlashTestFolder &operator=(const FlashTestFolder &) = delete;

    bool Ok() const { return m_ok; }
    // Writes a file into the folder.
    void WriteFile(const char *name, const std::string &content) const;
    // The debug lines written since the folder was made (or the last Clear).
    std::string DebugText() const;
    void ClearDebugText();

private:
    bool m_ok = false;
    char m_previous[PATH_MAX] = {};
    std::string m_folder;
    size_t m_seen = 0;
};
