#include "support/xm_builder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace xm {

namespace {

constexpr std::size_t song_header_bytes = 336;
constexpr std::uint32_t usual_header_size = 276; // counted from the header_size field at 60
constexpr std::size_t pattern_header_bytes = 9;
constexpr std::uint32_t instrument_start_bytes = 29;
constexpr std::uint32_t instrument_header_bytes = 243; // the start and the extra header
constexpr std::uint32_t sample_header_bytes = 40;

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    // Fixed-length text, cut or padded with zeros.
    void text(std::string_view s, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i)
            u8(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
    }
    void bytes(const std::vector<std::uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }

private:
    std::vector<std::uint8_t>& out_;
};

// Appends `block` cut or zero-padded to `size` bytes.
void put_block(std::vector<std::uint8_t>& out, std::vector<std::uint8_t> block, std::size_t size) {
    block.resize(size, 0);
    out.insert(out.end(), block.begin(), block.end());
}

void put_envelope_points(Writer& w, const Envelope& e) {
    for (std::size_t i = 0; i < 12; ++i) {
        auto [position, value] =
            i < e.points.size() ? e.points[i] : std::pair<std::uint16_t, std::uint16_t>{};
        w.u16(position);
        w.u16(value);
    }
}

std::uint8_t stated_points(const Envelope& e) {
    return e.num_points.value_or(
        static_cast<std::uint8_t>(std::min<std::size_t>(e.points.size(), 12)));
}

std::vector<std::uint8_t> sample_data(const Sample& s) {
    return s.data ? *s.data : delta_code(s.values, s.is_16bit);
}

void put_song_header(std::vector<std::uint8_t>& out, const Song& song) {
    std::vector<std::uint8_t> block;
    Writer w(block);
    w.text("Extended Module: ", 17);
    w.text(song.name, 20);
    w.u8(0x1A);
    w.text(song.tracker_name, 20);
    w.u16(song.version);
    w.u32(song.header_size.value_or(usual_header_size));
    w.u16(song.song_length.value_or(static_cast<std::uint16_t>(song.orders.size())));
    w.u16(song.restart);
    w.u16(song.channels);
    w.u16(song.num_patterns.value_or(static_cast<std::uint16_t>(song.patterns.size())));
    w.u16(song.num_instruments.value_or(static_cast<std::uint16_t>(song.instruments.size())));
    w.u16(song.flags);
    w.u16(song.tempo);
    w.u16(song.bpm);
    for (std::size_t i = 0; i < 256; ++i) w.u8(i < song.orders.size() ? song.orders[i] : 0);
    std::size_t size = song.header_size ? 60 + std::size_t{*song.header_size} : song_header_bytes;
    put_block(out, std::move(block), size);
}

void put_pattern(std::vector<std::uint8_t>& out, const Pattern& p, std::size_t channels) {
    std::vector<std::uint8_t> data = p.packed ? *p.packed : pack(p.rows, channels, p.raw);
    std::vector<std::uint8_t> header;
    Writer w(header);
    w.u32(p.header_length.value_or(pattern_header_bytes));
    w.u8(p.packing_type);
    w.u16(p.number_of_rows.value_or(static_cast<std::uint16_t>(p.rows.size())));
    w.u16(p.packed_size.value_or(static_cast<std::uint16_t>(data.size())));
    put_block(out, std::move(header), p.header_length.value_or(pattern_header_bytes));
    out.insert(out.end(), data.begin(), data.end());
}

void put_sample_header(std::vector<std::uint8_t>& out, const Sample& s, std::uint32_t size) {
    std::vector<std::uint8_t> block;
    Writer w(block);
    auto data_bytes = static_cast<std::uint32_t>(s.data ? s.data->size()
                                                        : s.values.size() * (s.is_16bit ? 2 : 1));
    w.u32(s.length.value_or(data_bytes));
    w.u32(s.loop_start);
    w.u32(s.loop_length);
    w.u8(s.volume);
    w.u8(static_cast<std::uint8_t>(s.finetune));
    w.u8(s.type.value_or(static_cast<std::uint8_t>((s.loop & 3) | (s.is_16bit ? 0x10 : 0))));
    w.u8(s.panning);
    w.u8(static_cast<std::uint8_t>(s.relative_note));
    w.u8(0);
    w.text(s.name, 22);
    put_block(out, std::move(block), size);
}

