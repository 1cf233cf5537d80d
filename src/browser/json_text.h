// JSON string literals read as UTF-8 text, for both sides of the channel:
// the web process reads script strings through them, the shell the
// element list. A \u escape of a lone UTF-16 surrogate becomes U+FFFD, as
// text that is not well formed does everywhere in the shell.
#pragma once

#include <cstddef>
#include <string>

namespace json_text {

// Reads the literal whose opening quote is at text[*pos], appending its
// text to *out, and moves *pos past the closing quote. False when no
// well-formed literal starts there (*pos and *out are then unspecified).
bool ReadString(const char* text, size_t size, size_t* pos, std::string* out);

}  // namespace json_text
