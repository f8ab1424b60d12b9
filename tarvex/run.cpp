#include "tarvex/run.h"

#include <iostream>
#include <string>

#include "tarvex/convert.h"
#include "tarvex/extract.h"
#include "tarvex/folders.h"

namespace tarvex {

int run(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "tarvex, ver. 1.0.0 - QX-317 magnetometer archives to ddf datasets\n"
                 "Extracts every ZIP archive of the input folder and converts each CSV file.\n"
                 "Last modification: 2022-01-26\n\n"
                 "Usage: tarvex /home/mag/zip/ /home/mag/csv/ /home/mag/ddf/\n"
                 "  /home/mag/zip/ - input folder\n"
                 "  /home/mag/csv/ - folder for unziped csv files\n"
                 "  /home/mag/ddf/ - output ddf folder\n";
    return 2;
  }
  const std::string in = slash(argv[1]);
  const std::string work = slash(argv[2]);
  const std::string out = slash(argv[3]);
  const DT::time sampling(1000000LL);  // one second

  if (extract(in, work) != 0) return 1;
  for (const std::string& name : read_csv_dir(work)) {
    if (convert(work, out, name, sampling) != 0) return 1;
  }
  return 0;
}

}  // namespace tarvex
