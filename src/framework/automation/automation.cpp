/*
 * Implements the BSTR and VARIANT helpers, the string comparison and the connection-point helpers
 * over the C heap and the interfaces themselves. A BSTR is one malloc block holding a length word,
 * then the characters and a terminator, and each BSTR function reaches the block by stepping back
 * over that word. Ownership in a VARIANT follows its type tag: clearing frees a string or releases
 * an interface unless the variant is by-reference, copying duplicates strings and adds references,
 * and type changes go through a 64-bit integer. The advise helpers reach the point through
 * IConnectionPointContainer and adjust the sink's count according to bRefCount.
 */
#include "framework/automation/automation.h"

#include <cstdlib>
#include <cwchar>
#include <string>

#include "framework/automation/com_ptr.h"

const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {
// A BSTR points just past its length word.
struct BstrHeader {
  // Counts characters, not bytes, so SysStringLen includes any embedded nulls.
  UINT length;
};
}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The header plus length + 1 characters: a 3-character string takes the header and 4 OLECHARs.
  // The addition is done in size_t rather than UINT.
  auto* block = static_cast<char*>(std::malloc(sizeof(BstrHeader) + (static_cast<size_t>(length) + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  reinterpret_cast<BstrHeader*>(block)->length = length;
  BSTR s = reinterpret_cast<BSTR>(block + sizeof(BstrHeader));
  // Null text gives a zero-filled string of the requested length.
  if (text)
    std::wmemcpy(s, text, length);
  else
    std::wmemset(s, 0, length);
  // The terminator after the counted characters lets the BSTR also be read as a plain wide string.
  s[length] = 0;
  return s;
}

BSTR BstrFromText(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

BSTR SysAllocString(const OLECHAR* text) {
  // Null in gives null out, which SysStringLen and SysFreeString treat as empty.
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

void SysFreeString(BSTR text) {
  // Steps back over the header to the pointer malloc returned.
  if (text) std::free(reinterpret_cast<char*>(text) - sizeof(BstrHeader));
}

UINT SysStringLen(BSTR text) {
  return text ? reinterpret_cast<BstrHeader*>(reinterpret_cast<char*>(text) - sizeof(BstrHeader))->length : 0;
}

void VariantInit(VARIANT* v) {
  // Zeroing the whole union means no stale pointer is later taken as owned.
  std::memset(v, 0, sizeof(*v));
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  // A by-reference variant points at storage it does not own, so nothing is freed for it.
  if (!(v->vt & VT_BYREF)) {
    switch (v->vt) {
      case VT_BSTR: SysFreeString(v->bstrVal); break;
      case VT_DISPATCH:
        if (v->pdispVal) v->pdispVal->Release();
        break;
      case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
      default: break;
    }
  }
  // Emptied after freeing, so clearing the same variant twice frees nothing the second time.
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  // Without this early return, clearing dest would free the string or interface that src still
  // needs.
  if (dest == src) return S_OK;
  VariantClear(dest);
  *dest = *src;
  // The shallow copy above left dest sharing src's string. It gets its own copy, made by length so
  // embedded nulls survive.
  if (src->vt == VT_BSTR) {
    dest->bstrVal = src->bstrVal ? SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal)) : nullptr;
    if (src->bstrVal && !dest->bstrVal) {
      // On allocation failure dest is left empty rather than sharing src's string.
      VariantInit(dest);
      return E_OUTOFMEMORY;
    }
  } else if (src->vt == VT_DISPATCH && src->pdispVal) {
    // The added reference means both variants can be cleared independently.
    src->pdispVal->AddRef();
  } else if (src->vt == VT_UNKNOWN && src->punkVal) {
    src->punkVal->AddRef();
  }
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  long long value = 0;
  switch (src->vt) {
    case VT_EMPTY: value = 0; break;
    case VT_I2: value = src->iVal; break;
    case VT_I4: value = src->lVal; break;
    case VT_INT: value = src->intVal; break;
    case VT_UINT: value = src->uintVal; break;
    // True becomes -1, so converting true to VT_I4 gives -1, and to VT_BSTR gives "-1".
    case VT_BOOL: value = src->boolVal ? -1 : 0; break;
    case VT_BSTR: {
      if (vt == VT_BSTR) return VariantCopy(dest, src);
      std::wstring text(src->bstrVal ? src->bstrVal : L"");
      wchar_t* end = nullptr;
      // Base 10, and the whole text must be consumed: "42" gives 42, while "42x" and "" are type
      // mismatches.
      value = std::wcstoll(text.c_str(), &end, 10);
      if (text.empty() || (end && *end)) return DISP_E_TYPEMISMATCH;
      break;
    }
    default:
      // Other types, such as VT_R8 or VT_DISPATCH, convert only to their own type, by copy.
      if (src->vt == vt) return VariantCopy(dest, src);
      return DISP_E_TYPEMISMATCH;
  }
  VARIANT result;
  VariantInit(&result);
  result.vt = vt;
  switch (vt) {
    case VT_I4:
      // 3000000000 from VT_UINT or from text does not fit and fails with overflow.
      if (value < INT32_MIN || value > INT32_MAX) return static_cast<HRESULT>(0x8002000A);  // DISP_E_OVERFLOW
      result.lVal = static_cast<LONG>(value);
      break;
    case VT_INT:
      if (value < INT32_MIN || value > INT32_MAX) return static_cast<HRESULT>(0x8002000A);
      result.intVal = static_cast<int>(value);
      break;
    case VT_UINT:
      // Negative values fail, including the -1 that true becomes.
      if (value < 0 || value > UINT32_MAX) return static_cast<HRESULT>(0x8002000A);
      result.uintVal = static_cast<UINT>(value);
      break;
    case VT_BOOL: result.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_BSTR: result.bstrVal = SysAllocString(std::to_wstring(value).c_str()); break;
    default: return DISP_E_TYPEMISMATCH;
  }
  // Type-mismatch and overflow returns above leave dest as it was; it is cleared only once a
  // result exists.
  if (dest != src) VariantClear(dest);
  *dest = result;
  return S_OK;
}

namespace {

// Folds full-width ASCII forms and the ideographic space onto ASCII, and
// half-width katakana onto their full-width forms.
wchar_t FoldWidth(wchar_t c) {
  // Offset arithmetic: 0xFF21 becomes 0xFF21 - 0xFF01 + 0x21 = 0x41.
  if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<wchar_t>(c - 0xFF01 + 0x21);
  if (c == 0x3000) return L' ';
  static const wchar_t kHalfKatakana[] = {
      0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
      0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
      0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
      0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
      0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
  // The table has 63 entries, one for each code from 0xFF61 to 0xFF9F, indexed by the offset from
  // 0xFF61.
  if (c >= 0xFF61 && c <= 0xFF9F) return kHalfKatakana[c - 0xFF61];
  return c;
}

}  // namespace

int CompareStringW(LCID, DWORD flags, const wchar_t* s1, int n1, const wchar_t* s2, int n2) {
  // Returns 0, which is none of the CSTR values.
  if (!s1 || !s2) return 0;
  // Any negative length means up to the terminator, not only -1.
  if (n1 < 0) n1 = static_cast<int>(std::wcslen(s1));
  if (n2 < 0) n2 = static_cast<int>(std::wcslen(s2));
  // Only positions inside both counts are read.
  int n = n1 < n2 ? n1 : n2;
  for (int i = 0; i < n; ++i) {
    wchar_t a = s1[i], b = s2[i];
    if (flags & NORM_IGNOREWIDTH) {
      a = FoldWidth(a);
      b = FoldWidth(b);
    }
    // Ordering is by code value after folding; the locale argument is not used.
    if (a != b) return a < b ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    if (a == 0) return CSTR_EQUAL;  // both ended: nothing past a terminator is read
  }
  if (n1 == n2) return CSTR_EQUAL;
  // With an equal common part the shorter string is less: "ab" against "abc" gives CSTR_LESS_THAN.
  return n1 < n2 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}

const IID IID_IConnectionPointContainer = {0xdb7a3134, 0xb5a7, 0x4091, {0xac, 0x28, 0x41, 0x3e, 0xa6, 0x82, 0xe9, 0x68}};
const IID IID_IConnectionPoint = {0xb8616035, 0x624f, 0x4934, {0x84, 0x9e, 0x4e, 0x2a, 0x3a, 0xa4, 0x55, 0x0d}};

namespace {

ComPtr<IConnectionPoint> FindPoint(IUnknown* source, REFIID iid) {
  // The temporary ComPtr takes and releases its own reference on source. A null source gives no
  // container, and so no point.
  ComPtr<IConnectionPointContainer> container = ComPtr<IUnknown>(source).Query<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> point;
  if (!container || FAILED(container->FindConnectionPoint(iid, point.Put()))) return nullptr;
  return point;
}

}  // namespace

BOOL AfxConnectionAdvise(IUnknown* pUnkSrc, REFIID iid, IUnknown* pUnkSink, BOOL bRefCount, DWORD* pdwCookie) {
  if (!pUnkSink || !pdwCookie) return FALSE;
  ComPtr<IConnectionPoint> point = FindPoint(pUnkSrc, iid);
  if (!point) return FALSE;
  BOOL connected = SUCCEEDED(point->Advise(pUnkSink, pdwCookie)) ? TRUE : FALSE;
  // Only after a successful Advise is the connection's reference on the sink given back.
  if (connected && !bRefCount) pUnkSink->Release();
  return connected;
}

BOOL AfxConnectionUnadvise(IUnknown* pUnkSrc, REFIID iid, IUnknown* pUnkSink, BOOL bRefCount, DWORD dwCookie) {
  if (!pUnkSink) return FALSE;
  ComPtr<IConnectionPoint> point = FindPoint(pUnkSrc, iid);
  if (!point) return FALSE;
  // The point releases the sink when it lets go; give back the reference
  // that Advise handed back, or the count would drop below its owner's.
  if (!bRefCount) pUnkSink->AddRef();
  BOOL disconnected = SUCCEEDED(point->Unadvise(dwCookie)) ? TRUE : FALSE;
  // A failed Unadvise leaves the point holding its reference, so the one added above is undone.
  if (!disconnected && !bRefCount) pUnkSink->Release();
  return disconnected;
}
