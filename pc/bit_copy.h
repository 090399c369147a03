// The bits of one value as a value of another type of the same size: std::bit_cast, which the web
// build's C++ library lacks.
#pragma once

#include <cstring>
#include <type_traits>

namespace pc {

template <class To, class From>
To bit_copy(const From& from) {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

} // namespace pc
