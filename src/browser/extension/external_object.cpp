#include "extension/external_object.h"

#include <string>
#include <vector>

#include "browser/channel_protocol.h"
#include "extension/script_values.h"
#include "extension/shell_link.h"

namespace {

struct Method {
  int64_t dispid;
};

channel::Frame Request(const char* op, std::vector<channel::Value> args) {
  channel::Frame request;
  request.kind = channel::FrameKind::kRequest;
  request.op = op;
  request.args = std::move(args);
  return request;
}

// The message of an error reply, or the fallback.
std::string ErrorText(const channel::Frame& reply, const char* fallback) {
  if (!reply.args.empty() && reply.args[0].type == channel::Value::Type::kString) return reply.args[0].text;
  return fallback;
}

JSCValue* CallMethod(GPtrArray* arguments, gpointer data) {
  JSCContext* context = jsc_context_get_current();
  channel::Frame request = Request(channel::kCall, {channel::Value::Int(static_cast<Method*>(data)->dispid)});
  for (guint i = 0; arguments && i < arguments->len; ++i) {
    std::optional<channel::Value> arg = ToChannelValue(context, static_cast<JSCValue*>(g_ptr_array_index(arguments, i)));
    // The page has the conversion's exception; the shell hears nothing.
    if (!arg) return nullptr;
    request.args.push_back(std::move(*arg));
  }
  if (!channel::FitsOneFrame(request)) {
    jsc_context_throw(context, "window.external: the arguments are too large to pass to the shell");
    return nullptr;
  }
  std::optional<channel::Frame> reply = shell_link::Call(request.op, std::move(request.args));
  if (!reply) {
    jsc_context_throw(context, "window.external: the shell is not reachable");
    return nullptr;
  }
  if (reply->op == channel::kReplyValue && reply->args.size() == 1) return ToScriptValue(context, reply->args[0]);
  jsc_context_throw(context, ErrorText(*reply, "window.external: the call failed").c_str());
  return nullptr;
}

// Each read asks the shell: a value comes back as it is, a method as a
// function that calls it. Returning null lets the lookup go on to the
// prototype, so an unknown name reads as undefined. A read that cannot be
// made (a name too long for the channel) throws, for that read only.
JSCValue* GetProperty(JSCClass*, JSCContext* context, gpointer, const char* name) {
  channel::Frame request = Request(channel::kGet, {channel::Value::String(name)});
  if (!channel::FitsOneFrame(request)) {
    jsc_context_throw(context, "window.external: the property name is too long to pass to the shell");
    return nullptr;
  }
  std::optional<channel::Frame> reply = shell_link::Call(request.op, std::move(request.args));
  if (!reply) return nullptr;
  if (reply->op == channel::kReplyValue && reply->args.size() == 1) return ToScriptValue(context, reply->args[0]);
  if (reply->op == channel::kReplyMethod && reply->args.size() == 1 &&
      reply->args[0].type == channel::Value::Type::kInt) {
    auto* method = new Method{reply->args[0].integer};
    return jsc_value_new_function_variadic(
        context, name, G_CALLBACK(&CallMethod), method, [](gpointer p) { delete static_cast<Method*>(p); },
        JSC_TYPE_VALUE);
  }
  if (reply->op == channel::kReplyError) jsc_context_throw(context, ErrorText(*reply, "window.external: the read failed").c_str());
  return nullptr;
}

// JavaScriptCore keeps a pointer to the table for the class's lifetime.
JSCClassVTable g_externalVTable = {GetProperty, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Objects made with a null instance never reach the table.
int g_instance;

}  // namespace

void DefineExternal(JSCContext* context) {
  JSCClass* externalClass = jsc_context_register_class(context, "External", nullptr, &g_externalVTable, nullptr);
  JSCValue* external = jsc_value_new_object(context, &g_instance, externalClass);
  JSCValue* window = jsc_context_get_global_object(context);
  // Not writable, not configurable: page script cannot swap it out.
  jsc_value_object_define_property_data(window, "external", JSC_VALUE_PROPERTY_ENUMERABLE, external);
  g_object_unref(window);
  g_object_unref(external);
}
