#include "source.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "failure.h"

ByteStream SourceFile;
bool StandardInputClosed = false;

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
int OpenErrorCode(const std::string& path, int err) {
  if (err != ENOENT) return err;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ENOENT;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ENOTDIR;
  return ENOENT;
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
  ssize_t n;
  do {
    n = read(s.fd, s.block.get(), s.blockSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) RaiseIoFailure(s.fd == 0 && errno == EBADF ? kIoNoInput : errno);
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

void OpenFileSource(const std::string& path) {
  if (path.empty()) {
    InitFdSource(0);
    if (StandardInputClosed) SourceFile.refuseCode = kIoNoInput;
    return;
  }
  SourceFile = ByteStream{};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) RaiseIoFailure(OpenErrorCode(path, errno));
  InitFdSource(fd);
  SourceFile.ownsFd = true;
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
