// The keyboard loop of the playing screen: volume, skip, information screen, shell and quit.
#include "player/app/player.h"

namespace korvan {

void Player::do_key(std::uint8_t chchar) {
    switch (chchar) {
    case '+':
        if (Mastervolume < 245) Mastervolume += 10;
        break;
    case '-':
        if (Mastervolume > 10) Mastervolume -= 10;
        break;
    case 'i': show_info(); break;
    case 'o':
        dos.spawn_shell(); // a shell that cannot start is no error; the screen is not redrawn
        break;
    case 'v':
        // Songpos first, the break after it: a row ending in between takes the new position
        // without the break, and the break happens one row later.
        Songpos += 1;
        Break_The_Pattern = 1;
        break;
    case 'z':
        Songpos -= 2; // back two, not one; wraps below 0, and the engine maps that to the restart
        Break_The_Pattern = 1;
        break;
    default: break;
    }
}

void Player::key_loop() {
    std::uint8_t chchar = 0x84; // no command
    while (chchar != escape_key) {
        if (dos.kbhit()) {
            chchar = static_cast<std::uint8_t>(dos.getch());
            do_key(chchar);
        }
        // Test, clear, then draw: a row ending between the test and the clearing is still shown,
        // since the drawing reads the latest values.
        if (row_changed == 1) {
            row_changed = 0;
            screen_update();
        }
    }
}

} // namespace korvan
