// A variable that the timer interrupt and the foreground both touch.
//
// On the PC each such access was one instruction, which an interrupt could not split. Here the
// interrupt runs on another thread: loads are atomic, and stores (plain or read-modify-write) hold
// the processor of the machine the variable belongs to, so they never land in the middle of an
// interrupt. Inside the interrupt the hold is free. A variable not yet given its machine (a
// temporary record, or one being set up) stores without holding anything.
#pragma once

#include <atomic>

#include "pc/cpu.h"

namespace pc {

template <class T>
class Shared {
public:
    constexpr Shared(T value = T{}) noexcept : value_(value) {}
    Shared(const Shared& other) noexcept : cpu_(other.cpu_), value_(other.load()) {}
    // Assignment takes the value only: the variable stays on its own machine.
    Shared& operator=(const Shared& other) noexcept { return *this = other.load(); }

    // The machine whose processor the stores hold from now on.
    void belong_to(Cpu& cpu) noexcept { cpu_ = &cpu; }

    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }

    Shared& operator=(T value) noexcept {
        Holding hold(cpu_);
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
    struct Holding {
        explicit Holding(Cpu* cpu) : cpu_(cpu) {
            if (cpu_) cpu_->acquire();
        }
        ~Holding() {
            if (cpu_) cpu_->release();
        }
        Cpu* cpu_;
    };
    template <class F>
    Shared& update(F f) noexcept {
        Holding hold(cpu_);
        value_.store(f(value_.load(std::memory_order_relaxed)), std::memory_order_relaxed);
        return *this;
    }
    Cpu* cpu_ = nullptr;
    std::atomic<T> value_;
};

} // namespace pc
