// The ddf dataset: a text header "<basename>.ddf" and one headerless binary
// data file per channel, "<basename>.<channel number>", little-endian.
//
// Nothing here throws or prints. Datasets (iddf, ddf) and channels (chan)
// keep an int status; operations return it, or a bool made from it. Beside
// the status each keeps the system's error number of the failing open, read,
// write or close (Error(); 0 when the status has none), so that a caller
// never reads errno after a library call.
// The status codes are the one table of namespace ddf_status below; the
// sample codes, open modes and header kinds are named there too.
#ifndef TARVEX_DATASET_DDF_H
#define TARVEX_DATASET_DDF_H

#include <cstdint>
#include <ios>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dataset/file_stream.h"
#include "datetime/dts.h"

// The status codes, the one table of them.
//
// Above 0 is an error: the object refuses further work (for a dataset, closed
// just means that no dataset is open). 0 is ready. Below 0 is a notice: work
// goes on. A dataset takes over the status of the channel it writes to.
namespace ddf_status {
// Datasets and channels.
constexpr int ready = 0;   // the last operation went well
constexpr int reset = 15;  // values just reset to their defaults (a passing state only)
// Dataset: close(0) could not flush a data file, so no header is written.
// Channel: the stream failed while samples were written (or flushed, or the
// data file closed).
constexpr int data_write_failed = 14;

// Datasets (iddf, ddf).
constexpr int closed = 1;              // no dataset open: empty or closed
constexpr int no_such_channel = 2;     // write, rewrite: no channel with that number
constexpr int header_open_failed = 3;  // open: the header file cannot be opened for reading
constexpr int header_too_short = 4;    // open: fewer than 8 bytes of type identification
// iddf::open: a "#ddfBZ20" header; close(1): that kind is not writable.
constexpr int compressed_header = 5;
// open: an unknown type identification; close: an unknown kind.
constexpr int unknown_header_type = 6;
constexpr int compressed_update = 7;  // ddf::open: a "#ddfBZ20" header met opening for update
// create from a template: the template is unusable, or the current dataset
// could not be closed.
constexpr int template_unusable = 16;
constexpr int header_write_failed = 17;   // close(0): the header file cannot be created or written
constexpr int header_damaged = 18;        // the header read did not end at the end line "[]"
constexpr int header_file_mismatch = 19;  // the header's "file" differs from its own file name
constexpr int zero_sampling = 20;         // the header's sampling interval is zero
// open: a channel's "file" is not a plain file name in the header's own folder
// (".", "..", or holding a '/' or '\\'); Entry() gives it. The channel
// that reads such a section takes this status too.
constexpr int data_file_outside = 28;
// open: the header is not a regular file (a FIFO, a device, a folder).
constexpr int header_not_regular = 36;
// open: the header declares more than max_channels "[channel]" sections.
constexpr int too_many_channels = 37;
constexpr int channel_exists = -23;      // add: that channel number exists; nothing added
constexpr int no_channel_removed = -24;  // remove: no channel with that number; nothing removed

// Channels (chan).
// Described, the data file not opened yet: the first write opens it.
constexpr int data_file_not_opened = -8;
constexpr int data_file_open_failed = 9;  // the data file cannot be opened
constexpr int open_refused = 10;          // open() called while the status is not -8
// The sample code cannot be written or read (none, or "txt").
constexpr int code_unusable = 11;
// The entries of a "[channel]" section are unreadable.
constexpr int unreadable_channel_entries = 21;
constexpr int unknown_code_name = 22;  // the "code" of a "[channel]" section is no code name
constexpr int errase_read_only = 25;   // errase on a channel opened read only
// read: the data file ends before the channel's stored stretch does.
constexpr int data_file_short = 26;
constexpr int data_file_read_failed = 27;  // read: the data file cannot be read (a system error)
// read: the data file is not a regular file (a FIFO, a device, a folder).
constexpr int data_file_not_regular = 29;
constexpr int values_dropped = -13;  // rewrite: values before the channel's offset were dropped

// Putting a dataset in place (ddf_place::staged, place.h); Path() names the
// file or folder that the failure concerns.
constexpr int nothing_staged = 30;  // no private folder: never made, failed, or dropped
constexpr int stage_failed = 31;  // stage: the private folder cannot be made in the target's folder
constexpr int flush_failed = 32;  // flush: a file of the staged dataset cannot be flushed to disk
// put_in_place: the old header cannot be removed; nothing has changed.
constexpr int remove_failed = 33;
// put_in_place: a file cannot be renamed into place; the old dataset is put
// back as it was, or, when that fails too, left without a header (Incomplete()).
constexpr int rename_failed = 34;
// put_in_place: an old file cannot be kept (linked) for putting it back;
// nothing has changed.
constexpr int keep_failed = 35;
}  // namespace ddf_status

