#include "extension/script_values.h"

#include <cmath>
#include <cstring>
#include <string>

#include "browser/json_text.h"

namespace {

// Script's own string conversion, run in the page's context: a value's
// toString (or a Proxy's trap) runs as it would in the page, and what it
// throws is the page's exception. The function is compiled afresh each
// time rather than kept: page script cannot reach or alter it, and none
// of the page's globals are used.
JSCValue* ScriptString(JSCContext* context, JSCValue* value) {
  JSCValue* convert = jsc_context_evaluate(context, "(function (v) { return `${v}`; })", -1);
  if (!convert) return nullptr;
  JSCValue* text = jsc_context_get_exception(context)
                       ? nullptr
                       : jsc_value_function_call(convert, JSC_TYPE_VALUE, value, G_TYPE_NONE);
  g_object_unref(convert);
  if (text && (jsc_context_get_exception(context) || !jsc_value_is_string(text))) {
    g_object_unref(text);
    text = nullptr;
  }
  return text;
}

// The UTF-8 of a script string. JavaScriptCore's own conversion to UTF-8
// stops at a lone surrogate; its JSON form writes one as a \u escape and
// keeps everything else (NUL characters too), so the text goes over in
// that form and is read back here.
std::optional<std::string> TextOf(JSCValue* string) {
  char* json = jsc_value_to_json(string, 0);
  if (!json) return std::nullopt;
  std::string text;
  size_t pos = 0;
  size_t size = std::strlen(json);
  bool read = json_text::ReadString(json, size, &pos, &text) && pos == size;
  g_free(json);
  if (!read) return std::nullopt;
  return text;
}

}  // namespace

std::optional<channel::Value> ToChannelValue(JSCContext* context, JSCValue* value) {
  if (!value || jsc_value_is_undefined(value)) return channel::Value::Undefined();
  if (jsc_value_is_null(value)) return channel::Value::Null();
  if (jsc_value_is_boolean(value)) return channel::Value::Bool(jsc_value_to_boolean(value));
  if (jsc_value_is_number(value)) {
    double number = jsc_value_to_double(value);
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) <= 9007199254740992.0 &&
        !(number == 0 && std::signbit(number)))
      return channel::Value::Int(static_cast<int64_t>(number));
    return channel::Value::Double(number);
  }
  std::optional<std::string> text;
  if (jsc_value_is_string(value)) {
    text = TextOf(value);
  } else if (JSCValue* converted = ScriptString(context, value)) {
    text = TextOf(converted);
    g_object_unref(converted);
  }
  if (!text) {
    // Whatever failed without an exception of its own still fails the call.
    if (!jsc_context_get_exception(context)) jsc_context_throw(context, "window.external: an argument could not be read");
    return std::nullopt;
  }
  return channel::Value::String(std::move(*text));
}

JSCValue* ToScriptValue(JSCContext* context, const channel::Value& value) {
  switch (value.type) {
    case channel::Value::Type::kUndefined: return jsc_value_new_undefined(context);
    case channel::Value::Type::kNull: return jsc_value_new_null(context);
    case channel::Value::Type::kBool: return jsc_value_new_boolean(context, value.boolean);
    case channel::Value::Type::kInt: return jsc_value_new_number(context, static_cast<double>(value.integer));
    case channel::Value::Type::kDouble: return jsc_value_new_number(context, value.number);
    case channel::Value::Type::kString: {
      GBytes* bytes = g_bytes_new(value.text.data(), value.text.size());
      JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
      g_bytes_unref(bytes);
      return text;
    }
  }
  return jsc_value_new_undefined(context);
}
