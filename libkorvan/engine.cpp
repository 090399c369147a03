#include "libkorvan/engine.h"

#include <algorithm>

namespace korvan {

Engine::Engine(const Settings& settings)
    : settings_(settings), own_machine_(std::make_unique<pc::Machine>()),
      machine_(own_machine_.get()) {
    if (settings.card_base != machine_->card().base_port()) {
        pc::MachineConfig config;
        config.card_base = settings.card_base;
        machine_->power_on(config);
    }
    if (settings.ultrasnd)
        machine_->environment.push_back(std::string("ULTRASND=") + settings.ultrasnd);
    machine_->set_console_file(settings.console);
    own_player_ = std::make_unique<Player>(*machine_);
    player_ = own_player_.get();
    player_->choose_replay(settings.full ? ReplayChoice::full : ReplayChoice::standard);
}

Engine::Engine(Player& player, const Settings& settings)
    : settings_(settings), machine_(&player.dos.machine()), player_(&player) {
    started();
}

Engine::~Engine() {
    if (own_player_) own_player_->shut_down();
}

void Engine::open_file(const char* path) {
    player_->start_up(path);
    started();
}

void Engine::open_bytes(const std::uint8_t* bytes, std::size_t size) {
    player_->start_up_from_bytes(bytes, size);
    started();
}

void Engine::started() {
    set_loops(settings_.loops);
}

void Engine::set_loops(unsigned loops) {
    settings_.loops = loops;
    end_.emplace(*player_, loops);
    ended_ = false;
}

bool Engine::seek(unsigned order) {
    if (order >= std::min<unsigned>(player_->xmh.song_length, 256)) return false;
    {
        pc::Cpu::Hold hold(machine_->cpu);
        player_->Songpos = static_cast<word>(order);
        player_->Break_The_Pattern = 1;
    }
    end_.emplace(*player_, settings_.loops, false);
    ended_ = false;
    return true;
}

std::size_t Engine::render(float* stereo, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
        // Asked after every interrupt, as the song's end can only come with one.
        if (!ended_ && settings_.loops != 0 && end_->reached()) ended_ = true;
        if (ended_) break;
        const std::size_t n =
            std::min(frames - done, machine_->frames_to_next_interrupt(settings_.rate));
        machine_->run(stereo + 2 * done, n, settings_.rate);
        done += n;
    }
    // A call that ends on the song's last frame says so at once.
    if (!ended_ && settings_.loops != 0 && end_->reached()) ended_ = true;
    frames_ += done;
    return done;
}

} // namespace korvan
