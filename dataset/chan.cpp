// The channel store: a channel's header values and its "[channel]" section,
// its data file, and where samples go (append, positioned rewrite, flush).
// The conversion of samples to and from their stored bytes is in
// sample_codec.cpp.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "dataset/ddf.h"
#include "dataset/header_text.h"
#include "dataset/place.h"

const char* const chan::cod[ddf_code::known_count] = {"u2", "u3", "u4", "f4", "txt"};
const int chan::lSize[ddf_code::binary_count] = {2, 3, 4, 4};
const double chan::wBase[ddf_code::binary_count] = {32767.5, 8388607.5, 2147483647.5, 0};
const double chan::rBase[ddf_code::binary_count] = {32767, 8388607, 2147483647, 0};
const std::uint32_t chan::tValid[ddf_code::integer_count] = {0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
const std::ios_base::openmode chan::opm[ddf_mode::count] = {
    std::ios_base::in | std::ios_base::binary,
    std::ios_base::in | std::ios_base::out | std::ios_base::binary,
    std::ios_base::in | std::ios_base::out | std::ios_base::binary | std::ios_base::trunc};

// ---------------------------------------------------------------- construction

chan::chan(const std::string& basename, int channel_, int code_, int offset_, int mode_)
    : mode(mode_) {
  init();
  offset = offset_;
  channel = channel_;
  code = code_;
  path = ddf_place::data_file(basename, channel);
  status = ddf_status::data_file_not_opened;
}

chan::chan(const std::string& basename, const chan& tmpl, int mode_, int channel_)
    : path(),
      code(tmpl.code),
      offset(0),
      length(0),
      scale(tmpl.scale),
      sensitivity(tmpl.sensitivity),
      base(tmpl.base),
      delay(tmpl.delay),
      channel(channel_ < 0 ? tmpl.channel : channel_),
      name(tmpl.name),
      unit(tmpl.unit),
      rotation(tmpl.rotation),
      comment(tmpl.comment),
      status(ddf_status::data_file_not_opened),
      mode(mode_),
      position(0) {
  path = ddf_place::data_file(basename, channel);
}

chan::chan(std::istream& in, const std::string& dir, int mode_) : mode(mode_) {
  init(in, dir);
}

// The stream is closed here, while the buffer it writes through still exists.
chan::~chan() {
  stream.close();
}

void chan::init() {
  path.clear();
  code = ddf_code::none;
  offset = 0;
  length = 0;
  scale = 1.0;
  sensitivity = 1.0;
  base = 0.0;
  delay = DT::time();
  channel = no_number;
  name.clear();
  unit.clear();
  rotation = 0.0;
  comment.clear();
  status = ddf_status::reset;
  position = 0;
}

// ---------------------------------------------------------------- the "[channel]" section

int chan::init(std::istream& in, const std::string& dir) {
  init();
  std::string file;
  std::string codename;
  const int r = ddf_text::chan_entries(*this, codename, file).read(in);
  status = ddf_status::unreadable_channel_entries;
  if (r != ddf_entries::complete) return r;
  // Length() is offset + length: a channel whose end does not fit an int
  // cannot describe its data file.
  const std::int64_t end = static_cast<std::int64_t>(offset) + length;
  if (end > std::numeric_limits<int>::max() || end < std::numeric_limits<int>::min())
    return ddf_entries::bad_value;
  int found = ddf_code::none;
  for (int i = 0; i < ddf_code::known_count && found < 0; ++i)
    if (codename == cod[i]) found = i;
  if (found < 0) {
    status = ddf_status::unknown_code_name;
    return ddf_entries::unknown_code;
  }
  // The data file lies in the header's own folder: a plain name, never a
  // path that leads elsewhere.
  if (file == "." || file == ".." || file.find_first_of("/\\") != std::string::npos) {
    status = ddf_status::data_file_outside;
    path = file;  // the entry as given, for the message
    return ddf_entries::bad_value;
  }
  path = dir + file;
  code = found;
  status = ddf_status::data_file_not_opened;
  return ddf_entries::complete;
}

void chan::wrs(std::ostream& out) {
  std::string codename = ddf_code::is_known(code) ? cod[code] : "***";
  std::string file = common_errors::strfile(path);
  out << "[channel]\n";
  ddf_text::chan_entries(*this, codename, file).write(out);
}

// ---------------------------------------------------------------- the data file

void chan::openstream(std::ios_base::openmode how) {
  stream.open(path, how);
  filepos = -1;
}

int chan::open() {
  if (status != ddf_status::data_file_not_opened) {
    status = ddf_status::open_refused;
    return status;
  }
  openstream(opm[mode]);
  if (stream.fail() && mode == ddf_mode::update) {
    // Nothing to update: create the file.
    stream.close();
    stream.clear();
    mode = ddf_mode::create;
    openstream(opm[ddf_mode::create]);
  }
  if (stream.fail()) {
    status = open_fault();
    stream.clear();
  } else {
    status = ddf_status::ready;
    position = 0;
  }
  return status;
}

int chan::errase(int offset_) {
  if (mode == ddf_mode::read) {
    status = ddf_status::errase_read_only;
    return status;
  }
  offset = offset_;
  length = 0;
  position = 0;
  stream.close();
  stream.clear();
  mode = ddf_mode::create;
  openstream(opm[ddf_mode::create]);
  status = stream.fail() ? ddf_status::data_file_open_failed : ddf_status::ready;
  return status;
}

int chan::flush() {
  if (stream.is_open()) {
    stream.flush();
    if (stream.fail()) {
      status = ddf_status::data_write_failed;
      filepos = -1;
    }
  }
  return status;
}

void chan::seek() {
  // In 64 bits: a data file may exceed 2 GiB.
  const std::int64_t target =
      (static_cast<std::int64_t>(position) - offset) * static_cast<std::int64_t>(lSize[code]);
  if (filepos == target) return;  // a seekp would flush the stream's buffer for nothing
  stream.seekp(static_cast<std::streamoff>(target));
  filepos = stream.fail() ? -1 : target;
}

void chan::put(const unsigned char* bytes, int n) {
  stream.write(reinterpret_cast<const char*>(bytes), n);
  if (stream.fail())
    filepos = -1;
  else
    filepos += n;
}

// ---------------------------------------------------------------- where samples go

template <class T>
int chan::write(int count, const T* values) {
  if (status > 0 || count <= 0) return status;
  if (status == ddf_status::data_file_not_opened) open();
  position = offset + length;
  if (status <= 0) wri(count, values);
  if (status == ddf_status::ready) length += count;
  return status;
}

int chan::rewrite(int count, const double* values, int p) {
  if (status > 0) return status;
  position = p;
  int n = count;
  bool dropped = false;
  const std::int64_t before = static_cast<std::int64_t>(offset) - p;  // values before offset
  const std::int64_t k = std::min<std::int64_t>(before, n);
  if (k > 0) {
    values += k;
    position += static_cast<int>(k);
    n -= static_cast<int>(k);
    dropped = true;
  }
  if (n > 0) {
    if (status == ddf_status::data_file_not_opened) {
      const int keep = position;
      open();
      position = keep;
    }
    const int gap = position - (offset + length);
    if (gap > 0) {
      position = offset + length;
      if (status <= 0) wri(gap);
      position += gap;
    }
    if (status <= 0) wri(n, values);
    position += n;
    if (position - offset > length) length = position - offset;
  }
  if (dropped && status == ddf_status::ready) status = ddf_status::values_dropped;
  return status;
}

// The element type used in this system.
template int chan::write<double>(int, const double*);
