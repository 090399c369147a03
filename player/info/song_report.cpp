#include "player/info/song_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "player/song/xm_records.h"

namespace korvan::info {

namespace {

std::string text_field(const char* field, std::size_t size) {
    std::string s(field, strnlen(field, size));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The lengths of the samples with data, in load order, and how many are 16-bit.
std::vector<std::uint32_t> sample_lengths(const SongData& song, int& samples_16_bit) {
    std::vector<std::uint32_t> lengths;
    const int count = std::min<int>(song.xmh.num_instruments, 128);
    for (int i = 0; i < count; ++i) {
        const instruments& in = song.insts[i];
        for (int j = 0; j < std::min<int>(in.num_samples, 16); ++j) {
            const sample_header* s = in.sheader[j];
            if (s == nullptr || s->sample_length == 0) continue;
            lengths.push_back(s->sample_length);
            if (s->type & 0x10) ++samples_16_bit;
        }
    }
    return lengths;
}

std::string with_thousands(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string card_size_name(std::uint64_t bytes) {
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MB"
                               : std::to_string(bytes >> 10) + " KB";
}

std::string fits_text(std::uint64_t need) {
    std::vector<std::string> fit, too_small;
    for (std::uint64_t size : card_sizes)
        (need <= size ? fit : too_small).push_back(card_size_name(size));
    auto joined = [](const std::vector<std::string>& names) {
        std::string s;
        for (std::size_t i = 0; i < names.size(); ++i)
            s += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        return s;
    };
    if (too_small.empty()) return "fits 256 KB, 512 KB and 1 MB cards";
    if (fit.empty()) return "too big for 256 KB, 512 KB and 1 MB cards";
    return "fits " + joined(fit) + (fit.size() > 1 ? " cards" : " card") + ", not " +
           joined(too_small);
}

std::string length_text(const WalkResult& w) {
    std::string s = with_thousands(static_cast<std::uint64_t>(w.rows)) + " rows, " +
                    minutes_and_seconds(w.seconds);
    switch (w.end) {
    case WalkEnd::returns: return s + " (then back to order " + std::to_string(w.next_order) + ")";
    case WalkEnd::stops: return s + " (F00 stops it)";
    case WalkEnd::limit: return s + " (and on without end)";
    case WalkEnd::empty: return "no order positions";
    }
    return s;
}

std::string place_text(const Finding& f) {
    if (f.whole_song) return "the whole song";
    char text[96];
    std::snprintf(text, sizeof text, "%ld %s, first at order %d, pattern %d, row %d, channel %d",
                  f.count, f.count == 1 ? "time" : "times", f.first.order, f.first.pattern,
                  f.first.row, f.first.channel + 1);
    return text;
}

constexpr int label_width = 46;

void add_section(std::vector<std::string>& lines, const SongReport& r, Section section,
                 const char* heading) {
    bool first = true;
    for (const Finding& f : r.findings) {
        const FeatureText& t = feature_text(f.feature);
        if (t.section != section) continue;
        if (first) lines.push_back(heading);
        first = false;
        std::string label(t.label);
        label.resize(std::max<std::size_t>(label.size(), label_width), ' ');
        lines.push_back("  " + label + "  " + place_text(f));
    }
}

} // namespace

std::string minutes_and_seconds(double seconds) {
    char text[32];
    long tenths = static_cast<long>(seconds * 10 + 0.5);
    std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

std::uint64_t card_memory_for(const std::vector<std::uint32_t>& lengths) {
    std::uint64_t next = 0, end = 0;
    for (std::uint32_t length : lengths) {
        end = next + length + 16;
        next = (end & ~std::uint64_t{31}) + 32;
    }
    return end;
}

std::string card_memory_text(std::uint64_t bytes) {
    return with_thousands(bytes) + " bytes, " + fits_text(bytes);
}

SongReport report_loaded_song(const SongData& song) {
    const xmheader& xmh = song.xmh;
    SongReport r;
    r.title = text_field(xmh.module_name, sizeof xmh.module_name);
    r.tracker = text_field(xmh.tracker_name, sizeof xmh.tracker_name);
    r.channels = xmh.num_channels;
    r.patterns = xmh.num_patterns;
    r.song_length = xmh.song_length;
    r.restart = xmh.restart_position;
    r.instruments = xmh.num_instruments;
    r.speed = xmh.default_tempo;
    r.bpm = xmh.default_bpm;
    std::vector<std::uint32_t> lengths = sample_lengths(song, r.samples_16_bit);
    r.samples = static_cast<int>(lengths.size());
    r.card_bytes = card_memory_for(lengths);
    r.linear_table = (xmh.flags & 1) != 0;
    r.findings = find_features(song, &r.length);
    return r;
}

std::vector<std::string> report_lines(const SongReport& r) {
    std::vector<std::string> lines;
    lines.push_back("Title:        " + r.title);
    lines.push_back("Tracker:      " + r.tracker);
    lines.push_back("Channels:     " + std::to_string(r.channels));
    lines.push_back("Patterns:     " + std::to_string(r.patterns) + ", order list of " +
                    std::to_string(r.song_length) + " (restart at " + std::to_string(r.restart) +
                    ")");
    lines.push_back("Instruments:  " + std::to_string(r.instruments) + ", " +
                    std::to_string(r.samples) + " samples with data (" +
                    std::to_string(r.samples_16_bit) + " of them 16-bit)");
    lines.push_back("Length:       " + length_text(r.length));
    lines.push_back("Tempo:        speed " + std::to_string(r.speed) + ", " +
                    std::to_string(r.bpm) +
                    " BPM at the start (the default replay runs one BPM slower)");
    lines.push_back("Card memory:  " + card_memory_text(r.card_bytes));
    lines.push_back(std::string("Frequencies:  ") +
                    (r.linear_table ? "linear table" : "Amiga table"));
    add_section(lines, r, Section::not_played, "Not played by the default replay:");
    add_section(lines, r, Section::played_otherwise,
                "Played other than written by the default replay:");
    if (r.findings.empty())
        lines.push_back("The default replay plays all of it as written.");
    else
        lines.push_back("To hear all of it as written: korvan " + r.module + " --full");
    return lines;
}

} // namespace korvan::info
