// File names split the DOS way into drive, directory, base name and extension; the base name and
// the extension are cut to their DOS lengths, the directory is kept whole (a cut one would name
// another folder).
#pragma once

#include <cstddef>

namespace brix {

// 255 characters and the terminating zero.
inline constexpr std::size_t name_size = 256;

struct NameParts {
    char drive[3];       // "C:" or empty
    char directory[256]; // up to and including the last slash of either kind
    char base[9];        // cut to 8
    char extension[5];   // from the last dot of the last component, dot included; cut to 4
};

NameParts split_name(const char* name);

// Copies `text` into a name buffer; false, leaving the buffer empty, when it does not fit.
bool copy_name(char* buffer, const char* text);

// When the name has no extension: drive + directory + base name + `extension`. A name with an
// extension (a bare dot counts) stays as it is. False, leaving the name as it was, when the
// rebuilt name would not fit its buffer.
bool add_extension(char* name, const char* extension);
// Always drive + directory + base name + `extension`; false as above.
bool replace_extension(char* name, const char* extension);

// The output names from the command line: `raw_file` and `pal_file` may be none. Without a
// raw_file both names come from the input; without a pal_file the palette goes beside the RAW
// file under its base name. Every argument must fit a name buffer (see copy_name). False when a
// rebuilt name would be longer than 255 characters.
bool derive_output_names(const char* input_file, const char* raw_file, const char* pal_file,
                         char* raw_name, char* pal_name);

// The letters a to z become A to Z; every other byte stays.
void upper_case(char* name);

// 0 GIF, 1 LBM (.LBM or .IFF), 2 PCX, 3 TGA, 4 PNG by the extension of an upper-cased name; -1
// for anything else.
int choose_format(const char* upper_cased_name);

} // namespace brix
