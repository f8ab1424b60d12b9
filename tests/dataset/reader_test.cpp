// The header reader: section openings, entries, the header object's open and its statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "dataset/ddf.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

using namespace support;

namespace {

// An input stream over the given bytes (the file lives in the folder).
std::unique_ptr<std::ifstream> over(const temp_dir& d, const std::string& bytes) {
  // Every call reuses the one file name "in", so each row's bytes replace the last row's before
  // the new stream is opened; callers take a fresh stream per row.
  write_file(d / "in", bytes);
  return std::make_unique<std::ifstream>(d / "in", std::ios::binary);
}

// clear() resets the end or failure flags that rds or rdkey may have left; without it drain would
// read nothing from a stream that hit its end or failed.
std::string rest(std::ifstream& in) {
  in.clear();
  return drain(in);
}

// The rows show how rds reads a section opening. It skips leading whitespace and reads the
// bracketed word without regard to case or blanks, so "[ Info ]" and "[CH]" give 'i' and 'c'.
// Brackets holding only blanks give ' '. It returns 0 when anything but whitespace comes before
// '[' or when the ']' never comes.
TEST(HeaderReader, SectionOpenings) {
  struct row {
    const char* input;  // stream
    char kind;          // rds
    // Checked only where a section was found: rds consumes the input through the ']', as "[ ]rest"
    // leaving "rest" shows.
    const char* rest;   // input left (when a section was found)
  };
  const row rows[] = {
      {"[info]\n x", 'i', "\n x"},
      {"[ Info ]", 'i', ""},
      {"[i]", 'i', ""},
      {"[information]", 'i', ""},
      {"\r\n\t [channel]", 'c', ""},
      {"[CH]", 'c', ""},
      {"[Channel 1]", 'c', ""},
      {"[]", ' ', ""},
      {"[ ]rest", ' ', "rest"},
      {"[extra]", 'e', ""},
      {"x[info]", 0, nullptr},
      {"", 0, nullptr},
      {"  ", 0, nullptr},
      {"[", 0, nullptr},
      {"[  ", 0, nullptr},
      {"[info", 0, nullptr},
  };
  // One folder serves every row; over rewrites its "in" file each time.
  temp_dir d;
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    auto in = over(d, r.input);
    iddf h;
    EXPECT_EQ(h.rds(*in), r.kind);
    // For the rows that fail, where the stream stops is not checked.
    if (r.rest != nullptr) {
      EXPECT_EQ(rest(*in), r.rest);
    }
  }
}

// rdkey reads key{value} entries into a table of fields until a '[' starts the next section, then
// reports why it stopped. Keys are matched with case, and a starred key needs its '*' straight
// after the name. Blanks and line breaks may stand before the '{'.
TEST(HeaderReader, Entries) {
  struct row {
    const char* input;  // the entries of one section
    int result;         // rdkey
    // Starts at -1 so a row that never assigns n can be told from one that does; "n{}" shows a
    // failed number still writes 0.
    int n;              // the "n" field afterwards (starts at -1)
    const char* text;   // the "comment*" field afterwards (starts empty)
  };
  const row rows[] = {
      {" n{1}\n[", ddf_entries::complete, 1, ""},
      {"n{1}comment*{ a }[", ddf_entries::complete, 1, " a "},
      {"n {2}\n\n[", ddf_entries::complete, 2, ""},       // blanks before the '{'
      {"comment* {x}[", ddf_entries::complete, -1, "x"},  // blank after the '*'
      {"site\n{x}[", ddf_entries::complete, -1, ""},      // '{' on the next line
      {"n{1} n{2}[", ddf_entries::complete, 2, ""},       // the last value wins
      {"n{1}", ddf_entries::input_ended, 1, ""},          // the input ends where a key was expected
      {"", ddf_entries::input_ended, -1, ""},
      {"n", ddf_entries::input_ended, -1, ""},
      {"n 1}[", ddf_entries::no_brace, -1, ""},
      {"comment *{x}[", ddf_entries::no_brace, -1, ""},  // no blank between the key and its '*'
      {"N{1}[", ddf_entries::unknown_key, -1, ""},       // keys are case-sensitive
      {"comment{x}[", ddf_entries::unknown_key, -1, ""},
      {"m{1}[", ddf_entries::unknown_key, -1, ""},
      {"n{}[", ddf_entries::bad_value, 0, ""},  // the failed extraction writes 0
      {"comment*{x", ddf_entries::bad_value, -1, "x"},
      {"n{1x} m{2}[", ddf_entries::no_brace, 1,
       ""},  // reading goes on after the 'x': "}" is no key
  };
  temp_dir d;
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    auto in = over(d, r.input);
    int n = -1;
    std::string text;
    std::string site;
    // All three fields start unread; "site" is in the table only so "site\n{x}" is a known key.
    val<int> fn(n, "n", val_state::unread);
    val<std::string> ft(text, "comment*", val_state::unread);
    val<std::string> fs(site, "site", val_state::unread);
    basic_val* table[] = {&fn, &ft, &fs};
    // rdkey is called without an object; the count 3 must match the table's length.
    EXPECT_EQ(iddf::rdkey(3, table, *in), r.result);
    // The fields are checked even after a failure, showing which entries were assigned before
    // reading stopped, e.g. n=1 for "n{1x} m{2}[".
    EXPECT_EQ(n, r.n);
    EXPECT_EQ(text, r.text);
  }
}

