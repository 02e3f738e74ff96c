// The orvandel executable.
#include "game/startup/program_entry.h"

int main(int argc, char** argv) {
    return orv::ProgramMain(argc, argv);
}
