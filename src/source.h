// The source bytes: a buffered reader over a file, standard input or bytes
// in memory, handed to the scanner block by block.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

// Calls `call`, a read or poll of a descriptor, again while it fails with
// EINTR (a signal came before any byte). The one such loop of the program's
// reads: the source's, and the front ends' own reads of their input.
template <class Call>
ssize_t RetriedAfterSignal(Call call) {
  ssize_t got;
  do {
    got = call();
  } while (got < 0 && errno == EINTR);
  return got;
}

// read(2) of up to `n` bytes of `fd` into `to`, retried after a signal.
inline ssize_t ReadRetried(int fd, void* to, std::size_t n) {
  return RetriedAfterSignal([&] { return ::read(fd, to, n); });
}

// The bytes [cur, end) are read but not yet consumed; Refill fetches the
// next block. Readers behave exactly as if they took one byte at a time,
// asking before each whether one is left.
struct ByteStream {
  int fd = -1;               // -1: the stream reads bytes in memory only
  bool ownsFd = false;       // opened here, so closed here
  bool regularFile = false;  // reads never block, and the offset can be reset
  int refuseCode = 0;        // nonzero: the first read fails with this code
  bool atEnd = false;        // a read found the end; no further reads happen
  std::size_t blockSize = 0;  // in memory: 0 hands over all bytes at once
  std::unique_ptr<unsigned char[]> block;
  const unsigned char* memoryEnd = nullptr;  // in memory: the end of the bytes
  const unsigned char* start = nullptr;  // first byte of the current block
  const unsigned char* cur = nullptr;
  const unsigned char* end = nullptr;
  unsigned char beforeStart = 0;  // the byte consumed just before `start`
  // The address that a byte's offset in the source is counted from: the
  // byte at p lies at offset p - origin (as integers), whichever block
  // holds it.
  std::uintptr_t origin = 0;
  // While set, every byte read from the descriptor is also appended here, up
  // to `copyLimit` bytes; past that the copy is dropped and `copyCut` set.
  // It keeps the text of a stream that cannot be read twice, for the hints.
  std::string* copy = nullptr;
  std::size_t copyLimit = 0;
  bool copyCut = false;
};

// Fetches the next block into `s`. Returns false at the end of the stream
// (for good: later calls do not read again); a failed read raises an
// input/output failure.
bool Refill(ByteStream& s);

// The byte consumed last, and the one before it (0 where there is none).
inline unsigned char LastByte(const ByteStream& s) {
  return s.cur > s.start ? s.cur[-1] : s.beforeStart;
}
inline unsigned char ByteBeforeLast(const ByteStream& s) {
  return s.cur - 1 > s.start ? s.cur[-2] : s.beforeStart;
}

// The offset in the source of the byte at `p` of the current block.
inline std::uint64_t OffsetOf(const ByteStream& s, const unsigned char* p) {
  return reinterpret_cast<std::uintptr_t>(p) - s.origin;
}

// The source of the current check.
extern ByteStream SourceFile;

// Makes the source the bytes in memory, handed over `block` bytes at a
// time (0: all at once), as a file is read in blocks.
void OpenMemorySource(std::string_view bytes, std::size_t block);

// Opens the file at `path`, or standard input for the empty path (which,
// if `standardInputClosed`, fails at its first read); a file that cannot be
// opened raises an input/output failure.
void OpenFileSource(const std::string& path, bool standardInputClosed);

// Whether the source opened is a regular file, which can be read again.
inline bool SourceIsRegularFile() { return SourceFile.regularFile; }

// Keeps a copy of the source's bytes as they are read, up to `limit` bytes,
// in `copy` (see ByteStream::copy), whose `limit` bytes are reserved here.
void CopySourceInto(std::string& copy, std::size_t limit);

enum class WholeText : unsigned char { Read, TooLong, NotArrived, Unreadable };

// After a check of an opened file source: its whole text, from where the
// check started, into `text`. A regular file is read again; any other stream
// goes on from the copy kept while the check read it, to its end, but only
// as far as it has arrived: where a read would wait, the text is
// NotArrived. At most `limit` bytes are read: a longer text is TooLong.
WholeText ReadWholeSource(std::string& text, std::size_t limit);

// Closes the source if it was opened here; a failed close is an
// input/output failure.
void CloseSource();

// Ends the use of the source: a shared, seekable standard input is left at
// the offset that one-byte reads would have left, so that a later reader
// goes on from the byte after the last one consumed. Never fails.
void ReleaseSource();
