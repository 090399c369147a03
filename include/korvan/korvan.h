/* libkorvan: plays FastTracker 2 XM modules as they sounded on a GF1 (Gravis UltraSound) card.
 *
 * One open song is one handle: an emulated PC with its sound card, the song loaded into the
 * card's memory, and the replay that plays it from the PC's timer interrupt. Sound comes out of
 * korvan_render as the handle is asked for it; nothing runs in between.
 *
 *     korvan *k;
 *     if (korvan_open_file("song.xm", 48000, 0, &k) != KORVAN_OK) ...
 *     int16_t buffer[2 * 1024];
 *     long n;
 *     while ((n = korvan_render(k, buffer, 1024)) > 0) write n frames of buffer;
 *     korvan_close(k);
 *
 * Threads: one handle is used by one thread at a time (the caller's own lock, if several threads
 * share one); different handles may be used at the same time on different threads.
 * The library never prints, never exits, never touches the terminal and never reads the
 * environment; every failure is a return code.
 *
 * Valid C99 and C++. Licensed under the MIT licence (see LICENSE).
 */
#ifndef KORVAN_KORVAN_H
#define KORVAN_KORVAN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KORVAN_BUILDING_LIBRARY) && defined(__GNUC__)
#define KORVAN_API __attribute__((visibility("default")))
#else
#define KORVAN_API
#endif

#define KORVAN_VERSION_MAJOR 1
#define KORVAN_VERSION_MINOR 0
#define KORVAN_VERSION_PATCH 0

/* An open song. Opaque: made by korvan_open_file or korvan_open_memory, ended by korvan_close. */
typedef struct korvan korvan;

/* Flags for the open functions. 0 is the default replay, as `korvan SONG` plays. */
#define KORVAN_FULL 1u /* the complete replay, as `korvan SONG --full` plays */

/* Return codes: 0 for success, negative for failure. korvan_strerror names each. */
/* clang-format off */
#define KORVAN_OK 0
#define KORVAN_EINVAL (-1)          /* a null pointer, a rate or flag out of range, frames < 1 */
#define KORVAN_ENOTFOUND (-2)       /* the file cannot be opened or read (the program's ERROR 001) */
#define KORVAN_ENOMEM_PATTERNS (-3) /* out of memory for pattern data (ERROR 002) */
#define KORVAN_ENOMEM_INSTRUMENTS (-4) /* out of memory for instrument data (ERROR 003) */
#define KORVAN_ENOMEM_SAMPLES (-5)  /* out of memory for sample data (ERROR 004) */
#define KORVAN_ENOTXM (-6)          /* the data does not begin as an XM module (ERROR 005) */
#define KORVAN_ENOMEM (-7)          /* no memory for the handle itself, or for a report */
#define KORVAN_ERANGE (-8)          /* an order position past the song's order list */
#define KORVAN_ESPACE (-9)          /* reserved: korvan_info_text measures instead */
/* clang-format on */

/* Output rates accepted by the open functions, in frames per second. */
#define KORVAN_MIN_RATE 8000u
#define KORVAN_MAX_RATE 192000u

/* The version of the library as "MAJOR.MINOR.PATCH". Never null. */
KORVAN_API const char* korvan_version(void);

/* A short English text for a return code, such as "module not found". Never null: an unknown
 * code has a text saying so. */
KORVAN_API const char* korvan_strerror(int code);

/* Opens the XM module at `path` for playing at `rate` frames per second (KORVAN_MIN_RATE to
 * KORVAN_MAX_RATE) with the replay that `flags` chooses. The file is read once, from its start to
 * its end, so that a pipe or a FIFO serves as well as a file. On success *out is the new handle
 * and the result is KORVAN_OK; on failure *out is set to null (when `out` is not null) and the
 * result is a negative code. A file that ends early opens: what it holds plays, and
 * korvan_song_info says that it is damaged. */
KORVAN_API int korvan_open_file(const char* path, unsigned rate, unsigned flags, korvan** out);

/* As korvan_open_file, from `size` bytes at `data`. The bytes are copied: the caller may free
 * them as soon as the call returns. `data` may be null only when `size` is 0. */
KORVAN_API int korvan_open_memory(const void* data, size_t size, unsigned rate, unsigned flags,
                                  korvan** out);

/* Ends the song and frees everything the handle holds. A null handle is allowed and does
 * nothing. The handle must not be used afterwards. */
KORVAN_API void korvan_close(korvan* k);

/* Renders up to `frames` stereo frames of 16-bit samples into `stereo` (2 x frames values, left
 * then right) and returns the number written. Fewer than `frames` are written only where the song
 * has played through as many times as the loop count says (by default once: where it first comes
 * back to an order position it has played, or stops), exactly as `korvan SONG --render` ends;
 * every call after that returns 0 and writes nothing. Negative on failure: KORVAN_EINVAL for a
 * null handle or buffer or `frames` below 1. */
KORVAN_API long korvan_render(korvan* k, int16_t* stereo, long frames);

/* As korvan_render, with samples as floats, full scale at -1.0 and 1.0. The 16-bit output is this
 * output times 2^31, rounded to the nearest 32-bit value and limited to that range, of which the
 * top 16 bits are kept, as the program's WAV files hold it. */
KORVAN_API long korvan_render_float(korvan* k, float* stereo, long frames);

/* How many times through the song korvan_render plays before it ends (as --loops N does), 1 when
 * never set; 0 plays for ever. Takes effect for the song's later ends, counting from the position
 * the song stands at now. KORVAN_EINVAL for a null handle. */