// A minimal [info] section. Its file{h} must match the base name of h.ddf that readall writes; the
// "file differs" and "no file entry" rows show that a missing or different name gives
// header_file_mismatch.
const char* const info = "#ddfTXT0\n[info]\n sampling{1s}\n file{h}\n";

struct readrow {
  const char* what;
  std::string header;  // the file h.ddf
  int status;          // open's status
  int channels;        // Channels() afterwards
  int length;          // length afterwards
};

// Each row gets a fresh folder, so one row's h.ddf never meets the next. open's result is expected
// true exactly when the status is ready.
void readall(const readrow* rows, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const readrow& r = rows[i];
    SCOPED_TRACE(r.what);
    temp_dir d;
    write_file(d / "h.ddf", r.header);
    iddf h;
    EXPECT_EQ(h.open(d / "h"), r.status == ddf_status::ready);
    EXPECT_EQ(h.Status(), r.status);
    EXPECT_EQ(h.Channels(), r.channels);
    // The length comes from the channels where they are read: ch1 ends at 0+10=10 and ch2 at
    // 5+20=25, so "length from the channels" gives 25 in spite of length{99}.
    EXPECT_EQ(h.length, r.length);
  }
}

// ch1 ends at sample 10, ch2 at 25; both name data files in the header's own folder.
const std::string ch1 = "[channel]\n offset{0}\n length{10}\n channel{1}\n code{f4}\n file{h.1}\n";
const std::string ch2 = "[channel]\n offset{5}\n length{20}\n channel{2}\n code{u3}\n file{h.2}\n";

