/*
 * Keeps output as a list of chunks, each a run of text for one stream, and writes them out when
 * emit is called. Texts that follow each other on the same stream merge into one chunk, so
 * neighbouring chunks always differ in stream. The free functions build fixed lines: said
 * assembles the one-line error form that tell adds, the count lines use counted for singular or
 * plural nouns, and passed_over_line builds on list_line.
 */
#include "tarvex/messages.h"

#include <cstdio>
#include <cstring>

namespace tarvex {

void messages::raw(stream s, std::string_view text) {
  // Empty text adds no chunk. When quiet, only standard output is dropped; standard error,
  // including a child's, is still kept.
  if (text.empty() || (quiet_ && s == to_out)) return;
  // Merging writes fewer chunks and keeps the order between the two streams.
  if (!chunks.empty() && chunks.back().s == s) {
    chunks.back().text += text;
  } else {
    chunks.push_back({s, std::string(text)});
  }
}

void messages::emit() {
  for (const chunk& c : chunks) {
    std::FILE* const f = c.s == to_out ? stdout : stderr;
    // Flushed chunk by chunk, so that each reaches its descriptor in the order
    // of the chunks, and nothing waits in a buffer while a child runs.
    std::fwrite(c.text.data(), 1, c.text.size(), f);
    std::fflush(f);  // a failure has nowhere to be reported
  }
  // After clearing, a second emit writes nothing already written.
  chunks.clear();
}

std::string reason(int error_number) {
  char text[256];
  // The GNU strerror_r returns its text, which may or may not be in text.
  return strerror_r(error_number, text, sizeof text);
}

std::string said(const about& a, std::string_view what, std::string_view why) {
  std::string line = "tarvex";
  // The parts are joined by ": ". For example, file "w/a.csv", no archive, what "cannot open" and
  // why "No such file" give "tarvex: w/a.csv: cannot open: No such file\n".
  if (!a.file.empty()) {
    line += ": ";
    line += a.file;
  }
  if (!a.archive.empty()) {
    line += " (from ";
    line += a.archive;
    line += ')';
  }
  for (const std::string_view part : {what, why}) {
    if (part.empty()) continue;
    line += ": ";
    line += part;
  }
  line += '\n';
  return line;
}

std::string counted(std::size_t n, std::string_view noun) {
  // Every count but 1 takes the "s", so 0 gives "0 archives".
  return std::to_string(n) + ' ' + std::string(noun) + (n == 1 ? "" : "s");
}

std::string up_to_date_line(const tally& t) {
  return "Up to date: " + counted(t.archives_current, "archive") + " not extracted again, " +
         counted(t.csv_current, "CSV file") + " not converted again\n";
}

std::string summary_line(const tally& t) {
  std::string line = "Converted " + std::to_string(t.converted) + " of " +
                     counted(t.csv_files, "CSV file") + " (" + std::to_string(t.csv_current) +
                     " up to date); extracted " + std::to_string(t.extracted) + " of " +
                     counted(t.archives, "archive") + " (" + std::to_string(t.archives_current) +
                     " up to date)";
  // failed and incomplete appear only when not zero.
  if (t.failed > 0) line += "; " + std::to_string(t.failed) + " failed";
  if (t.incomplete > 0) line += "; " + std::to_string(t.incomplete) + " incomplete";
  return line + '\n';
}

std::string stopped_line(const std::string& file, std::size_t converted) {
  return "Stopped at " + file + ": " + counted(converted, "CSV file") + " converted before it\n";
}

std::string passed_over_line(std::string_view what, const std::string& folder,
                             const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  // Joined with no separator: folder "in/" and name "x.zip" give "in/x.zip".
  for (const std::string& name : names) paths.push_back(folder + name);
  return list_line("tarvex: not taken as " + std::string(what) + " (name rule)", paths);
}

std::string list_line(std::string_view what, const std::vector<std::string>& files) {
  std::string line(what);
  line += ": ";
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A comma goes before every file but the first, so an empty list gives "WHAT: \n".
    if (i > 0) line += ", ";
    line += files[i];
  }
  return line + '\n';
}

}  // namespace tarvex
