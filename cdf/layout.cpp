#include "cdf/layout.h"

#include <cstdint>
#include <set>
#include <string_view>

#include "cdf/bytes.h"

namespace cdf::detail {

namespace {

// The file's head: CDF version 3, then "not compressed".
const std::uint32_t magic_v3 = 0xCDF30001;
const std::uint32_t magic_uncompressed = 0x0000FFFF;
const long long magic_size = 8;

// Record types.
enum record_type : std::int32_t {
  cdr_type = 1,
  gdr_type = 2,
  adr_type = 4,
  agredr_type = 5,  // entry of a global attribute
  vxr_type = 6,
  vvr_type = 7,
  zvdr_type = 8,
  azedr_type = 9,  // entry of a variable attribute for a zVariable
};

// Sizes of the records without their variable parts.
const long long cdr_size = 312;
const long long gdr_size = 84;
const long long adr_size = 324;
const long long aedr_size = 56;   // + the value
const long long zvdr_size = 344;  // 0 dimensions, no pad value
const long long vxr_size = 44;    // one entry
const long long vvr_head = 12;    // + the records

// CDR values. Version and release name the layout that is written (3.9);
// there is no library increment or identifier to name.
const std::int32_t version = 3;
const std::int32_t release = 9;
const std::int32_t increment = 0;
const std::int32_t identifier = 0;
const std::int32_t ibmpc_encoding = 6;  // little-endian IEEE
const std::int32_t row_major = 1;       // CDR flag bit 0
const std::int32_t single_file = 2;     // CDR flag bit 1
const char* const copyright = "Common Data Format (CDF) file written by tarvex";
const std::size_t copyright_size = 256;

// ADR scopes.
const std::int32_t global_scope = 1;
const std::int32_t variable_scope = 2;

const std::int32_t record_variance = 1;  // zVDR flag bit 0
const std::int32_t none = -1;            // "no entry", "no record", reserved -1 fields

// An internal record under construction: big-endian fields in order.
class record {
 public:
  record(long long size, record_type type) {
    be(size, 8);
    be(type, 4);
  }
  record& be(long long v, int bytes) {
    unsigned char b[8];
    put_be(b, static_cast<std::uint64_t>(v), bytes);
    s.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(bytes));
    return *this;
  }
  record& i4(long long v) { return be(v, 4); }
  record& i8(long long v) { return be(v, 8); }
  record& raw(std::string_view bytes) {
    s += bytes;
    return *this;
  }
  // A text in a field of `size` bytes, NUL padded.
  record& padded(std::string_view text, std::size_t size) {
    s += text;
    s.append(size - text.size(), '\0');
    return *this;
  }
  std::string take() { return std::move(s); }

 private:
  std::string s;
};

bool good_name(const std::string& name) {
  return !name.empty() && name.size() <= max_name && name.find('\0') == std::string::npos;
}

bool good_entry(const entry& e) {
  if (e.type != cdf_char && e.type != cdf_double && e.type != cdf_time_tt2000) return false;
  return e.elements > 0 && e.bytes.size() == static_cast<std::size_t>(e.elements) *
                                                 static_cast<std::size_t>(element_size(e.type));
}

// An attribute with its entries as they go into the file.
struct attribute {
  std::string name;
  bool global;
  std::vector<std::pair<std::int32_t, const entry*>> entries;  // (entry number, value)
};

// The attributes of c, numbered in order, or a status when c is faulty.
status attributes_of(const contents& c, std::vector<attribute>& out) {
  std::set<std::string> names;
  for (const global_attribute& g : c.globals) {
    if (!good_name(g.name) || !names.insert(g.name).second) return status::bad_name;
    attribute a{g.name, true, {}};
    for (const entry& e : g.entries) {
      if (!good_entry(e)) return status::bad_entry;
      a.entries.emplace_back(static_cast<std::int32_t>(a.entries.size()), &e);
    }
    out.push_back(std::move(a));
  }
  const std::size_t first_variable_attribute = out.size();
  std::set<std::string> variable_names;
  for (std::size_t v = 0; v < c.variables.size(); ++v) {
    const variable& var = c.variables[v];
    if (!good_name(var.name) || !variable_names.insert(var.name).second) return status::bad_name;
    if ((var.type != cdf_double && var.type != cdf_time_tt2000) || var.records < 0 ||
        var.records > max_records)
      return status::bad_variable;
    std::set<std::string> own;
    for (const variable_entry& ve : var.attributes) {
      if (!good_name(ve.attribute) || !own.insert(ve.attribute).second) return status::bad_name;
      if (!good_entry(ve.value)) return status::bad_entry;
      std::size_t a = first_variable_attribute;
      while (a < out.size() && out[a].name != ve.attribute) ++a;
      if (a == out.size()) {
        if (!names.insert(ve.attribute).second) return status::bad_name;  // a global one's name
        out.push_back(attribute{ve.attribute, false, {}});
      }
      out[a].entries.emplace_back(static_cast<std::int32_t>(v), &ve.value);
    }
  }
  return status::ok;
}

// Appends a record at `offset`, joining it to the last piece when it follows on.
void place(layout& l, long long offset, std::string bytes) {
  if (!l.pieces.empty()) {
    piece& last = l.pieces.back();
    if (last.offset + static_cast<long long>(last.bytes.size()) == offset) {
      last.bytes += bytes;
      return;
    }
  }
  l.pieces.push_back(piece{offset, std::move(bytes)});
}

}  // namespace

