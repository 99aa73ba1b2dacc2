// The tool built with an allocator that gives out memory until the N-th request and none from
// there on, N taken from RIZIZAZI_FAIL_ALLOCATION (unset or 0: never fails), so that a real
// process can be run out of memory at every moment of a run, its start-up included. Built for the
// tests only; the tool itself keeps the allocator of the C++ runtime.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Set once on the first request, before anything in the process can fail; test-only state.
long first_failing = -1;
long requests = 0;

void* allocate(std::size_t size) {
    if (first_failing < 0) {
        const char* text = std::getenv("RIZIZAZI_FAIL_ALLOCATION");
        first_failing = text ? std::strtol(text, nullptr, 10) : 0;
    }
    ++requests;
    if (first_failing > 0 && requests >= first_failing) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* allocate_or_throw(std::size_t size) {
    if (void* memory = allocate(size)) return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
