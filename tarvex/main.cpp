#include "tarvex/tarvex.h"

int main(int argc, char** argv) { return tarvex_main(argc, argv); }