void put_instrument(std::vector<std::uint8_t>& out, const Instrument& in) {
    bool has_samples = !in.samples.empty();
    std::uint32_t inst_size =
        in.inst_size.value_or(has_samples ? instrument_header_bytes : instrument_start_bytes);
    std::uint32_t hsize = in.inst_hsize.value_or(sample_header_bytes);

    std::vector<std::uint8_t> block;
    Writer w(block);
    w.u32(inst_size);
    w.text(in.name, 22);
    w.u8(in.type);
    w.u16(in.num_samples.value_or(static_cast<std::uint16_t>(in.samples.size())));
    w.u32(hsize);
    for (std::uint8_t s : in.sample_map) w.u8(s);
    put_envelope_points(w, in.volume_envelope);
    put_envelope_points(w, in.panning_envelope);
    w.u8(stated_points(in.volume_envelope));
    w.u8(stated_points(in.panning_envelope));
    w.u8(in.volume_envelope.sustain);
    w.u8(in.volume_envelope.loop_start);
    w.u8(in.volume_envelope.loop_end);
    w.u8(in.panning_envelope.sustain);
    w.u8(in.panning_envelope.loop_start);
    w.u8(in.panning_envelope.loop_end);
    w.u8(in.volume_envelope.type);
    w.u8(in.panning_envelope.type);
    w.u8(in.vib_type);
    w.u8(in.vib_sweep);
    w.u8(in.vib_depth);
    w.u8(in.vib_rate);
    w.u16(in.fadeout);
    w.u16(0);
    // The 29 bytes of the start are always there; the stated size covers them and the rest.
    put_block(out, std::move(block), std::max(inst_size, instrument_start_bytes));

    for (const Sample& s : in.samples) put_sample_header(out, s, hsize);
    for (const Sample& s : in.samples) {
        std::vector<std::uint8_t> data = sample_data(s);
        out.insert(out.end(), data.begin(), data.end());
    }
}

} // namespace

std::uint8_t note(std::string_view name) {
    static constexpr std::string_view letters = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (name.size() == 3 && name[2] >= '0' && name[2] <= '7') {
        for (std::size_t semitone = 0; semitone < 12; ++semitone) {
            if (letters.substr(semitone * 2, 2) == name.substr(0, 2))
                return static_cast<std::uint8_t>(1 + (name[2] - '0') * 12 + semitone);
        }
    }
    throw std::invalid_argument("not a note name: " + std::string(name));
}

Pattern Pattern::blank(std::size_t rows) {
    Pattern p;
    p.rows.resize(rows);
    return p;
}

std::vector<std::uint8_t> pack(const std::vector<Row>& rows, std::size_t channels, bool raw) {
    std::vector<std::uint8_t> out;
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < channels; ++c) {
            Entry e = c < row.size() ? row[c] : Entry{};
            std::uint8_t fields[5] = {e.note, e.instrument, e.volume, e.effect, e.param};
            if (raw || e.raw) {
                out.insert(out.end(), fields, fields + 5);
                continue;
            }
            std::uint8_t flag = 0x80;
            for (int i = 0; i < 5; ++i)
                if (fields[i] != 0) flag = static_cast<std::uint8_t>(flag | (1 << i));
            out.push_back(flag);
            for (int i = 0; i < 5; ++i)
                if (fields[i] != 0) out.push_back(fields[i]);
        }
    }
    return out;
}

std::vector<std::uint8_t> delta_code(const std::vector<int>& values, bool is_16bit) {
    std::vector<std::uint8_t> out;
    Writer w(out);
    int previous = 0;
    for (int v : values) {
        if (is_16bit)
            w.u16(static_cast<std::uint16_t>(v - previous));
        else
            w.u8(static_cast<std::uint8_t>(v - previous));
        previous = v;
    }
    return out;
}

std::vector<std::uint8_t> build(const Song& song) {
    std::vector<std::uint8_t> out;
    put_song_header(out, song);
    for (const Pattern& p : song.patterns) put_pattern(out, p, song.channels);
    for (const Instrument& in : song.instruments) put_instrument(out, in);
    if (song.truncate_at && *song.truncate_at < out.size()) out.resize(*song.truncate_at);
    return out;
}

void put_u16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    put_u16(bytes, offset, static_cast<std::uint16_t>(value));
    put_u16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

TempFile::TempFile(const std::vector<std::uint8_t>& bytes) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/xm-fixture-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) throw std::runtime_error("cannot create a temporary file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            close(fd);
            unlink(name.c_str());
            throw std::runtime_error("cannot write a temporary file");
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    path_ = name;
}

TempFile::~TempFile() {
    unlink(path_.c_str());
}

Instrument instrument_with(std::vector<Sample> samples, std::string name) {
    Instrument in;
    in.samples = std::move(samples);
    in.name = std::move(name);
    return in;
}

} // namespace xm
