/*
 * Maps the contents of the EEPROM and the Data Flash as shared memory, anonymous or backed by
 * files in the state folder. openBoardStorage turns the capacity code into a size and then maps
 * both devices the same way, through mapBlank or mapFile. New memory is filled with the erased
 * value, while a file that already has the right size keeps its contents. If only one device could
 * be mapped, its pointer stays in the struct, and closeBoardStorage can release it because it
 * skips null pointers.
 */
#include "storage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr uint8_t ERASED = 0xFF;

uint8_t* mapBlank(size_t size) {
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    std::memset(memory, ERASED, size);
    return static_cast<uint8_t*>(memory);
}

// A missing file is created blank; one of another size is refused rather than cut or grown,
// since it may hold somebody's data for another board.
uint8_t* mapFile(const std::string& path, size_t size, std::string& error) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = path + ": " + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    // A file just created by O_CREAT and an existing empty one look the same here, and both are
    // filled as blank.
    bool fresh = st.st_size == 0;
    if (!fresh && static_cast<size_t>(st.st_size) != size) {
        error = path + ": holds " + std::to_string(st.st_size) + " bytes, the board's device has " +
                std::to_string(size) + "; move it away or choose the matching device";
        close(fd);
        return nullptr;
    }
    // The file needs its full length before the fill below, since touching mapped pages beyond the
    // end of a file raises SIGBUS.
    if (fresh && ftruncate(fd, static_cast<off_t>(size)) != 0) {
        error = path + ": " + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping outlives the descriptor, so it can be closed whether or not mmap succeeded.
    close(fd);
    if (memory == MAP_FAILED) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (fresh) std::memset(memory, ERASED, size);
    return static_cast<uint8_t*>(memory);
}

} // namespace

void closeBoardStorage(BoardStorage& storage) {
    if (storage.eeprom) munmap(storage.eeprom, EEPROM_SIZE);
    if (storage.flash) munmap(storage.flash, storage.flashSize);
    // Clearing the pointers makes a second call harmless. flashSize must still be the mapped size
    // when munmap uses it.
    storage.eeprom = nullptr;
    storage.flash = nullptr;
}

size_t flashBytesForCapacity(uint8_t capacityCode) {
    if (capacityCode < 0x10 || capacityCode > 0x18) return 0; // 64 KiB .. 16 MiB
    // Code 0x16 gives 1 << 22, which is 4 MiB.
    return size_t(1) << capacityCode;
}

bool openBoardStorage(const StorageOptions& options, BoardStorage& storage, std::string& error) {
    size_t flashSize = flashBytesForCapacity(options.flashCapacity);
    if (flashSize == 0) {
        error = "Data Flash capacity code " + std::to_string(options.flashCapacity) + " is not 0x10 .. 0x18";
        return false;
    }
    // This drops any pointers held before without unmapping them, so open storage has to be closed
    // first. A refused capacity code returns earlier and leaves the struct untouched.
    storage = BoardStorage{};
    storage.eepromPresent = options.eepromPresent;
    storage.flashSize = flashSize;
    // The mask keeps the upper two bytes and swaps in the chosen capacity: code 0x18 gives
    // 0x202018.
    storage.flashId = (FLASH_ID_M25P32 & 0xFFFF00u) | options.flashCapacity;
    if (options.folder.empty()) {
        storage.eeprom = mapBlank(EEPROM_SIZE);
        storage.flash = mapBlank(flashSize);
        if (!storage.eeprom || !storage.flash) {
            error = std::string("cannot map the board's storage: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    storage.eeprom = mapFile(options.folder + "/eeprom.bin", EEPROM_SIZE, error);
    if (!storage.eeprom) return false;
    storage.flash = mapFile(options.folder + "/flash.bin", flashSize, error);
    return storage.flash != nullptr;
}

} // namespace sim
