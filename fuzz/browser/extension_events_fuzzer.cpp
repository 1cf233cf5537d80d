// The frames a web process sends, as the shell takes them: any bytes read
// as a sequence of frames; navigated starts a document, loaded gives it
// its element list when the serial matches, click dispatches to an
// element by the id it names. Nothing a frame holds may crash the shell,
// and the document only ever holds what a list it took named.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "browser/channel_protocol.h"
#include "browser/extension_events.h"
#include "fuzz_check.h"

using namespace channel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  HtmlDocument* document = nullptr;
  std::set<uint64_t> named;  // ids the lists taken for the current document named
  for (size_t offset = 0; offset < size;) {
    Frame frame;
    size_t used = 0;
    if (DecodeFrame(bytes + offset, size - offset, &frame, &used) != DecodeStatus::kFrame) break;
    offset += used;
    DocumentEvent e;
    if (frame.op == kNavigated && ParseDocumentEvent(frame, &e)) {
      if (!e.topLevel) continue;
      if (document) document->Release();
      document = new HtmlDocument(L"http://127.0.0.1/", e.serial);
      named.clear();
    } else if (frame.op == kLoaded && ParseDocumentEvent(frame, &e)) {
      std::string json;
      std::vector<ElementInfo> list;
      if (!document || document->Serial() != e.serial || !TakeString(frame, 4, &json) || !ParseElements(json, &list))
        continue;
      document->SetElements(list);
      for (const ElementInfo& info : list) named.insert(info.id);
      FUZZ_CHECK(document->ElementCount() == list.size());
    } else if (frame.op == kClick) {
      std::string serial;
      int64_t id = 0;
      if (!document || !TakeString(frame, 0, &serial) || !TakeInt(frame, 1, &id) || serial != document->Serial())
        continue;
      const uint64_t element = static_cast<uint64_t>(id);
      FUZZ_CHECK(document->DispatchClick(element) == (named.count(element) > 0));
    }
  }
  if (document) document->Release();
  return 0;
}
