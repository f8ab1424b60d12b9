#include "dataset/ddf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "datetime/ascii.h"

namespace {

// Position just past the last separator at or after the drive prefix "C:".
std::size_t namestart(const std::string& path) {
  const std::size_t start = (path.size() >= 2 && path[1] == ':') ? 2 : 0;
  std::size_t k = start;
  for (std::size_t i = start; i < path.size(); ++i)
    if (path[i] == '/' || path[i] == '\\') k = i + 1;
  return k;
}

// After a number, date or span: skips white space; the first other character
// is consumed and must be the terminator, with the stream still good.
bool closes(std::ifstream& in, char terminator) {
  int c = in.get();
  while (in.good() && ascii::is_space(static_cast<char>(c))) c = in.get();
  return in.good() && c == terminator;
}

bool readvalue(std::ifstream& in, int& v, char terminator, bool) {
  in >> v;
  return closes(in, terminator);
}

bool readvalue(std::ifstream& in, double& v, char terminator, bool) {
  in >> v;
  return closes(in, terminator);
}

bool readvalue(std::ifstream& in, DT::date& v, char terminator, bool) {
  DT::operator>>(in, v);
  return closes(in, terminator);
}

bool readvalue(std::ifstream& in, DT::time& v, char terminator, bool) {
  DT::operator>>(in, v);
  return closes(in, terminator);
}

// A text up to the terminator; a doubled terminator stands for one. Verbatim
// texts keep every character; others drop leading and trailing white space
// and turn every inner run of it into one blank.
bool readvalue(std::ifstream& in, std::string& v, char terminator, bool verbatim) {
  v.clear();
  bool lastws = true;  // the last kept character was white space (or none was kept)
  for (;;) {
    const int c = in.get();
    if (!in.good()) break;
    if (c == terminator) {
      if (in.peek() != terminator) break;
      in.get();
    }
    if (verbatim) {
      v += static_cast<char>(c);
    } else if (!ascii::is_space(static_cast<char>(c))) {
      v += static_cast<char>(c);
      lastws = false;
    } else if (!lastws) {
      v += ' ';
      lastws = true;
    }
  }
  if (!verbatim && !v.empty() && lastws) v.pop_back();
  return !in.fail();  // eof alone comes from the look-ahead after the last terminator
}

// The text of a value, as the stream's default formatting gives it.
std::string totext(int v) {
  return std::to_string(v);
}
std::string totext(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);  // precision 6, general: the stream default
  return buf;
}
std::string totext(const std::string& v) {
  return v;
}
std::string totext(const DT::date& v) {
  return v.getstr(6);
}
std::string totext(const DT::time& v) {
  return v.get();
}

// Samples are converted into a stack block of this many bytes before they go
// to the stream. It divides by 2, 3 and 4 and stays below the 1 KiB above
// which libstdc++'s filebuf hands a write straight to the system, so blocks
// are gathered in the stream's own (large) buffer.
constexpr int blockbytes = 960;
// The data file's stream buffer: a day of "f4" samples takes a handful of writes.
constexpr std::size_t filebufbytes = 64 * 1024;

// Little-endian bytes of a stored sample.
inline void putle(unsigned char* out, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A stored sample from its little-endian bytes.
inline std::uint32_t getle(const unsigned char* in, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return v;
}

inline float fromBits(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

inline std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

// ---------------------------------------------------------------- path helpers

std::string common_errors::strfile(const std::string& path) {
  const std::size_t k = namestart(path);
  return k < path.size() ? path.substr(k) : std::string();
}

std::string common_errors::strpath(const std::string& path) {
  const std::size_t k = namestart(path);
  return k > 0 ? path.substr(0, k) : std::string();
}

// ---------------------------------------------------------------- header fields

template <class T>
bool val<T>::set(std::ifstream& in, char terminator) {
  const bool ok = readvalue(in, variable, terminator, isast());
  state = ok ? 1 : -2;
  return ok;
}

template <class T>
const std::string& val<T>::get() {
  if (state < 0)
    text.clear();
  else
    text = totext(variable);
  return text;
}

template class val<int>;
template class val<double>;
template class val<std::string>;
template class val<DT::date>;
template class val<DT::time>;

std::ifstream& operator>>(std::ifstream& in, basic_val& field) {
  field.set(in, '}');
  return in;
}

std::ostream& operator<<(std::ostream& out, const wrstr& w) {
  const std::string& s = w.s;
  std::size_t from = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '}') continue;
    out.write(s.data() + from, static_cast<std::streamsize>(i + 1 - from));
    from = i;  // the '}' goes out once more with the next piece
  }
  out.write(s.data() + from, static_cast<std::streamsize>(s.size() - from));
  return out;
}

