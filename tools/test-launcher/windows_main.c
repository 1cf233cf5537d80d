/* Stand-in for a Windows game launcher, run through wine. Writes how it was
 * started -- GetCommandLineW(), its argv as CommandLineToArgvW splits that
 * line, its working directory and WINEDLLOVERRIDES as it sees it -- as one
 * UTF-8 JSON object to the file named by QUORIN_TEST_LAUNCHER_RECORD (a
 * Unix path), then exits 0. The file appears whole: written beside it,
 * then renamed. */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

typedef struct {
  char* data;
  size_t size, capacity;
} Buffer;

static void Append(Buffer* b, const char* text, size_t n) {
  if (b->size + n + 1 > b->capacity) {
    b->capacity = (b->size + n + 1) * 2;
    b->data = realloc(b->data, b->capacity);
    if (!b->data) exit(4);
  }
  memcpy(b->data + b->size, text, n);
  b->size += n;
  b->data[b->size] = '\0';
}

static void AppendText(Buffer* b, const char* text) { Append(b, text, strlen(text)); }

/* A wide string as a JSON string of UTF-8; null becomes JSON null. */
static void AppendJson(Buffer* b, const wchar_t* text) {
  if (!text) {
    AppendText(b, "null");
    return;
  }
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
  char* utf8 = malloc(n > 0 ? n : 1);
  if (!utf8 || WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, n, NULL, NULL) <= 0) exit(4);
  AppendText(b, "\"");
  for (const unsigned char* p = (const unsigned char*)utf8; *p; ++p) {
    if (*p == '"' || *p == '\\') {
      char escaped[3] = {'\\', (char)*p, 0};
      AppendText(b, escaped);
    } else if (*p < 0x20) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", *p);
      AppendText(b, escaped);
    } else {
      Append(b, (const char*)p, 1);
    }
  }
  AppendText(b, "\"");
  free(utf8);
}

/* The variable's value, or null when it is not set. */
static wchar_t* Variable(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, NULL, 0);
  if (n == 0) return NULL;
  wchar_t* value = malloc(n * sizeof(wchar_t));
  if (!value || GetEnvironmentVariableW(name, value, n) >= n) exit(4);
  return value;
}

int wmain(void) {
  wchar_t* record = Variable(L"QUORIN_TEST_LAUNCHER_RECORD");
  if (!record || !*record) {
    fprintf(stderr, "test-launcher: QUORIN_TEST_LAUNCHER_RECORD is not set\n");
    return 2;
  }
  const wchar_t* commandLine = GetCommandLineW();
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine, &argc);
  wchar_t cwd[32768];
  if (!GetCurrentDirectoryW(32768, cwd)) cwd[0] = 0;

  Buffer json = {0};
  AppendText(&json, "{\"command_line\":");
  AppendJson(&json, commandLine);
  AppendText(&json, ",\"argv\":[");
  for (int i = 0; argv && i < argc; ++i) {
    if (i) AppendText(&json, ",");
    AppendJson(&json, argv[i]);
  }
  AppendText(&json, "],\"cwd\":");
  AppendJson(&json, cwd);
  AppendText(&json, ",\"dll_overrides\":");
  AppendJson(&json, Variable(L"WINEDLLOVERRIDES"));
  AppendText(&json, "}\n");

  /* The record's path is a Unix one: reached through the Z: drive. */
  size_t n = wcslen(record);
  wchar_t* path = malloc((n + 16) * sizeof(wchar_t));
  wchar_t* partial = malloc((n + 32) * sizeof(wchar_t));
  if (!path || !partial) return 4;
  wcscpy(path, L"Z:");
  wcscat(path, record);
  for (wchar_t* p = path; *p; ++p)
    if (*p == L'/') *p = L'\\';
  wcscpy(partial, path);
  wcscat(partial, L".partial");

  HANDLE file = CreateFileW(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  BOOL ok = WriteFile(file, json.data, (DWORD)json.size, &written, NULL) && written == json.size;
  if (!CloseHandle(file) || !ok || !MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING)) return 3;
  return 0;
}
