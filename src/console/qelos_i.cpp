// Directory listing with wildcard filters and sort orders, and the
// working-directory helpers of the console layer.
#include "qelos_i.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "kepos_debug.h"
#include "kepos_memory.h"
#include "qelesxin_i.h"
#include "qelhelper_i.h"

namespace {

constexpr uint32_t kFilterCount = 6;
constexpr uint32_t kOrderCount = 5;
constexpr size_t kCurrentDirectorySize = 1026;
constexpr uint32_t kOutOfMemoryCategory = 0x800000u;

bool IsDot(const char *Name) { return std::strcmp(Name, ".") == 0; }
bool IsDotDot(const char *Name) { return std::strcmp(Name, "..") == 0; }

// True when some pattern of the list matches the name, tried in list order.
bool _QelMatchAnyPattern(const char *const *Patterns, const char *Name)
{
    for (size_t i = 0; Patterns[i] != nullptr; i++) {
        if (QelMatchFileName(Name, Patterns[i])) {
            return true;
        }
    }
    return false;
}

bool IsAccepted(uint32_t Filter, const char *Name, uint32_t Type, const char *const *Patterns)
{
    bool matching = Patterns == nullptr || Patterns[0] == nullptr || _QelMatchAnyPattern(Patterns, Name);
    bool directory = Type == QEL_ENTRY_DIRECTORY;
    bool file = matching && !directory;
    switch (Filter) {
    case QEL_LIST_ALL:
        return matching;
    case QEL_LIST_DIRECTORIES:
        return matching && directory;
    case QEL_LIST_FILES:
        return file;
    case QEL_LIST_FILES_AND_PARENT:
        return file || (directory && IsDotDot(Name));
    case QEL_LIST_FILES_AND_CURRENT:
        return file || (directory && IsDot(Name));
    default:
        return file || (directory && (IsDot(Name) || IsDotDot(Name)));
    }
}

// Strict "sorts before" of two entries in an order.
bool SortsBefore(uint32_t Order, const QEL_DIRECTORY_ENTRY &A, const QEL_DIRECTORY_ENTRY &B)
{
    if (Order == QEL_ORDER_DIRECTORIES_FIRST_PARENT_LAST || Order == QEL_ORDER_FILES_FIRST_PARENT_LAST) {
        bool parentA = IsDotDot(A.Name);
        bool parentB = IsDotDot(B.Name);
        if (parentA != parentB) {
            return parentB;
        }
    }
    if (Order != QEL_ORDER_BY_NAME) {
        bool directoryA = A.Type == QEL_ENTRY_DIRECTORY;
        bool directoryB = B.Type == QEL_ENTRY_DIRECTORY;
        if (directoryA != directoryB) {
            bool directoriesFirst =
                Order == QEL_ORDER_DIRECTORIES_FIRST || Order == QEL_ORDER_DIRECTORIES_FIRST_PARENT_LAST;
            return directoriesFirst ? directoryA : directoryB;
        }
    }
    return QelCompareNoCase(A.Name, B.Name) < 0;
}

}  // namespace

static uint32_t _QelBuildDirectoryList(QelDir *Walk, QEL_DIRECTORY_ENTRY **Entries, uint32_t Filter, uint32_t Order,
                                       const char *const *Patterns)
{
    uint32_t count = 0;
    while (_QelOsReadDirectory(Walk) != nullptr) {
        if (IsAccepted(Filter, Walk->Name, Walk->Type, Patterns)) {
            count++;
        }
    }
    if (count == 0) {
        return 0;
    }
    (void)_QelOsRewindDirectory(Walk);
    QEL_DIRECTORY_ENTRY *list = static_cast<QEL_DIRECTORY_ENTRY *>(KEP_ALLOCATE(count * sizeof(QEL_DIRECTORY_ENTRY)));
    if (list == nullptr) {
        return 0;
    }
    uint32_t filled = 0;
    while (filled < count && _QelOsReadDirectory(Walk) != nullptr) {
        if (!IsAccepted(Filter, Walk->Name, Walk->Type, Patterns)) {
            continue;
        }
        size_t length = std::strlen(Walk->Name);
        char *name = static_cast<char *>(KEP_ALLOCATE(length + 1));
        if (name == nullptr) {
            QelFreeDirectoryList(list, filled);
            return 0;
        }
        std::memcpy(name, Walk->Name, length + 1);
        list[filled].Name = name;
        list[filled].Type = Walk->Type;
        filled++;
    }
    if (filled == 0) {
        KEP_FREE(list);
        return 0;
    }
    std::stable_sort(list, list + filled, [Order](const QEL_DIRECTORY_ENTRY &a, const QEL_DIRECTORY_ENTRY &b) {
        return SortsBefore(Order, a, b);
    });
    *Entries = list;
    return filled;
}

