// The dataset writer: creating, opening for update, channels, sample routing and the header file.
#include <gtest/gtest.h>
#include <unistd.h>

#include "dataset/ddf.h"
#include "tests/support/dataset.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

using namespace support;

namespace {

// Sample buffers shared by the tests. The expression three + 2 later points at the single value
// 3.0.
const double one[] = {1.0};
const double three[] = {1.0, 2.0, 3.0};

bool contains(const std::string& text, const std::string& part) {
  // This substring search checks single header lines without comparing the whole file.
  return text.find(part) != std::string::npos;
}

// A dataset with the values of a day of the converter, a calibrated integer
// channel and a "txt" channel; with badcode also a channel whose code is out
// of range (its header cannot be read back).
void makeday(const std::string& base, bool badcode) {
  ddf d;
  ASSERT_TRUE(d.create(base));
  // The braces and newlines in site and comment must come back intact, although the header
  // encloses every value in braces. The Length of 86400 is not what is read back: RoundTrip finds
  // 13.
  d.Date(DT::date(std::string("24.03.2023 13:05:07.123456")))
      .Sampling(DT::time(1000000))
      .Length(86400)
      .Site("Test } Station")
      .Latitude("50.19")
      .Longitude("-1.5")
      .Height("")
      .Comment("first line\nsecond } line\n");
  // add returns the new channel, so its name and unit can be set by chaining.
  d.add(1, ddf_code::f4, 0)->Name("X").Unit("nT");
  chan* t = d.add(2, ddf_code::u3, 10);
  t->Name("T").Unit("deg  C");
  t->scale = 1234567;
  t->sensitivity = 1e-07;
  t->base = -3.5;
  t->rotation = 90;
  t->delay = DT::time(500000);
  // The scale, unit spacing and comment here are chosen so that RoundTrip can show how each one is
  // stored: scale kept to six digits, spaces collapsed, comment exact.
  t->comment = "c}\n";
  // This channel is never written, so GoldenHeader finds no data file for it.
  d.add(5, ddf_code::txt, 0);
  if (badcode) d.add(6, 7, 0);  // no code has the number 7
  // Three samples from position 0 give channel 1 a length of 3.
  EXPECT_EQ(d.write(1, 3, three), ddf_status::ready);
  // Position 12 lies two past the channel's offset of 10. Positions 10 and 11 are filled with
  // all-ones samples, which are the ff bytes in GoldenHeader, and the length becomes 3.
  EXPECT_EQ(d.rewrite(2, 1, one, 12), ddf_status::ready);
  // close writes the header, leaves the object closed and releases its channels, which the next
  // two checks confirm.
  EXPECT_TRUE(d.close(ddf_kind::text));
  EXPECT_EQ(d.Status(), ddf_status::closed);
  EXPECT_EQ(d.Channels(), 0);
}

TEST(DatasetWriter, GoldenHeader) {
  temp_dir d;
  // With badcode the code-7 channel is written too, so the header matches the fixture byte for
  // byte.
  makeday(d / "day1", true);
  EXPECT_EQ(read_file(d / "day1.ddf"), read_file(TARVEX_TEST_DIR "/fixtures/golden.ddf"));
  EXPECT_EQ(hex(read_file(d / "day1.1")), hex(f4(1.0f) + f4(2.0f) + f4(3.0f)));
  // (1 + 3.5) / (1234567 * 1e-07) + 8388607.5 = 8388643.95: stored 0x800023.
  EXPECT_EQ(hex(read_file(d / "day1.2")), "ff ff ff ff ff ff 23 00 80");
  // No file is created for a channel that received no samples.
  EXPECT_FALSE(exists(d / "day1.5"));
}

TEST(DatasetWriter, RoundTrip) {
  temp_dir d;
  // Without badcode, so that the header can be read back.
  makeday(d / "day1", false);
  iddf h(d / "day1");
  ASSERT_EQ(h.Status(), ddf_status::ready);
  EXPECT_EQ(h.version, 100);
  EXPECT_EQ(h.date.getstr(6), "24.03.2023 13:05:07.123456");
  EXPECT_EQ(static_cast<long long>(h.sampling), 1000000);
  EXPECT_EQ(h.site, "Test } Station");
  EXPECT_EQ(h.latitude, "50.19");
  EXPECT_EQ(h.longitude, "-1.5");
  EXPECT_EQ(h.height, "");
  EXPECT_EQ(h.comment, "first line\nsecond } line\n");
  EXPECT_EQ(h.length, 13);  // the largest offset + length, not the 86400 written
  ASSERT_EQ(h.Channels(), 3);

  struct row {
    int channel;       // chan.channel
    int code;          // chan.code
    int offset;        // chan.offset
    int length;        // chan.length
    const char* name;  // chan.name
    const char* unit;  // chan.unit (white space normalised)
    double scale;      // six significant digits
    double sensitivity;
    double base;
    double rotation;
    long long delay;      // microseconds
    const char* comment;  // exact
    const char* file;     // file-name part of chan.path
  };
  // The code numbers 3, 1 and 4 are what f4, u3 and txt read back as. 1234567 returns as 1234570
  // and "deg  C" returns as "deg C"; the txt channel has the default name, unit and factors.
  const row rows[] = {
      {1, 3, 0, 3, "X", "nT", 1, 1, 0, 0, 0, "", "day1.1"},
      {2, 1, 10, 3, "T", "deg C", 1234570, 1e-07, -3.5, 90, 500000, "c}\n", "day1.2"},
      {5, 4, 0, 0, "", "", 1, 1, 0, 0, 0, "", "day1.5"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const row& r = rows[i];
    SCOPED_TRACE(r.channel);
    const chan& c = *h.chans[i];
    // Reading a header opens no data file, so every channel reports this status.
    EXPECT_EQ(c.status, ddf_status::data_file_not_opened);
    EXPECT_EQ(c.channel, r.channel);
    EXPECT_EQ(c.code, r.code);
    EXPECT_EQ(c.offset, r.offset);
    EXPECT_EQ(c.length, r.length);
    EXPECT_EQ(c.name, r.name);
    EXPECT_EQ(c.unit, r.unit);
    EXPECT_EQ(c.scale, r.scale);
    EXPECT_EQ(c.sensitivity, r.sensitivity);
    EXPECT_EQ(c.base, r.base);
    EXPECT_EQ(c.rotation, r.rotation);
    EXPECT_EQ(static_cast<long long>(c.delay), r.delay);
    EXPECT_EQ(c.comment, r.comment);
    EXPECT_EQ(c.path, d / r.file);
  }
}

// Destroying a created dataset writes its header even with no channels. The expected text shows
// every default: the date, 1s sampling, zero length and the file entry.
TEST(DatasetWriter, HeaderOfAnEmptyDataset) {
  temp_dir d;
  {
    ddf w;
    EXPECT_TRUE(w.create(d / "x"));
  }
  EXPECT_EQ(read_file(d / "x.ddf"),
            "#ddfTXT0\n[info]\n version{100}\n date{01.01.2000 00:00:00.000000}\n sampling{1s}\n"
            " length{0}\n channels{0}\n site{}\n latitude{}\n longitude{}\n height{}\n"
            " comment*{}\n file{x}\n[]\n");
  // With no channel there is no data file.
  EXPECT_FALSE(exists(d / "x.1"));
}

// A fresh object counts as closed. Every operation refuses with closed or nullptr, close still
// returns true, and no file appears.
TEST(DatasetWriter, NewObject) {
  temp_dir d;
  ddf w;
  EXPECT_EQ(w.Status(), ddf_status::closed);
  EXPECT_TRUE(w.close(ddf_kind::text));
  EXPECT_EQ(w.write(1, 1, one), ddf_status::closed);
  EXPECT_EQ(w.rewrite(1, 1, one, 0), ddf_status::closed);
  EXPECT_EQ(w.add(1, ddf_code::f4, 0), nullptr);
  EXPECT_FALSE(w.remove(1));
  EXPECT_EQ(w.Status(), ddf_status::closed);
  EXPECT_TRUE(std::filesystem::is_empty(d.path));
}

// A second create first closes the current dataset: a.ddf gets written with its site and channel,
// while b gets no header until it is itself closed.
TEST(DatasetWriter, CreateClosesTheDatasetBefore) {
  temp_dir d;
  ddf w;
  ASSERT_TRUE(w.create(d / "a"));
  w.Site("first");
  w.add(1, ddf_code::f4, 0);
  EXPECT_EQ(w.write(1, 1, one), ddf_status::ready);
  ASSERT_TRUE(w.create(d / "b"));
  EXPECT_TRUE(contains(read_file(d / "a.ddf"), " site{first}\n"));
  EXPECT_TRUE(contains(read_file(d / "a.ddf"), " file{a.1}\n"));
  EXPECT_EQ(w.Channels(), 0);
  EXPECT_EQ(w.site, "");  // header defaults again
  EXPECT_EQ(w.mode, ddf_mode::create);
  EXPECT_FALSE(exists(d / "b.ddf"));
}

// create keeps a trailing .ddf as part of the base name, but open strips it, so both objects end
// up with the base x.ddf.
TEST(DatasetWriter, DdfEndingOfTheName) {
  temp_dir d;
  {
    ddf w;
    w.create(d / "x.ddf");  // kept: the header is x.ddf.ddf
    w.add(1, ddf_code::f4, 0);
    w.write(1, 1, one);
  }
  EXPECT_TRUE(exists(d / "x.ddf.ddf"));
  EXPECT_TRUE(exists(d / "x.ddf.1"));
  ddf w;
  EXPECT_TRUE(w.open(d / "x.ddf.ddf"));  // dropped: reads x.ddf.ddf
  EXPECT_EQ(w.basename, d / "x.ddf");
  EXPECT_EQ(w.Channels(), 1);
}

// A duplicate channel number is a notice, not an error: add returns nullptr, the status becomes
// channel_exists, and later calls still work.
TEST(DatasetWriter, DuplicateChannelIsANotice) {
  temp_dir d;
  ddf w;
  w.create(d / "x");
  chan* first = w.add(1, ddf_code::f4, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->path, d / "x.1");
  EXPECT_EQ(first->mode, ddf_mode::create);
  EXPECT_EQ(w.add(1, ddf_code::u2, 0), nullptr);
  EXPECT_EQ(w.Status(), ddf_status::channel_exists);
  // chan::no_number means the template's own number, which is 1 and already taken.
  EXPECT_EQ(w.add(first, chan::no_number), nullptr);  // the template's own number
  EXPECT_EQ(w.Status(), ddf_status::channel_exists);
  chan* copy = w.add(first, 2);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->code, ddf_code::f4);
  EXPECT_EQ(w.Status(), ddf_status::channel_exists);  // unchanged by a successful add
  // A successful write resets the notice to ready.
  EXPECT_EQ(w.write(1, 1, one), ddf_status::ready);
  EXPECT_EQ(w.Status(), ddf_status::ready);
  EXPECT_EQ(w.Channels(), 2);
}

// Each row drives the dataset into an error status by a different route. After that every call
// fails with the same status and nothing changes.
TEST(DatasetWriter, ErrorStatusRefusesEverything) {
  struct row {
    const char* what;
    int status;  // the error reached
  };
  const row rows[] = {{"write to a missing channel", ddf_status::no_such_channel},
                      {"close(1)", ddf_status::compressed_header},
                      {"close(2)", ddf_status::unknown_header_type}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir d;
    {
      ddf w;
      w.create(d / "x");
      w.add(1, ddf_code::f4, 0);
      EXPECT_EQ(w.write(1, 1, one), ddf_status::ready);
      if (r.status == ddf_status::no_such_channel) {
        EXPECT_EQ(w.write(9, 1, one), ddf_status::no_such_channel);
      } else {
        const int nokind = 2;  // no header kind has this number
        EXPECT_FALSE(
            w.close(r.status == ddf_status::compressed_header ? ddf_kind::compressed : nokind));
      }
      EXPECT_EQ(w.Status(), r.status);
      EXPECT_EQ(w.write(1, 1, one), r.status);
      EXPECT_EQ(w.rewrite(1, 1, one, 5), r.status);
      EXPECT_EQ(w.add(2, ddf_code::f4, 0), nullptr);
      EXPECT_FALSE(w.remove(1));
      EXPECT_FALSE(w.close(ddf_kind::text));
      EXPECT_EQ(w.Status(), r.status);
      EXPECT_EQ(w.Channels(), 1);
    }
    // The destructor writes no header while the error stands, but the four bytes of the first
    // sample stay on disk.
    EXPECT_FALSE(exists(d / "x.ddf"));           // the destructor writes no header either
    EXPECT_EQ(read_file(d / "x.1").size(), 4u);  // the samples written stay
  }
}

// Channel statuses are passed on to the dataset. A notice is cleared by the next successful call,
// but an error blocks every later call.
TEST(DatasetWriter, ChannelStatusesReachTheDataset) {
  temp_dir d;
  ddf w;
  w.create(d / "x");
  w.add(1, ddf_code::f4, 10);
  w.add(2, ddf_code::txt, 0);
  // Channel 1 starts at offset 10, so a rewrite from position 9 places at least one value before
  // it, and the result is values_dropped.
  EXPECT_EQ(w.rewrite(1, 3, three, 9), ddf_status::values_dropped);
  EXPECT_EQ(w.Status(), ddf_status::values_dropped);
  EXPECT_EQ(w.write(1, 1, one), ddf_status::ready);
  // A txt channel cannot take numeric samples. The error then blocks writes to the other channels
  // as well.
  EXPECT_EQ(w.write(2, 1, one), ddf_status::code_unusable);
  EXPECT_EQ(w.write(1, 1, one), ddf_status::code_unusable);
}

// remove drops a channel from the list and closes its data file without deleting it. An unknown
// number leaves the notice no_channel_removed, and remove returns true only when the status is
// ready.
TEST(DatasetWriter, Remove) {
  temp_dir d;
  {
    ddf w;
    w.create(d / "x");
    w.add(1, ddf_code::f4, 0);
    w.add(2, ddf_code::f4, 0);
    w.add(3, ddf_code::f4, 0);
    EXPECT_EQ(w.write(2, 1, one), ddf_status::ready);
    EXPECT_FALSE(w.remove(7));
    EXPECT_EQ(w.Status(), ddf_status::no_channel_removed);
    EXPECT_FALSE(w.remove(2));  // removed, but the notice stands: true needs status 0
    EXPECT_EQ(w.Channels(), 2);
    EXPECT_EQ(w.chans[0]->channel, 1);
    EXPECT_EQ(w.chans[1]->channel, 3);
    // The write clears the notice, so the next remove can return true.
    EXPECT_EQ(w.write(1, 1, one), ddf_status::ready);
    EXPECT_TRUE(w.remove(1));
  }
  // Channel 2's file survives its removal, but the header written by the destructor lists only
  // channel 3.
  EXPECT_EQ(read_file(d / "x.2").size(), 4u);  // closed and kept
  const std::string header = read_file(d / "x.ddf");
  EXPECT_TRUE(contains(header, " channels{1}\n"));
  EXPECT_FALSE(contains(header, " channel{2}\n"));
  EXPECT_TRUE(contains(header, " channel{3}\n"));
}

TEST(DatasetWriter, CreateFromATemplate) {
  temp_dir d;
  {
    ddf t;
    t.create(d / "t");
    // The template holds three samples at offset 7, so its header records a length of 10, and the
    // new dataset copies that value.
    t.Site("S").Length(50).Comment("c");
    chan* c = t.add(4, ddf_code::u2, 7);
    c->scale = 3;
    c->Name("Z");
    t.write(4, 3, three);
  }
  for (bool with : {false, true}) {
    SCOPED_TRACE(with);
    // A stale data file of the new dataset is truncated only when a channel 4 exists and is
    // written. Without channels its 36 bytes stay as they were.
    write_file(d / "n.4", "garbage that the first write empties");
    {
      ddf n;
      ASSERT_TRUE(n.create(d / "n", d / "t", with));
      EXPECT_EQ(n.basename, d / "n");
      EXPECT_EQ(n.mode, ddf_mode::create);
      EXPECT_EQ(n.site, "S");
      EXPECT_EQ(n.length, 10);  // as read from the template's header
      EXPECT_EQ(n.comment, "c");
      ASSERT_EQ(n.Channels(), with ? 1 : 0);
      if (with) {
        const chan& c = *n.chans[0];
        EXPECT_EQ(c.channel, 4);
        EXPECT_EQ(c.code, ddf_code::u2);
        EXPECT_EQ(c.scale, 3.0);
        EXPECT_EQ(c.name, "Z");
        // Copied channels keep the code, scale and name but start empty, at offset 0 with length
        // 0.
        EXPECT_EQ(c.offset, 0);
        EXPECT_EQ(c.length, 0);
        EXPECT_EQ(n.write(4, 1, one), ddf_status::ready);
      }
    }
    EXPECT_EQ(read_file(d / "n.4").size(), with ? 2u : 36u);
    EXPECT_EQ(read_file(d / "t.4").size(), 6u);  // the template's data are not touched
  }
}

TEST(DatasetWriter, TemplateStatuses) {
  temp_dir d;
  iddf failed(d / "missing");
  ASSERT_EQ(failed.Status(), ddf_status::header_open_failed);
  iddf closed;

  ddf w;
  // A template that failed to read, or one never opened, is refused with template_unusable.
  EXPECT_FALSE(w.create(d / "n", failed, true));
  EXPECT_EQ(w.Status(), ddf_status::template_unusable);
  EXPECT_FALSE(w.create(d / "n", closed, true));  // a closed template is unusable too
  EXPECT_EQ(w.Status(), ddf_status::template_unusable);

  // A dataset in an error status cannot be closed: template_unusable, its channels stay.
  ASSERT_TRUE(w.create(d / "a"));
  w.add(1, ddf_code::f4, 0);
  w.write(9, 1, one);
  ddf t;
  t.create(d / "t");
  // w is in an error status after writing to channel 9, so it cannot be closed and the create
  // fails. The error is reported as template_unusable and w keeps its channel.
  EXPECT_FALSE(w.create(d / "n", t, false));
  EXPECT_EQ(w.Status(), ddf_status::template_unusable);
  EXPECT_EQ(w.Channels(), 1);
}

// A template that cannot be read changes nothing: the current dataset and its
// status stay, and the call reports false (it does not echo the old status).
TEST(DatasetWriter, UnreadableTemplateChangesNothing) {
  temp_dir d;
  ddf w;
  ASSERT_TRUE(w.create(d / "x"));
  w.add(1, ddf_code::f4, 0);
  EXPECT_FALSE(w.create(d / "n", d / "missing", true));
  EXPECT_EQ(w.Status(), ddf_status::ready);
  EXPECT_EQ(w.basename, d / "x");
  EXPECT_EQ(w.Channels(), 1);
  EXPECT_FALSE(exists(d / "x.ddf"));  // not closed
}

// The template is read before its files are reused. The first write then truncates t.1 to a single
// four-byte sample, and the destructor rewrites t.ddf.
TEST(DatasetWriter, TemplateWithItsOwnName) {
  temp_dir d;
  {
    ddf t;
    t.create(d / "t");
    t.add(1, ddf_code::f4, 0);
    t.write(1, 3, three);
  }
  {
    ddf w;
    ASSERT_TRUE(w.create(d / "t", d / "t", true));
    EXPECT_EQ(w.write(1, 1, one), ddf_status::ready);  // empties the template's data file
    w.Site("new");
  }
  EXPECT_EQ(read_file(d / "t.1").size(), 4u);
  EXPECT_TRUE(contains(read_file(d / "t.ddf"), " site{new}\n"));
}

// open maps each header problem to its own status. In every case, even a failing one, basename and
// mode are set.
TEST(DatasetWriter, OpenStatuses) {
  struct row {
    const char* content;  // x.ddf (nullptr: no file)
    int status;           // ddf::open
  };
  const row rows[] = {
      {nullptr, ddf_status::header_open_failed},
      {"#ddfTX", ddf_status::header_too_short},
      // The update open names it compressed_update, the read-only open compressed_header.
      {"#ddfBZ20", ddf_status::compressed_update},
      {"#ddfTXT1[]", ddf_status::unknown_header_type},
      {"#ddfTXT0[info] file{x}[]", ddf_status::ready},
      {"#ddfTXT0[info] file{y}[]", ddf_status::header_file_mismatch},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.status);
    temp_dir d;
    if (r.content != nullptr) write_file(d / "x.ddf", r.content);
    ddf w;
    // The name ends in .DDF, yet it is stripped to the base x and x.ddf is read.
    EXPECT_EQ(w.open(d / "x.DDF"), r.status == ddf_status::ready);
    EXPECT_EQ(w.Status(), r.status);
    EXPECT_EQ(w.basename, d / "x");
    EXPECT_EQ(w.mode, ddf_mode::update);
  }
}

