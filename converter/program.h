// The converter program: command line, output names, the reader chosen by the input's extension,
// the RAW and PAL files, and one message and status for every way it can end.
#pragma once

namespace brix {

// The whole program; gives the exit status when it does not end by itself.
int brix_main(int argc, char** argv);

// The five syntax texts, then the end with status 1.
[[noreturn]] void show_syntax();
// The message in the error frame at the start of a line, then the end with status 1.
[[noreturn]] void fatal_error(const char* message);

// Reads the image of `format` (0 GIF, 1 LBM, 2 PCX, 3 TGA) and writes both files. Gives the
// result of closing the PAL file (0, or -1 when that fails); any other failure ends the program.
int convert_image(int format, const char* input_name, const char* raw_name, const char* pal_name);

} // namespace brix
