// The ddf dataset: a text header "<basename>.ddf" and one headerless binary
// data file per channel, "<basename>.<channel number>", little-endian.
//
// Nothing here throws or prints. Datasets (iddf, ddf) and channels (chan)
// keep an int status; operations return it, or a bool made from it.
//
// Status  holder   meaning
//    1    dataset  no dataset open: empty or closed
//    0    both     ready; the last operation went well
//   15    both     values just reset to their defaults (passing state only)
//    2    dataset  write/rewrite: no channel with that number
//    3    dataset  open: the header file cannot be opened for reading
//    4    dataset  open: fewer than 8 bytes of type identification
//    5    dataset  iddf::open: "#ddfBZ20" header; close(1): that kind is not writable
//    6    dataset  open: unknown type identification; close: unknown kind
//    7    dataset  ddf::open: "#ddfBZ20" header met when opening for update
//   16    dataset  create from a template: template unusable or current dataset not closable
//   14    dataset  close(0): a data file could not be flushed; no header is written
//   17    dataset  close(0): the header file could not be created or written
//   18    dataset  header read did not end at the end line "[]"
//   19    dataset  header "file" entry differs from the header's own file name
//   20    dataset  header sampling interval is zero
//  -23    dataset  add: a channel with that number exists; nothing added
//  -24    dataset  remove: no channel with that number; nothing removed
//   -8    channel  described, data file not opened yet (the first write opens it)
//    9    channel  the data file cannot be opened
//   10    channel  open() called while the status is not -8
//   11    channel  the sample code cannot be written or read (none, or "txt")
//   14    channel  the stream failed while samples were written (or flushed)
//   21    channel  the entries of a "[channel]" section are unreadable
//   22    channel  the "code" of a "[channel]" section is not a known code name
//   25    channel  errase on a channel opened read-only
//   26    channel  read: the data file ends before the channel's stored stretch does
//   27    channel  read: the data file could not be read (a system error)
//  -13    channel  rewrite: values before the channel's offset were dropped
//
// Above 0 is an error: the object refuses further work (for a dataset, 1 just
// means closed). Below 0 is a notice: work goes on. A dataset takes over the
// status of the channel it writes to.
#ifndef TARVEX_DATASET_DDF_H
#define TARVEX_DATASET_DDF_H

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "datetime/dts.h"

// The meaning of a dataset status (iddf::Status()) in words, for a reader of
// datasets: "ready", "no dataset open" and the faults of opening a header (3,
// 4, 5, 6, 18, 19, 20); any other status gives "unknown dataset status".
const char* ddf_status_text(int status);
// The meaning of a channel status (chan::Status()) in words, for a reader of
// datasets: "data file not opened" (-8), "ready" and the faults of reading
// samples (9, 11, 26, 27); any other status gives "unknown channel status".
const char* chan_status_text(int status);

// The undefined sample value and its validity tests.
namespace UNDEF {
const float Undef = 2.0e38f;     // a missing sample; bits 0x7f167699
const float tUndef = 1.5e38f;    // a value is valid only below this; bits 0x7ee1b1e6
const float maxValid = 1.0e38f;  // largest value stored as a defined "f4" sample

inline float undef() {
  return Undef;
}
// True when value < tUndef (in double precision); NaN is not valid.
inline bool isValid(const double& value) {
  return value < static_cast<double>(tUndef);
}
}  // namespace UNDEF

namespace common_errors {
// File-name part of a path; '/' and '\' both separate, "C:" leads a drive.
std::string strfile(const std::string& path);
// Directory part of a path, separator included ("C:" for "C:name").
std::string strpath(const std::string& path);
}  // namespace common_errors

// A header field: a key and the reading of one value up to a terminator.
class basic_val {
 public:
  explicit basic_val(const char* key) : k(key) {}
  virtual ~basic_val() = default;
  // Reads one value that starts at the input position and ends with the
  // terminator (consumed). True on success.
  virtual bool set(std::ifstream& in, char terminator) = 0;
  // The value read, as text; empty while nothing was read successfully.
  virtual const std::string& get() = 0;

  const std::string& key() const { return k; }
  // True for a verbatim key (ending in '*'): its text keeps every character.
  bool isast() const { return !k.empty() && k.back() == '*'; }

 private:
  std::string k;
};

// A header field bound to a variable of type int, double, std::string,
// DT::date or DT::time. The variable must outlive the field.
template <class T>
class val : public basic_val {
 public:
  val(T& var, const char* key, int initial) : basic_val(key), state(initial), variable(var) {}
  bool set(std::ifstream& in, char terminator) override;
  const std::string& get() override;

  int state;  // the constructor's value until set; then 1 (read) or -2 (failed)
  T& variable;
  std::string text;  // the cache that get fills
};

extern template class val<int>;
extern template class val<double>;
extern template class val<std::string>;
extern template class val<DT::date>;
extern template class val<DT::time>;

