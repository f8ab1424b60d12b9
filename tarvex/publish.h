// Telling what became of a dataset put in place: the dataset library's steps
// (dataset/place.h) with tarvex's messages. Results as everywhere in tarvex
// (tarvex.h): true when done; a failure is told in the messages of the file.
#ifndef TARVEX_TARVEX_PUBLISH_H
#define TARVEX_TARVEX_PUBLISH_H

#include "dataset/place.h"
#include "tarvex/messages.h"

namespace tarvex {

// Puts a made and flushed dataset in place and removes its private folder.
// False after a failure (of the flush before it as well), reported in msgs
// as about the CSV file a.
bool put_in_place(ddf_place::staged& made, const about& a, messages& msgs);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_PUBLISH_H
