#include "Support/AllocationCounter.h"

#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// glibc's own entry points, so that ours can be the process's malloc (every library's
// calls bind to the executable's definition first) and still use glibc's allocator.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
// The bounds of the executable's code, from the linker.
extern char __executable_start;
extern char __etext;
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_programAllocations{0};
std::atomic<long> g_processAllocations{0};

// The C++ library's own code: a std::string or a container growing through an
// out-of-line member of libstdc++ asks from there on behalf of its caller.
uintptr_t g_cxxLibraryStart = 0;
uintptr_t g_cxxLibraryEnd = 0;
thread_local bool t_walking = false;

bool InProgram(const void* address) {
    return address >= static_cast<const void*>(&__executable_start) &&
           address < static_cast<const void*>(&__etext);
}

bool InCxxLibrary(const void* address) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(address);
    return value >= g_cxxLibraryStart && value < g_cxxLibraryEnd;
}

int FindCxxLibrary(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libstdc++") == nullptr) {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            g_cxxLibraryStart = info->dlpi_addr + segment.p_vaddr;
            g_cxxLibraryEnd = g_cxxLibraryStart + segment.p_memsz;
        }
    }
    return 1;
}

// A call from the C++ library counts as the program's when the program called it there.
bool AskedByProgram(const void* caller) {
    if (InProgram(caller)) {
        return true;
    }
    if (!InCxxLibrary(caller) || t_walking) {
        return false;
    }
    t_walking = true;
    void* frames[8];
    const int depth = backtrace(frames, 8);
    bool fromProgram = false;
    for (int i = 1; i < depth && !fromProgram; ++i) {
        fromProgram = InProgram(frames[i]);
    }
    t_walking = false;
    return fromProgram;
}

void Count(const void* caller) {
    if (!g_counting.load(std::memory_order_relaxed)) {
        return;
    }
    g_processAllocations.fetch_add(1, std::memory_order_relaxed);
    if (AskedByProgram(caller)) {
        g_programAllocations.fetch_add(1, std::memory_order_relaxed);
    }
}

void* AllocateOrDie(size_t size, const void* caller) {
    Count(caller);
    void* block = __libc_malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        std::abort();
    }
    return block;
}

}  // namespace

void StartCountingAllocations() {
    if (g_cxxLibraryEnd == 0) {
        dl_iterate_phdr(FindCxxLibrary, nullptr);
        // backtrace loads its unwinder on first use; that must not happen inside malloc.
        void* frames[2];
        backtrace(frames, 2);
    }
    g_programAllocations = 0;
    g_processAllocations = 0;
    g_counting = true;
}

AllocationCount StopCountingAllocations() {
    g_counting = false;
    AllocationCount count;
    count.program = g_programAllocations.load();
    count.process = g_processAllocations.load();
    return count;
}

extern "C" {
void* malloc(size_t size) {
    Count(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    Count(__builtin_return_address(0));
    return __libc_realloc(block, size);
}
void free(void* block) {
    __libc_free(block);
}
}

void* operator new(size_t size) {
    return AllocateOrDie(size, __builtin_return_address(0));
}
void* operator new[](size_t size) {
    return AllocateOrDie(size, __builtin_return_address(0));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Count(__builtin_return_address(0));
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    Count(__builtin_return_address(0));
    return __libc_malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept {
    __libc_free(block);
}
void operator delete[](void* block) noexcept {
    __libc_free(block);
}
void operator delete(void* block, size_t) noexcept {
    __libc_free(block);
}
void operator delete[](void* block, size_t) noexcept {
    __libc_free(block);
}
