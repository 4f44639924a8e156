// The bare X11 floor as a program of its own, so that it starts as velmora does (exec and the
// dynamic linker): bare_x11_floor DISPLAY.
#include "bare_x11.h"

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    bench::BareX11(argv[1]);
    return 0;
}
