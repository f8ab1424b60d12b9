/*
 * Entry point of the tarvex program, returning its exit status.
 */
#include "tarvex.h"

int tarvex_main(int, char**) { return 0; }
