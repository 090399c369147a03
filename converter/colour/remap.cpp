#include "converter/colour/remap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "converter/colour/nearest.h"
#include "converter/colour/seen_nearest.h"

namespace brix {

namespace {

// The entry given to each of the colours met lately (a colour, or a small cell of colours: a
// number of 24 bits).
// Photographs hold some 10^5 colours and meet each a few times, near its first place, so the
// table holds up to 2^18 colours: four to a set of 16 bytes, the set found from the colour's bits
// mixed together, the oldest of the four given up for a new one. A slot holds the bits of the
// colour that its set does not tell.
class EntryCache {
public:
    explicit EntryCache(std::size_t colours)
        : set_bits_(std::clamp(static_cast<int>(std::bit_width(colours / 4)), 6, 16)),
          slots_(std::make_unique<std::uint32_t[]>(std::size_t{4} << set_bits_)) {}

    // The entry, or -1.
    int find(std::uint32_t colour) const {
        const auto [set, tag] = where(colour);
        for (int i = 0; i < 4; ++i)
            if ((set[i] & ~0xffu) == tag) return static_cast<int>(set[i] & 0xff);
        return -1;
    }
    void keep(std::uint32_t colour, int entry) {
        const auto [set, tag] = where(colour);
        set[3] = set[2];
        set[2] = set[1];
        set[1] = set[0];
        set[0] = tag | static_cast<std::uint32_t>(entry);
    }

private:
    std::pair<std::uint32_t*, std::uint32_t> where(std::uint32_t colour) const {
        // Odd, so that no two colours mix to the same 24 bits.
        const std::uint32_t mixed = colour * 0x9e3779b1u & 0xffffff;
        const int tag_bits = 24 - set_bits_;
        return {slots_.get() + (std::size_t{mixed >> tag_bits} << 2),
                1u << 31 | (mixed & ((1u << tag_bits) - 1)) << 8};
    }
    int set_bits_;
    std::unique_ptr<std::uint32_t[]> slots_; // 0: empty
};

std::uint32_t colour_of(const std::uint8_t* pixel) {
    return std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
}

void remap_stretch(const std::uint8_t* rgb, std::size_t count, const RemapTarget& target,
                   std::uint8_t* out) {
    SeenNearest nearest(target.rgb, target.count, target.first);
    EntryCache cache(count);
    // Runs of pixels whose colour the cache lacks wait until there are enough to look up
    // together (a run: the pixels after one that waits that repeat it, so that the colour is
    // looked up once).
    constexpr int batch = SeenNearest::most_at_once;
    struct Run {
        std::size_t at, end;
    };
    const std::uint8_t* colours[batch];
    Run runs[batch];
    int entries[batch];
    int waiting = 0;
    auto look_up = [&] {
        nearest.find(colours, waiting, entries);
        for (int w = 0; w < waiting; ++w) {
            cache.keep(colour_of(colours[w]), entries[w]);
            std::fill(out + runs[w].at, out + runs[w].end, static_cast<std::uint8_t>(entries[w]));
        }
        waiting = 0;
    };
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
        if (waiting > 0 && runs[waiting - 1].end == i && std::equal(rgb, rgb + 3, rgb - 3)) {
            ++runs[waiting - 1].end;
            continue;
        }
        if (const int entry = cache.find(colour_of(rgb)); entry >= 0) {
            out[i] = static_cast<std::uint8_t>(entry);
            continue;
        }
        colours[waiting] = rgb;
        runs[waiting++] = {i, i + 1};
        if (waiting == batch) look_up();
    }
    look_up();
}

// The processors this program may run on, which a container or `taskset` may hold to fewer
// than the machine has.
std::size_t processors_to_use() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Every pixel on its own, so the picture is cut into as many stretches as there are processors
// to run on, each mapped by a thread of its own; the nearest colour is exact, so the result is
// the same however it is cut. A small picture is not worth a thread.
void remap_plain(const std::uint8_t* rgb, std::size_t count, const RemapTarget& target,
                 std::uint8_t* out) {
    constexpr std::size_t least_per_thread = 1 << 16;
    const std::size_t processors = processors_to_use();
    const std::size_t parts = std::clamp<std::size_t>(count / least_per_thread, 1, processors);
    std::vector<std::thread> helpers;
    std::size_t from = 0;
    for (std::size_t part = 1; part <= parts; ++part) {
        const std::size_t to = count * part / parts;
        const std::uint8_t* part_rgb = rgb + 3 * from;
        std::uint8_t* part_out = out + from;
        const std::size_t part_count = to - from;
        from = to;
        if (part < parts) {
            try {
                helpers.emplace_back(remap_stretch, part_rgb, part_count, std::cref(target),
                                     part_out);
                continue;
            } catch (const std::system_error&) {
                // No thread to be had: this part is mapped here.
            }
        }
        remap_stretch(part_rgb, part_count, target, part_out);
    }
    for (auto& helper : helpers) helper.join();
}

float clamp(float v, float low, float high) {
    return std::min(std::max(v, low), high);
}

// The VGA colour register values (0 to 63) of an 8-bit colour, as one number.
std::uint32_t vga_key(const std::uint8_t* rgb) {
    return std::uint32_t{rgb[0]} >> 2 << 12 | std::uint32_t{rgb[1]} >> 2 << 6 |
           std::uint32_t{rgb[2]} >> 2;
}

// For every VGA colour the palette holds, the lowest entry that holds it. A bit per colour says
// first whether there is one, so that the look-up of most pixels stays in the first-level cache.
class EntriesByVgaColour {
public:
    explicit EntriesByVgaColour(const RemapTarget& target) {
        for (int i = target.count - 1; i >= target.first; --i) {
            std::uint8_t vga[3];
            for (int c = 0; c < 3; ++c) // the register value the entry's shown colour comes from
                vga[c] = static_cast<std::uint8_t>((target.rgb[3 * i + c] * 63 + 127) / 255 << 2);
            std::uint32_t key = vga_key(vga);
            held_[key >> 6] |= std::uint64_t{1} << (key & 63);
            entries_[key] = static_cast<std::int16_t>(i);
        }
    }
    // The entry, or -1.
    int find(const std::uint8_t* rgb) const {
        std::uint32_t key = vga_key(rgb);
        if (!(held_[key >> 6] >> (key & 63) & 1)) return -1;
        return entries_[key];
    }

private:
    std::vector<std::uint64_t> held_ = std::vector<std::uint64_t>(std::size_t{1} << 12);
    // Read only where held_ says an entry was written: the rest stays unset.
    std::unique_ptr<std::int16_t[]> entries_ =
        std::make_unique_for_overwrite<std::int16_t[]>(std::size_t{1} << 18);
};

// Pixels whose VGA colour (each component's top 6 bits) the palette holds are put as they are,
// and their own error (below the VGA's precision) and the error carried to them are dropped:
// flat areas of a colour the palette has stay flat instead of being sprinkled with its
// neighbours.
// The colours the dithering asks for hardly repeat, so the entry is chosen for the middle of a
// small cell of Oklab around each (1/256 of the lightness, 1/320 of each colour axis: below what
// the eye tells apart) and remembered for the cell; the error spread is that of the colour
// asked for. The choice depends on the cell alone, not on what the table still holds.
std::uint32_t cell_of(const Lab& colour) {
    auto step = [](float v, float low, float cells_per_unit) {
        return static_cast<std::uint32_t>(clamp((v - low) * cells_per_unit, 0.0f, 255.0f));
    };
    return step(colour.l, 0.0f, 256) << 16 | step(colour.a, -0.4f, 320) << 8 |
           step(colour.b, -0.4f, 320);
}

Lab middle_of(std::uint32_t cell) {
    return {(static_cast<float>(cell >> 16) + 0.5f) / 256,
            (static_cast<float>(cell >> 8 & 255) + 0.5f) / 320 - 0.4f,
            (static_cast<float>(cell & 255) + 0.5f) / 320 - 0.4f};
}

void remap_dithered(const std::uint8_t* rgb, std::size_t width, std::size_t height,
                    const RemapTarget& target, std::uint8_t* out) {
    NearestColour in_oklab(target.rgb, target.count, target.first);
    SeenNearest nearest(target.rgb, target.count, target.first);
    EntryCache choices(width * height);
    // Each row's colours in Oklab, four at a time, before its pixels are mapped one by one.
    std::vector<Lab> row(width + 3);
    const EntriesByVgaColour as_is(target);
    // The error carried to this row and to the next, with a spare pixel at either end.
    std::vector<Lab> here(width + 2), below(width + 2);
    for (std::size_t y = 0; y < height; ++y) {
        std::fill(below.begin(), below.end(), Lab{});
        const bool backwards = y & 1;
        for (std::size_t x = 0; x < width; x += 4) {
            const std::uint8_t* four[4];
            for (std::size_t i = 0; i < 4; ++i)
                four[i] = rgb + 3 * (y * width + std::min(x + i, width - 1));
            oklab_from_srgb(four, row.data() + x);
        }
        for (std::size_t n = 0; n < width; ++n) {
            std::size_t x = backwards ? width - 1 - n : n;
            std::size_t at = y * width + x;
            if (int index = as_is.find(rgb + 3 * at); index >= 0) {
                out[at] = static_cast<std::uint8_t>(index);
                continue;
            }
            const Lab& source = row[x];
            const Lab& carried = here[x + 1];
            // Kept inside the colours a screen can show (each linear component 0 to 1), so a
            // palette that lacks a colour does not pile up error without end.
            Lab wanted{source.l + carried.l, source.a + carried.a, source.b + carried.b};
            std::array<float, 3> linear = linear_from_oklab(wanted);
            if (std::any_of(linear.begin(), linear.end(), [](float v) { return v < 0 || v > 1; })) {
                for (float& v : linear) v = clamp(v, 0.0f, 1.0f);
                wanted = oklab_from_linear(linear[0], linear[1], linear[2]);
            }
            const std::uint32_t cell = cell_of(wanted);
            int index = choices.find(cell);
            if (index < 0) {
                const Lab middle = middle_of(cell);
                index = nearest.find(middle, linear_from_oklab(middle));
                choices.keep(cell, index);
            }
            out[at] = static_cast<std::uint8_t>(index);
            const Lab shown = in_oklab.lab(index);
            Lab error{wanted.l - shown.l, wanted.a - shown.a, wanted.b - shown.b};
            auto spread = [](Lab& to, const Lab& e, float share) {
                to.l += e.l * share;
                to.a += e.a * share;
                to.b += e.b * share;
            };
            std::size_t ahead = backwards ? x : x + 2;  // next pixel in this row
            std::size_t behind = backwards ? x + 2 : x; // pixel below, on the side already done
            // Floyd and Steinberg's shares, of 7/8 of the error: the eighth dropped keeps the
            // noise of a palette far from the picture's colours from building up, and is too
            // little to move the average of an area noticeably.
            constexpr float kept = 7.0f / 8;
            spread(here[ahead], error, kept * 7 / 16);
            spread(below[behind], error, kept * 3 / 16);
            spread(below[x + 1], error, kept * 5 / 16);
            spread(below[ahead], error, kept * 1 / 16);
        }
        std::swap(here, below);
    }
}

} // namespace

void remap(const std::uint8_t* rgb, std::size_t width, std::size_t height,
           const RemapTarget& target, bool dither, std::uint8_t* out) {
    if (dither) {
        remap_dithered(rgb, width, height, target, out);
    } else {
        remap_plain(rgb, width * height, target, out);
    }
}

} // namespace brix
