// The messages of one piece of work (one archive or one CSV file), kept in
// order until they are written, so that work done at the same time still
// reports in the order of a sequential run.
#ifndef TARVEX_TARVEX_MESSAGES_H
#define TARVEX_TARVEX_MESSAGES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarvex {

// What a message of tarvex's own is about: a file, and the archive it came
// from ("" when none is known, as for a CSV file put into WORK by hand).
struct about {
  std::string file;
  std::string archive;
};

// The one form of tarvex's own messages, one line:
//   "tarvex: FILE (from ARCHIVE): WHAT: WHY\n"
// where WHY is the system's reason; parts that are empty are left out. The
// design's fixed texts are written as they stand, and this line after them.
std::string said(const about& a, std::string_view what, std::string_view why = {});

// "1 archive", "2 archives": n and the noun in its number.
std::string counted(std::size_t n, std::string_view noun);

// The counts of a run, for its end-of-run lines.
struct tally {
  std::size_t archives = 0;          // qualifying archives in the input folder
  std::size_t archives_current = 0;  // of them, passed over as up to date (--update)
  std::size_t extracted = 0;         // of them, extracted by this run
  std::size_t csv_files = 0;         // qualifying CSV files in the working folder
  std::size_t csv_current = 0;       // of them, passed over as up to date (--update)
  std::size_t converted = 0;         // of them, converted and put in place
  std::size_t failed = 0;            // archives and CSV files that failed
  std::size_t incomplete = 0;        // converted CSV files with samples dropped
};

// "Up to date: A archives not extracted again, C CSV files not converted
// again\n": what an update run passed over.
std::string up_to_date_line(const tally& t);
// The one line of a quiet run: "Converted 1 of 4 CSV files (3 up to date);
// extracted 1 of 5 archives (3 up to date); 1 failed\n" (failed and
// incomplete only when there are any).
std::string summary_line(const tally& t);
// "Stopped at FILE: N CSV files converted before it\n".
std::string stopped_line(const std::string& file, std::size_t converted);
// "tarvex: not taken as WHAT (name rule): FOLDER/A, FOLDER/B\n".
std::string passed_over_line(std::string_view what, const std::string& folder,
                             const std::vector<std::string>& names);
// "WHAT: A, B\n", the files in their order.
std::string list_line(std::string_view what, const std::vector<std::string>& files);

class messages {
 public:
  enum stream { to_out = 1, to_err = 2 };  // standard output, standard error

  // quiet: progress and routine lines are dropped, errors kept.
  explicit messages(bool quiet = false) : quiet_(quiet) {}

  // Progress, on standard output.
  template <class... T>
  void out(const T&... parts) {
    if (!quiet_) add(to_out, parts...);
  }
  // Routine lines on standard error (start and end times).
  template <class... T>
  void note(const T&... parts) {
    if (!quiet_) add(to_err, parts...);
  }
  // Errors and warnings, on standard error.
  template <class... T>
  void err(const T&... parts) {
    add(to_err, parts...);
  }
  // An error in tarvex's own form (said), on standard error.
  void tell(const about& a, std::string_view what, std::string_view why = {}) {
    add(to_err, said(a, what, why));
  }
  // Text another program wrote to the stream, taken over as it is (its
  // standard output dropped when quiet).
  void raw(stream s, std::string_view text);

  // Writes everything kept, in order, and forgets it.
  void emit();
  bool empty() const { return chunks.empty(); }

 private:
  struct chunk {
    stream s;
    std::string text;
  };

  static void append(std::string& text, std::string_view part) { text += part; }
  static void append(std::string& text, const char* part) { text += part; }
  static void append(std::string& text, const std::string& part) { text += part; }
  static void append(std::string& text, char c) { text += c; }
  template <class N, class = std::enable_if_t<std::is_integral_v<N>>>
  static void append(std::string& text, N number) {
    text += std::to_string(number);
  }

  template <class... T>
  void add(stream s, const T&... parts) {
    std::string text;
    (append(text, parts), ...);
    raw(s, text);
  }

  bool quiet_;
  std::vector<chunk> chunks;
};

// The system's description of an errno value.
std::string reason(int error_number);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_MESSAGES_H
