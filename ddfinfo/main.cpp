#include "ddfinfo/ddfinfo.h"

int main(int argc, char** argv) {
  return info::ddfinfo_main(argc, argv);
}
