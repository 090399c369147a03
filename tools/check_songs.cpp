// Loads XM files with the player's loader and checks card memory against a separate reading of
// each file: every sample's decoded bytes at its card address, the 16 bytes behind it, and the
// 32-byte placement. Usage: check_songs <file.xm>...  Exit status 1 if any file fails.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "libkorvan/engine.h"

namespace {

// The file read on its own terms: standard XM layout, sizes as stated.
class XmFile {
public:
    explicit XmFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::uint32_t u8(std::size_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }
    std::uint32_t u16(std::size_t at) const { return u8(at) | u8(at + 1) << 8; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
    std::size_t size() const { return bytes_.size(); }

    // Decoded sample data of `length` bytes at `at`, cut at the end of the file.
    std::vector<std::uint8_t> decoded(std::size_t at, std::size_t length, bool is_16bit) const {
        std::vector<std::uint8_t> out;
        std::uint16_t value = 0;
        for (std::size_t k = 0; k < length && at + k < bytes_.size(); ++k) {
            if (!is_16bit) {
                value = static_cast<std::uint8_t>(value + bytes_[at + k]);
                out.push_back(static_cast<std::uint8_t>(value));
            } else if (k % 2 == 1) {
                value =
                    static_cast<std::uint16_t>(value + (bytes_[at + k - 1] | bytes_[at + k] << 8));
                out.push_back(static_cast<std::uint8_t>(value));
                out.push_back(static_cast<std::uint8_t>(value >> 8));
            } else if (k + 1 == length || at + k + 1 == bytes_.size()) {
                out.push_back(bytes_[at + k]); // half a value stays as read
            }
        }
        return out;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

struct Expected {
    int instrument, sample;
    std::vector<std::uint8_t> data;
    std::uint32_t loop_start;
    bool loop_copy;
};

std::vector<Expected> expected_samples(const XmFile& f) {
    std::vector<Expected> out;
    std::size_t pos = 60 + std::size_t{f.u32(60)};
    for (std::uint32_t p = 0, n = f.u16(70); p < n; ++p) pos += f.u32(pos) + f.u16(pos + 7);
    for (std::uint32_t i = 0, n = f.u16(72); i < n && pos < f.size(); ++i) {
        const std::size_t start = pos;
        const std::uint32_t samples = f.u16(start + 27);
        pos += std::max<std::uint32_t>(f.u32(start), 29);
        if (samples == 0) continue;
        const std::uint32_t hsize = f.u32(start + 29);
        std::vector<std::size_t> headers;
        for (std::uint32_t j = 0; j < samples; ++j, pos += hsize) headers.push_back(pos);
        for (std::uint32_t j = 0; j < samples; ++j) {
            const std::size_t h = headers[j];
            const std::uint32_t length = f.u32(h);
            const std::uint32_t type = f.u8(h + 14);
            const bool mode = (type & 3) == 1 || (type & 3) == 2 || (type & 0x10);
            if (i < 128 && j < 16 && length > 0 && pos < f.size())
                out.push_back({static_cast<int>(i), static_cast<int>(j),
                               f.decoded(pos, length, type & 0x10), mode ? f.u32(h + 4) : 0,
                               mode && f.u32(h + 4) != 0});
            pos += length;
        }
    }
    return out;
}

struct Totals {
    int files = 0, failed = 0, samples = 0;
    std::uint64_t bytes = 0;
};

bool check(const std::string& path, Totals& totals) {
    // A fresh machine for every song, as the program starts it.
    korvan::Engine engine{korvan::Engine::Settings{}};
    korvan::Player& player = engine.player();
    player.prepare_to_load();
    try {
        player.load_module(path.c_str());
    } catch (const korvan::FatalError& e) {
        std::printf("FAIL %s: error %d\n", path.c_str(), e.number);
        return false;
    }
    const pc::Gf1Card& card = engine.machine().card();
    XmFile file(path);
    std::uint32_t previous_end = 0;
    int samples = 0;
    for (const Expected& e : expected_samples(file)) {
        const korvan::sample_header* h = player.insts[e.instrument].sheader[e.sample];
        auto fail = [&](const char* what) {
            std::printf("FAIL %s: instrument %d sample %d: %s\n", path.c_str(), e.instrument,
                        e.sample, what);
            return false;
        };
        if (!h || !player.sampdata[e.instrument][e.sample]) return fail("not loaded");
        const std::uint32_t at = h->Gus_Start;
        if (at % 32 != 0 || at < previous_end) return fail("misplaced on the card");
        std::vector<std::uint8_t> tail(16, 0);
        std::vector<std::uint8_t> whole = e.data;
        if (e.loop_copy) {
            for (std::uint32_t k = 0; k < 16; ++k) {
                std::uint32_t from = e.loop_start + k;
                whole.push_back(from < whole.size() ? whole[from] : card.memory(at + from));
            }
            tail.assign(whole.end() - 16, whole.end());
        }
        for (std::size_t k = 0; k < e.data.size(); ++k)
            if (card.memory(at + static_cast<std::uint32_t>(k)) != e.data[k])
                return fail("sample bytes differ");
        for (std::uint32_t k = 0; k < 16; ++k) {
            auto address = at + static_cast<std::uint32_t>(e.data.size()) + k;
            if (card.memory(address) != tail[k]) return fail("loop bytes differ");
        }
        previous_end = at + static_cast<std::uint32_t>(e.data.size()) + 16;
        ++samples;
        totals.bytes += e.data.size();
    }
    totals.samples += samples;
    std::printf("ok   %s: %d samples, %u bytes of card memory\n", path.c_str(), samples,
                player.GusDramStart);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Totals totals;
    for (int i = 1; i < argc; ++i) {
        ++totals.files;
        if (!check(argv[i], totals)) ++totals.failed;
    }
    std::printf("%d files, %d failed, %d samples with %llu bytes checked in card memory\n",
                totals.files, totals.failed, totals.samples,
                static_cast<unsigned long long>(totals.bytes));
    return totals.failed == 0 ? 0 : 1;
}
