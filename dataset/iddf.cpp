// The dataset header object: opening and reading an existing header, the
// header defaults, copying a header from a template, the channel list.
#include <algorithm>
#include <memory>
#include <string>

#include "dataset/ddf.h"
#include "dataset/header_text.h"

const std::string iddf::ext = ".ddf";
// Indexed by ddf_kind; each identification is type_id_bytes long and is compared with the first
// bytes of a header file.
const std::string iddf::ddf_type_id[ddf_kind::count] = {"#ddfTXT0", "#ddfBZ20"};

namespace {
constexpr int type_id_bytes = 8;  // the length of a type identification
// The header defaults.
constexpr int default_version = 100;
const char* const default_date = "1 jan 2000 0:0:0";
constexpr long long default_sampling = DT::second;
}  // namespace

iddf::iddf()
    : status(ddf_status::closed),
      error(0),
      mode(ddf_mode::read),
      length(0),
      version(default_version) {}

// Delegates to the default constructor so every member is set before open runs; a failed open
// leaves its failure in status.
iddf::iddf(const std::string& path) : iddf() {
  open(path);
}

iddf::~iddf() {
  close();
}

bool iddf::open(const std::string& path) {
  if (status != ddf_status::closed) close();
  ddffile(path);
  mode = ddf_mode::read;
  // The argument is the status to take when the header turns out to be compressed; only text
  // headers are read here.
  return readheader(ddf_status::compressed_header);
}

bool iddf::readheader(int compressed) {
  ddf_io::file_stream in;
  in.open(basename + ext, std::ios_base::in | std::ios_base::binary);
  // Set here so that a failed open reports its errno.
  error = in.error();
  if (!in) {
    status = in.irregular_file() ? ddf_status::header_not_regular : ddf_status::header_open_failed;
    return false;
  }
  char id[type_id_bytes];
  in.read(id, type_id_bytes);
  // Fewer bytes than a type identification: no type can be told.
  if (in.gcount() < type_id_bytes) {
    status = ddf_status::header_too_short;
  } else {
    const std::string got(id, type_id_bytes);
    // A compressed header is recognised but not read: status becomes the value passed in.
    if (got == ddf_type_id[ddf_kind::compressed])
      status = compressed;
    else if (got != ddf_type_id[ddf_kind::text])
      status = ddf_status::unknown_header_type;
    else
      init(in);
  }
  error = in.error();  // a read that failed ended the header early
  return status == ddf_status::ready;
}

void iddf::close() {
  clear_chans();
}

void iddf::clear_chans() {
  while (!chans.empty()) chans.pop_back();  // last to first
  status = ddf_status::closed;
  error = 0;
  entry.clear();
}

void iddf::init() {
  status = ddf_status::reset;
  error = 0;
  entry.clear();
  length = 0;
  version = default_version;
  comment.clear();
  site.clear();
  latitude.clear();
  longitude.clear();
  height.clear();
  date.set(default_date);
  sampling = DT::time(default_sampling);
}

void iddf::init(std::istream& in) {
  init();
  std::string file;
  int count = 0;
  // The table binds the header's own members plus count and file, and reading fills them in place.
  ddf_text::entry_table entries = ddf_text::info_entries(*this, count, file);
  // The header's folder, passed to each channel for its data file.
  const std::string dir = common_errors::strpath(basename);

  // The outcome of the sections read so far: 0 go on, 1 the end line, -1 a fault.
  int r = 0;
  while (r == 0) {
    // rds gives the lowercased first letter of the section name, ' ' for the end line "[]" and 0
    // on bad input. Only that letter counts, so "[Channel]" and "[c]" are both channel sections.
    switch (rds(in)) {
      case 'i':
        // The loop goes on only while read returns 0; any other result stays in r, and anything
        // but 1 later marks the header damaged.
        r = entries.read(in);
        break;
      case 'c': {
        // Checked before the channel is parsed; every channel read so far is dropped.
        if (chans.size() >= static_cast<std::size_t>(max_channels)) {
          chans.clear();
          status = ddf_status::too_many_channels;
          return;
        }
        auto c = std::make_unique<chan>(in, dir, mode);
        if (c->status == ddf_status::data_file_outside) {
          // Refused as a whole: no channel of it can be read.
          chans.clear();
          status = ddf_status::data_file_outside;
          entry = c->path;
          return;
        }
        // A positive channel status ends the reading; that channel is discarded.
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
    status = ddf_status::header_damaged;
    return;
  }
  // The header's file entry must name its own file: a header at data/run7.ddf must hold
  // file{run7}.
  if (file != common_errors::strfile(basename)) {
    status = ddf_status::header_file_mismatch;
    return;
  }
  if (static_cast<long long>(sampling) == 0) {
    status = ddf_status::zero_sampling;
    return;
  }
  length = 0;
  for (std::size_t i = 0; i < chans.size(); ++i)
    length = i == 0 ? chans[i]->Length() : std::max(length, chans[i]->Length());
  status = ddf_status::ready;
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
  // Each channel of from is appended, after any channels already held, as a new chan for this
  // basename built with chan::no_number.
  if (withChannels)
    for (const auto& c : from.chans)
      chans.push_back(std::make_unique<chan>(basename, *c, mode, chan::no_number));
  status = ddf_status::ready;
  error = 0;
}

void iddf::ddffile(const std::string& path) {
  const std::ptrdiff_t n =
      static_cast<std::ptrdiff_t>(path.size()) - static_cast<std::ptrdiff_t>(ext.size());
  // n > 0 requires a name before the extension, so ".ddf" alone stays the whole basename. The case
  // of the extension is ignored: "Run7.DDF" gives "Run7".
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

int iddf::lchan(int channel) const {
  // The search runs from the last channel, so with duplicate numbers the last index is returned.
  for (int i = Channels() - 1; i >= 0; --i)
    if (chans[static_cast<std::size_t>(i)]->channel == channel) return i;
  return -1;
}
