// A record of the player's port traffic for people who port its music code to the real card: every
// access of the card's ports, one per line, with the machine time in microseconds.
//
//   <microseconds> out8|out16|in8 <port> <value>      e.g.  "19607 out8 0x322 0x03"
#pragma once

#include <memory>
#include <string>

#include "files/output_file.h"
#include "pc/bus.h"

namespace pc::host {

class PortTrace final : public PortRecorder {
public:
    // Opens the file, which takes its name when closed; nullptr with a message when it cannot be
    // written.
    static std::unique_ptr<PortTrace> open(const std::string& path, std::uint16_t card_base,
                                           std::string* error);
    ~PortTrace() override;
    PortTrace(const PortTrace&) = delete;
    PortTrace& operator=(const PortTrace&) = delete;

    void record(const PortAccess& access) override;
    // Writes out what is buffered and closes the file; false with a message if anything was lost.
    bool close(std::string* error);

private:
    PortTrace(std::string path, std::uint16_t card_base);
    void flush_buffer();

    files::OutputFile file_;
    bool open_ = false; // until the file is open, and again once it is closed
    std::string path_;
    std::uint16_t base_;
    bool failed_ = false;
    int failure_ = 0; // errno of the first failure
    std::string buffer_;
};

} // namespace pc::host
