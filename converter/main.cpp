// brix: converts a 256-colour GIF, LBM, PCX or TGA image into a RAW and a PAL file.
#include "converter/program.h"

int main(int argc, char** argv) {
    return brix::brix_main(argc, argv);
}