// The most channels a header may declare. A magnetometer dataset has four
// and a derived one a few more; the bound keeps a hostile header from making
// a reader hold a channel (and its 64 KiB file buffer) per section without end.
constexpr int max_channels = 1024;

// Sample codes: indices into chan::cod (names), and for the codes that store
// samples in a data file into chan::lSize, wBase and rBase; the integer codes
// also index chan::tValid.
namespace ddf_code {
constexpr int none = -1;
constexpr int u2 = 0;
constexpr int u3 = 1;
constexpr int u4 = 2;
constexpr int f4 = 3;
constexpr int txt = 4;
constexpr int known_count = 5;    // entries of chan::cod
constexpr int binary_count = 4;   // u2 .. f4: entries of lSize, wBase, rBase
constexpr int integer_count = 3;  // u2 .. u4: entries of tValid
// The code has a name in chan::cod.
constexpr bool is_known(int code) {
  return code >= u2 && code <= txt;
}
// The code stores binary samples in a data file (u2, u3, u4, f4).
constexpr bool is_binary(int code) {
  return code >= u2 && code <= f4;
}
}  // namespace ddf_code

// Open modes of datasets and channels: indices into chan::opm.
namespace ddf_mode {
constexpr int read = 0;    // read only
constexpr int update = 1;  // read and write an existing file (a channel creates a missing one)
constexpr int create = 2;  // create, or empty an existing file
constexpr int count = 3;   // entries of chan::opm
}  // namespace ddf_mode

// Header kinds: indices into iddf::ddf_type_id, the kind argument of
// ddf::close and ddf::wrs.
namespace ddf_kind {
constexpr int text = 0;        // "#ddfTXT0"
constexpr int compressed = 1;  // "#ddfBZ20": recognised, never read or written
constexpr int count = 2;       // entries of iddf::ddf_type_id
}  // namespace ddf_kind

// Results of reading the entries of a header section (iddf::rdkey and the
// "[channel]" reader chan::init).
namespace ddf_entries {
constexpr int complete = 0;       // the section ended: a "[" follows
constexpr int input_ended = -1;   // the input ended (or failed) before a '{'
constexpr int no_brace = -2;      // a key is not followed by '{'
constexpr int unknown_key = -3;   // a key that the section does not have
constexpr int bad_value = -4;     // a value that does not read, or a channel end beyond int
constexpr int unknown_code = -5;  // chan::init: the "code" is not a known code name
}  // namespace ddf_entries

// States of a header field (val<T>::state).
namespace val_state {
constexpr int unread = -1;  // nothing read yet, and get() gives "" until set() succeeds
constexpr int bound = 0;    // nothing read yet; get() gives the variable's text (the key tables)
constexpr int read = 1;     // set() succeeded
constexpr int failed = -2;  // set() failed: get() gives ""
}  // namespace val_state

// The meaning of a dataset status (iddf::Status()) in words, for a reader of
// datasets: "ready", "no dataset open" and the faults of opening a header (3,
// 4, 5, 6, 18, 19, 20, 28, 36, 37); any other status gives "unknown dataset
// status".
const char* ddf_status_text(int status);
// The meaning of a channel status (chan::Status()) in words, for a reader of
// datasets: "data file not opened" (-8), "ready" and the faults of reading
// samples (9, 11, 26, 27, 29); any other status gives "unknown channel
// status".
const char* chan_status_text(int status);