// Calls field.set(in, '}'); test the stream afterwards.
std::ifstream& operator>>(std::ifstream& in, basic_val& field);

// A text whose stream output doubles every '}' (the header's one escape).
class wrstr {
 public:
  explicit wrstr(const std::string& text) : s(text) {}
  friend std::ostream& operator<<(std::ostream& out, const wrstr& w);

 private:
  const std::string& s;
};

namespace DT {
// Brace reading: every character up to, not including, the next '}' goes to
// set(); a rejected text leaves the stream bad.
std::istream& operator>>(std::istream& in, date& d);
std::istream& operator>>(std::istream& in, time& t);
// getstr(6) of a date (empty when undefined); get() of a span.
std::ostream& operator<<(std::ostream& out, const date& d);
std::ostream& operator<<(std::ostream& out, const time& t);
}  // namespace DT

// One channel: its header values and its binary data file.
//
// Stored samples: integer codes store round((v - base) / (scale * sensitivity))
// + rBase, half up; "f4" stores (v - base) / (scale * sensitivity) in single
// precision. Values that are not valid, or do not fit, store the marker.
class chan {
 public:
  static const char* const cod[5];              // "u2", "u3", "u4", "f4", "txt"
  static const int lSize[4];                    // bytes per sample: 2, 3, 4, 4
  static const double wBase[4];                 // 32767.5, 8388607.5, 2147483647.5, 0
  static const double rBase[4];                 // 32767, 8388607, 2147483647, 0
  static const std::uint32_t tValid[3];         // markers: 0xFFFF, 0xFFFFFF, 0xFFFFFFFF
  static const std::ios_base::openmode opm[3];  // 0 read, 1 update, 2 create (truncate)

  // A new channel of a dataset being written; data file basename + "." + channel.
  chan(const std::string& basename, int channel, int code, int offset, int mode);
  // A copy of a template channel for another dataset; starts empty. A
  // negative channel keeps the template's number.
  chan(const std::string& basename, const chan& tmpl, int mode, int channel);
  // A channel read from a "[channel]" section; dir is the header's directory.
  chan(std::ifstream& in, const std::string& dir, int mode);
  chan(const chan&) = delete;
  chan& operator=(const chan&) = delete;
  ~chan();  // closes (and flushes) the data file; writes no header

  void init();                                          // defaults, status 15
  int init(std::ifstream& in, const std::string& dir);  // reads a "[channel]" section
  int open();                                           // from status -8 only
  int errase(int offset);  // empties the data file and restarts at offset
  // Appends count values after the stored stretch.
  template <class T>
  int write(int count, const T* values);
  // Writes count values from dataset sample index p on: overwrites in place,
  // extends with markers across a gap, drops values before offset (-13).
  int rewrite(int count, const double* values, int p);
  // Flushes buffered samples to the data file; status 14 on failure.
  int flush();
  // Reads the physical values of dataset sample indices p .. p + count - 1
  // into values: (s - rBase) * (scale * sensitivity) + base for an integer
  // sample, f * (scale * sensitivity) + base for "f4". A marker, an index
  // outside the stored stretch, a value that is not valid (NaN, or not below
  // UNDEF::tUndef) and every sample a failed read left out give
  // UNDEF::undef(). A channel not opened yet opens its data file: read only
  // in mode 0, for update in mode 1 or 2, never created or emptied (status 9
  // when that fails). Status 11, 26 or 27 on failure; a channel whose status
  // is above 0 reads nothing. Reading never changes the data file.
  int read(int count, double* values, int p);

  void wri(int count);  // count markers at position
  template <class T>
  void wri(int count, const T* values);  // converted values at position

  int Status() const { return status; }
  int Channel() const { return channel; }
  int Length() const { return offset + length; }  // index just past the last sample
  chan& Name(const std::string& text) {
    name = text;
    return *this;
  }
  chan& Unit(const std::string& text) {
    unit = text;
    return *this;
  }
  void wrs(std::ofstream& out);  // writes the "[channel]" section

  std::string path;    // full path of the data file
  int code;            // index into cod; -1 none
  int offset;          // dataset sample index of the file's first sample
  int length;          // samples held in the file, from offset
  double scale;        // first factor of one stored step
  double sensitivity;  // second factor of one stored step
  double base;         // physical value of the mid-scale stored value
  DT::time delay;      // kept for the header
  int channel;         // channel number, unique in a dataset; -1 none
  std::string name;
  std::string unit;
  double rotation;  // kept for the header
  std::string comment;
  std::fstream stream;  // the data file, opened by the first write
  int status;
  int mode;      // index into opm
  int position;  // write cursor, a dataset sample index