namespace {
// Every character up to, not including, the next '}'. Where the input ends
// first, the end marker taken joins the text, which no parser accepts.
std::string bracetext(std::istream& in) {
  std::string text;
  while (in.good() && in.peek() != '}') text += static_cast<char>(in.get());
  return text;
}
}  // namespace

std::istream& DT::operator>>(std::istream& in, date& d) {
  if (!d.set(bracetext(in))) in.clear(std::ios_base::badbit);
  return in;
}

std::istream& DT::operator>>(std::istream& in, time& t) {
  if (!t.set(bracetext(in))) in.clear(std::ios_base::badbit);
  return in;
}

std::ostream& DT::operator<<(std::ostream& out, const date& d) {
  return out << d.getstr(6);
}

std::ostream& DT::operator<<(std::ostream& out, const time& t) {
  return out << t.get();
}

// ---------------------------------------------------------------- channel store

const char* const chan::cod[5] = {"u2", "u3", "u4", "f4", "txt"};
const int chan::lSize[4] = {2, 3, 4, 4};
const double chan::wBase[4] = {32767.5, 8388607.5, 2147483647.5, 0};
const double chan::rBase[4] = {32767, 8388607, 2147483647, 0};
const std::uint32_t chan::tValid[3] = {0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
const std::ios_base::openmode chan::opm[3] = {
    std::ios_base::in | std::ios_base::binary,
    std::ios_base::in | std::ios_base::out | std::ios_base::binary,
    std::ios_base::in | std::ios_base::out | std::ios_base::binary | std::ios_base::trunc};

chan::chan(const std::string& basename, int channel_, int code_, int offset_, int mode_)
    : mode(mode_) {
  init();
  offset = offset_;
  channel = channel_;
  code = code_;
  path = basename + "." + std::to_string(channel);
  status = -8;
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
      status(-8),
      mode(mode_),
      position(0) {
  path = basename + "." + std::to_string(channel);
}

chan::chan(std::ifstream& in, const std::string& dir, int mode_) : mode(mode_) {
  init(in, dir);
}

// The stream is closed here, while the buffer it writes through still exists.
chan::~chan() {
  stream.close();
}

void chan::init() {
  path.clear();
  code = -1;
  offset = 0;
  length = 0;
  scale = 1.0;
  sensitivity = 1.0;
  base = 0.0;
  delay = DT::time();
  channel = -1;
  name.clear();
  unit.clear();
  rotation = 0.0;
  comment.clear();
  status = 15;
  position = 0;
}

int chan::init(std::ifstream& in, const std::string& dir) {
  init();
  std::string file;
  std::string codename;
  val<int> voffset(offset, "offset", -1);
  val<int> vlength(length, "length", -1);
  val<int> vchannel(channel, "channel", -1);
  val<std::string> vfile(file, "file", -1);
  val<std::string> vname(name, "name", -1);
  val<std::string> vunit(unit, "unit", -1);
  val<std::string> vcomment(comment, "comment*", -1);
  val<std::string> vcode(codename, "code", -1);
  val<double> vscale(scale, "scale", -1);
  val<double> vsensitivity(sensitivity, "sensitivity", -1);
  val<double> vbase(base, "base", -1);
  val<double> vrotation(rotation, "rotation", -1);
  val<DT::time> vdelay(delay, "delay", -1);
  basic_val* table[13] = {&voffset, &vlength, &vchannel,     &vfile, &vname,     &vunit, &vcomment,
                          &vcode,   &vscale,  &vsensitivity, &vbase, &vrotation, &vdelay};
  const int r = iddf::rdkey(13, table, in);
  status = 21;
  if (r != 0) return r;
  // Length() is offset + length: a channel whose end does not fit an int
  // cannot describe its data file.
  const std::int64_t end = static_cast<std::int64_t>(offset) + length;
  if (end > std::numeric_limits<int>::max() || end < std::numeric_limits<int>::min()) return -4;
  int found = -1;
  for (int i = 0; i < 5 && found < 0; ++i)
    if (codename == cod[i]) found = i;
  if (found < 0) {
    status = 22;
    return -5;
  }
  path = dir + file;
  code = found;
  status = -8;
  return 0;
}

void chan::openstream(std::ios_base::openmode how) {
  if (!iobuf) iobuf = std::make_unique<char[]>(filebufbytes);
  // The buffer must be given before the file is opened.
  stream.rdbuf()->pubsetbuf(iobuf.get(), static_cast<std::streamsize>(filebufbytes));
  stream.open(path, how);
  filepos = -1;
}

int chan::open() {
  if (status != -8) {
    status = 10;
    return status;
  }
  openstream(opm[mode]);
  if (stream.fail() && mode == 1) {
    // Nothing to update: create the file.
    stream.close();
    stream.clear();
    mode = 2;
    openstream(opm[2]);
  }
  if (stream.fail()) {
    status = 9;
    stream.clear();
  } else {
    status = 0;
    position = 0;
  }
  return status;
}

int chan::errase(int offset_) {
  if (mode == 0) {
    status = 25;
    return status;
  }
  offset = offset_;
  length = 0;
  position = 0;
  stream.close();
  stream.clear();
  mode = 2;
  openstream(opm[2]);
  status = stream.fail() ? 9 : 0;
  return status;
}

template <class T>
int chan::write(int count, const T* values) {
  if (status > 0 || count <= 0) return status;
  if (status == -8) open();
  position = offset + length;
  if (status <= 0) wri(count, values);
  if (status == 0) length += count;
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
    if (status == -8) {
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
  if (dropped && status == 0) status = -13;
  return status;
}

int chan::flush() {
  if (stream.is_open()) {
    stream.flush();
    if (stream.fail()) {
      status = 14;
      filepos = -1;
    }
  }
  return status;
}

int chan::read(int count, double* values, int p) {
  if (count <= 0) return status;
  const double undef = UNDEF::undef();
  std::fill(values, values + count, undef);
  if (status > 0) return status;
  // The requested indices that lie in the stored stretch, in 64 bits.
  const std::int64_t lo = std::max<std::int64_t>(p, offset);
  const std::int64_t hi = std::min<std::int64_t>(static_cast<std::int64_t>(p) + count,
                                                 static_cast<std::int64_t>(offset) + length);
  if (lo >= hi) return status;
  if (code < 0 || code > 3) {
    status = 11;
    return status;
  }
  if (status == -8) {
    // Not open(): its fallback would create the file of a channel in update.
    openstream(opm[mode == 0 ? 0 : 1]);
    if (stream.fail()) {
      stream.clear();
      status = 9;
      return status;
    }
    status = 0;
    position = 0;
  }
  const int width = lSize[code];
  // seekg also hands samples still buffered for writing to the file first.
  stream.seekg(static_cast<std::streamoff>((lo - offset) * width));
  filepos = -1;  // the next write seeks again
  const double ss = scale * sensitivity;
  const double rb = rBase[code];
  const std::uint32_t marker = code == 3 ? bits(UNDEF::Undef) : tValid[code];
  unsigned char block[blockbytes];
  const int per = blockbytes / width;
  double* out = values + (lo - p);
  std::int64_t left = hi - lo;
  while (left > 0) {
    const int want = static_cast<int>(std::min<std::int64_t>(left, per));
    // A stream that failed (a seek, say) reads nothing and counts 0.
    stream.read(reinterpret_cast<char*>(block), want * width);
    const int got = static_cast<int>(stream.gcount()) / width;
    for (int i = 0; i < got; ++i) {
      const std::uint32_t u = getle(block + i * width, width);
      if (u == marker) continue;  // stays undef
      const double v = code == 3 ? static_cast<double>(fromBits(u)) * ss + base
                                 : (static_cast<double>(u) - rb) * ss + base;
      if (UNDEF::isValid(v)) out[i] = v;
    }
    if (got < want) {
      status = stream.eof() && !stream.bad() ? 26 : 27;
      stream.clear();
      break;
    }
    out += want;
    left -= want;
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

void chan::wri(int count) {
  if (code < 0 || code > 3) {
    status = 11;
    return;
  }
  seek();
  const int width = lSize[code];
  const std::uint32_t marker = code == 3 ? bits(UNDEF::Undef) : tValid[code];
  unsigned char block[blockbytes];
  const int per = blockbytes / width;
  for (int i = 0; i < std::min(count, per); ++i) putle(block + i * width, marker, width);
  while (count > 0 && stream.good()) {
    const int m = std::min(count, per);
    put(block, m * width);
    count -= m;
  }
  status = stream.fail() ? 14 : 0;
}

template <class T>
void chan::wri(int count, const T* values) {
  if (code < 0 || code > 3) {
    status = 11;
    return;
  }
  seek();
  if (code == 3)
    Wri<float>(count, values);
  else
    Wri<std::uint32_t>(count, values);
  status = stream.fail() ? 14 : 0;
}

template <>
std::uint32_t chan::undef<std::uint32_t>() const {
  return tValid[code];
}

template <>
float chan::undef<float>() const {
  return UNDEF::Undef;
}

template <>
std::uint32_t chan::getValid<std::uint32_t>(const double& x) const {
  if (x >= 0 && x < static_cast<double>(tValid[code])) return static_cast<std::uint32_t>(x);
  return tValid[code];  // negative, too large, NaN
}

template <>
float chan::getValid<float>(const double& x) const {
  if (x <= static_cast<double>(UNDEF::maxValid)) return static_cast<float>(x);
  return UNDEF::Undef;  // too large, NaN
}

template <class S, class T>
void chan::Wri(int count, const T* values) {
  // An "f4" sample has 4 bytes: with the width known here the byte loop of
  // putle unrolls, which halves the cost of a sample.
  const int width = std::is_same<S, float>::value ? 4 : lSize[code];
  const double ss = scale * sensitivity;
  const double wb = wBase[code];
  unsigned char block[blockbytes];
  const int per = blockbytes / width;
  while (count > 0 && stream.good()) {
    const int m = std::min(count, per);
    for (int i = 0; i < m; ++i) {
      const double v = static_cast<double>(values[i]);
      S s;
      if (!UNDEF::isValid(v))
        s = undef<S>();
      else
        s = getValid<S>((v - base) / ss + wb);
      std::uint32_t u;
      if constexpr (std::is_same<S, float>::value)
        u = bits(s);
      else
        u = s;
      putle(block + i * width, u, width);
    }
    put(block, m * width);
    values += m;
    count -= m;
  }
}

void chan::wrs(std::ofstream& out) {
  out << "[channel]\n";
  out << " offset{" << offset << "}\n";
  out << " length{" << length << "}\n";
  out << " channel{" << channel << "}\n";
  out << " name{" << wrstr(name) << "}\n";
  out << " unit{" << wrstr(unit) << "}\n";
  out << " sensitivity{" << sensitivity << "}\n";
  out << " scale{" << scale << "}\n";
  out << " base{" << base << "}\n";
  out << " rotation{" << rotation << "}\n";
  out << " delay{" << delay.get() << "}\n";
  out << " code{" << (code >= 0 && code <= 4 ? cod[code] : "***") << "}\n";
  out << " comment*{" << wrstr(comment) << "}\n";
  const std::string file = common_errors::strfile(path);
  out << " file{" << wrstr(file) << "}\n";
}

// ---------------------------------------------------------------- header object

const std::string iddf::ext = ".ddf";
const std::string iddf::ddf_type_id[2] = {"#ddfTXT0", "#ddfBZ20"};

iddf::iddf() : status(1), mode(0), length(0), version(100) {}

iddf::iddf(const std::string& path) : iddf() {
  open(path);
}

iddf::~iddf() {
  close();
}

bool iddf::open(const std::string& path) {
  if (status != 1) close();
  ddffile(path);
  mode = 0;
  return readheader(5);
}

bool iddf::readheader(int compressed) {
  std::ifstream in(basename + ext, std::ios_base::in | std::ios_base::binary);
  if (!in) {
    status = 3;
    return false;
  }
  char id[8];
  in.read(id, 8);
  if (in.gcount() < 8) {
    status = 4;
  } else {
    const std::string got(id, 8);
    if (got == ddf_type_id[1])
      status = compressed;
    else if (got != ddf_type_id[0])
      status = 6;
    else
      init(in);
  }
  return status == 0;
}

void iddf::close() {
  clear_chans();
}

void iddf::clear_chans() {
  while (!chans.empty()) chans.pop_back();  // last to first
  status = 1;
}

void iddf::init() {
  status = 15;
  length = 0;
  version = 100;
  comment.clear();
  site.clear();
  latitude.clear();
  longitude.clear();
  height.clear();
  date.set("1 jan 2000 0:0:0");
  sampling = DT::time(1000000);
}

void iddf::init(std::ifstream& in) {
  init();
  std::string file;
  int count = 0;
  val<int> vlength(length, "length", -1);
  val<int> vchannels(count, "channels", -1);
  val<int> vversion(version, "version", -1);
  val<std::string> vfile(file, "file", -1);
  val<DT::date> vdate(date, "date", -1);
  val<std::string> vcomment(comment, "comment*", -1);
  val<DT::time> vsampling(sampling, "sampling", -1);
  val<std::string> vlatitude(latitude, "latitude", -1);
  val<std::string> vlongitude(longitude, "longitude", -1);
  val<std::string> vheight(height, "height", -1);
  val<std::string> vsite(site, "site", -1);
  basic_val* table[11] = {&vlength,   &vchannels, &vversion,   &vfile,   &vdate, &vcomment,
                          &vsampling, &vlatitude, &vlongitude, &vheight, &vsite};
  const std::string dir = common_errors::strpath(basename);

  int r = 0;
  while (r == 0) {
    switch (rds(in)) {
      case 'i':
        r = rdkey(11, table, in);
        break;
      case 'c': {
        auto c = std::make_unique<chan>(in, dir, mode);
        if (c->status > 0)
          r = -1;
        else
          chans.push_back(std::move(c));
        break;
      }
      case ' ':
        r = 1;
        break;
      case 0:
        r = -1;
        break;
      default:  // an unknown section: passed over when it holds no entries
        break;
    }
  }
  if (r != 1) {
    status = 18;
    return;
  }
  if (file != common_errors::strfile(basename)) {
    status = 19;
    return;
  }
  if (static_cast<long long>(sampling) == 0) {
    status = 20;
    return;
  }
  length = 0;
  for (std::size_t i = 0; i < chans.size(); ++i)
    length = i == 0 ? chans[i]->Length() : std::max(length, chans[i]->Length());
  status = 0;
}

void iddf::init(const std::string& name, const iddf& from, bool withChannels) {
  length = from.length;
  version = from.version;
  comment = from.comment;
  date = from.date;
  sampling = from.sampling;
  site = from.site;
  latitude = from.latitude;
  longitude = from.longitude;
  height = from.height;
  basename = name;
  if (withChannels)
    for (const auto& c : from.chans)
      chans.push_back(std::make_unique<chan>(basename, *c, mode, -1));
  status = 0;
}

void iddf::ddffile(const std::string& path) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(path.size()) - 4;
  if (n > 0) {
    std::string tail = path.substr(static_cast<std::size_t>(n));
    for (char& c : tail) c = ascii::to_lower(c);
    if (tail == ext) {
      basename = path.substr(0, static_cast<std::size_t>(n));
      return;
    }
  }
  basename = path;
}

char iddf::rds(std::ifstream& in) {
  const int eof = std::char_traits<char>::eof();
  int c = in.get();
  while (c != eof && ascii::is_space(static_cast<char>(c))) c = in.get();
  if (c != '[') return 0;
  c = in.get();
  while (c != eof && ascii::is_space(static_cast<char>(c))) c = in.get();
  if (c == eof) return 0;
  const char kind = static_cast<char>(c);
  if (kind != ']') {
    while (c != eof && c != ']') c = in.get();
    if (c == eof) return 0;
  }
  return kind == ']' ? ' ' : ascii::to_lower(kind);
}

int iddf::rdkey(int n, basic_val** table, std::ifstream& in) {
  const int eof = std::char_traits<char>::eof();
  int result = 0;
  std::string key;
  while (result == 0) {
    while (ascii::is_space(static_cast<char>(in.peek()))) in.get();
    if (in.peek() == '[') break;  // left for the next section opening
    key.clear();
    int c = in.get();
    while (c != eof && ascii::is_alnum(static_cast<char>(c))) {
      key += static_cast<char>(c);
      c = in.get();
    }
    if (c == '*') {
      key += '*';
      c = in.get();
    }
    while (c != eof && ascii::is_space(static_cast<char>(c))) c = in.get();
    if (in.fail()) {
      result = -1;
    } else if (c != '{') {
      result = -2;
    } else {
      int i = 0;
      while (i < n && table[i]->key() != key) ++i;
      if (i == n) {
        result = -3;
      } else {
        in >> *table[i];
        if (in.fail()) result = -4;
      }
    }
  }
  return result;
}

int iddf::lchan(int channel) const {
  for (int i = Channels() - 1; i >= 0; --i)
    if (chans[static_cast<std::size_t>(i)]->channel == channel) return i;
  return -1;
}

// ---------------------------------------------------------------- dataset writer

ddf::~ddf() {
  close(0);
  clear_chans();
}

bool ddf::create(const std::string& name) {
  if (status != 1) close(0);
  // Channels of a dataset that could not be closed are not carried into this one.
  if (status != 1) clear_chans();
  mode = 2;
  init();
  basename = name;
  status = 0;
  return true;
}

bool ddf::create(const std::string& name, const iddf& tmpl, bool withChannels) {
  if (status != 1) close(0);
  mode = 2;
  if (tmpl.status <= 0 && status == 1)
    init(name, tmpl, withChannels);
  else
    status = 16;
  return status == 0;
}

bool ddf::create(const std::string& name, const std::string& templateName, bool withChannels) {
  const iddf tmpl(templateName);
  if (tmpl.status != 0) return false;  // an unreadable template changes nothing
  create(name, tmpl, withChannels);
  return status == 0;
}

bool ddf::open(const std::string& name) {
  if (status != 1) close(0);
  // Channels of a dataset that could not be closed are not carried into this one.
  if (status != 1) clear_chans();
  ddffile(name);
  mode = 1;
  return readheader(7);
}

chan* ddf::add(int channel, int code, int offset) {
  if (status > 0) return nullptr;
  if (lchan(channel) >= 0) {
    status = -23;
    return nullptr;
  }
  chans.push_back(std::make_unique<chan>(basename, channel, code, offset, mode));
  return chans.back().get();
}

chan* ddf::add(const chan* tmpl, int channel) {
  if (status > 0 || tmpl == nullptr) return nullptr;
  if (lchan(channel < 0 ? tmpl->channel : channel) >= 0) {
    status = -23;
    return nullptr;
  }
  chans.push_back(std::make_unique<chan>(basename, *tmpl, mode, channel));
  return chans.back().get();
}

bool ddf::remove(int channel) {
  if (status > 0) return false;
  const int i = lchan(channel);
  if (i < 0) {
    status = -24;
    return false;
  }
  chans.erase(chans.begin() + i);
  return status == 0;
}

int ddf::write(int channel, int count, const double* values) {
  if (status > 0) return status;
  const int i = lchan(channel);
  if (i < 0)
    status = 2;
  else
    status = chans[static_cast<std::size_t>(i)]->write(count, values);
  return status;
}

int ddf::rewrite(int channel, int count, const double* values, int position) {
  if (status > 0) return status;
  const int i = lchan(channel);
  if (i < 0)
    status = 2;
  else
    status = chans[static_cast<std::size_t>(i)]->rewrite(count, values, position);
  return status;
}

bool ddf::close(int kind) {
  if (status > 0) return status == 1;
  if (kind == 0) {
    // A header must never describe samples that did not reach the disk.
    bool flushed = true;
    for (const auto& c : chans)
      if (c->flush() == 14) flushed = false;
    if (!flushed) {
      status = 14;
      return false;
    }
    std::ofstream out(basename + ext,
                      std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
    if (!out) {
      status = 17;
      return false;
    }
    wrs(out, 0);
    bool ok = !out.fail();
    out.close();
    if (!ok || out.fail()) {
      status = 17;
      return false;
    }
    clear_chans();
  } else if (kind == 1) {
    status = 5;
  } else {
    status = 6;
  }
  return status == 1;
}

void ddf::wrs(std::ofstream& out, int kind) {
  if (kind < 0 || kind > 1) return;
  const int count = Channels();
  out << ddf_type_id[kind] << "\n[info]\n";
  out << " version{" << version << "}\n";
  out << " date{" << date.getstr(6) << "}\n";
  out << " sampling{" << sampling.get() << "}\n";
  out << " length{" << length << "}\n";
  out << " channels{" << count << "}\n";
  out << " site{" << wrstr(site) << "}\n";
  out << " latitude{" << wrstr(latitude) << "}\n";
  out << " longitude{" << wrstr(longitude) << "}\n";
  out << " height{" << wrstr(height) << "}\n";
  out << " comment*{" << wrstr(comment) << "}\n";
  const std::string file = common_errors::strfile(basename);
  out << " file{" << wrstr(file) << "}\n";
  for (const auto& c : chans) c->wrs(out);
  out << "[]\n";
}

// The element type used in this system.
template int chan::write<double>(int, const double*);
template void chan::wri<double>(int, const double*);
