#include "player/song/song_memory.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace korvan {

namespace {

// Buffers are cut from large blocks of fresh pages, which read as zero and which the system may
// back with huge pages: a song of a few megabytes then costs a handful of page faults instead of
// one for every 4 KB. Nothing is ever given back before release, so nothing needs clearing.
constexpr std::size_t huge_page = std::size_t{2} << 20;
constexpr std::size_t block_bytes = 8 * huge_page;
constexpr std::size_t alignment = 64;
// Unused bytes behind every buffer that the address sanitizer watches: a read past a buffer's end
// is caught as it would be with a buffer of its own.
constexpr std::size_t guard = 64;

std::size_t round_up(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

} // namespace

std::uint8_t* SongMemory::refuse() {
    ++refusals_;
    return nullptr;
}

// A new block that holds at least `bytes`; false when the system has no memory for it.
bool SongMemory::add_block(std::size_t bytes) {
    std::size_t size = std::max(block_bytes, round_up(bytes, huge_page));
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return false;
    try {
        blocks_.push_back({static_cast<std::uint8_t*>(pages), size});
    } catch (...) {
        munmap(pages, size);
        return false;
    }
    madvise(pages, size, MADV_HUGEPAGE); // a hint only
    ASAN_POISON_MEMORY_REGION(pages, size);
    block_used_ = 0;
    return true;
}

std::uint8_t* SongMemory::alloc(std::size_t bytes) {
    if (limit_ != 0 && (bytes > limit_ || used_ > limit_ - bytes)) return refuse();
    if (bytes == 0) bytes = 1;
    if (bytes > SIZE_MAX / 2) return refuse();
    const std::size_t take = round_up(bytes + guard, alignment);
    if (blocks_.empty() || blocks_.back().size - block_used_ < take) {
        if (!add_block(take)) return refuse();
    }
    std::uint8_t* p = blocks_.back().start + block_used_;
    block_used_ += take;
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
    used_ += bytes;
    return p;
}

void SongMemory::release() {
    for (const Block& b : blocks_) {
        ASAN_UNPOISON_MEMORY_REGION(b.start, b.size);
        munmap(b.start, b.size);
    }
    blocks_.clear();
    block_used_ = 0;
    used_ = 0;
}

} // namespace korvan