 private:
  // Opens path with the given mode through the channel's own large buffer.
  void openstream(std::ios_base::openmode how);
  void seek();  // moves the stream to position unless it stands there already
  void put(const unsigned char* bytes, int n);  // writes bytes; keeps filepos
  // The conversion loop; S is the stored type: std::uint32_t for codes 0..2,
  // float for "f4".
  template <class S, class T>
  void Wri(int count, const T* values);
  // The stored form of a converted value x, or the marker when it does not fit.
  template <class S>
  S getValid(const double& x) const;
  template <class S>
  S undef() const;                // the marker: tValid[code], or UNDEF::Undef for "f4"
  std::int64_t filepos = -1;      // byte position the stream stands at; -1 unknown
  std::unique_ptr<char[]> iobuf;  // the data file's stream buffer
};

// The dataset header object: header values, base name, status and the owned
// channel list. On its own, the read side: open() reads an existing header.
class iddf {
 public:
  static const std::string ext;             // ".ddf"
  static const std::string ddf_type_id[2];  // "#ddfTXT0" (text), "#ddfBZ20" (refused)

  iddf();                                  // closed (status 1)
  explicit iddf(const std::string& path);  // closed, then open(path); test Status()
  iddf(const iddf&) = delete;
  iddf& operator=(const iddf&) = delete;
  ~iddf();

  // Opens an existing dataset read only ("x", "x.ddf" or "x.DDF").
  // Status 0, 3, 4, 5, 6, 18, 19 or 20; true for 0.
  bool open(const std::string& path);
  void close();  // releases the channels; status 1
  void clear_chans();
  void init();                   // header defaults, status 15
  void init(std::ifstream& in);  // reads the header after its 8 identification bytes
  // Makes this (closed) object a copy of from's header under a new basename.
  void init(const std::string& name, const iddf& from, bool withChannels);
  void ddffile(const std::string& path);  // basename from a path, ".ddf" dropped
  char rds(std::ifstream& in);            // section kind: 'i', 'c', ' ' (end), other, 0
  // Reads the entries of one section: 0 complete, -1 input ended, -2 no '{'
  // after a key, -3 unknown key, -4 unreadable value.
  static int rdkey(int n, basic_val** table, std::ifstream& in);
  int lchan(int channel) const;  // index of the channel with that number, or -1
  int Status() const { return status; }
  int Channels() const { return static_cast<int>(chans.size()); }

  int status;
  int mode;              // 0 read, 1 update, 2 create: handed to every channel made
  std::string basename;  // dataset path without ".ddf"
  int length;            // samples
  int version;
  std::string comment;
  std::vector<std::unique_ptr<chan>> chans;
  DT::date date;      // start of the dataset
  DT::time sampling;  // grid step
  std::string site;
  std::string latitude;
  std::string longitude;
  std::string height;

 protected:
  // Opens basename + ".ddf", checks its type identification and reads it:
  // status 3, 4, 6, the reader's own, or `compressed` for a "#ddfBZ20" header.
  bool readheader(int compressed);
};

// The dataset writer: creates, opens for update and fills datasets; close
// writes the header.
class ddf : public iddf {
 public:
  ddf() = default;
  ~ddf();  // close(0), then releases every channel

  // create and open close an open dataset first (its header is written); the
  // channels of a dataset in an error status, or of one whose close failed,
  // are released, never carried over.
  bool create(const std::string& name);  // basename kept as given
  // Status 16 when tmpl is not open or the current dataset could not be closed.
  bool create(const std::string& name, const iddf& tmpl, bool withChannels);
  // The template is read from its header; false, and nothing changed, when it
  // cannot be read.
  bool create(const std::string& name, const std::string& templateName, bool withChannels);
  bool open(const std::string& name);  // for update; status 0, 3, 4, 6, 7, 18, 19 or 20

  ddf& Comment(const std::string& text) {
    comment = text;
    return *this;
  }
  ddf& Site(const std::string& text) {
    site = text;
    return *this;
  }
  ddf& Latitude(const std::string& text) {
    latitude = text;
    return *this;
  }
  ddf& Longitude(const std::string& text) {
    longitude = text;
    return *this;
  }
  ddf& Height(const std::string& text) {
    height = text;
    return *this;
  }
  ddf& Date(const DT::date& d) {
    date = d;
    return *this;
  }
  ddf& Sampling(const DT::time& t) {
    sampling = t;
    return *this;
  }
  ddf& Length(int n) {
    length = n;
    return *this;
  }

  chan* add(int channel, int code, int offset);  // nullptr when refused
  chan* add(const chan* tmpl, int channel);      // nullptr when refused or tmpl is null
  bool remove(int channel);
  int write(int channel, int count, const double* values);
  int rewrite(int channel, int count, const double* values, int position);
  // Kind 0: flushes every data file (a failure: status 14, no header), writes
  // the header (a failure to create or write it: status 17; the channels
  // stay), then releases the channels. Kind 1: status 5; others: 6. True when
  // the status is 1 afterwards.
  bool close(int kind);
  void wrs(std::ofstream& out, int kind);  // writes the whole header; kind 0 or 1
};

#endif  // TARVEX_DATASET_DDF_H
