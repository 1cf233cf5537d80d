// What the shell reads out of the frames its web processes send. A web
// process runs the page and may be subverted by it, so nothing here trusts
// a frame: every field is checked, and one of the wrong shape is refused
// whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/channel_wire.h"
#include "browser/html_document.h"

// The arguments of a frame by position; false when missing or of another
// type.
bool TakeString(const channel::Frame& frame, size_t index, std::string* out);
bool TakeInt(const channel::Frame& frame, size_t index, int64_t* out);
bool TakeBool(const channel::Frame& frame, size_t index, bool* out);

// What navigated and loaded have in common.
struct DocumentEvent {
  bool topLevel = false;
  int64_t frameId = 0;
  std::string url;
  std::string serial;
};
bool ParseDocumentEvent(const channel::Frame& event, DocumentEvent* out);

// The element list of a loaded event, JSON as the extension writes it:
// [[id, tag], [id, tag, href], ...] with ids whole numbers from 1 to 2^53
// (what script counts exactly) and at most kMaxElements entries. Read by
// hand rather than by a general JSON reader, so that neither nesting nor
// a list of many tiny entries can make it costly: memory stays in
// proportion to the elements kept.
bool ParseElements(const std::string& json, std::vector<ElementInfo>* out);
