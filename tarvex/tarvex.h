// tarvex: extracts the QX-317 magnetometer's ZIP archives with the external
// unzip and turns every CSV file of the working folder into a ddf dataset of
// four "f4" channels X, Y, Z, T on a one-second grid. This header gathers the
// program's parts.
//
// Results, the one convention of tarvex's internals: a step that can fail
// returns bool, true when it did its work. Why it failed goes, once, to one
// of two places, said beside each step: a step that tells the user itself
// (an extraction, a conversion, a CSV reading, a put-in-place) writes it to
// the messages of the file it works on, in tarvex's own words; a step
// beneath the words (a folder check, a lock, a private folder, a line read)
// keeps the system's error number for its caller (an int& error, or its
// object's error()). The dataset library keeps its own: a status with the
// error number beside it (dataset/ddf.h, dataset/place.h). The exit
// statuses are named in run.h.
#ifndef TARVEX_TARVEX_TARVEX_H
#define TARVEX_TARVEX_TARVEX_H

#include "tarvex/channels.h"
#include "tarvex/check.h"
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
#include "tarvex/zip_directory.h"

#endif  // TARVEX_TARVEX_TARVEX_H