status lay_out(const contents& c, layout& out) {
  std::vector<attribute> attrs;
  if (const status s = attributes_of(c, attrs); s != status::ok) return s;
  const std::size_t vars = c.variables.size();

  // Offsets first: every record's place follows from the sizes.
  const long long cdr = magic_size;
  const long long gdr = cdr + cdr_size;
  long long at = gdr + gdr_size;
  std::vector<long long> adr(attrs.size());
  std::vector<std::vector<long long>> aedr(attrs.size());
  for (std::size_t a = 0; a < attrs.size(); ++a) {
    adr[a] = at;
    at += adr_size;
    for (const auto& e : attrs[a].entries) {
      aedr[a].push_back(at);
      at += aedr_size + static_cast<long long>(e.second->bytes.size());
    }
  }
  std::vector<long long> vdr(vars), vxr(vars, 0), vvr(vars, 0);
  out.spans.clear();
  for (std::size_t v = 0; v < vars; ++v) {
    const variable& var = c.variables[v];
    vdr[v] = at;
    at += zvdr_size;
    const long long data = static_cast<long long>(element_size(var.type)) * var.records;
    if (var.records > 0) {
      vxr[v] = at;
      at += vxr_size;
      vvr[v] = at;
      at += vvr_head + data;
    }
    out.spans.push_back(span{var.type, vvr[v] + vvr_head, var.records});
  }
  out.size = at;

  // Then the records, in file order.
  out.pieces.clear();
  unsigned char head[magic_size];
  put_be(head, magic_v3, 4);
  put_be(head + 4, magic_uncompressed, 4);
  place(out, 0, std::string(reinterpret_cast<const char*>(head), magic_size));
  place(out, cdr,
        record(cdr_size, cdr_type)
            .i8(gdr)
            .i4(version)
            .i4(release)
            .i4(ibmpc_encoding)
            .i4(row_major | single_file)
            .i4(0)
            .i4(0)
            .i4(increment)
            .i4(identifier)
            .i4(none)
            .padded(copyright, copyright_size)
            .take());
  place(out, gdr,
        record(gdr_size, gdr_type)
            .i8(0)                           // no rVariables
            .i8(vars > 0 ? vdr[0] : 0)       // zVDRhead
            .i8(attrs.empty() ? 0 : adr[0])  // ADRhead
            .i8(out.size)                    // eof
            .i4(0)                           // NrVars
            .i4(static_cast<long long>(attrs.size()))
            .i4(none)  // rMaxRec
            .i4(0)     // rNumDims
            .i4(static_cast<long long>(vars))
            .i8(0)  // UIRhead
            .i4(0)
            .i4(c.leap_seconds_last_updated)
            .i4(none)
            .take());
  for (std::size_t a = 0; a < attrs.size(); ++a) {
    const attribute& attr = attrs[a];
    const long long first = attr.entries.empty() ? 0 : aedr[a][0];
    const long long count = static_cast<long long>(attr.entries.size());
    const long long max_entry = attr.entries.empty() ? none : attr.entries.back().first;
    place(out, adr[a],
          record(adr_size, adr_type)
              .i8(a + 1 < attrs.size() ? adr[a + 1] : 0)
              .i8(attr.global ? first : 0)  // AgrEDRhead
              .i4(attr.global ? global_scope : variable_scope)
              .i4(static_cast<long long>(a))
              .i4(attr.global ? count : 0)  // NgrEntries
              .i4(attr.global ? max_entry : none)
              .i4(0)
              .i8(attr.global ? 0 : first)  // AzEDRhead
              .i4(attr.global ? 0 : count)  // NzEntries
              .i4(attr.global ? none : max_entry)
              .i4(none)
              .padded(attr.name, max_name)
              .take());
    for (std::size_t k = 0; k < attr.entries.size(); ++k) {
      const entry& e = *attr.entries[k].second;
      place(out, aedr[a][k],
            record(aedr_size + static_cast<long long>(e.bytes.size()),
                   attr.global ? agredr_type : azedr_type)
                .i8(k + 1 < attr.entries.size() ? aedr[a][k + 1] : 0)
                .i4(static_cast<long long>(a))
                .i4(e.type)
                .i4(attr.entries[k].first)
                .i4(e.elements)
                .i4(0)  // NumStrings
                .i4(0)
                .i4(0)
                .i4(none)
                .i4(none)
                .raw(e.bytes)
                .take());
    }
  }
  for (std::size_t v = 0; v < vars; ++v) {
    const variable& var = c.variables[v];
    place(out, vdr[v],
          record(zvdr_size, zvdr_type)
              .i8(v + 1 < vars ? vdr[v + 1] : 0)
              .i4(var.type)
              .i4(var.records - 1)  // MaxRec: -1 without records
              .i8(vxr[v])           // VXRhead
              .i8(vxr[v])           // VXRtail
              .i4(record_variance)
              .i4(0)  // SRecords
              .i4(0)
              .i4(none)
              .i4(none)
              .i4(1)  // NumElems
              .i4(static_cast<long long>(v))
              .i8(none)  // CPRorSPRoffset
              .i4(0)     // BlockingFactor: the library's default
              .padded(var.name, max_name)
              .i4(0)  // zNumDims
              .take());
    if (var.records == 0) continue;
    place(out, vxr[v],
          record(vxr_size, vxr_type)
              .i8(0)  // VXRnext
              .i4(1)  // Nentries
              .i4(1)  // NusedEntries
              .i4(0)  // First
              .i4(var.records - 1)
              .i8(vvr[v])
              .take());
    place(out, vvr[v],
          record(vvr_head + static_cast<long long>(element_size(var.type)) * var.records, vvr_type)
              .take());
  }
  return status::ok;
}

}  // namespace cdf::detail
