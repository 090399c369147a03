#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/cp437.h"

namespace pc {

std::optional<std::uint16_t> card_base_from_setting(std::string_view ultrasnd) {
    if (ultrasnd.size() < 3 || ultrasnd[0] != '2' || ultrasnd[2] != '0') return std::nullopt;
    char digit = ultrasnd[1];
    if (digit < '0' || digit > '9') return std::nullopt;
    return static_cast<std::uint16_t>(0x200 + 0x10 * (digit - '0'));
}

std::uint16_t card_base_from_environment() {
    const char* value = std::getenv("ULTRASND");
    if (!value) return 0x220;
    return card_base_from_setting(value).value_or(0x220);
}

Machine::Machine() {
    power_on({card_base_from_environment()});
}

Machine::~Machine() = default;

void Machine::power_on(const MachineConfig& config) {
    cpu::Hold hold;
    bus.detach_all();
    bus.set_recorder(nullptr);
    bus.set_time(0);
    timer = TimerChip{};
    timer.attach(bus);
    vectors.reset();
    screen.set_mode(3);
    keyboard.clear();
    card_ = std::make_unique<Gf1Card>(config.card_base);
    card_->attach(bus);
    rate_ = 0;
    units_ = 0;
    next_interrupt_units_ = 0;
    interrupts_run_ = 0;
}

void Machine::console_write(std::string_view text) {
    if (console_on_screen_) {
        screen.teletype(text);
    } else {
        std::string utf8 = cp437_to_utf8(text);
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        std::fflush(stdout);
    }
}

std::uint64_t Machine::time_clocks() const {
    cpu::Hold hold;
    return rate_ ? units_ / rate_ : 0;
}

void Machine::run(float* out, std::size_t frames, unsigned rate) {
    constexpr std::uint64_t frame_units_per_hz = TimerChip::input_clock_hz;
    {
        cpu::Hold hold;
        if (rate != rate_) {
            // A new rate keeps the time reached; only the unit changes.
            std::uint64_t clocks = rate_ ? units_ / rate_ : 0;
            std::uint64_t next = rate_ ? next_interrupt_units_ / rate_ : timer.period_clocks();
            rate_ = rate;
            units_ = clocks * rate;
            next_interrupt_units_ = next * rate;
        }
    }
    while (frames > 0) {
        // One slice: the frames up to the next interrupt, then the interrupt, holding the
        // processor.
        cpu::Hold hold;
        std::uint64_t due =
            next_interrupt_units_ > units_
                ? (next_interrupt_units_ - units_ + frame_units_per_hz - 1) / frame_units_per_hz
                : 0;
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, due));
        if (n > 0) {
            card_->render(out, n, rate);
            out += 2 * n;
            frames -= n;
            units_ += n * frame_units_per_hz;
            bus.set_time(units_ / rate_);
        }
        if (units_ >= next_interrupt_units_) {
            next_interrupt_units_ += std::uint64_t{timer.period_clocks()} * rate_;
            ++interrupts_run_;
            if (InterruptHandler handler = vectors.get(0x1C)) handler();
        }
    }
}

std::size_t Machine::frames_to_next_interrupt(unsigned rate) const {
    cpu::Hold hold;
    if (rate == 0) return 1;
    // In units of 1 / (input clock x rate) seconds, as run() would count them at this rate.
    std::uint64_t now = rate_ ? units_ / rate_ * rate : 0;
    std::uint64_t next =
        rate_ ? next_interrupt_units_ / rate_ * rate : std::uint64_t{timer.period_clocks()} * rate;
    if (rate == rate_) {
        now = units_;
        next = next_interrupt_units_;
    }
    constexpr std::uint64_t per_frame = TimerChip::input_clock_hz;
    std::uint64_t due = next > now ? (next - now + per_frame - 1) / per_frame : 0;
    return static_cast<std::size_t>(std::max<std::uint64_t>(due, 1));
}

Machine& detail::make_machine() {
    static Machine the_one;
    the_machine.store(&the_one, std::memory_order_release);
    return the_one;
}

} // namespace pc
