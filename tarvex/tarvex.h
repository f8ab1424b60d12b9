// tarvex: extracts the QX-317 magnetometer's ZIP archives with the external
// unzip and turns every CSV file of the working folder into a ddf dataset of
// four "f4" channels X, Y, Z, T on a one-second grid. This header gathers the
// program's parts.
#ifndef TARVEX_TARVEX_TARVEX_H
#define TARVEX_TARVEX_TARVEX_H

#include "tarvex/channels.h"
#include "tarvex/convert.h"
#include "tarvex/csv.h"
#include "tarvex/extract.h"
#include "tarvex/folders.h"
#include "tarvex/jobs.h"
#include "tarvex/line_reader.h"
#include "tarvex/messages.h"
#include "tarvex/options.h"
#include "tarvex/pipeline.h"
#include "tarvex/publish.h"
#include "tarvex/run.h"
#include "tarvex/stamp.h"
#include "tarvex/update.h"
#include "tarvex/value.h"
#include "tarvex/workspace.h"

#endif  // TARVEX_TARVEX_TARVEX_H
