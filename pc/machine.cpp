#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/cp437.h"

namespace pc {

Machine::Machine() {
    power_on({});
}

Machine::~Machine() = default;

void Machine::power_on(const MachineConfig& config) {
    Cpu::Hold hold(cpu);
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
        Cpu::Hold hold(cpu); // the host may take a picture of video memory meanwhile
        screen.teletype(text);
    } else if (console_file_) {
        std::string utf8 = cp437_to_utf8(text);
        std::fwrite(utf8.data(), 1, utf8.size(), console_file_);
        std::fflush(console_file_);
    }
}

std::uint64_t Machine::time_clocks() const {
    Cpu::Hold hold(cpu);
    return rate_ ? units_ / rate_ : 0;
}

Machine::Timeline Machine::timeline_at(unsigned rate) const {
    if (rate == rate_) return {units_, next_interrupt_units_};
    std::uint64_t clocks = rate_ ? units_ / rate_ : 0;
    std::uint64_t next = rate_ ? next_interrupt_units_ / rate_ : timer.period_clocks();
    return {clocks * rate, next * rate};
}

std::uint64_t Machine::frames_until_interrupt(const Timeline& t) {
    constexpr std::uint64_t per_frame = TimerChip::input_clock_hz;
    return t.next_interrupt > t.now ? (t.next_interrupt - t.now + per_frame - 1) / per_frame : 0;
}

void Machine::run(float* out, std::size_t frames, unsigned rate) {
    constexpr std::uint64_t frame_units_per_hz = TimerChip::input_clock_hz;
    {
        Cpu::Hold hold(cpu);
        if (rate != rate_) {
            Timeline t = timeline_at(rate);
            rate_ = rate;
            units_ = t.now;
            next_interrupt_units_ = t.next_interrupt;
        }
    }
    while (frames > 0) {
        std::function<void()> pause;
        {
            // One slice: the frames up to the next interrupt, then the interrupt, holding the
            // processor.
            Cpu::Hold hold(cpu);
            std::uint64_t due = frames_until_interrupt({units_, next_interrupt_units_});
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
                if (interrupt_observer_) interrupt_observer_();
            }
        }
    }
}

void Machine::set_interrupt_observer(std::function<void()> observer) {
    Cpu::Hold hold(cpu);
    interrupt_observer_ = std::move(observer);
}

std::size_t Machine::frames_to_next_interrupt(unsigned rate) const {
    Cpu::Hold hold(cpu);
    if (rate == 0) return 1;
    // As run() would count them at this rate.
    return static_cast<std::size_t>(
        std::max<std::uint64_t>(frames_until_interrupt(timeline_at(rate)), 1));
}

} // namespace pc
