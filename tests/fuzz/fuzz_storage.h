// The board storage the storage-backed harnesses share: mapped once per process, because
// mapping and blanking it for every input would cost more than the input. Each harness blanks
// what the previous input may have changed.
#pragma once

#include <string>

#include "sim/board/storage.h"

namespace fuzz {

inline sim::BoardStorage& boardStorage() {
    static sim::BoardStorage storage = [] {
        sim::BoardStorage s;
        std::string error;
        if (!sim::openBoardStorage(sim::StorageOptions{}, s, error)) __builtin_trap();
        return s;
    }();
    return storage;
}

} // namespace fuzz
