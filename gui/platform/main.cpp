// Velmora: play chess against the computer, analyse, keep games in PGN.
#include "platform/run_velmora.h"

int main(int argc, char** argv) {
    return velmora::platform::RunVelmora(argc, argv);
}
