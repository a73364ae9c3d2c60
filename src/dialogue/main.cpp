// The depositors program: its command line, then the dialogue on the standard streams.
#include "dialogue/dialogue.h"

int main(int argc, char** argv) {
    return program_main(argc, argv);
}
