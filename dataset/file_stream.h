// The files of the dataset library: a stream over a file descriptor that
// keeps the system's error number of its failing call (open, read, write,
// seek or close), taken right where the call failed. A standard file stream
// says only that it failed, and leaves errno to chance.
#ifndef TARVEX_DATASET_FILE_STREAM_H
#define TARVEX_DATASET_FILE_STREAM_H

#include <cstddef>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace ddf_io {

// A buffered file: one buffer serves reading and writing, switched by a seek
// or by the first read after a write (and the other way round), as a standard
// file buffer does.
class file_buf : public std::streambuf {
 public:
  // bytes: the size of the buffer, allocated when a file is opened.
  explicit file_buf(std::size_t bytes);
  ~file_buf() override;  // close()
  file_buf(const file_buf&) = delete;
  file_buf& operator=(const file_buf&) = delete;

  // Opens path as a standard file stream would with that mode: in (read
  // only), in|out (read and write an existing file), out or in|out|trunc
  // (create, or empty an existing file; new files get 0666 less the umask).
  // False when the file cannot be opened: then error() says why. A file
  // opened for reading only (in) must be a regular file, and is opened without
  // waiting: anything else (a FIFO, a device, a folder) is refused with
  // irregular() true and error() EINVAL.
  bool open(const std::string& path, std::ios_base::openmode how);
  // Writes what is buffered and closes the file; false when either fails.
  // A closed buffer closes as a success.
  bool close();
  bool is_open() const { return fd >= 0; }
  // The system's error number of the first call that failed since the file
  // was opened (or of the failed open); 0 when none failed.
  int error() const { return err; }
  // The last open refused a file that is not a regular file.
  bool irregular_file() const { return irregular; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int_type underflow() override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override;
  int sync() override;

 private:
  bool failed(int e);  // keeps e unless an error is kept; false
  bool write_out();    // writes the put area; the buffer is then free
  bool to_writing();   // ends reading: the file position goes back to the reader's
  bool end_writing();  // what is buffered is written; the buffer is free
  bool to_reading();   // end_writing() in a file open for reading
  bool write_all(const char* s, std::size_t n);
  std::streamsize read_some(char* s, std::size_t n);  // read(2) past EINTR; -1 on failure

  const std::size_t size;
  std::unique_ptr<char[]> buf;
  int fd = -1;
  int err = 0;
  bool irregular = false;  // see irregular_file()
  bool readable = false;   // opened for reading
  bool writable = false;   // opened for writing
};

// An input and output stream over a file_buf.
class file_stream : public std::iostream {
 public:
  explicit file_stream(std::size_t buffer_bytes = default_buffer);
  // Opens path (file_buf::open); sets failbit when it cannot be opened.
  void open(const std::string& path, std::ios_base::openmode how);
  // Closes the file (file_buf::close); sets failbit when that fails.
  void close();
  bool is_open() const { return fb.is_open(); }
  int error() const { return fb.error(); }
  bool irregular_file() const { return fb.irregular_file(); }

  static constexpr std::size_t default_buffer = 64 * 1024;

 private:
  file_buf fb;
};

}  // namespace ddf_io

#endif  // TARVEX_DATASET_FILE_STREAM_H
