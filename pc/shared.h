// A variable that the timer interrupt and the foreground both touch.
//
// On the PC each such access was one instruction, which an interrupt could not split. Here the
// interrupt runs on another thread: loads are atomic, and stores (plain or read-modify-write) hold
// the processor, so they never land in the middle of an interrupt. Inside the interrupt the hold is
// free.
#pragma once

#include <atomic>

#include "pc/cpu.h"

namespace pc {

template <class T>
class Shared {
public:
    constexpr Shared(T value = T{}) noexcept : value_(value) {}
    Shared(const Shared& other) noexcept : value_(other.load()) {}
    Shared& operator=(const Shared& other) noexcept { return *this = other.load(); }

    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }

    Shared& operator=(T value) noexcept {
        cpu::Hold hold;
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }
    Shared& operator+=(T d) noexcept {
        return update([d](T v) { return T(v + d); });
    }
    Shared& operator-=(T d) noexcept {
        return update([d](T v) { return T(v - d); });
    }
    Shared& operator++() noexcept { return *this += T(1); }
    Shared& operator--() noexcept { return *this -= T(1); }

private:
    template <class F>
    Shared& update(F f) noexcept {
        cpu::Hold hold;
        value_.store(f(value_.load(std::memory_order_relaxed)), std::memory_order_relaxed);
        return *this;
    }
    std::atomic<T> value_;
};

} // namespace pc