TEST(HeaderReader, Statuses) {
  const std::string s = info;
  const readrow rows[] = {
      {"no channels", s + "[]\n", ddf_status::ready, 0, 0},
      {"no end line", s, ddf_status::header_damaged, 0, 0},
      {"no end line after a channel", s + ch1, ddf_status::header_damaged, 0,
       0},  // the channel fails too
      {"garbage after the end line", s + "[]\n\x01garbage{", ddf_status::ready, 0, 0},
      {"length from the channels", s + " length{99}\n" + ch1 + ch2 + "[]", ddf_status::ready, 2,
       25},
      {"[Info] and [ info ]", "#ddfTXT0[Info] sampling{1s}\n[ info ] file{h}\n[information]\n[]",
       ddf_status::ready, 0, 0},
      {"empty unknown section", s + "[extra]\n[]\n", ddf_status::ready, 0, 0},
      {"unknown section with entries", s + "[extra]\n x{1}\n[]\n", ddf_status::header_damaged, 0,
       0},
      {"unknown key Version", s + " Version{1}\n[]\n", ddf_status::header_damaged, 0, 0},
      {"comment without '*'", s + " comment{x}\n[]\n", ddf_status::header_damaged, 0, 0},
      {"blank before '*'", s + " comment *{x}\n[]\n", ddf_status::header_damaged, 0, 0},
      {"blank after '*'", s + " comment* {x}\n[]\n", ddf_status::ready, 0, 0},
      {"'{' on the next line", s + " site\n{x}\n[]\n", ddf_status::ready, 0, 0},
      {"malformed number", s + " version{1x}\n[]\n", ddf_status::header_damaged, 0, 0},
      {"rejected date", s + " date{}\n[]\n", ddf_status::header_damaged, 0, 0},
      {"text without '}'", s + " site{x", ddf_status::header_damaged, 0, 0},
      {"channels{7} over 3 sections", s + " channels{7}\n" + ch1 + ch2 + ch1 + "[]",
       ddf_status::ready, 3, 25},
      {"channel without code", s + "[channel]\n file{h.1}\n[]", ddf_status::header_damaged, 0, 0},
      {"code F4", s + "[channel]\n code{F4}\n[]", ddf_status::header_damaged, 0, 0},
      {"code ***", s + ch1 + "[channel]\n code{***}\n[]", ddf_status::header_damaged, 1, 0},
      {"channel key fault", s + "[channel]\n code{f4}\n oops\n[]", ddf_status::header_damaged, 0,
       0},
      {"code txt", s + "[channel]\n code{ txt }\n[]", ddf_status::ready, 1, 0},
      {"no [info]", "#ddfTXT0\n" + ch1 + "[]", ddf_status::header_file_mismatch, 1, 0},
      {"file differs", "#ddfTXT0[info] file{g}\n[]", ddf_status::header_file_mismatch, 0, 0},
      {"no file entry", "#ddfTXT0[info] sampling{1s}\n[]", ddf_status::header_file_mismatch, 0, 0},
      {"sampling zero", s + " sampling{0s}\n length{7}\n" + ch1 + "[]", ddf_status::zero_sampling,
       1, 7},
      {"carriage returns",
       "#ddfTXT0\r\n[info]\r\n sampling{1s}\r\n file{h}\r\n[channel]\r\n length{4}\r\n "
       "code{u2}\r\n[]\r\n",
       0, 1, 4},
      {"'}}' keeps the text open to the end", s + " site{x}}\n[]", ddf_status::header_damaged, 0,
       0},
      // A channel end past the int range would overflow Length(): the channel is unreadable.
      {"channel end beyond int", s + "[channel]\n offset{2147483647} length{1} code{f4}\n[]",
       ddf_status::header_damaged, 0, 0},
      {"channel end below int", s + "[channel]\n offset{-2147483648} length{-1} code{f4}\n[]",
       ddf_status::header_damaged, 0, 0},
      {"negative channel end is the length", s + "[channel]\n offset{-7} code{f4}\n[]",
       ddf_status::ready, 1, -7},
  };
  // sizeof rows / sizeof rows[0] is the number of rows in the array.
  readall(rows, sizeof rows / sizeof rows[0]);
}

// Every info and channel entry is read back with its type. The expectations show four things:
// opening "h.DDF" finds h.ddf; sampling{ 1m .5s } sums to 60 s + 0.5 s = 60,500,000 microseconds;
// a plain text value is trimmed with its inner blank run cut to one; the starred comment keeps its
// text exactly, line breaks included.
TEST(HeaderReader, ValuesRead) {
  temp_dir d;
  write_file(d / "h.ddf",
             "#ddfTXT0\n[info]\n version{101}\n date{24.03.2023 13:05:07.123456}\n"
             " sampling{ 1m .5s }\n site{A}\n site{ North \t Station}} }\n latitude{50.19}\n"
             " longitude{-1}\n height{}\n comment*{ two\r\n lines }\n file{h}\n"
             "[channel]\n offset{2}\n length{3}\n channel{4}\n name{X}\n unit{nT}\n"
             " sensitivity{1e-07}\n scale{2}\n base{-3.5}\n rotation{90}\n delay{.25s}\n"
             " code{u4}\n comment*{}\n file{other.7}\n[]\n");
  // The path constructor opens at once; the base name drops the ".DDF" ending.
  iddf h(d / "h.DDF");
  ASSERT_EQ(h.Status(), ddf_status::ready);
  EXPECT_EQ(h.basename, d / "h");
  EXPECT_EQ(h.mode, ddf_mode::read);
  EXPECT_EQ(h.version, 101);
  EXPECT_EQ(h.date.getstr(6), "24.03.2023 13:05:07.123456");
  EXPECT_EQ(static_cast<long long>(h.sampling), 60500000LL);
  EXPECT_EQ(h.site, "North Station}");  // the second entry wins
  EXPECT_EQ(h.latitude, "50.19");
  EXPECT_EQ(h.longitude, "-1");
  EXPECT_EQ(h.height, "");
  EXPECT_EQ(h.comment, " two\r\n lines ");
  // The channel's offset 2 plus length 3 gives 5, the header's length.
  EXPECT_EQ(h.length, 5);
  ASSERT_EQ(h.Channels(), 1);
  const chan& c = *h.chans[0];
  // Reading the header opens no data file; each channel's file waits for its first use.
  EXPECT_EQ(c.status, ddf_status::data_file_not_opened);
  EXPECT_EQ(c.mode, ddf_mode::read);
  EXPECT_EQ(c.offset, 2);
  EXPECT_EQ(c.length, 3);
  EXPECT_EQ(c.channel, 4);
  EXPECT_EQ(c.name, "X");
  EXPECT_EQ(c.unit, "nT");
  EXPECT_EQ(c.sensitivity, 1e-07);
  EXPECT_EQ(c.scale, 2.0);
  EXPECT_EQ(c.base, -3.5);
  EXPECT_EQ(c.rotation, 90.0);
  EXPECT_EQ(static_cast<long long>(c.delay), 250000);
  EXPECT_EQ(c.code, ddf_code::u4);
  EXPECT_EQ(c.path, d / "other.7");  // the header's directory and the file entry
}