KORVAN_API int korvan_set_loops(korvan* k, unsigned loops);

/* Continues the song from the first row of order position `order` (0 is the first), as a pattern
 * jump would, and starts counting the times through afresh from there; a song that had ended
 * plays again. KORVAN_ERANGE for a position past the order list, KORVAN_EINVAL for a null
 * handle. */
KORVAN_API int korvan_seek(korvan* k, unsigned order);

/* The song's master volume, 0 to 255, as the player's + and - keys set it (240 at the start;
 * the keys move it by 10 between 10 and 250). KORVAN_EINVAL for a null handle or a value above
 * 255. */
KORVAN_API int korvan_set_master_volume(korvan* k, unsigned volume);

/* Acts as a key of the player's keyboard: '+' and '-' raise and lower the master volume, 'v'
 * skips to the next order position and 'z' back to the one before the last, exactly as the
 * program's keys do (the skip takes effect at the end of the row that plays). Other keys do
 * nothing. KORVAN_EINVAL for a null handle. */
KORVAN_API int korvan_key(korvan* k, int key);

/* The player's 80x25 colour text screens, as 2 bytes a cell, row by row: the character in code
 * page 437, then its VGA colour attribute (foreground in bits 0-3, background in bits 4-6). */
#define KORVAN_SCREEN_BYTES 4000
#define KORVAN_SCREEN_PLAYING 0 /* the playing screen with its fields and volume bars */
#define KORVAN_SCREEN_INFO 1    /* the information screen that the 'i' key shows */

/* Draws the screen `which` as it shows the song now (what korvan_status says) into `cells`
 * (KORVAN_SCREEN_BYTES bytes). KORVAN_EINVAL for a null pointer or an unknown screen. */
KORVAN_API int korvan_screen(const korvan* k, int which, uint8_t* cells);

#define KORVAN_MAX_CHANNELS 32

/* One channel as the player's status screen knows it. */
struct korvan_channel_status {
    int note;       /* the last note started, 1 (C-0) to 96 (B-7); 0 before any */
    int instrument; /* 1 to 128, 0 before any */
    int volume;     /* the channel's volume as the screen's bar shows it, 0 to 64 in a sound song */
    int pan;        /* 0 (left) to 255 (right), 128 the centre */
};

/* Where the song stands at the end of the last frame rendered, as the player's playing screen
 * shows it: the record changes when the replay reads a row, which then sounds. */
struct korvan_status {
    int order;    /* order position, 0 the first; the next one already while a pattern's last row
                     plays (with `row` 0) */
    int pattern;  /* the pattern at that position */
    int row;      /* one past the row of that pattern last read: 1 while its first row plays */
    int speed;    /* ticks per row */
    int bpm;      /* beats per minute */
    int channels; /* channels in the song: the entries of `channel` that mean something */
    int ended;    /* 1 once korvan_render has reached the end, else 0 */
    int master_volume; /* 0 to 255 */
    double seconds;    /* song time rendered since the song was opened */
    struct korvan_channel_status channel[KORVAN_MAX_CHANNELS];
};

/* Fills *out with where the song stands. KORVAN_EINVAL for a null pointer. (The record is
 * `struct korvan_status`: its bare name is this function's.) */
/* In C++ a function named as a struct hides its constructor; that is meant here. */
#if defined(__cplusplus) && defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
KORVAN_API int korvan_status(const korvan* k, struct korvan_status* out);
#if defined(__cplusplus) && defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

/* What the song is. Texts are as the file stores them, cut at the first zero byte and after 19
 * characters (the player keeps the last of the file's 20 for the zero), with trailing spaces
 * removed, in code page 437 (for the characters below 128 that is ASCII). */
struct korvan_song_info {
    char title[21];
    char tracker[21];
    int channels;
    int patterns;
    int instruments;
    int samples;         /* samples with data */
    int song_length;     /* entries of the order list */
    int restart;         /* the order position a song goes back to at its end */
    int speed;           /* ticks per row at the start */
    int bpm;             /* beats per minute at the start */
    int linear_periods;  /* 1 for the linear frequency table, 0 for the Amiga table */
    double seconds;      /* once through, as the song is written, as `korvan SONG --info` says */
    uint32_t card_bytes; /* card memory the samples take */
    int damaged;         /* 1 when the file ended early and plays as far as it goes */
};

/* Fills *out with what the song is. KORVAN_EINVAL for a null pointer, KORVAN_ENOMEM when there is
 * no memory to work it out. */
/* In C++ a function named as a struct hides its constructor; that is meant here. */
#if defined(__cplusplus) && defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
KORVAN_API int korvan_song_info(const korvan* k, struct korvan_song_info* out);
#if defined(__cplusplus) && defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

/* The report that `korvan SONG --info` prints, as lines each ending in '\n', into `text` (`size`
 * bytes) as snprintf does: as much as fits before a terminating zero byte, which is written
 * whenever `size` is above 0. Returns the length of the whole report without the terminating
 * zero, so that a call with size 0 (and `text` null) measures it and a result of `size` or more
 * says the report was cut. The report is ASCII but for the title and tracker name, which are the
 * file's own bytes, and the module's name in its hint to --full: the path given to
 * korvan_open_file, or SONG.XM for a song opened from memory. KORVAN_EINVAL for a null handle, or
 * a null `text` with `size` above 0; KORVAN_ENOMEM when there is no memory for the report. */
KORVAN_API long korvan_info_text(const korvan* k, char* text, size_t size);

#ifdef __cplusplus
}
#endif

#endif
