#include "tarvex/run.h"

int main(int argc, char** argv) {
  return tarvex::run(argc, argv);
}
