/*
 * Bridges channel script values to the host's COM external object. ReadExternalProperty resolves a
 * name to a DISPID and then tries a property get to tell a value from a method. CallExternalMethod
 * converts the arguments to VARIANTs, invokes the method by that DISPID and converts the result
 * back. Both fetch the external object afresh for each operation. Both catch anything the host
 * throws, turning failures into an empty property or an error text.
 */
#include "browser/external_dispatch.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "framework/automation/com_ptr.h"
#include "framework/core/log.h"
#include "framework/core/text.h"

namespace {

// The host's external object, held for one operation; empty when the host
// has none.
ComPtr<IDispatch> ExternalObject(IDocHostUIHandler* host) {
  IDispatch* external = nullptr;
  // A missing host or a failed GetExternal gives an empty pointer, which callers treat as "no
  // external object".
  if (!host || FAILED(host->GetExternal(&external))) return nullptr;
  return ComPtr<IDispatch>::Adopt(external);
}

std::string HresultText(const char* what, HRESULT hr) {
  char text[96];
  // The HRESULT is printed as eight hex digits, for example E_FAIL as 0x80004005. The 96-byte
  // buffer truncates a longer what.
  std::snprintf(text, sizeof text, "window.external: %s failed (0x%08X)", what, static_cast<unsigned>(hr));
  return text;
}

}  // namespace

void ScriptValueToVariant(const channel::Value& value, VARIANT* out) {
  VariantInit(out);
  switch (value.type) {
    // Undefined stays VT_EMPTY, as set by VariantInit.
    case channel::Value::Type::kUndefined: break;
    case channel::Value::Type::kNull: out->vt = VT_NULL; break;
    case channel::Value::Type::kBool:
      out->vt = VT_BOOL;
      out->boolVal = value.boolean ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case channel::Value::Type::kInt:
      // Integers outside 32 bits become doubles. For example, 3000000000 becomes VT_R8 3e9, which
      // is exact up to 2^53.
      if (value.integer >= INT32_MIN && value.integer <= INT32_MAX) {
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(value.integer);
      } else {
        out->vt = VT_R8;
        out->dblVal = static_cast<double>(value.integer);
      }
      break;
    case channel::Value::Type::kDouble:
      out->vt = VT_R8;
      out->dblVal = value.number;
      break;
    case channel::Value::Type::kString: {
      out->vt = VT_BSTR;
      // The BSTR belongs to out. In CallExternalMethod it is freed by VariantClear after the call.
      out->bstrVal = BstrFromText(WidenText(value.text));
      break;
    }
  }
}

channel::Value VariantToScriptValue(const VARIANT& value) {
  // A by-reference variant is followed, recursively, to the variant it points at. A null pointer
  // gives undefined.
  if (value.vt == (VT_BYREF | VT_VARIANT)) return value.pvarVal ? VariantToScriptValue(*value.pvarVal) : channel::Value();
  switch (value.vt) {
    case VT_NULL: return channel::Value::Null();
    case VT_BOOL: return channel::Value::Bool(value.boolVal != VARIANT_FALSE);
    case VT_I2: return channel::Value::Int(value.iVal);
    case VT_I4: return channel::Value::Int(value.lVal);
    case VT_INT: return channel::Value::Int(value.intVal);
    case VT_UINT: return channel::Value::Int(value.uintVal);
    case VT_R8: return channel::Value::Double(value.dblVal);
    // The length comes from SysStringLen rather than from a terminator. A null BSTR reads as an
    // empty string.
    case VT_BSTR: return channel::Value::String(NarrowText(value.bstrVal ? value.bstrVal : L"", SysStringLen(value.bstrVal)));
    // Every other type, VT_EMPTY, arrays and objects included, becomes undefined.
    default: return channel::Value();
  }
}

ExternalProperty ReadExternalProperty(IDocHostUIHandler* host, const std::wstring& name) {
  ExternalProperty property;
  try {
    ComPtr<IDispatch> external = ExternalObject(host);
    if (!external) return property;
    // GetIDsOfNames takes non-const name pointers, so the name is copied into a buffer the array
    // can point into.
    std::wstring buffer = name;
    LPOLESTR names[1] = {buffer.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    // An unknown name returns the default property, whose kind is left unset.
    if (FAILED(hr) || id == DISPID_UNKNOWN) return property;
    property.dispid = id;
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    // A get that succeeds with something is a value. A failed get, or one giving VT_EMPTY, is
    // taken as a method, so a property holding empty reads as a method.
    if (SUCCEEDED(hr) && result.vt != VT_EMPTY) {
      property.kind = ExternalProperty::Kind::kValue;
      property.value = VariantToScriptValue(result);
    } else {
      property.kind = ExternalProperty::Kind::kMethod;
    }
    VariantClear(&result);
  } catch (const std::exception& e) {
    // Nothing thrown by the host may unwind into the browser's callbacks.
    LogWarning(LogDomain::kBrowser, "reading a property of window.external failed: %s", e.what());
    // The property is reset so that a DISPID found before the throw is not returned.
    property = ExternalProperty();
  } catch (...) {
    LogWarning(LogDomain::kBrowser, "reading a property of window.external failed");
    property = ExternalProperty();
  }
  return property;
}

ExternalCallResult CallExternalMethod(IDocHostUIHandler* host, DISPID dispid, const std::vector<channel::Value>& args) {
  ExternalCallResult outcome;
  std::vector<VARIANT> variants(args.size());
  // IDispatch takes the arguments last first.
  for (size_t i = 0; i < args.size(); ++i) ScriptValueToVariant(args[i], &variants[args.size() - 1 - i]);
  try {
    ComPtr<IDispatch> external = ExternalObject(host);
    if (!external) {
      outcome.error = "window.external is not available";
    } else {
      // No named arguments are passed, only positional ones.
      DISPPARAMS params{variants.empty() ? nullptr : variants.data(), nullptr, static_cast<UINT>(variants.size()), 0};
      VARIANT result;
      VariantInit(&result);
      UINT argError = 0;
      HRESULT hr = external->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                                          nullptr, &argError);
      if (SUCCEEDED(hr)) {
        outcome.ok = true;
        outcome.value = VariantToScriptValue(result);
      } else {
        outcome.error = HresultText("call", hr);
      }
      VariantClear(&result);
    }
  } catch (const std::exception& e) {
    LogWarning(LogDomain::kBrowser, "a call to window.external failed: %s", e.what());
    // The outcome is reset so that ok is false even if it was set before the throw.
    outcome = ExternalCallResult();
    outcome.error = std::string("window.external: ") + e.what();
  } catch (...) {
    LogWarning(LogDomain::kBrowser, "a call to window.external failed");
    outcome = ExternalCallResult();
    outcome.error = "window.external: the call failed";
  }
  // Clearing happens after the try, so the argument BSTRs are freed on every path.
  for (VARIANT& v : variants) VariantClear(&v);
  return outcome;
}
