// The command-line split against a model of the Microsoft C runtime's
// rules written here from their documented description, independently of
// the implementation:
//  - the line ends at its first NUL; an empty line gives the program path;
//  - argv[0] runs to the first space or tab outside quotes; quotes in it
//    only switch quoting on and off, backslashes are ordinary;
//  - after it, arguments are separated by spaces and tabs outside quotes;
//  - 2n backslashes before a quote give n backslashes and the quote
//    switches quoting; 2n+1 give n backslashes and a literal quote;
//    backslashes before anything else are ordinary;
//  - inside quotes, "" gives one literal quote and quoting goes on;
//  - a quote always makes an argument, even an empty one.
// The input's first byte chooses the program path given for an empty line.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "framework/system/process.h"

namespace {

std::vector<std::string> ModelSplit(const std::string& whole, const std::string& programPath) {
  std::string line = whole;
  if (line.find('\0') != std::string::npos) line.resize(line.find('\0'));
  if (line.empty()) return {programPath};

  std::vector<std::string> argv(1);
  size_t i = 0;
  bool inQuotes = false;
  for (; i < line.size(); ++i) {
    if (line[i] == '"')
      inQuotes = !inQuotes;
    else if (!inQuotes && (line[i] == ' ' || line[i] == '\t'))
      break;
    else
      argv[0] += line[i];
  }

  std::string current;
  bool started = false;  // something (a quote included) belongs to `current`
  size_t backslashes = 0;
  inQuotes = false;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\') {
      ++backslashes;
      started = true;
      continue;
    }
    if (c == '"') {
      current.append(backslashes / 2, '\\');
      const bool escaped = backslashes % 2 == 1;
      backslashes = 0;
      started = true;
      if (escaped) {
        current += '"';
      } else if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
        current += '"';
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
      continue;
    }
    current.append(backslashes, '\\');
    backslashes = 0;
    if (!inQuotes && (c == ' ' || c == '\t')) {
      if (started) argv.push_back(current);
      current.clear();
      started = false;
    } else {
      current += c;
      started = true;
    }
  }
  current.append(backslashes, '\\');
  if (started) argv.push_back(current);
  return argv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string programPath = data[0] & 1 ? "/opt/quorin/tavrek_launch.exe" : "TEST.EXE";
  const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
  FUZZ_CHECK(SplitCommandLine(line, programPath) == ModelSplit(line, programPath));
  return 0;
}
