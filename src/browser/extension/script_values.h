// Conversions between JavaScriptCore values and channel values.
#pragma once

#include <jsc/jsc.h>

#include <optional>

#include "browser/channel_wire.h"

// Numbers that are whole and within 2^53 travel as integers; everything
// else that is not undefined, null or a boolean as its string form, made
// the way script makes it (a lone UTF-16 surrogate becomes U+FFFD). Empty
// when script's own conversion threw (a Symbol, a throwing toString or
// Proxy): the exception is then pending in the context, for the page.
std::optional<channel::Value> ToChannelValue(JSCContext* context, JSCValue* value);
// A new reference.
JSCValue* ToScriptValue(JSCContext* context, const channel::Value& value);