// A channel read from a stream after "[channel]". The "dir/" folder is joined to the file entry by
// plain concatenation. A channel that fails keeps code none and an empty path, except when its
// data file lies outside: there the entry is kept as written.
TEST(HeaderReader, ChannelSection) {
  struct row {
    const char* input;  // the entries after "[channel]"
    int result;         // chan::init's result
    int status;         // the channel's status
    int code;           // chan.code
    const char* path;   // chan.path
  };
  const row rows[] = {
      {" code{f4}\n file{x.1}\n[", ddf_entries::complete, ddf_status::data_file_not_opened,
       ddf_code::f4, "dir/x.1"},
      {" code{txt}\n[", ddf_entries::complete, ddf_status::data_file_not_opened, ddf_code::txt,
       "dir/"},  // without a file entry: the directory alone
      {" code{u2}", ddf_entries::input_ended, ddf_status::unreadable_channel_entries,
       ddf_code::none, ""},
      {" code{u2} nope{1}[", ddf_entries::unknown_key, ddf_status::unreadable_channel_entries,
       ddf_code::none, ""},
      {" code{U2}[", ddf_entries::unknown_code, ddf_status::unknown_code_name, ddf_code::none, ""},
      {" file{x}[", ddf_entries::unknown_code, ddf_status::unknown_code_name, ddf_code::none, ""},
      // A data file outside the header's folder: the entry is kept as given.
      {" code{f4} file{../x.1}[", ddf_entries::bad_value, ddf_status::data_file_outside,
       ddf_code::none, "../x.1"},
      {" code{f4} file{/etc/passwd}[", ddf_entries::bad_value, ddf_status::data_file_outside,
       ddf_code::none, "/etc/passwd"},
      {" code{f4} file{sub\\x.1}[", ddf_entries::bad_value, ddf_status::data_file_outside,
       ddf_code::none, "sub\\x.1"},
      {" code{f4} file{..}[", ddf_entries::bad_value, ddf_status::data_file_outside, ddf_code::none,
       ".."},
      {" code{f4} file{..x.1}[", ddf_entries::complete, ddf_status::data_file_not_opened,
       ddf_code::f4, "dir/..x.1"},  // a plain name that starts with dots
  };
  temp_dir d;
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    auto in = over(d, r.input);
    chan c(*in, "dir/", ddf_mode::update);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.mode, ddf_mode::update);
    EXPECT_EQ(c.code, r.code);
    EXPECT_EQ(c.path, r.path);
    // The constructor consumed the first stream, so init gets a second stream over the same bytes
    // and must report the same outcome as a result code.
    auto again = over(d, r.input);
    EXPECT_EQ(c.init(*again, "dir/"), r.result);
  }
}