// open continues the existing files. write appends after the samples already there, and rewrite
// replaces values in place.
TEST(DatasetWriter, OpenForUpdateAppends) {
  temp_dir d;
  {
    ddf w;
    w.create(d / "x");
    w.Length(3);
    w.add(1, ddf_code::u2, 0);
    w.add(2, ddf_code::u2, 0);
    w.write(1, 3, three);
  }
  {
    ddf w;
    ASSERT_TRUE(w.open(d / "x"));
    ASSERT_EQ(w.Channels(), 2);
    EXPECT_EQ(w.chans[0]->mode, ddf_mode::update);
    EXPECT_EQ(w.write(1, 1, one), ddf_status::ready);       // after the 3 samples held
    // Channel 2 has no data file yet, so rewrite creates one and fills position 0 with the
    // all-ones marker. This switches the channel's mode to create.
    EXPECT_EQ(w.rewrite(2, 1, one, 1), ddf_status::ready);  // no file yet: created, marker at 0
    EXPECT_EQ(w.chans[1]->mode, ddf_mode::create);
    EXPECT_EQ(w.rewrite(1, 1, three + 2, 0), ddf_status::ready);  // in place
  }
  EXPECT_EQ(samples(read_file(d / "x.1"), 2),
            (std::vector<std::uint32_t>{32770, 32769, 32770, 32768}));
  EXPECT_EQ(samples(read_file(d / "x.2"), 2), (std::vector<std::uint32_t>{0xFFFF, 32768}));
  iddf h(d / "x");
  ASSERT_EQ(h.Status(), ddf_status::ready);
  // Channel 1 now holds four samples and channel 2 holds two, so the dataset length becomes 4.
  EXPECT_EQ(h.length, 4);
  EXPECT_EQ(h.chans[0]->length, 4);
  EXPECT_EQ(h.chans[1]->length, 2);
}