// What failed, in words, for a status of putting a dataset in place
// (nothing_staged .. keep_failed): "cannot flush", "cannot rename into
// place", ...; a message follows it with the path concerned. Any other status
// gives "unknown placing status".
const char* place_status_text(int status);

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
  virtual bool set(std::istream& in, char terminator) = 0;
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
  bool set(std::istream& in, char terminator) override;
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
std::istream& operator>>(std::istream& in, basic_val& field);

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
  // Tables indexed by the sample codes of ddf_code and the modes of ddf_mode.
  static const char* const cod[ddf_code::known_count];  // "u2", "u3", "u4", "f4", "txt"
  static const int lSize[ddf_code::binary_count];       // bytes per sample: 2, 3, 4, 4
  static const double wBase[ddf_code::binary_count];    // 32767.5, 8388607.5, 2147483647.5, 0
  static const double rBase[ddf_code::binary_count];    // 32767, 8388607, 2147483647, 0
  static const std::uint32_t
      tValid[ddf_code::integer_count];  // markers: 0xFFFF, 0xFFFFFF, 0xFFFFFFFF
  static const std::ios_base::openmode opm[ddf_mode::count];  // read, update, create (truncate)
  // A channel number that is none: the number of a channel not yet described;
  // as the copy constructor's channel, keep the template's number.
  static constexpr int no_number = -1;

  // A new channel of a dataset being written; data file basename + "." + channel.
  chan(const std::string& basename, int channel, int code, int offset, int mode);
  // A copy of a template channel for another dataset; starts empty. A
  // negative channel keeps the template's number.
  chan(const std::string& basename, const chan& tmpl, int mode, int channel);
  // A channel read from a "[channel]" section; dir is the header's directory.
  chan(std::istream& in, const std::string& dir, int mode);
  chan(const chan&) = delete;
  chan& operator=(const chan&) = delete;
  ~chan();  // closes (and flushes) the data file; writes no header

  void init();                                         // defaults, status 15
  int init(std::istream& in, const std::string& dir);  // reads a "[channel]" section
  int open();                                          // from status -8 only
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
  // in ddf_mode::read, for update in the other modes, never created or
  // emptied (status 9 when that fails). Status 11, 26 or 27 on failure
  // (code_unusable, data_file_short, data_file_read_failed); a channel whose status
  // is above 0 reads nothing. Reading never changes the data file.
  int read(int count, double* values, int p);
  // Checks, before reading, that the data file of a channel that stores
  // samples can be opened as read() opens it, is a regular file and holds the
  // whole stored stretch. Status 0, or 9, 11, 26, 27 or 29 as read() would
  // meet them.
  int check();

  void wri(int count);  // count markers at position
  template <class T>
  void wri(int count, const T* values);  // converted values at position

  int Status() const { return status; }
  // The system's error number of the data file's failing call (open, read,
  // write, seek or close) behind the status; 0 when there is none.
  int Error() const { return stream.error(); }
  int Channel() const { return channel; }
  int Length() const { return offset + length; }  // index just past the last sample
  chan& Name(const std::string& text) { return set(name, text); }
  chan& Unit(const std::string& text) { return set(unit, text); }
  void wrs(std::ostream& out);  // writes the "[channel]" section

  std::string path;    // full path of the data file
  int code;            // index into cod; ddf_code::none (-1) none
  int offset;          // dataset sample index of the file's first sample
  int length;          // samples held in the file, from offset
  double scale;        // first factor of one stored step
  double sensitivity;  // second factor of one stored step
  double base;         // physical value of the mid-scale stored value
  DT::time delay;      // kept for the header
  int channel;         // channel number, unique in a dataset; no_number (-1) none
  std::string name;
  std::string unit;
  double rotation;  // kept for the header
  std::string comment;
  ddf_io::file_stream stream;  // the data file, opened by the first write
  int status;
  int mode;      // a ddf_mode: index into opm
  int position;  // write cursor, a dataset sample index

 private:
  // A setter's work: sets a text, returns the channel.
  chan& set(std::string& field, const std::string& text) {
    field = text;
    return *this;
  }
  // Opens path with the given mode.
  void openstream(std::ios_base::openmode how);
  // Opens the data file for reading unless it is open: read only in
  // ddf_mode::read, for update in the other modes, never created. False, with
  // the status of the failure, when it cannot be opened or the status is above 0.
  bool open_to_read();
  // The status of a failed open of the data file: 29 for a file that is not
  // a regular file, else 9.
  int open_fault() const {
    return stream.irregular_file() ? ddf_status::data_file_not_regular
                                   : ddf_status::data_file_open_failed;
  }
  void seek();  // moves the stream to position unless it stands there already
  void put(const unsigned char* bytes, int n);  // writes bytes; keeps filepos
  // True when the code stores samples in a data file; else status 11.
  bool binary_code();
  // The conversion loop; S is the stored type: std::uint32_t for codes 0..2,
  // float for "f4".
  template <class S, class T>
  void Wri(int count, const T* values);
  // The stored form of a converted value x, or the marker when it does not fit.
  template <class S>
  S getValid(const double& x) const;
  template <class S>
  S undef() const;            // the marker: tValid[code], or UNDEF::Undef for "f4"
  std::int64_t filepos = -1;  // byte position the stream stands at; -1 unknown
};

