// The dataset writer: starting, opening for update and closing datasets,
// adding and removing channels, routing sample writes, writing the header.
#include "dataset/ddf.h"

#include <memory>
#include <string>

#include "dataset/header_text.h"

namespace {

// Closes the open dataset of d (its header is written); channels that the
// close does not release (an error status, or a failed close) are released
// here, without a header, never carried over into the next dataset.
void close_and_release(ddf& d) {
  if (d.status != ddf_status::closed) d.close(ddf_kind::text);
  if (d.status != ddf_status::closed) d.clear_chans();
}

// The dataset's status after op on its channel with that number: op's
// result, or no_such_channel when there is none.
template <class Op>
int on_channel(ddf& d, int channel, Op op) {
  if (d.status > 0) return d.status;
  const int i = d.lchan(channel);
  if (i < 0) {
    d.status = ddf_status::no_such_channel;
    return d.status;
  }
  chan& c = *d.chans[static_cast<std::size_t>(i)];
  d.status = op(c);
  if (d.status > 0) d.error = c.Error();
  return d.status;
}

// Writes out and closes the data file of a channel; false (with status 14,
// data_write_failed) when either fails.
bool finish(chan& c) {
  if (c.flush() == ddf_status::data_write_failed) return false;
  if (!c.stream.is_open()) return true;
  c.stream.close();
  if (!c.stream.fail()) return true;
  c.status = ddf_status::data_write_failed;
  return false;
}

}  // namespace

ddf::~ddf() {
  close(ddf_kind::text);
  clear_chans();
}

bool ddf::create(const std::string& name) {
  close_and_release(*this);
  mode = ddf_mode::create;
  init();
  basename = name;
  status = ddf_status::ready;
  return true;
}

bool ddf::create(const std::string& name, const iddf& tmpl, bool withChannels) {
  if (status != ddf_status::closed) close(ddf_kind::text);
  mode = ddf_mode::create;
  if (tmpl.status <= 0 && status == ddf_status::closed)
    init(name, tmpl, withChannels);
  else
    status = ddf_status::template_unusable;
  if (status == ddf_status::template_unusable) error = 0;
  return status == ddf_status::ready;
}

bool ddf::create(const std::string& name, const std::string& templateName, bool withChannels) {
  const iddf tmpl(templateName);
  if (tmpl.status != ddf_status::ready) return false;  // an unreadable template changes nothing
  create(name, tmpl, withChannels);
  return status == ddf_status::ready;
}

bool ddf::open(const std::string& name) {
  close_and_release(*this);
  ddffile(name);
  mode = ddf_mode::update;
  return readheader(ddf_status::compressed_update);
}

chan* ddf::add(int channel, int code, int offset) {
  if (status > 0) return nullptr;
  if (lchan(channel) >= 0) {
    status = ddf_status::channel_exists;
    return nullptr;
  }
  chans.push_back(std::make_unique<chan>(basename, channel, code, offset, mode));
  return chans.back().get();
}

chan* ddf::add(const chan* tmpl, int channel) {
  if (status > 0 || tmpl == nullptr) return nullptr;
  if (lchan(channel < 0 ? tmpl->channel : channel) >= 0) {
    status = ddf_status::channel_exists;
    return nullptr;
  }
  chans.push_back(std::make_unique<chan>(basename, *tmpl, mode, channel));
  return chans.back().get();
}

bool ddf::remove(int channel) {
  if (status > 0) return false;
  const int i = lchan(channel);
  if (i < 0) {
    status = ddf_status::no_channel_removed;
    return false;
  }
  chans.erase(chans.begin() + i);
  return status == ddf_status::ready;
}

int ddf::write(int channel, int count, const double* values) {
  return on_channel(*this, channel, [&](chan& c) { return c.write(count, values); });
}

int ddf::rewrite(int channel, int count, const double* values, int position) {
  return on_channel(*this, channel, [&](chan& c) { return c.rewrite(count, values, position); });
}

bool ddf::close(int kind) {
  if (status > 0) return status == ddf_status::closed;
  if (kind == ddf_kind::text) {
    // A header must never describe samples that did not reach their files.
    bool finished = true;
    for (const auto& c : chans) {
      if (finish(*c)) continue;
      if (finished) error = c->Error();
      finished = false;
    }
    if (!finished) {
      status = ddf_status::data_write_failed;
      return false;
    }
    ddf_io::file_stream out;
    out.open(basename + ext, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
    if (out) wrs(out, ddf_kind::text);
    out.close();
    if (out.fail()) {
      status = ddf_status::header_write_failed;
      error = out.error();
      return false;
    }
    clear_chans();
  } else if (kind == ddf_kind::compressed) {
    status = ddf_status::compressed_header;
  } else {
    status = ddf_status::unknown_header_type;
  }
  return status == ddf_status::closed;
}

void ddf::wrs(std::ostream& out, int kind) {
  if (kind < 0 || kind >= ddf_kind::count) return;
  int count = Channels();
  std::string file = common_errors::strfile(basename);
  out << ddf_type_id[kind] << "\n[info]\n";
  ddf_text::info_entries(*this, count, file).write(out);
  for (const auto& c : chans) c->wrs(out);
  out << "[]\n";
}
