#include "source.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "failure.h"

ByteStream SourceFile;

namespace {

constexpr std::size_t kSourceBlock = 64 * 1024;

// The end of the block of memory that starts at `from`.
const unsigned char* MemoryBlockEnd(const ByteStream& s, const unsigned char* from) {
  const auto left = static_cast<std::size_t>(s.memoryEnd - from);
  return s.blockSize == 0 || left < s.blockSize ? s.memoryEnd : from + s.blockSize;
}

// Prepares the source to read `fd`. A terminal has no size and no read
// position, so it cannot be the source: its first read fails as those
// queries fail on it. A device other than a terminal has no size, so that
// its read position is at its end from the start: it reads as empty, and an
// endless one such as /dev/zero cannot keep the check going forever.
void InitFdSource(int fd) {
  ByteStream& s = SourceFile;
  s = ByteStream{};
  s.fd = fd;
  s.blockSize = kSourceBlock;
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  s.regularFile = S_ISREG(st.st_mode);
  s.atEnd = S_ISCHR(st.st_mode) && !isatty(fd);
  if (isatty(fd)) s.refuseCode = ESPIPE;
}

// The code for a failed open of `path` with `err`. The system says "no such
// file" also when a directory on the path is missing; that case is told apart
// by looking at the directory part, as the user needs to know which it was.
// (A file on the path where a directory should be is ENOTDIR already.)
int OpenErrorCode(const std::string& path, int err) {
  if (err != ENOENT) return err;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ENOENT;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return errno == ENOTDIR ? ENOTDIR : kIoNoDirectory;
  return S_ISDIR(st.st_mode) ? ENOENT : ENOTDIR;
}

// Drops the source's copy (the copy serves the hints, which the check can do
// without).
void CutCopy(ByteStream& s) {
  s.copyCut = true;
  std::string().swap(*s.copy);
}

// Appends the `n` bytes at `bytes` to the source's copy, or drops the copy
// once it would grow past its limit. The copy's memory was reserved whole
// (CopySourceInto), so appending never moves it.
void AddToCopy(ByteStream& s, const unsigned char* bytes, std::size_t n) {
  if (s.copyCut) return;
  if (n > s.copyLimit - s.copy->size()) return CutCopy(s);
  s.copy->append(reinterpret_cast<const char*>(bytes), n);
}

// Whether a read of `fd` returns without waiting: bytes have arrived, or
// the writer has closed its end. Asked with a zero timeout.
bool ReadableNow(int fd) {
  pollfd p{fd, POLLIN, 0};
  return RetriedAfterSignal([&] { return poll(&p, 1, 0); }) > 0;
}

}  // namespace

bool Refill(ByteStream& s) {
  if (s.refuseCode != 0) RaiseIoFailure(s.refuseCode);
  if (s.atEnd) return false;
  if (s.end != s.start) s.beforeStart = s.end[-1];
  if (s.fd < 0) {
    s.start = s.cur = s.end;
    s.end = MemoryBlockEnd(s, s.start);
    s.atEnd = s.start == s.end;
    return !s.atEnd;
  }
  const std::uint64_t next = OffsetOf(s, s.end);
  if (!s.block) s.block = std::make_unique<unsigned char[]>(s.blockSize);
  const ssize_t n = ReadRetried(s.fd, s.block.get(), s.blockSize);
  if (n < 0) RaiseIoFailure(s.fd == 0 && errno == EBADF ? kIoNoInput : errno);
  if (s.copy != nullptr) AddToCopy(s, s.block.get(), static_cast<std::size_t>(n));
  s.start = s.cur = s.block.get();
  s.end = s.start + n;
  s.origin = reinterpret_cast<std::uintptr_t>(s.start) - next;
  s.atEnd = n == 0;
  return n != 0;
}

void OpenMemorySource(std::string_view bytes, std::size_t block) {
  ByteStream& s = SourceFile;
  s = ByteStream{};
  s.blockSize = block;
  s.start = s.cur = reinterpret_cast<const unsigned char*>(bytes.data());
  s.origin = reinterpret_cast<std::uintptr_t>(s.start);
  s.memoryEnd = s.start + bytes.size();
  s.end = MemoryBlockEnd(s, s.start);
}

