/* Renders an XM module into a 16-bit stereo WAV file with libkorvan, as `korvan SONG --render
 * OUT.wav` does: once through the song, at 48000 frames a second.
 *
 *     cc render.c $(pkg-config --cflags --libs korvan) -o render
 *     ./render song.xm song.wav
 */
#include <stdio.h>
#include <stdlib.h>

#include <korvan/korvan.h>

#define RATE 48000u
#define BLOCK 4096

/* A number as `bytes` bytes, least significant first, as WAV files store them. */
static void put(FILE* out, unsigned long value, int bytes) {
    int i;
    for (i = 0; i < bytes; ++i) fputc((int)((value >> (8 * i)) & 0xff), out);
}

static void wav_header(FILE* out, unsigned long data_bytes) {
    fputs("RIFF", out);
    put(out, 36 + data_bytes, 4);
    fputs("WAVEfmt ", out);
    put(out, 16, 4); /* the format chunk's size */
    put(out, 1, 2);  /* PCM */
    put(out, 2, 2);  /* channels */
    put(out, RATE, 4);
    put(out, RATE * 4, 4); /* bytes a second */
    put(out, 4, 2);        /* bytes a frame */
    put(out, 16, 2);       /* bits a sample */
    fputs("data", out);
    put(out, data_bytes, 4);
}

int main(int argc, char** argv) {
    korvan* song;
    FILE* out;
    int16_t block[2 * BLOCK];
    unsigned long frames = 0;
    long n;
    int i, code;

    if (argc != 3) {
        fprintf(stderr, "usage: %s SONG.xm OUT.wav\n", argv[0]);
        return 2;
    }
    code = korvan_open_file(argv[1], RATE, 0, &song);
    if (code != KORVAN_OK) {
        fprintf(stderr, "%s: %s\n", argv[1], korvan_strerror(code));
        return 1;
    }
    out = fopen(argv[2], "wb");
    if (!out) {
        perror(argv[2]);
        korvan_close(song);
        return 1;
    }
    wav_header(out, 0); /* written again once the length is known */
    while ((n = korvan_render(song, block, BLOCK)) > 0) {
        /* WAV samples are little-endian whatever the machine is. */
        for (i = 0; i < 2 * n; ++i) put(out, (unsigned long)(uint16_t)block[i], 2);
        frames += (unsigned long)n;
    }
    korvan_close(song);
    if (n < 0 || fseek(out, 0, SEEK_SET) != 0) {
        fprintf(stderr, "%s: %s\n", argv[1], n < 0 ? korvan_strerror((int)n) : "cannot seek");
        fclose(out);
        return 1;
    }
    wav_header(out, frames * 4);
    if (fclose(out) != 0) {
        perror(argv[2]);
        return 1;
    }
    printf("%s: %.1f seconds\n", argv[2], frames / (double)RATE);
    return 0;
}
