// The shared register store of a simulated device (sim_register_store.h).
#include "sim_register_store.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "sim_device.h"
#include "sim_host.h"

namespace {
const char kMapFile[] = "registers.map";
const char kTextFile[] = "registers.txt";

constexpr uint32_t kMagic = 0x4745524Bu; // "KREG"
constexpr uint32_t kLayoutVersion = 1;
// The most registers a device stores: the mapping reserves room for them
// all, and the file grows a page at a time as slots are appended.
constexpr uint32_t kMostSlots = 1u << 20;
constexpr size_t kGrowBytes = 4096;

// What the header knows of registers.txt as it was last written or read.
enum TextState : uint32_t {
    kTextUnknown = 0, // never read: the first opener reads it whole
    kTextMissing = 1,
    kTextPresent = 2,
};

// The mapped file: the header, then the slots. Fields are read and written
// with atomic operations, as other processes read and write them too.
struct Header {
    uint32_t magic;
    uint32_t version;
    uint32_t count;      // slots in use, published after the slot is written
    uint32_t generation; // changed when the slots are made anew from the text
    uint32_t changed;    // a value changed since registers.txt was last written or read
    uint32_t textState;  // TextState
    uint64_t textSize;   // registers.txt's size and hash as last written or read
    uint64_t textHash;
    uint8_t reserved[24];
};
static_assert(sizeof(Header) == 64, "the header's layout is the file's");

struct Slot {
    uint32_t offset;
    uint32_t value;
};

constexpr size_t kReservedBytes = sizeof(Header) + sizeof(Slot) * static_cast<size_t>(kMostSlots);

template <typename T> T Load(const T &field)
{
    return std::atomic_ref<T>(const_cast<T &>(field)).load(std::memory_order_acquire);
}

template <typename T> void Store(T &field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

uint64_t HashOf(const char *text, size_t length)
{
    uint64_t hash = 0xCBF29CE484222325ull; // FNV-1a
    for (size_t i = 0; i < length; i++) {
        hash = (hash ^ static_cast<uint8_t>(text[i])) * 0x100000001B3ull;
    }
    return hash;
}

// Holds the exclusive lock of the map file while it lives.
class FileLock {
public:
    explicit FileLock(int descriptor) : m_descriptor(descriptor)
    {
        while (flock(m_descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() { (void)flock(m_descriptor, LOCK_UN); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_descriptor;
};
} // namespace

struct SimRegisterStore {
    const SimAdapter *adapter = nullptr;
    std::string textPath;
    // The shared store; null where there is none (below).
    int descriptor = -1;
    uint8_t *map = nullptr;
    // This process's index of the slots: the slot of each offset, as of the
    // header's generation and count it last saw.
    std::unordered_map<uint32_t, uint32_t> slots;
    uint32_t knownCount = 0;
    uint32_t knownGeneration = 0;
    // Without a shared store: the registers as registers.txt gave them (and,
    // where no shared file can be made, as this process keeps them).
    std::map<uint32_t, uint32_t> own;
    // No shared file yet (nothing was ever written): it is made by the first
    // write, here or in another process, which the next access then maps.
    bool unmapped = false;
    std::string mapPath;

    Header &Head() const { return *reinterpret_cast<Header *>(map); }
    Slot &SlotAt(uint32_t index) const
    {
        return reinterpret_cast<Slot *>(map + sizeof(Header))[index];
    }
};

void SimParseRegisters(const std::string &text, std::map<uint32_t, uint32_t> *registers)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned offset = 0, value = 0;
        if (std::sscanf(line.c_str(), "%x = %x", &offset, &value) == 2) {
            (*registers)[offset] = value;
        }
    }
}

std::string SimFormatRegisters(const std::map<uint32_t, uint32_t> &registers)
{
    std::string text;
    for (const auto &[offset, value] : registers) {
        char line[40];
        std::snprintf(line, sizeof line, "0x%08x = 0x%08x\n", offset, value);
        text += line;
    }
    return text;
}

namespace {
// Brings the process's index up to the header: anew after the slots were
// made anew, else the slots appended since.
void Refresh(SimRegisterStore *store)
{
    const Header &head = store->Head();
    const uint32_t generation = Load(head.generation);
    if (generation != store->knownGeneration) {
        store->slots.clear();
        store->knownCount = 0;
        store->knownGeneration = generation;
    }
    const uint32_t count = Load(head.count);
    for (uint32_t index = store->knownCount; index < count && index < kMostSlots; index++) {
        store->slots[Load(store->SlotAt(index).offset)] = index;
    }
    store->knownCount = count;
}

void MarkChanged(SimRegisterStore *store)
{
    Header &head = store->Head();
    if (Load(head.changed) == 0) {
        Store(head.changed, 1u);
    }
}

// Appends a slot; the caller holds the lock and has refreshed the index.
bool AppendLocked(SimRegisterStore *store, uint32_t offset, uint32_t value)
{
    Header &head = store->Head();
    const uint32_t index = Load(head.count);
    if (index >= kMostSlots) {
        return false;
    }
    const size_t needed = sizeof(Header) + sizeof(Slot) * (static_cast<size_t>(index) + 1);
    struct stat file = {};
    if (fstat(store->descriptor, &file) != 0) {
        return false;
    }
    if (static_cast<size_t>(file.st_size) < needed) {
        const size_t grown = (needed + kGrowBytes - 1) / kGrowBytes * kGrowBytes;
        if (ftruncate(store->descriptor, static_cast<off_t>(grown)) != 0) {
            return false;
        }
    }
    Slot &slot = store->SlotAt(index);
    Store(slot.offset, offset);
    Store(slot.value, value);
    Store(head.count, index + 1);
    store->slots[offset] = index;
    store->knownCount = index + 1;
    return true;
}

// Stores a value with the lock held.
bool PutLocked(SimRegisterStore *store, uint32_t offset, uint32_t value)
{
    Refresh(store);
    auto found = store->slots.find(offset);
    if (found != store->slots.end()) {
        Store(store->SlotAt(found->second).value, value);
        return true;
    }
    return AppendLocked(store, offset, value);
}

// Makes the slots anew from registers (lock held).
void RebuildLocked(SimRegisterStore *store, const std::map<uint32_t, uint32_t> &registers)
{
    Header &head = store->Head();
    Store(head.count, 0u);
    Store(head.generation, Load(head.generation) + 1);
    Refresh(store);
    for (const auto &[offset, value] : registers) {
        if (!AppendLocked(store, offset, value)) {
            break;
        }
    }
}

// Reads registers.txt; false when it cannot be read (then nothing is known
// of it). A missing file reads as present = false.
bool ReadText(const SimRegisterStore *store, bool *present, std::string *text)
{
    struct stat file = {};
    if (stat(store->textPath.c_str(), &file) != 0) {
        *present = false;
        return errno == ENOENT;
    }
    *present = true;
    return SimReadFile(store->textPath, text);
}

// Takes in an edit of registers.txt made since the header last saw it (lock
// held): lines appended to the text as it was go over the live registers,
// any other edit (a new text, a removed file) is the register file.
void TakeTextEdits(SimRegisterStore *store)
{
    Header &head = store->Head();
    bool present = false;
    std::string text;
    if (!ReadText(store, &present, &text)) {
        return;
    }
    const uint32_t state = present ? kTextPresent : kTextMissing;
    const uint64_t hash = HashOf(text.data(), text.size());
    const uint32_t known = Load(head.textState);
    if (known == state && Load(head.textSize) == text.size() && Load(head.textHash) == hash) {
        return;
    }
    const uint64_t knownSize = Load(head.textSize);
    std::map<uint32_t, uint32_t> registers;
    if (known == kTextPresent && present && text.size() > knownSize &&
        HashOf(text.data(), knownSize) == Load(head.textHash)) {
        SimParseRegisters(text.substr(knownSize), &registers);
        for (const auto &[offset, value] : registers) {
            (void)PutLocked(store, offset, value);
        }
        if (!registers.empty()) {
            MarkChanged(store);
        }
    } else {
        SimParseRegisters(text, &registers);
        RebuildLocked(store, registers);
        Store(head.changed, 0u);
    }
    Store(head.textState, state);
    Store(head.textSize, static_cast<uint64_t>(text.size()));
    Store(head.textHash, hash);
}

// Maps the adapter's store, made valid under the lock when it is new.
bool MapShared(SimRegisterStore *store, bool create)
{
    const std::string &path = store->mapPath;
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
    store->descriptor = open(path.c_str(), flags, 0600);
    if (create && store->descriptor < 0 && errno == ENOENT &&
        SimMakeDirectories(path.substr(0, path.rfind('/')))) {
        store->descriptor = open(path.c_str(), flags, 0600);
    }
    if (store->descriptor < 0) {
        return false;
    }
    void *map = mmap(nullptr, kReservedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, store->descriptor, 0);
    if (map == MAP_FAILED) {
        close(store->descriptor);
        store->descriptor = -1;
        return false;
    }
    store->map = static_cast<uint8_t *>(map);
    FileLock lock(store->descriptor);
    struct stat file = {};
    bool valid = fstat(store->descriptor, &file) == 0 && static_cast<size_t>(file.st_size) >= sizeof(Header);
    if (valid) {
        const Header &head = store->Head();
        valid = Load(head.magic) == kMagic && Load(head.version) == kLayoutVersion &&
                static_cast<size_t>(file.st_size) >=
                    sizeof(Header) + sizeof(Slot) * static_cast<size_t>(Load(head.count));
    }
    if (!valid) {
        // A new file, or one this layout cannot read: made anew, then filled
        // from the text.
        if (ftruncate(store->descriptor, 0) != 0 || ftruncate(store->descriptor, kGrowBytes) != 0) {
            munmap(store->map, kReservedBytes);
            store->map = nullptr;
            close(store->descriptor);
            store->descriptor = -1;
            return false;
        }
        Header &head = store->Head();
        Store(head.magic, kMagic);
        Store(head.version, kLayoutVersion);
        Store(head.generation, 1u);
    }
    TakeTextEdits(store);
    Refresh(store);
    store->unmapped = false;
    store->own.clear();
    return true;
}

// Maps the shared file once another process made it (or this one makes it
// for a first write): false while it is still not there.
bool MapWhenMade(SimRegisterStore *store, bool create)
{
    if (!create && access(store->mapPath.c_str(), F_OK) != 0) {
        return false;
    }
    if (MapShared(store, create)) {
        return true;
    }
    if (create) {
        store->unmapped = false; // no shared file can be had: the process keeps the registers
    }
    return false;
}

bool SaveOwn(SimRegisterStore *store) { return SimWriteFile(store->textPath, SimFormatRegisters(store->own)); }
} // namespace

SimRegisterStore *SimRegisterStoreOpen(const SimAdapter &adapter)
{
    auto *store = new SimRegisterStore();
    store->adapter = &adapter;
    store->textPath = SimDeviceStateFile(adapter, kTextFile);
    store->mapPath = SimDeviceStateFile(adapter, kMapFile);
    // A device whose registers were never written gets no shared file until
    // its first write: a process that only reads leaves the state as it was.
    if (!MapShared(store, false)) {
        store->unmapped = errno == ENOENT;
        std::string text;
        if (SimReadFile(store->textPath, &text)) {
            SimParseRegisters(text, &store->own);
        }
    }
    return store;
}

void SimRegisterStoreRelease(SimRegisterStore *store)
{
    if (store == nullptr) {
        return;
    }
    if (store->map != nullptr) {
        {
            FileLock lock(store->descriptor);
            TakeTextEdits(store);
            Header &head = store->Head();
            if (Load(head.changed) != 0) {
                Refresh(store);
                std::map<uint32_t, uint32_t> registers;
                for (const auto &[offset, index] : store->slots) {
                    registers[offset] = Load(store->SlotAt(index).value);
                }
                const std::string text = SimFormatRegisters(registers);
                if (SimWriteFile(store->textPath, text)) {
                    Store(head.changed, 0u);
                    Store(head.textState, static_cast<uint32_t>(kTextPresent));
                    Store(head.textSize, static_cast<uint64_t>(text.size()));
                    Store(head.textHash, HashOf(text.data(), text.size()));
                }
            }
        }
        munmap(store->map, kReservedBytes);
        close(store->descriptor);
    }
    delete store;
}

bool SimRegisterStoreFind(SimRegisterStore *store, uint32_t offset, uint32_t *value)
{
    if (store->map == nullptr && !(store->unmapped && MapWhenMade(store, false))) {
        auto found = store->own.find(offset);
        if (found == store->own.end()) {
            return false;
        }
        *value = found->second;
        return true;
    }
    Refresh(store);
    auto found = store->slots.find(offset);
    if (found == store->slots.end()) {
        return false;
    }
    *value = Load(store->SlotAt(found->second).value);
    return true;
}

bool SimRegisterStorePut(SimRegisterStore *store, uint32_t offset, uint32_t value)
{
    if (store->map == nullptr && !(store->unmapped && MapWhenMade(store, true))) {
        auto found = store->own.find(offset);
        if (found != store->own.end() && found->second == value) {
            return true;
        }
        store->own[offset] = value;
        return SaveOwn(store);
    }
    Refresh(store);
    auto found = store->slots.find(offset);
    if (found != store->slots.end()) {
        Slot &slot = store->SlotAt(found->second);
        if (Load(slot.value) != value) {
            Store(slot.value, value);
            MarkChanged(store);
        }
        return true;
    }
    FileLock lock(store->descriptor);
    if (!PutLocked(store, offset, value)) {
        return false;
    }
    MarkChanged(store);
    return true;
}
