#include "player/song/xm_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/whole_file.h"

namespace korvan {

namespace {

// Every heap buffer of the song is this much longer than its contents.
constexpr std::size_t slack = 64;
// The song header's size as the file states it is counted from its own field at offset 60.
constexpr std::uint64_t header_size_offset = 60;
constexpr std::size_t pattern_length_field = 4;
constexpr std::size_t keep_patterns = 256;
constexpr std::size_t keep_instruments = 128;
constexpr std::size_t keep_samples = 16;

// Progress texts in code page 437, shown at column 7 of the status row.
constexpr const char* pattern_loaded = "[\xFE"
                                       "korvan\xFE] Pattern %d loaded ...        ";
constexpr const char* loading_instrument = "[\xFE"
                                           "korvan\xFE] Loading Instrument  %d ...      ";
constexpr const char* no_instrument_data = "[\xFE"
                                           "korvan\xFE] no instrument data          ";
constexpr const char* no_sample_data = "[\xFE"
                                       "korvan\xFE] no sample - data                 ";
constexpr const char* empty_sample = "[\xFE"
                                     "korvan\xFE] sample-data of 0 Byte length... ";

// Every XM file begins with this text; trackers differ in its case.
constexpr char xm_signature[] = "Extended Module: ";
constexpr std::size_t xm_signature_length = sizeof xm_signature - 1;

bool is_xm_signature(const char* text) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t k = 0; k < xm_signature_length; ++k)
        if (lower(text[k]) != lower(xm_signature[k])) return false;
    return true;
}

} // namespace

void XmLoader::show(const char* format, int number) {
    char text[80] = {};
    std::snprintf(text, sizeof text, format, number);
    myprint(text, 7, 22, 40);
}

std::uint64_t XmLoader::bytes_left() const {
    return file_pos < file_size ? file_size - file_pos : 0;
}

// The part of `n` bytes that the file still holds; asking for more finds the file cut short.
std::uint64_t XmLoader::within_file(std::uint64_t n) {
    if (n > bytes_left()) ended_early = true;
    return std::min(n, bytes_left());
}

// Reads up to `n` bytes; a file that ends early supplies fewer, and the caller's bytes behind them
// keep what they held.
std::size_t XmLoader::read_bytes(void* to, std::uint64_t n) {
    n = within_file(n);
    if (n == 0) return 0;
    std::memcpy(to, file + file_pos, static_cast<std::size_t>(n));
    file_pos += n;
    return static_cast<std::size_t>(n);
}

// Blocks are placed where the sizes stated in the file say; past the end nothing more is read.
void XmLoader::seek_to(std::uint64_t at) {
    if (at > file_size) ended_early = true;
    file_pos = std::min(at, file_size);
}

void XmLoader::skip_bytes(std::uint64_t n) {
    seek_to(position() + within_file(n));
}

// A buffer for a block of `stated` bytes from the file: never larger than the bytes the file
// still holds, so that a corrupt length cannot claim the machine's memory. Returns the bytes read
// into it in `got`; it is at least `at_least` bytes long (plus the slack) whatever the file holds.
std::uint8_t* XmLoader::read_block(std::uint64_t stated, std::size_t at_least, int error,
                                   std::uint64_t& got) {
    std::uint64_t wanted = within_file(stated);
    std::uint8_t* buffer =
        song_alloc(static_cast<std::size_t>(std::max<std::uint64_t>(wanted, at_least)) + slack);
    if (!buffer) korerror(error);
    got = read_bytes(buffer, wanted);
    return buffer;
}

// The file's first bytes, before anything else is read: a file that is no XM module is refused.
void XmLoader::check_signature() {
    if (file_size < xm_signature_length || !is_xm_signature(reinterpret_cast<const char*>(file)))
        korerror(5);
}

