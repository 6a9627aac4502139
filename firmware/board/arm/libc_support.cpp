// The few system calls the C library links against. The firmware opens no files, so everything
// but the memory break answers "bad file"; the memory break hands out the heap the linker script
// leaves at the top of SDRAM (used by the library's own formatting and by the one allocation the
// firmware makes).
#include <cerrno>
#include <cstddef>

#include "firmware/board/hal.h"

struct stat;

extern "C" {

extern char __heap_start[];
extern char __heap_end[];

void* _sbrk(ptrdiff_t increment) {
    static char* top = __heap_start;
    if (increment > __heap_end - top || increment < __heap_start - top) {
        errno = ENOMEM;
        return reinterpret_cast<void*>(-1);
    }
    char* previous = top;
    top += increment;
    return previous;
}

int _write(int, const char*, int) {
    errno = EBADF;
    return -1;
}

int _read(int, char*, int) {
    errno = EBADF;
    return -1;
}

int _close(int) {
    errno = EBADF;
    return -1;
}

int _lseek(int, int, int) {
    errno = EBADF;
    return -1;
}

int _fstat(int, struct stat*) {
    errno = EBADF;
    return -1;
}

int _isatty(int) {
    errno = EBADF;
    return 0;
}

int _getpid() {
    return 1;
}

int _kill(int, int) {
    errno = EINVAL;
    return -1;
}

// The library gave up (abort, a failed assertion): stop here, where a debugger will find it.
[[noreturn]] void _exit(int) {
    hal_irq_disable();
    for (;;)
        hal_idle();
}

} // extern "C"
