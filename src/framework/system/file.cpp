/*
 * Gives CFile over a POSIX descriptor and CFileException, which names the file and the errno
 * behind an error. Errors are thrown as heap pointers carrying a cause mapped from errno. The
 * constructor opens, and with shareExclusive also takes an advisory lock. Write and Flush throw on
 * failure. Close and Abort end the descriptor and set m_fd to -1, so either may be called again,
 * and so may the destructor after them.
 */
#include "framework/system/file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "framework/windows/message_box.h"

namespace {

// Unlisted errno values map to generic. EWOULDBLOCK comes from the non-blocking flock when another
// process holds the lock.
int CauseOf(int osError) {
  switch (osError) {
    case ENOENT: return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return CFileException::accessDenied;
    case EWOULDBLOCK: return CFileException::sharingViolation;
    case ENOSPC:
    case EDQUOT: return CFileException::diskFull;
    case EEXIST: return CFileException::alreadyExists;
    default: return CFileException::generic;
  }
}

}  // namespace

CString CFileException::ErrorText() const {
  std::wstring text = L"An error occurred while accessing ";
  text += m_strFileName.IsEmpty() ? std::wstring(L"an unnamed file") : L"'" + m_strFileName.str() + L"'";
  text += L".";
  // A zero m_lOsError adds no system text.
  if (m_lOsError) text += L"\n" + WidenText(std::string(strerror(m_lOsError)));
  return CString(text);
}

int CFileException::ReportError(UINT type, UINT) const { return MessageBoxW(nullptr, ErrorText(), L"quorin-login", type); }

CFile::CFile(const char* path, UINT flags) : m_path(path ? path : "") {
  int oflags = O_CLOEXEC;
  // modeReadWrite takes precedence over modeWrite. With neither set, the file opens read-only.
  if (flags & modeReadWrite)
    oflags |= O_RDWR;
  else if (flags & modeWrite)
    oflags |= O_WRONLY;
  else
    oflags |= O_RDONLY;
  // modeCreateNew takes precedence over modeCreate. O_EXCL makes the open fail with EEXIST, which
  // maps to alreadyExists.
  if (flags & modeCreateNew)
    oflags |= O_CREAT | O_EXCL;
  else if (flags & modeCreate)
    oflags |= O_CREAT | O_TRUNC;
  if (flags & shareExclusive) {
    // Open without truncating first: a file another process holds locked
    // must not be emptied under it.
    int fd = open(m_path.c_str(), oflags & ~O_TRUNC, 0644);
    if (fd < 0) ThrowError(errno);
    // LOCK_NB fails at once instead of waiting for another holder.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      close(fd);
      ThrowError(err);
    }
    // Truncation happens only once the lock is held, so the file is emptied only by this opener.
    if ((oflags & O_TRUNC) && ftruncate(fd, 0) != 0) {
      int err = errno;
      close(fd);
      ThrowError(err);
    }
    m_fd = fd;
  } else {
    m_fd = open(m_path.c_str(), oflags, 0644);
    if (m_fd < 0) ThrowError(errno);
  }
}

CFile::~CFile() { Abort(); }

// The exception names the file for the error box: as text, so bytes that
// are not UTF-8 show as U+FFFD there.
void CFile::ThrowError(int osError) const { throw new CFileException(CauseOf(osError), osError, WidenText(m_path)); }

void CFile::Write(const void* data, UINT count) {
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    // write may take fewer bytes than asked, so the loop resumes at the rest. A write interrupted
    // by a signal is retried.
    ssize_t n = write(m_fd, p, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowError(errno);
    }
    p += n;
    count -= static_cast<UINT>(n);
  }
}

void CFile::Flush() {
  // EINVAL is ignored because a descriptor that cannot be synced is not an error here. A closed
  // file does nothing.
  if (m_fd >= 0 && fsync(m_fd) != 0 && errno != EINVAL) ThrowError(errno);
}

void CFile::Close() {
  if (m_fd < 0) return;
  int fd = m_fd;
  // m_fd is cleared before close, so a throw leaves no descriptor for Abort or the destructor to
  // close a second time.
  m_fd = -1;
  if (close(fd) != 0 && errno != EINTR) ThrowError(errno);
}

void CFile::Abort() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}