void XmLoader::read_song_header() {
    auto* bytes = reinterpret_cast<std::uint8_t*>(&xmh);
    std::uint64_t start = position();
    read_bytes(bytes, header_size_offset + sizeof xmh.header_size);
    // Other trackers write other header sizes; the patterns start where the stated size says, and
    // fields the header lacks keep what they held. A header is never shorter than the bytes that
    // state its size, so the loader never steps back.
    std::uint64_t have = header_size_offset + sizeof xmh.header_size;
    std::uint64_t block = std::max(header_size_offset + xmh.header_size, have);
    if (block > have) read_bytes(bytes + have, std::min<std::uint64_t>(block, sizeof xmh) - have);
    seek_to(start + block);
    xmh.xm_id[16] = 0;
    xmh.module_name[19] = 0;
    xmh.tracker_name[19] = 0;
}

void XmLoader::read_pattern(std::size_t n) {
    patterns dropped{0, 0, 1, 0, nullptr};
    const bool kept = n < keep_patterns;
    patterns& p = kept ? patts[n] : dropped;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&p);

    // As with the song header, the stated header length places the data, and no header is
    // shorter than its length field.
    std::uint64_t start = position();
    read_bytes(bytes, pattern_length_field);
    std::uint64_t block = std::max<std::uint64_t>(p.pattern_header_length, pattern_length_field);
    if (block > pattern_length_field)
        read_bytes(bytes + pattern_length_field,
                   std::min<std::uint64_t>(block, xm_pattern_header_bytes) - pattern_length_field);
    seek_to(start + block);

    if (p.packed_size > 0) {
        if (!kept) {
            skip_bytes(p.packed_size);
        } else {
            std::uint64_t got = 0;
            p.packed_data = read_block(p.packed_size, 0, 2, got);
            // Cut short by the end of the file: the row reader sees only the bytes there are.
            p.packed_size = static_cast<word>(got);
        }
    }
    show(pattern_loaded, static_cast<int>(n));
}

// The instrument's extra header, `stated` bytes in the file. The record is always complete: what
// the file does not supply stays zero.
inst_header* XmLoader::read_extra_header(std::uint64_t stated, bool kept, inst_header& dropped) {
    if (!kept) {
        std::uint64_t got = read_bytes(&dropped, std::min<std::uint64_t>(stated, sizeof dropped));
        skip_bytes(stated - got);
        return &dropped;
    }
    std::uint64_t got = 0;
    return reinterpret_cast<inst_header*>(read_block(stated, sizeof(inst_header), 3, got));
}

// One sample header of `hsize` bytes into a buffer of the base size; a longer header fills what
// fits and the rest is passed over.
sample_header* XmLoader::read_sample_header(dword hsize, std::uint8_t* buffer) {
    std::size_t room = std::size_t{sheadersize} + slack;
    std::uint64_t got = read_bytes(buffer, std::min<std::uint64_t>(hsize, room));
    skip_bytes(hsize - got);
    return reinterpret_cast<sample_header*>(buffer);
}

void XmLoader::read_sample_data(std::size_t n, std::size_t j, sample_header& h) {
    // A sample cut short by the end of the file keeps the bytes the file has.
    h.sample_length = static_cast<dword>(within_file(h.sample_length));
    if (h.sample_length == 0) {
        show(empty_sample);
        return;
    }
    // A sample that would run past the card's memory is not uploaded and stays silent; the
    // samples before it keep their places.
    if (std::uint64_t{GusDramStart} + h.sample_length + 16 > GusDramSize) {
        skip_bytes(h.sample_length);
        return;
    }
    std::uint8_t* data = song_alloc(std::size_t{h.sample_length} + slack);
    if (!data) korerror(4);
    sampdata[n][j] = data;
    read_bytes(data, h.sample_length);

    h.Loop_Mode = 0;
    switch (h.type & 3) {
    case 1: h.Loop_Mode += 0x08; break;
    case 2: h.Loop_Mode += 0x08 + 0x10; break;
    default: break;
    }
    if (h.type & 0x10) {
        h.Loop_Mode += 0x04;
        convert_sample16(reinterpret_cast<std::int16_t*>(data), h.sample_length);
        h.Is_16Bit = 1;
    } else {
        convert_sample(reinterpret_cast<std::int8_t*>(data), h.sample_length);
        h.Is_16Bit = 0;
    }
    h.Gus_Start = GusDramStart;
    // Any of the mode bits, 16-bit data alone included, passes the loop start on.
    mem_2_gus(static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(j), h.sample_length,
              h.Loop_Mode != 0 ? h.sample_loop_start : 0);
}

