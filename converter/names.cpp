#include "converter/names.h"

#include <algorithm>
#include <cstring>

namespace brix {

namespace {

// Copies at most the field's room of `count` bytes from `from`, and ends it.
template <std::size_t N>
void set_field(char (&field)[N], const char* from, std::size_t count) {
    count = std::min(count, N - 1);
    std::memcpy(field, from, count);
    field[count] = '\0';
}

bool rebuild(char* name, const NameParts& parts, const char* extension) {
    std::size_t length = 0;
    for (const char* part : {parts.drive, parts.directory, parts.base, extension})
        length += std::strlen(part);
    if (length >= name_size) return false;
    char rebuilt[name_size] = {};
    for (const char* part : {parts.drive, parts.directory, parts.base, extension})
        std::strcat(rebuilt, part);
    std::memcpy(name, rebuilt, name_size);
    return true;
}

} // namespace

NameParts split_name(const char* name) {
    NameParts parts{};
    std::size_t length = std::strlen(name);
    std::size_t start = length >= 2 && name[1] == ':' ? 2 : 0;
    set_field(parts.drive, name, start);

    std::size_t component = start; // where the last path component begins
    for (std::size_t i = start; i < length; ++i)
        if (name[i] == '\\' || name[i] == '/') component = i + 1;
    set_field(parts.directory, name + start, component - start);

    std::size_t dot = length;
    for (std::size_t i = component; i < length; ++i)
        if (name[i] == '.') dot = i;
    set_field(parts.base, name + component, dot - component);
    set_field(parts.extension, name + dot, length - dot);
    return parts;
}

bool copy_name(char* buffer, const char* text) {
    std::size_t length = std::strlen(text);
    if (length >= name_size) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text, length + 1);
    return true;
}

bool add_extension(char* name, const char* extension) {
    NameParts parts = split_name(name);
    return parts.extension[0] != '\0' || rebuild(name, parts, extension);
}

bool replace_extension(char* name, const char* extension) {
    return rebuild(name, split_name(name), extension);
}

bool derive_output_names(const char* input_file, const char* raw_file, const char* pal_file,
                         char* raw_name, char* pal_name) {
    copy_name(raw_name, raw_file ? raw_file : input_file);
    copy_name(pal_name, pal_file ? pal_file : raw_name);
    if (!raw_file)
        return replace_extension(raw_name, ".RAW") && replace_extension(pal_name, ".PAL");
    if (!pal_file) return add_extension(raw_name, ".RAW") && replace_extension(pal_name, ".PAL");
    return add_extension(raw_name, ".RAW") && add_extension(pal_name, ".PAL");
}

void upper_case(char* name) {
    for (; *name; ++name)
        if (*name >= 'a' && *name <= 'z') *name = static_cast<char>(*name - 'a' + 'A');
}

int choose_format(const char* upper_cased_name) {
    static constexpr struct {
        const char* extension;
        int format;
    } extensions[] = {{".GIF", 0}, {".LBM", 1}, {".PCX", 2}, {".TGA", 3}, {".PNG", 4}, {".IFF", 1}};
    NameParts parts = split_name(upper_cased_name);
    for (const auto& e : extensions)
        if (std::strcmp(parts.extension, e.extension) == 0) return e.format;
    return -1;
}

} // namespace brix
