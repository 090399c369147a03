#include "player/song/song_memory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "player/song/xm_loader.h"
#include "player/song/xm_records.h"

namespace korvan {

namespace {

struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

std::vector<std::unique_ptr<std::uint8_t, Free>>& buffers() {
    static std::vector<std::unique_ptr<std::uint8_t, Free>> all;
    return all;
}

std::size_t used = 0;
std::size_t limit = 0;
std::size_t refusals = 0;

std::uint8_t* refuse() {
    ++refusals;
    return nullptr;
}

} // namespace

std::uint8_t* song_alloc(std::size_t bytes) {
    if (limit != 0 && (bytes > limit || used > limit - bytes)) return refuse();
    auto* p = static_cast<std::uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
    if (!p) return refuse();
    try {
        buffers().emplace_back(p);
    } catch (...) {
        std::free(p);
        return refuse();
    }
    used += bytes;
    return p;
}

std::size_t song_memory_used() {
    return used;
}

std::size_t song_memory_refusals() {
    return refusals;
}

void set_song_memory_limit(std::size_t bytes) {
    limit = bytes;
}

void release_song() {
    if (file) std::fclose(file);
    file = nullptr;
    xmh = xmheader{};
    for (patterns& p : patts) p = patterns{};
    for (instruments& in : insts) in = instruments{};
    std::memset(sampdata, 0, sizeof sampdata);
    buffers().clear();
    used = 0;
}

} // namespace korvan