TEST(DatasetWriter, MissingOutputFolder) {
  temp_dir d;
  ddf w;
  // create itself touches no file, so a missing folder shows up only when the header or a data
  // file is written.
  ASSERT_TRUE(w.create(d / "none/x"));
  EXPECT_FALSE(w.close(ddf_kind::text));
  EXPECT_EQ(w.Status(), ddf_status::header_write_failed);

  ASSERT_TRUE(w.create(d / "none/y"));
  w.add(1, ddf_code::f4, 0);
  EXPECT_EQ(w.write(1, 1, one), ddf_status::data_file_open_failed);
  EXPECT_FALSE(w.close(ddf_kind::text));
  EXPECT_EQ(w.Status(), ddf_status::data_file_open_failed);
}

// A header that cannot be written is reported (17), even when the failure only
// shows when the file is closed; the channels stay in the list.
TEST(DatasetWriter, HeaderWriteFailureIs17) {
  temp_dir d;
  // Writing to /dev/full fails for lack of space. This symlink makes the header write fail.
  ASSERT_EQ(symlink("/dev/full", (d / "x.ddf").c_str()), 0);
  ddf w;
  w.create(d / "x");
  w.add(1, ddf_code::f4, 0);
  EXPECT_EQ(w.write(1, 1, one), ddf_status::ready);
  EXPECT_FALSE(w.close(ddf_kind::text));
  EXPECT_EQ(w.Status(), ddf_status::header_write_failed);
  EXPECT_EQ(w.Channels(), 1);
}