// The dataset header object: header values, base name, status and the owned
// channel list. On its own, the read side: open() reads an existing header.
class iddf {
 public:
  static const std::string ext;                           // ".ddf"
  static const std::string ddf_type_id[ddf_kind::count];  // "#ddfTXT0" (text), "#ddfBZ20" (refused)

  iddf();                                  // closed (status 1)
  explicit iddf(const std::string& path);  // closed, then open(path); test Status()
  iddf(const iddf&) = delete;
  iddf& operator=(const iddf&) = delete;
  ~iddf();

  // Opens an existing dataset read only ("x", "x.ddf" or "x.DDF").
  // Status 0, 3, 4, 5, 6, 18, 19, 20, 28, 36 or 37; true for 0.
  bool open(const std::string& path);
  void close();  // releases the channels; status 1
  void clear_chans();
  void init();                  // header defaults, status 15
  void init(std::istream& in);  // reads the header after its 8 identification bytes
  // Makes this (closed) object a copy of from's header under a new basename.
  void init(const std::string& name, const iddf& from, bool withChannels);
  void ddffile(const std::string& path);  // basename from a path, ".ddf" dropped
  char rds(std::istream& in);             // section kind: 'i', 'c', ' ' (end), other, 0
  // Reads the entries of one section: ddf_entries::complete (0), input_ended
  // (-1), no_brace (-2: no '{' after a key), unknown_key (-3) or bad_value (-4).
  static int rdkey(int n, basic_val** table, std::istream& in);
  int lchan(int channel) const;  // index of the channel with that number, or -1
  int Status() const { return status; }
  // The system's error number behind the status: of the header file's failed
  // open, read, write or close, or of the failing call of the channel whose
  // status the dataset took over; 0 when there is none.
  int Error() const { return error; }
  int Channels() const { return static_cast<int>(chans.size()); }
  // The header entry behind the status: the "file" of the channel refused
  // with data_file_outside; "" otherwise.
  const std::string& Entry() const { return entry; }

  int status;
  int error;             // see Error()
  int mode;              // a ddf_mode (read, update, create): handed to every channel made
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
  std::string entry;  // see Entry()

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

  // create(name) and open close an open dataset first (its header is
  // written); the channels of a dataset in an error status, or of one whose
  // close failed, are then released without a header, never carried over.
  bool create(const std::string& name);  // basename kept as given
  // Closes an open dataset first in the same way (its header is written), but
  // releases nothing more: when tmpl's status is above 0, or the close leaves
  // this dataset open (an error status, or a failed close), the status becomes
  // 16, and channels that the close did not release stay in the list (a later
  // create(name), open or the destructor releases them).
  bool create(const std::string& name, const iddf& tmpl, bool withChannels);
  // The template is read from its header; false, and nothing changed, when it
  // cannot be read.
  bool create(const std::string& name, const std::string& templateName, bool withChannels);
  bool open(const std::string& name);  // for update; status 0, 3, 4, 6, 7, 18, 19 or 20

  ddf& Comment(const std::string& text) { return set(comment, text); }
  ddf& Site(const std::string& text) { return set(site, text); }
  ddf& Latitude(const std::string& text) { return set(latitude, text); }
  ddf& Longitude(const std::string& text) { return set(longitude, text); }
  ddf& Height(const std::string& text) { return set(height, text); }
  ddf& Date(const DT::date& d) { return set(date, d); }
  ddf& Sampling(const DT::time& t) { return set(sampling, t); }
  ddf& Length(int n) { return set(length, n); }

  chan* add(int channel, int code, int offset);  // nullptr when refused
  chan* add(const chan* tmpl, int channel);      // nullptr when refused or tmpl is null
  bool remove(int channel);
  int write(int channel, int count, const double* values);
  int rewrite(int channel, int count, const double* values, int position);
  // Kind ddf_kind::text: writes out and closes every data file (a failure:
  // status 14, data_write_failed, no header), writes the header (a failure to create or
  // write it: status 17, header_write_failed; the channels stay), then
  // releases the channels. ddf_kind::compressed: status 5; other kinds: 6.
  // True when the status is 1 (closed) afterwards.
  bool close(int kind);
  // Writes the whole header of the given ddf_kind (text or compressed).
  void wrs(std::ostream& out, int kind);

 private:
  // A setter's work: sets a header value, returns the object.
  template <class T>
  ddf& set(T& field, const T& value) {
    field = value;
    return *this;
  }
};

#endif  // TARVEX_DATASET_DDF_H
