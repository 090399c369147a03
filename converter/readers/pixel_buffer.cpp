#include "converter/readers/pixel_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace brix {

namespace {
// Large pictures are put on 2 MB pages where the system offers them: one page fault then brings
// in 2 MB instead of 4 KB, which for a picture of 16 MB saves thousands of faults. (The heap
// takes such blocks fresh from the system, so a zeroed one costs nothing until it is touched.)
constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;

void ask_for_huge_pages(void* p, std::size_t size) {
    auto start = (reinterpret_cast<std::uintptr_t>(p) + huge_page - 1) & ~(huge_page - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(huge_page - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
} // namespace

PixelBuffer allocate_pixels(std::uint64_t count, bool zeroed) {
    if (count == 0 || count > std::numeric_limits<std::size_t>::max()) return nullptr;
    auto size = static_cast<std::size_t>(count);
    void* p = nullptr;
    if (size < 2 * huge_page) {
        p = zeroed ? std::calloc(size, 1) : std::malloc(size);
    } else if (zeroed) {
        // Zeroed by the system as it is touched; the pages at either end may stay small.
        p = std::calloc(size, 1);
        if (p) ask_for_huge_pages(p, size);
    } else if (size <= std::numeric_limits<std::size_t>::max() - huge_page) {
        std::size_t whole = (size + huge_page - 1) & ~(huge_page - 1);
        p = std::aligned_alloc(huge_page, whole);
        if (p) ask_for_huge_pages(p, whole);
    }
    return PixelBuffer(static_cast<std::uint8_t*>(p));
}

} // namespace brix