// Samples that did not reach the disk are reported (14) and no header
// describes them.
TEST(DatasetWriter, DataFlushFailureIs14WithoutHeader) {
  temp_dir d;
  // The data file of channel 2 points at /dev/full. The samples are buffered, so the failure only
  // shows when the file is flushed at close.
  ASSERT_EQ(symlink("/dev/full", (d / "x.2").c_str()), 0);
  {
    ddf w;
    w.create(d / "x");
    w.add(1, ddf_code::f4, 0);
    w.add(2, ddf_code::f4, 0);
    EXPECT_EQ(w.write(1, 3, three), ddf_status::ready);
    EXPECT_EQ(w.write(2, 3, three), ddf_status::ready);  // buffered: the failure shows at the flush
    EXPECT_FALSE(w.close(ddf_kind::text));
    EXPECT_EQ(w.Status(), ddf_status::data_write_failed);
    EXPECT_EQ(w.Channels(), 2);
  }
  // No header is written for data that failed, but channel 1's 12 bytes stay on disk.
  EXPECT_FALSE(exists(d / "x.ddf"));
  EXPECT_EQ(read_file(d / "x.1").size(), 12u);
}

// Leftover channels of a dataset that failed never appear in the next
// dataset's header: create and open release them first.
TEST(DatasetWriter, FailedDatasetChannelsAreReleased) {
  struct row {
    const char* what;
    int status;  // the failure before the next dataset starts
    bool open;   // the next dataset is opened (else created)
  };
  // Errors reached in three ways, each followed by an open or a create of o.
  const row rows[] = {
      {"error 2, create", ddf_status::no_such_channel, false},
      {"error 2, open", ddf_status::no_such_channel, true},
      {"close gave 17, create", ddf_status::header_write_failed, false},
      {"close gave 17, open", ddf_status::header_write_failed, true},
      {"close gave 14, create", ddf_status::data_write_failed, false},
      {"close gave 14, open", ddf_status::data_write_failed, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir d;
    {
      ddf old;
      old.create(d / "o");  // an empty header for o
    }
    if (r.status != ddf_status::no_such_channel) {
      const std::string target =
          d / (r.status == ddf_status::header_write_failed ? "x.ddf" : "x.1");
      // The symlink makes the close inside the next open or create fail with 17 or 14.
      ASSERT_EQ(symlink("/dev/full", target.c_str()), 0);
    }
    ddf w;
    w.create(d / "x");
    w.add(1, ddf_code::f4, 0);
    w.add(2, ddf_code::f4, 0);
    w.write(1, 1, one);
    if (r.status == ddf_status::no_such_channel) w.write(9, 1, one);
    ASSERT_EQ(w.Status(), r.status == ddf_status::no_such_channel ? r.status : ddf_status::ready);
    if (r.open) {
      EXPECT_TRUE(w.open(d / "o"));
    } else {
      EXPECT_TRUE(w.create(d / "o"));
    }
    // The failed dataset's channels were released: o starts empty, in status ready, and its header
    // lists only channel 3.
    EXPECT_EQ(w.Status(), ddf_status::ready);
    EXPECT_EQ(w.Channels(), 0);
    EXPECT_NE(w.add(3, ddf_code::f4, 0), nullptr);
    EXPECT_TRUE(w.close(ddf_kind::text));
    const std::string header = read_file(d / "o.ddf");
    EXPECT_TRUE(contains(header, " channels{1}\n"));
    EXPECT_FALSE(contains(header, "x.1"));
    EXPECT_FALSE(contains(header, "x.2"));
  }
}

// A notice does not stop the destructor from writing the header. The duplicate was never added, so
// only one channel is listed.
TEST(DatasetWriter, DestructorWritesTheHeaderOfANotice) {
  temp_dir d;
  {
    ddf w;
    w.create(d / "x");
    w.add(1, ddf_code::f4, 0);
    w.add(1, ddf_code::f4, 0);
    EXPECT_EQ(w.Status(), ddf_status::channel_exists);
  }
  EXPECT_TRUE(contains(read_file(d / "x.ddf"), " channels{1}\n"));
}

}  // namespace
