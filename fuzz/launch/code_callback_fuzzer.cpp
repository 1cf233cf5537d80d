// The code-callback rule on any address, and the address an event's URL
// argument carries, plain or by reference. The rule's model: the marker
// "plandor/codeCallback.htm?code=" somewhere (case-sensitive) and
// "needCode=" nowhere, compared as wide text.
#include <cstdint>
#include <string>

#include "framework/automation/automation.h"
#include "fuzz_check.h"
#include "panel/navigation_rules.h"
#include "framework/core/text.h"

namespace {

bool ModelIsCodeCallback(const std::wstring& text) {
  return text.find(L"plandor/codeCallback.htm?code=") != std::wstring::npos &&
         text.find(L"needCode=") == std::wstring::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = WidenText(reinterpret_cast<const char*>(data), size);
  // An event's address is its string up to the first NUL, as a BSTR reads.
  const std::wstring eventText = text.substr(0, text.find(L'\0'));

  BSTR address = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  VARIANT plain;
  VariantInit(&plain);
  plain.vt = VT_BSTR;
  plain.bstrVal = address;
  VARIANT byReference;
  VariantInit(&byReference);
  byReference.vt = VT_BYREF | VT_VARIANT;
  byReference.pvarVal = &plain;

  for (const VARIANT* url : {&plain, &byReference}) {
    const CString seen = BrowserEventAddress(url);
    FUZZ_CHECK(seen.str() == eventText);
    FUZZ_CHECK(IsCodeCallbackAddress(seen) == ModelIsCodeCallback(eventText));
  }
  FUZZ_CHECK(IsCodeCallbackAddress(CString(text)) == ModelIsCodeCallback(text));
  SysFreeString(address);
  return 0;
}
