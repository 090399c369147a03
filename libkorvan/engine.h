// One playing song as a value: a stand-in PC with its card, the player on it, and what a render
// needs to know of the song's end. The C interface (include/korvan/korvan.h) is a thin layer over
// this; the korvan program renders through it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/machine.h"
#include "player/app/player.h"
#include "player/app/song_end.h"

namespace korvan {

class Engine {
public:
    struct Settings {
        unsigned rate = 48000;
        bool full = false;  // the complete replay
        unsigned loops = 1; // times through the song before render ends; 0 for ever
        std::uint16_t card_base = 0x220;
        const char* ultrasnd = nullptr; // the ULTRASND the player finds, if any
        // Where the player's console lines go (its numbered errors); nullptr: nowhere.
        std::FILE* console = nullptr;
    };

    explicit Engine(const Settings& settings);
    // An engine over a player that someone else owns and has started (tests and tools): renders
    // from where it stands, with settings' rate and loops alone.
    Engine(Player& player, const Settings& settings);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Start-up with the song, from a file (read once, start to end) or from bytes. A song that
    // cannot be loaded throws FatalError with its error number, its message on the console.
    void open_file(const char* path);
    void open_bytes(const std::uint8_t* bytes, std::size_t size);

    // Renders up to `frames` stereo frames and returns how many: fewer only where the song has
    // played through as many times as the loop count says; 0 from then on.
    std::size_t render(float* stereo, std::size_t frames);
    bool ended() const { return ended_; }
    std::uint64_t frames_rendered() const { return frames_; }
    unsigned rate() const { return settings_.rate; }

    // The loop count from where the song stands now.
    void set_loops(unsigned loops);
    // On from the first row of order position `order` at the end of the row playing, counting the
    // times through afresh. False for a position past the order list.
    bool seek(unsigned order);

    pc::Machine& machine() { return *machine_; }
    Player& player() { return *player_; }
    const Player& player() const { return *player_; }

private:
    void started();

    Settings settings_;
    std::unique_ptr<pc::Machine> own_machine_;
    std::unique_ptr<Player> own_player_;
    pc::Machine* machine_;
    Player* player_;
    std::optional<SongEnd> end_;
    std::uint64_t frames_ = 0;
    bool ended_ = false;
};

} // namespace korvan
