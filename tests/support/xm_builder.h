// XM songs described in a few lines and written as the bytes of a file.
//
//   xm::Song song;
//   song.channels = 2;
//   song.orders = {0};
//   song.patterns = {xm::Pattern::blank(4)};
//   song.patterns[0].rows[0] = {{xm::note("C-4"), 1, 0x40}, {xm::key_off}};
//   xm::Instrument& in = song.instruments.emplace_back();
//   in.samples.push_back({.values = {0, 10, 20, 10}, .loop = xm::forward, .loop_length = 4});
//   std::vector<std::uint8_t> bytes = xm::build(song);
//   xm::TempFile file(bytes);           // file.path() names it until `file` goes away
//
// Every field has the value a tracker would write. The knobs for malformed files follow one rule:
// a size knob (header_size, header_length, inst_size, inst_hsize) changes the stated field and the
// block it describes, which is cut or padded with zeros to that size; a count knob (num_patterns,
// num_instruments, num_samples, song_length, number_of_rows, length, packed_size) changes the
// stated field only. For anything else, patch the bytes with put_u16 / put_u32 or cut them with
// Song::truncate_at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xm {

// Notes are numbered from 1 = C-0; 97 is key off.
inline constexpr std::uint8_t key_off = 97;
// "C-4", "C#4", "B-7": the note number of a tracker's note name. Throws on anything else.
std::uint8_t note(std::string_view name);

// One channel of one row.
struct Entry {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0; // the volume column byte
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
    bool raw = false; // written as five plain bytes instead of a flag byte and the non-zero fields
};

using Row = std::vector<Entry>; // channels beyond the row's end are empty

struct Pattern {
    std::vector<Row> rows;
    bool raw = false; // every entry as five plain bytes
    // Bytes written as the pattern data instead of packing `rows`.
    std::optional<std::vector<std::uint8_t>> packed;

    std::uint8_t packing_type = 0;
    std::optional<std::uint32_t> header_length;  // size knob, normally 9
    std::optional<std::uint16_t> number_of_rows; // count knob, normally rows.size()
    std::optional<std::uint16_t> packed_size;    // count knob, normally the data's size

    // `rows` empty rows.
    static Pattern blank(std::size_t rows);
};

enum LoopKind : std::uint8_t { no_loop = 0, forward = 1, ping_pong = 2 };

struct Sample {
    // Sample values as plain signed numbers (-128..127, or -32768..32767 when is_16bit); the
    // builder delta-codes them.
    std::vector<int> values;
    bool is_16bit = false;
    std::uint8_t loop = no_loop;
    std::uint32_t loop_start = 0; // in bytes, as the file states it
    std::uint32_t loop_length = 0;
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;
    std::uint8_t panning = 0x80;
    std::int8_t relative_note = 0;
    std::string name;

    std::optional<std::uint8_t> type;    // the type byte as written, instead of loop | 16-bit bit
    std::optional<std::uint32_t> length; // count knob: stated sample_length
    // Bytes written as the sample data, as they stand (no delta coding), instead of `values`.
    std::optional<std::vector<std::uint8_t>> data;
};

struct Envelope {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> points; // (position, value), at most 12
    std::uint8_t sustain = 0;
    std::uint8_t loop_start = 0;
    std::uint8_t loop_end = 0;
    std::uint8_t type = 0;                  // bit 0 on, bit 1 sustain, bit 2 loop
    std::optional<std::uint8_t> num_points; // count knob
};
enum EnvelopeBits : std::uint8_t { env_on = 1, env_sustain = 2, env_loop = 4 };

struct Instrument {
    std::string name;
    std::uint8_t type = 0;
    std::vector<Sample> samples;
    std::uint8_t sample_map[96] = {}; // sample number for notes 1..96
    Envelope volume_envelope;
    Envelope panning_envelope;
    std::uint8_t vib_type = 0, vib_sweep = 0, vib_depth = 0, vib_rate = 0;
    std::uint16_t fadeout = 0;

    // Size knobs: normally 243 with samples and 29 without (then no extra header), and 40.
    std::optional<std::uint32_t> inst_size;
    std::optional<std::uint32_t> inst_hsize;
    std::optional<std::uint16_t> num_samples; // count knob
};

// An instrument that holds `samples` and nothing else set.
Instrument instrument_with(std::vector<Sample> samples, std::string name = "");

struct Song {
    std::string name;
    std::string tracker_name = "xm builder";
    std::uint16_t version = 0x0104;
    std::uint16_t channels = 4;
    std::uint16_t flags = 1; // linear frequency table
    std::uint16_t tempo = 6; // ticks per row
    std::uint16_t bpm = 125;
    std::uint16_t restart = 0;
    std::vector<std::uint8_t> orders; // at most 256
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;

    std::optional<std::uint32_t> header_size;     // size knob, normally 276
    std::optional<std::uint16_t> song_length;     // count knob, normally orders.size()
    std::optional<std::uint16_t> num_patterns;    // count knob
    std::optional<std::uint16_t> num_instruments; // count knob
    std::optional<std::size_t> truncate_at;       // the file ends after this many bytes
};

std::vector<std::uint8_t> build(const Song& song);

// The pattern data of `rows` as `build` packs it for a song of `channels` channels.
std::vector<std::uint8_t> pack(const std::vector<Row>& rows, std::size_t channels,
                               bool raw = false);
// Sample values delta-coded as the file stores them, 8-bit or 16-bit little-endian.
std::vector<std::uint8_t> delta_code(const std::vector<int>& values, bool is_16bit);

// Little-endian patches of built bytes.
void put_u16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
void put_u32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);

// A file in the temporary directory holding the bytes; removed when the object goes away.
class TempFile {
public:
    explicit TempFile(const std::vector<std::uint8_t>& bytes);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace xm
