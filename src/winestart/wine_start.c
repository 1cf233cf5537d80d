/* The Windows side of starting a Windows launcher through wine. wine joins
 * its Unix argv into a Windows command line with quoting of its own, which
 * would change the text the launcher reads from GetCommandLineW(); so wine
 * runs this program instead, and it starts the launcher with CreateProcessW
 * and exactly the command line the shell composed, then exits while the
 * launcher runs on.
 *
 * The line arrives in QUORIN_WINE_START_LINE as UTF-8 with every byte
 * outside printable ASCII, and '%', written as %XX: wine decodes the Unix
 * environment with the locale's code page, which is only lossless for
 * ASCII. The line begins with the launcher's quoted Windows path. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const wchar_t kLineVariable[] = L"QUORIN_WINE_START_LINE";

static int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

/* The variable's value decoded from %XX form and UTF-8; null when it is
 * missing or malformed. */
static wchar_t* DecodedLine(void) {
  DWORD n = GetEnvironmentVariableW(kLineVariable, NULL, 0);
  if (n == 0) return NULL;
  wchar_t* encoded = malloc(n * sizeof(wchar_t));
  char* bytes = malloc(n);
  if (!encoded || !bytes || GetEnvironmentVariableW(kLineVariable, encoded, n) >= n) return NULL;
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
  wchar_t* line = DecodedLine();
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