// The header file is always the base name plus ".ddf" in lower case: a given ending is dropped
// whatever its case, so a file stored as day1.DDF is never found. The first eight bytes decide the
// type: fewer than "#ddfTXT0" gives header_too_short, and the magic is matched with case.
TEST(HeaderObject, OpenStatuses) {
  struct row {
    const char* file;     // file name in the folder (none: no file)
    std::string content;  // its bytes
    const char* opened;   // path given to open, in the folder
    int status;           // open's status
  };
  const std::string good = std::string("#ddfTXT0[info] sampling{1s} file{day1}[]");
  const row rows[] = {
      {nullptr, "", "day1", ddf_status::header_open_failed},
      {"day1.ddf", "#ddfTXT", "day1", ddf_status::header_too_short},
      {"day1.ddf", "", "day1", ddf_status::header_too_short},
      {"day1.ddf", "#ddfBZ20[info][]", "day1", ddf_status::compressed_header},
      {"day1.ddf", "#DDFTXT0[info][]", "day1", ddf_status::unknown_header_type},
      {"day1.ddf", good, "day1", ddf_status::ready},
      {"day1.ddf", good, "day1.ddf", ddf_status::ready},
      {"day1.ddf", good, "day1.DDF", ddf_status::ready},
      {"day1.DDF", good, "day1", ddf_status::header_open_failed},
      {"day1.DDF", good, "day1.DDF", ddf_status::header_open_failed},
  };
  for (const row& r : rows) {
    // A Message is built because the file name may be null.
    SCOPED_TRACE(::testing::Message() << (r.file ? r.file : "none") << " " << r.opened);
    temp_dir d;
    if (r.file != nullptr) write_file(d / r.file, r.content);
    iddf h;
    EXPECT_EQ(h.open(d / r.opened), r.status == ddf_status::ready);
    EXPECT_EQ(h.Status(), r.status);
    // The base name is set even when open fails.
    EXPECT_EQ(h.basename, d / "day1");
    EXPECT_EQ(h.mode, ddf_mode::read);
  }
}

// A failed open drops the channels but leaves the [info] values of the last good open, here
// version 7, untouched.
TEST(HeaderObject, FailedOpenKeepsTheHeaderValues) {
  temp_dir d;
  write_file(d / "a.ddf", "#ddfTXT0\n[info]\n sampling{1s}\n file{a}\n version{7}\n" + ch1 + "[]");
  write_file(d / "h.ddf", "#ddfBZ20");
  iddf h(d / "a");
  ASSERT_EQ(h.Status(), ddf_status::ready);
  ASSERT_EQ(h.Channels(), 1);
  EXPECT_FALSE(h.open(d / "missing"));
  EXPECT_EQ(h.Status(), ddf_status::header_open_failed);
  EXPECT_EQ(h.Channels(), 0);
  EXPECT_EQ(h.version, 7);
  EXPECT_FALSE(h.open(d / "h"));
  EXPECT_EQ(h.Status(), ddf_status::compressed_header);
  EXPECT_EQ(h.version, 7);
}

// lchan gives the index of the last channel with that number, or -1: channel 1 sits at 0 and 2, so
// 2.
TEST(HeaderObject, SecondOpenReplacesTheChannels) {
  temp_dir d;
  write_file(d / "h.ddf", std::string(info) + ch1 + ch2 + ch1 + "[]");
  iddf h(d / "h");
  ASSERT_EQ(h.Channels(), 3);
  EXPECT_EQ(h.lchan(1), 2);  // the last of two channels numbered 1
  EXPECT_EQ(h.lchan(2), 1);
  EXPECT_EQ(h.lchan(3), -1);
  write_file(d / "h.ddf", std::string(info) + ch2 + "[]");
  EXPECT_TRUE(h.open(d / "h"));
  EXPECT_EQ(h.Channels(), 1);
  // close sets the closed status and lets all channels go, so lchan finds none.
  h.close();
  EXPECT_EQ(h.Status(), ddf_status::closed);
  EXPECT_EQ(h.Channels(), 0);
  EXPECT_EQ(h.lchan(2), -1);
}

// ddffile drops a ".ddf" ending of any case only when a name comes before it. ".ddf" alone, "x.dd"
// and "" pass unchanged.
TEST(HeaderObject, Ddffile) {
  struct row {
    const char* path;      // argument
    const char* basename;  // result
  };
  const row rows[] = {
      {"day1.ddf", "day1"}, {"day1.DDF", "day1"}, {"day1.dDf", "day1"},
      {"day1", "day1"},     {".ddf", ".ddf"},     {"a.ddf", "a"},
      {"x.dd", "x.dd"},     {"d/x.ddf", "d/x"},   {"", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    iddf h;
    h.ddffile(r.path);
    EXPECT_EQ(h.basename, r.basename);
  }
}

// init copies the info values and length from another header under a new base name. With its third
// argument true it also makes each channel afresh, named base.channel, in create mode and with
// length 0. The source keeps its three channels.
TEST(HeaderObject, CopyUnderANewName) {
  temp_dir d;
  write_file(d / "h.ddf", std::string(info) + " version{5}\n site{S}\n" + ch1 + ch2 + ch1 + "[]");
  const iddf from(d / "h");
  ASSERT_EQ(from.Status(), ddf_status::ready);
  for (bool with : {false, true}) {
    SCOPED_TRACE(with);
    iddf h;
    h.mode = 2;
    h.init("out/n", from, with);
    EXPECT_EQ(h.Status(), ddf_status::ready);
    EXPECT_EQ(h.basename, "out/n");
    EXPECT_EQ(h.version, 5);
    EXPECT_EQ(h.site, "S");
    EXPECT_EQ(h.length, 25);
    ASSERT_EQ(h.Channels(), with ? 3 : 0);
    if (with) {
      const int numbers[] = {1, 2, 1};
      for (int i = 0; i < 3; ++i) {
        const chan& c = *h.chans[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.channel, numbers[i]);
        // Two channels numbered 1 both get "out/n.1".
        EXPECT_EQ(c.path, "out/n." + std::to_string(numbers[i]));
        EXPECT_EQ(c.mode, ddf_mode::create);
        EXPECT_EQ(c.length, 0);
      }
    }
  }
  EXPECT_EQ(from.Channels(), 3);
}

}  // namespace

