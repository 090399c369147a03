// The converter program: command line, output names, the reader chosen by the input's extension,
// the colour reduction the options ask for, the RAW, PAL and preview files, and one message and
// status for every way it can end.
#pragma once

#include "converter/options.h"
#include "converter/readers/byte_source.h"

namespace brix {

// The whole program; gives the exit status when it does not end by itself.
int brix_main(int argc, char** argv);

// The five syntax texts, then the end with status 1.
[[noreturn]] void show_syntax();
// The message in the error frame at the start of a line, then the end with `status`; no output
// of the run stays behind.
[[noreturn]] void fatal_error(const char* message, int status = 1);

// Reads the image of `format` (0 GIF, 1 LBM, 2 PCX, 3 TGA, 4 PNG) from the opened input (one not
// open fails as the reader would), reduces or maps its colours as the options say and writes
// the files. Gives 0; every failure ends the program.
int convert_image(int format, ByteSource& input, const char* raw_name, const char* pal_name,
                  const Options& options = {});

} // namespace brix
