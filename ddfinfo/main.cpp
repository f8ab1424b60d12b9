/*
 * Hands the command line to ddfinfo::run and exits with the status it returns.
 */
#include "ddfinfo/cli.h"

int main(int argc, char** argv) {
  return ddfinfo::run(argc, argv);
}
