// GIF 87a and 89a: the global colour table, extensions skipped, one image (with its local colour
// table and interlace honoured) and the trailer.
#include <cstring>

#include "converter/readers/byte_order.h"
#include "converter/readers/lzw.h"
#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"

namespace brix {

namespace {

int gif_check_signature(ByteSource& in) {
    std::uint8_t signature[6];
    if (!in.read_exact(signature, sizeof signature)) return gif::bad_signature;
    if (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0)
        return gif::bad_signature;
    return gif::ok;
}

// The number of entries of a colour table from the low three bits of a packed field.
int table_entries(std::uint8_t packed) {
    return 2 << (packed & 7);
}

// Gives the number of global colour table entries, or the failure code.
int gif_read_screen(ByteSource& in) {
    std::uint8_t screen[7];
    if (!in.read_exact(screen, sizeof screen)) return gif::no_global_table;
    if (!(screen[4] & 0x80)) return gif::no_global_table;
    return table_entries(screen[4]);
}

int gif_skip_extension(ByteSource& in) {
    if (in.get() < 0) return gif::extension_truncated; // the label
    for (;;) {
        int size = in.get();
        if (size <= 0) return gif::ok; // the terminator, or the file ends where one could stand
        if (in.skip(static_cast<std::uint64_t>(size)) != static_cast<std::uint64_t>(size))
            return gif::extension_truncated;
    }
}

struct ImageDescriptor {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool interlaced = false;
    int local_entries = 0;
    std::uint8_t local_table[768] = {};
};

int gif_read_image_descriptor(ByteSource& in, ImageDescriptor& image) {
    std::uint8_t bytes[9];
    if (!in.read_exact(bytes, sizeof bytes)) return gif::descriptor_truncated;
    image.width = le16(bytes + 4);
    image.height = le16(bytes + 6);
    image.interlaced = bytes[8] & 0x40;
    if (bytes[8] & 0x80) {
        image.local_entries = table_entries(bytes[8]);
        if (!in.read_exact(image.local_table, static_cast<std::size_t>(image.local_entries) * 3))
            return gif::descriptor_truncated;
    }
    return gif::ok;
}

} // namespace

int decode_gif(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height) {
    if (int result = gif_check_signature(in); result != gif::ok) return result;
    int global_entries = gif_read_screen(in);
    if (global_entries < 0) return global_entries;
    // A table cut short by the end of the file fills the entries it has.
    read_vga_colours(in, static_cast<std::size_t>(global_entries) * 3, palette);

    PixelBuffer buffer;
    ImageDescriptor image;
    bool have_image = false;
    for (bool more = true; more;) {
        switch (in.get()) {
        case -1:
            more = false; // cut off without its trailer: good when the image is complete
            break;
        case 0x21:
            if (int result = gif_skip_extension(in); result != gif::ok) return result;
            break;
        case 0x2C: {
            if (have_image) return gif::second_image;
            if (int result = gif_read_image_descriptor(in, image); result != gif::ok) return result;
            buffer = allocate_pixels(pixel_count(image.width, image.height), true);
            if (!buffer) return gif::no_memory;
            PixelSink sink(buffer.get(), image.width, image.height, image.interlaced, true);
            if (lzw_decode(in, sink) != LzwResult::ok) return gif::bad_image_data;
            // The image's own colours take the place of the global ones.
            to_vga(image.local_table, static_cast<std::size_t>(image.local_entries) * 3, palette);
            have_image = true;
            break;
        }
        case 0x3B: more = false; break;
        case 0x00:
            // The terminator of the image data; the byte after it (normally the trailer) ends
            // the reading, so a further frame of an animation is never looked at (deliberate).
            in.get();
            more = false;
            break;
        default: break; // stray bytes between blocks are passed over
        }
    }
    // A GIF without an image holds no picture to convert: a damaged file.
    if (!have_image) return gif::bad_image_data;
    *pixels = buffer.release();
    *width = static_cast<std::int32_t>(image.width);
    *height = static_cast<std::int32_t>(image.height);
    return gif::ok;
}

int read_gif(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height) {
    return open_and_decode(decode_gif, name, pixels, palette, width, height);
}

} // namespace brix
