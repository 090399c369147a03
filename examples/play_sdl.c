/* Plays an XM module through SDL2's audio callback with libkorvan: once through the song, or for
 * as many seconds as the second argument says.
 *
 *     cc play_sdl.c $(pkg-config --cflags --libs korvan sdl2) -o play_sdl
 *     ./play_sdl song.xm [SECONDS]
 *
 * While the device plays, the callback on SDL's audio thread is the only one to use the song; the
 * main thread waits, and asks where the song stands with the device locked.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>
#include <korvan/korvan.h>

static SDL_atomic_t finished;

static void fill(void* userdata, Uint8* stream, int bytes) {
    korvan* song = userdata;
    long frames = bytes / 4; /* two 16-bit samples a frame */
    long n = SDL_AtomicGet(&finished) ? 0 : korvan_render(song, (int16_t*)stream, frames);
    if (n < 0) n = 0;
    if (n < frames) {
        /* The song has ended: silence for the rest, and the main thread stops. */
        memset(stream + 4 * n, 0, (size_t)(4 * (frames - n)));
        SDL_AtomicSet(&finished, 1);
    }
}

int main(int argc, char** argv) {
    SDL_AudioSpec want;
    SDL_AudioDeviceID device;
    korvan* song;
    struct korvan_status status;
    double seconds = argc > 2 ? atof(argv[2]) : 0;
    Uint32 start;
    int code;

    if (argc < 2) {
        fprintf(stderr, "usage: %s SONG.xm [SECONDS]\n", argv[0]);
        return 2;
    }
    code = korvan_open_file(argv[1], 48000, 0, &song);
    if (code != KORVAN_OK) {
        fprintf(stderr, "%s: %s\n", argv[1], korvan_strerror(code));
        return 1;
    }
    SDL_zero(want);
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fill;
    want.userdata = song;
    /* A device that runs otherwise gets SDL's conversion of exactly this. */
    if (SDL_Init(SDL_INIT_AUDIO) != 0 ||
        (device = SDL_OpenAudioDevice(NULL, 0, &want, NULL, 0)) == 0) {
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        korvan_close(song);
        SDL_Quit();
        return 1;
    }
    SDL_PauseAudioDevice(device, 0);
    start = SDL_GetTicks();
    while (!SDL_AtomicGet(&finished) && (seconds <= 0 || SDL_GetTicks() - start < seconds * 1000))
        SDL_Delay(20);
    SDL_LockAudioDevice(device);
    korvan_status(song, &status);
    SDL_UnlockAudioDevice(device);
    SDL_CloseAudioDevice(device); /* the callback has stopped for good */
    printf("played %.1f seconds of %s, up to order %d row %d\n", status.seconds, argv[1],
           status.order, status.row);
    korvan_close(song);
    SDL_Quit();
    return 0;
}
