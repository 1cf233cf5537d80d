/* The Windows side of starting a Windows launcher through wine. wine joins
 * its Unix argv into a Windows command line with quoting of its own, which
 * would change the text the launcher reads from GetCommandLineW(); so wine
 * runs this program instead, and it starts the launcher with CreateProcessW
 * and exactly the command line the shell composed, then exits while the
 * launcher runs on. Its exit status is the shell's answer (wine exits with
 * it): 0 the launcher started; 2 no usable line; 3 CreateProcessW failed;
 * 4 the line is too long to arrive whole.
 *
 * The line arrives in the environment as UTF-8 with every byte outside
 * printable ASCII, and '%', written as %XX: wine decodes the Unix
 * environment with the locale's code page, which is only lossless for
 * ASCII. A program under wine reads at most 32,767 characters of one
 * variable (a longer value arrives cut), so the encoded line comes in
 * pieces: QUORIN_WINE_START_LINE holds its whole length, ':' and the first
 * piece, QUORIN_WINE_START_LINE_2, _3, ... the next ones. The line begins
 * with the launcher's quoted Windows path. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

static const wchar_t kLineVariable[] = L"QUORIN_WINE_START_LINE";
/* The longest command line a program receives whole, in UTF-16 units
 * (32,767 with the terminating NUL): wine drops the end of a longer one,
 * so the launcher would read a cut line (without the values at its end). */
static const size_t kMaxLine = 32766;

static int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

/* The variable's value; null when it is not set. */
static wchar_t* Variable(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, NULL, 0);
  if (n == 0) return NULL;
  wchar_t* value = malloc(n * sizeof(wchar_t));
  if (value && GetEnvironmentVariableW(name, value, n) < n) return value;
  free(value);
  return NULL;
}

/* The encoded line put together from its pieces; null when a piece is
 * missing or the pieces are not exactly as long as the first one says
 * (a value wine cut), and also when that length is more than the longest
 * line can take (then *tooLong is set): one UTF-16 unit takes at most 9
 * characters (%XX for each of three bytes). */
static wchar_t* EncodedLine(int* tooLong) {
  wchar_t* first = Variable(kLineVariable);
  if (!first || !iswdigit(first[0])) return NULL;
  wchar_t* rest = NULL;
  unsigned long long total = wcstoull(first, &rest, 10);
  if (*rest != L':') return NULL;
  if (total > 9ULL * kMaxLine) {
    *tooLong = 1;
    return NULL;
  }
  ++rest;
  wchar_t* encoded = malloc(((size_t)total + 1) * sizeof(wchar_t));
  if (!encoded) return NULL;
  size_t have = wcslen(rest);
  if (have > total) return NULL;
  memcpy(encoded, rest, have * sizeof(wchar_t));
  free(first);
  for (int part = 2; have < total; ++part) {
    wchar_t name[64];
    swprintf(name, sizeof name / sizeof name[0], L"%ls_%d", kLineVariable, part);
    wchar_t* piece = Variable(name);
    size_t length = piece ? wcslen(piece) : 0;
    if (length == 0 || length > total - have) return NULL;
    memcpy(encoded + have, piece, length * sizeof(wchar_t));
    have += length;
    free(piece);
  }
  encoded[have] = 0;
  return encoded;
}

/* The line decoded from %XX form and UTF-8; null when it is missing or
 * malformed. */
static wchar_t* DecodedLine(int* tooLong) {
  wchar_t* encoded = EncodedLine(tooLong);
  if (!encoded) return NULL;
  char* bytes = malloc(wcslen(encoded) + 1);
  if (!bytes) return NULL;
  size_t count = 0;
  for (const wchar_t* p = encoded; *p; ++p) {
    if (*p == L'%') {
      int high = HexDigit(p[1]), low = high < 0 ? -1 : HexDigit(p[2]);
      if (low < 0) return NULL;
      bytes[count++] = (char)(high * 16 + low);
      p += 2;
    } else if (*p >= 0x20 && *p < 0x7f) {
      bytes[count++] = (char)*p;
    } else {
      return NULL;
    }
  }
  free(encoded);
  if (count == 0) return NULL;
  int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, (int)count, NULL, 0);
  wchar_t* line = wide > 0 ? malloc((wide + 1) * sizeof(wchar_t)) : NULL;
  if (!line || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, (int)count, line, wide) != wide) return NULL;
  line[wide] = 0;
  free(bytes);
  return line;
}

int wmain(void) {
  int tooLong = 0;
  wchar_t* line = DecodedLine(&tooLong);
  size_t length = line ? wcslen(line) : 0;
  if (tooLong || length > kMaxLine) {
    fprintf(stderr, "quorin-wine-start: the command line is longer than the %lu UTF-16 units a program "
            "receives whole\n", (unsigned long)kMaxLine);
    return 4;
  }
  if (!line || line[0] != L'"' || !wcschr(line + 1, L'"')) {
    fprintf(stderr, "quorin-wine-start: no launcher command line in QUORIN_WINE_START_LINE\n");
    return 2;
  }
  /* The program is the quoted path the line begins with. */
  size_t pathLength = (size_t)(wcschr(line + 1, L'"') - (line + 1));
  wchar_t* program = malloc((pathLength + 1) * sizeof(wchar_t));
  if (!program) return 2;
  memcpy(program, line + 1, pathLength * sizeof(wchar_t));
  program[pathLength] = 0;

  /* No working directory given: the launcher gets ours, the shell's. */
  STARTUPINFOW startup;
  PROCESS_INFORMATION started;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  if (!CreateProcessW(program, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started)) {
    fprintf(stderr, "quorin-wine-start: cannot start %ls (error %lu)\n", program, GetLastError());
    return 3;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return 0;
}