void OpenFileSource(const std::string& path, bool standardInputClosed) {
  if (path.empty()) {
    InitFdSource(0);
    if (standardInputClosed) SourceFile.refuseCode = kIoNoInput;
    return;
  }
  SourceFile = ByteStream{};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) RaiseIoFailure(OpenErrorCode(path, errno));
  InitFdSource(fd);
  SourceFile.ownsFd = true;
}

void CopySourceInto(std::string& copy, std::size_t limit) {
  ByteStream& s = SourceFile;
  s.copy = &copy;
  s.copyLimit = limit;
  // Reserved at once, exactly, so that the copy never grows by doubling past
  // its limit; the system gives the pages as they are written.
  try {
    copy.reserve(limit);
  } catch (const std::bad_alloc&) {
    CutCopy(s);
  }
}

namespace {

// A regular file read again, from `start` to its end.
WholeText ReadFileAgain(int fd, std::uint64_t start, std::string& text, std::size_t limit) {
  struct stat st;
  if (fstat(fd, &st) != 0) return WholeText::Unreadable;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size < start) return WholeText::Unreadable;
  if (size - start > limit) return WholeText::TooLong;
  text.resize(static_cast<std::size_t>(size - start));
  std::size_t length = 0;
  while (length < text.size()) {
    const ssize_t n = RetriedAfterSignal([&] {
      return pread(fd, text.data() + length, text.size() - length,
                   static_cast<off_t>(start + length));
    });
    if (n < 0) return WholeText::Unreadable;
    if (n == 0) break;  // the file has shrunk since
    length += static_cast<std::size_t>(n);
  }
  text.resize(length);
  return WholeText::Read;
}

// The rest of a stream read on into its copy, up to the copy's limit, as
// far as it has arrived: a writer that holds its end open is not waited for,
// so that the finding is answered at once.
WholeText ReadStreamOn(ByteStream& s, std::string& text) {
  if (!s.block) s.block = std::make_unique<unsigned char[]>(s.blockSize);
  while (!s.atEnd && !s.copyCut) {
    if (!ReadableNow(s.fd)) return WholeText::NotArrived;
    const ssize_t n = ReadRetried(s.fd, s.block.get(), s.blockSize);
    if (n < 0) return WholeText::Unreadable;
    s.atEnd = n == 0;
    AddToCopy(s, s.block.get(), static_cast<std::size_t>(n));
  }
  if (s.copyCut) return WholeText::TooLong;
  // The copy may be `text` itself; moving a string onto itself empties it.
  if (&text != s.copy) text = std::move(*s.copy);
  return WholeText::Read;
}

}  // namespace

WholeText ReadWholeSource(std::string& text, std::size_t limit) {
  ByteStream& s = SourceFile;
  if (s.fd < 0 || s.refuseCode != 0) return WholeText::Unreadable;
  if (s.regularFile) {
    // The check has read the bytes up to its last block's end.
    const off_t at = lseek(s.fd, 0, SEEK_CUR);
    const std::uint64_t read = OffsetOf(s, s.end);
    if (at < 0 || static_cast<std::uint64_t>(at) < read) return WholeText::Unreadable;
    return ReadFileAgain(s.fd, static_cast<std::uint64_t>(at) - read, text, limit);
  }
  if (s.copy == nullptr) return WholeText::Unreadable;
  return ReadStreamOn(s, text);
}

void CloseSource() {
  if (!SourceFile.ownsFd) return;
  SourceFile.ownsFd = false;
  if (close(SourceFile.fd) != 0) RaiseIoFailure(errno);
}

void ReleaseSource() {
  ByteStream& s = SourceFile;
  if (s.fd == 0 && s.regularFile && s.cur != s.end)
    lseek(0, -static_cast<off_t>(s.end - s.cur), SEEK_CUR);
  if (s.ownsFd) close(s.fd);
  s = ByteStream{};
}