void XmLoader::read_instrument(std::size_t n) {
    instruments dropped{};
    inst_header dropped_header{};
    const bool kept = n < keep_instruments;
    instruments& in = kept ? insts[n] : dropped;

    read_bytes(&in, xm_instrument_header_bytes);
    std::uint64_t extra =
        in.inst_size > xm_instrument_header_bytes ? in.inst_size - xm_instrument_header_bytes : 0;
    if (in.num_samples == 0) {
        show(no_instrument_data);
        if (in.inst_size != 0) in.iheader = read_extra_header(extra, kept, dropped_header);
        return;
    }
    inst_header* header = read_extra_header(extra, kept, dropped_header);
    if (kept) in.iheader = header;

    // An instrument without sample headers has no sample data either. The same text once per
    // sample would look no different.
    const dword hsize = header->inst_hsize;
    if (hsize == 0) {
        show(no_sample_data);
        return;
    }
    const std::size_t count = in.num_samples;
    const std::size_t kept_count = kept ? std::min(count, keep_samples) : 0;
    for (std::size_t j = 0; j < kept_count; ++j) {
        std::uint8_t* buffer = song_alloc(std::size_t{sheadersize} + slack);
        if (!buffer) korerror(3);
        in.sheader[j] = read_sample_header(hsize, buffer);
    }
    // Headers that are not kept still say how much sample data to pass over. Each one read takes
    // bytes from the file, so a huge count ends with the file.
    std::vector<dword> dropped_lengths;
    std::vector<std::uint8_t> dropped_sample(std::size_t{sheadersize} + slack);
    for (std::size_t j = kept_count; j < count && bytes_left() > 0; ++j) {
        std::fill(dropped_sample.begin(), dropped_sample.end(), 0);
        dropped_lengths.push_back(read_sample_header(hsize, dropped_sample.data())->sample_length);
    }
    if (dropped_lengths.size() < count - kept_count) ended_early = true;

    for (std::size_t j = 0; j < kept_count; ++j) read_sample_data(n, j, *in.sheader[j]);
    for (dword length : dropped_lengths) skip_bytes(length);
}

void XmLoader::load_module(const char* modulename) {
    files::WholeFile whole;
    if (!files::read_whole_file(modulename, largest_module, &whole)) korerror(1);
    load_module_bytes(whole.bytes.data(), whole.bytes.size());
    if (whole.cut) ended_early = true;
}

void XmLoader::load_module_bytes(const std::uint8_t* bytes, std::size_t size) {
    GusDramStart = 0;
    file = bytes;
    file_size = size;
    file_pos = 0;
    ended_early = false;
    check_signature();

    read_song_header();
    // Past the end of the file every further block reads as nothing and changes no record: of
    // those only the last one's messages would stay on the screen, so only the last is read.
    auto skip_empty = [this](std::size_t& n, std::size_t count) {
        if (bytes_left() == 0 && n + 1 < count) n = count - 1;
    };
    for (std::size_t n = 0; n < xmh.num_patterns; ++n) {
        skip_empty(n, xmh.num_patterns);
        read_pattern(n);
    }
    for (std::size_t n = 0; n < xmh.num_instruments; ++n) {
        skip_empty(n, xmh.num_instruments);
        show(loading_instrument, static_cast<int>(n));
        read_instrument(n);
    }

    Songpos = 0;
    NewPattern(xmh.pat_table[0]);
    // The bytes are the caller's: nothing reads them after loading.
    file = nullptr;
    file_pos = file_size = 0;
}

} // namespace korvan