// A header whose channel names a data file outside the header's folder is
// refused as a whole, naming the entry; a header that is not a regular file
// is refused at once, never waited on (the test is bounded by an alarm).
TEST(HeaderObject, RefusesDataFilesOutsideItsFolderAndIrregularHeaders) {
  // The file an escaping entry would reach; it lies beside the header.
  temp_dir d;
  write_file(d / "secret", "not samples");
  struct row {
    const char* what;
    std::string file;  // the "file" entry of the header's second channel
    int status;
    const char* entry;  // Entry() afterwards
  };
  // An absolute path to the file above.
  const std::string outside = d / "secret";
  const row rows[] = {
      {"a plain name", "h.2", ddf_status::ready, ""},
      {"up and out", "../" + std::string(common_errors::strfile(d.path)) + "/secret",
       ddf_status::data_file_outside, nullptr},
      {"an absolute path", outside, ddf_status::data_file_outside, nullptr},
      {"a sub-folder", "sub/h.2", ddf_status::data_file_outside, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    write_file(d / "h.ddf", std::string(info) + "[channel]\n code{f4} file{h.1}\n[channel]\n" +
                               " code{f4} file{" + r.file + "}\n[]\n");
    iddf h;
    EXPECT_EQ(h.open(d / "h"), r.status == ddf_status::ready);
    EXPECT_EQ(h.Status(), r.status);
    // Entry() names nothing for a sound header and gives the offending file entry exactly as
    // written otherwise.
    EXPECT_EQ(h.Entry(), r.entry == nullptr ? r.file : std::string(r.entry));
    // A refused header holds no channels, not even the sound first one.
    EXPECT_EQ(h.Channels(), r.status == ddf_status::ready ? 2 : 0);
    // Opening through ddf must give the same verdict as iddf on every row.
    ddf u;  // the writer's reading for update refuses it alike
    EXPECT_EQ(u.open(d / "h"), r.status == ddf_status::ready);
    EXPECT_EQ(u.Status(), r.status);
  }
  // Opening a FIFO for reading would block until a writer came; the header is expected to be
  // refused without that wait.
  ASSERT_EQ(mkfifo((d / "f.ddf").c_str(), 0600), 0);
  // If open does hang, SIGALRM's default action ends the process after 10 seconds; alarm(0)
  // cancels it once open returns.
  alarm(10);  // a hang fails the test
  iddf h;
  EXPECT_FALSE(h.open(d / "f"));
  alarm(0);
  EXPECT_EQ(h.Status(), ddf_status::header_not_regular);
  EXPECT_STREQ(ddf_status_text(h.Status()), "the header is not a regular file");
}

// A header may declare max_channels channels; one more and it is refused as a
// whole, before a channel past the bound is held.
TEST(HeaderObject, ChannelCountIsBounded) {
  temp_dir d;
  for (const int count : {max_channels, max_channels + 1}) {
    SCOPED_TRACE(count);
    std::string header = info;
    // Each section has its own channel number and data file h.k, so only the count differs between
    // the two runs.
    for (int k = 1; k <= count; ++k)
      header += "[channel]\n code{f4} file{h." + std::to_string(k) + "} channel{" +
                std::to_string(k) + "}\n";
    write_file(d / "h.ddf", header + "[]\n");
    iddf h;
    const bool sound = count <= max_channels;
    EXPECT_EQ(h.open(d / "h"), sound);
    EXPECT_EQ(h.Status(), sound ? ddf_status::ready : ddf_status::too_many_channels);
    // After the refusal no channel is held.
    EXPECT_EQ(h.Channels(), sound ? count : 0);
  }
}
