// The depositors program: the dialogue on the standard streams.
#include "dialogue/dialogue.h"

int main() {
    return run_program();
}