uint32_t QelListDirectory(const char *Path, QEL_DIRECTORY_ENTRY **Entries, uint32_t Filter, uint32_t Order,
                          const char *const *Patterns)
{
    if (Path == nullptr || Entries == nullptr || Filter >= kFilterCount || Order >= kOrderCount) {
        return 0;
    }
    QelDir *walk = _QelOsOpenDirectory(Path);
    if (walk == nullptr) {
        return 0;
    }
    uint32_t count = _QelBuildDirectoryList(walk, Entries, Filter, Order, Patterns);
    (void)_QelOsCloseDirectory(walk);
    return count;
}

void QelFreeDirectoryList(QEL_DIRECTORY_ENTRY *Entries, uint32_t Count)
{
    if (Entries == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < Count; i++) {
        KEP_FREE(Entries[i].Name);
    }
    KEP_FREE(Entries);
}

static bool _QelMatchWildcard(const char *Name, const char *Pattern, bool CaseSensitive)
{
    size_t nameLength = std::strlen(Name);
    size_t patternLength = std::strlen(Pattern);
    size_t n = std::max(nameLength, patternLength);
    for (size_t i = 0; i < n; i++) {
        // Positions past either end read as the terminating zero.
        char p = i < patternLength ? Pattern[i] : '\0';
        char c = i < nameLength ? Name[i] : '\0';
        if (p == '?') {
            continue;
        }
        if (p == '*') {
            // Try the rest of the pattern after 0..k single-character
            // wildcards, k being what the name has left over.
            const char *rest = Pattern + i + 1;
            size_t restLength = patternLength - i - 1;
            size_t tailStart = std::min(i, nameLength);
            const char *tail = Name + tailStart;
            int64_t stars = std::count(Pattern + i, Pattern + patternLength, '*');
            int64_t k = static_cast<int64_t>(nameLength - tailStart) + stars - static_cast<int64_t>(patternLength - i);
            if (k < 0) {
                k = 0;
            }
            char *working = static_cast<char *>(KEP_ALLOCATE(static_cast<size_t>(k) + restLength + 1));
            if (working == nullptr) {
                KepDebugPrint(kOutOfMemoryCategory, "Error: Out of memory!!");
                return false;
            }
            bool matched = false;
            for (int64_t j = 0; j <= k && !matched; j++) {
                std::memset(working, '?', static_cast<size_t>(j));
                std::memcpy(working + j, rest, restLength + 1);
                matched = _QelMatchWildcard(tail, working, CaseSensitive);
            }
            KEP_FREE(working);
            return matched;
        }
        if (!CaseSensitive) {
            p = QelToLower(p);
            c = QelToLower(c);
        }
        if (p != c) {
            return false;
        }
    }
    return true;
}

static bool MatchWithNegation(const char *Name, const char *Pattern, bool CaseSensitive)
{
    if (Name == nullptr || Pattern == nullptr) {
        return false;
    }
    if (Pattern[0] == '!') {
        return !_QelMatchWildcard(Name, Pattern + 1, CaseSensitive);
    }
    return _QelMatchWildcard(Name, Pattern, CaseSensitive);
}

bool QelMatchFileName(const char *Name, const char *Pattern) { return MatchWithNegation(Name, Pattern, false); }

bool QelMatchFileNameCase(const char *Name, const char *Pattern) { return MatchWithNegation(Name, Pattern, true); }

uint32_t QelCreateDirectory(const char *Path)
{
    if (Path == nullptr) {
        return 1;
    }
    return mkdir(Path, S_IRWXU) == 0 ? 0 : 1;
}

uint32_t QelChangeDirectory(char *Path)
{
    if (Path == nullptr) {
        return 1;
    }
    size_t length = std::strlen(Path);
    if (length > 0 && Path[length - 1] == '\\') {
        Path[length - 1] = '\0';
    }
    return chdir(Path) == 0 ? 0 : 1;
}

const char *QelGetCurrentDirectory(void)
{
    static char directory[kCurrentDirectorySize];
    directory[0] = '\0';
    if (getcwd(directory, kCurrentDirectorySize - 2) == nullptr) {
        directory[0] = '\0';
        return directory;
    }
    QelToForwardSlashes(directory);
    size_t length = std::strlen(directory);
    if (length == 0 || directory[length - 1] != '/') {
        directory[length] = '/';
        directory[length + 1] = '\0';
    }
    return directory;
}
