#include "launch/login_result.h"

#include <json/json.h>

#include <exception>

#include "framework/core/log.h"
#include "launch/login_log.h"

namespace {

// A member's text: strings as the reader gives them, integers in decimal.
bool MemberText(const Json::Value& root, const char* name, std::string& text) {
  if (!root.isMember(name)) return false;
  const Json::Value& value = root[name];
  switch (value.type()) {
    case Json::stringValue: text = value.asCString(); return true;
    case Json::intValue: text = std::to_string(value.asLargestInt()); return true;
    case Json::uintValue: text = std::to_string(value.asLargestUInt()); return true;
    default: return false;
  }
}

}  // namespace

std::optional<LoginFields> ParseLoginPayload(const std::string& payload) {
  Json::Value root;
  try {
    Json::Reader reader;
    if (!reader.parse(payload, root)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // the reader gives up on very deep nesting by throwing
  }
  if (!root.isObject()) return std::nullopt;
  LoginFields fields;
  if (!MemberText(root, "uid", fields.uid) || !MemberText(root, "token", fields.token) ||
      !MemberText(root, "server_id", fields.serverId) || !MemberText(root, "other", fields.other) ||
      !MemberText(root, "sign", fields.sign))
    return std::nullopt;
  return fields;
}

CString AuthenticationPart(const LoginFields& fields) {
  return CString(fields.token.c_str()) + L"&" + CString(fields.serverId.c_str()) + L"&" +
         CString(fields.other.c_str()) + L"&" + CString(fields.sign.c_str());
}

CString LaunchArgumentText(const LoginFields& fields) {
  return CString(L" ,id^") + CString(fields.uid.c_str()) + L",auth_key^" + AuthenticationPart(fields);
}

void ProcessLoginResultWith(const CString& payload, const std::function<void(const CString&)>& startGame,
                            const std::function<void()>& clearLinkHooks) {
  // Every narrow character takes at least one byte, so a payload longer
  // than the cap in characters is refused before it is converted at all.
  std::string narrowPayload;
  bool tooLong = static_cast<size_t>(payload.GetLength()) > kMaxLoginPayloadBytes;
  if (!tooLong) {
    narrowPayload = NarrowText(payload.str());
    tooLong = narrowPayload.size() > kMaxLoginPayloadBytes;
  }
  if (tooLong) {
    LogMessage(LogDomain::kLaunch, "login payload refused: longer than %zu bytes", kMaxLoginPayloadBytes);
    return;
  }

  // Opened anew per payload and appended to.
  LoginLog log;
  log.AppendLine(narrowPayload);

  std::optional<LoginFields> fields = ParseLoginPayload(narrowPayload);
  if (!fields) return;
  log.AppendLine(NarrowText(AuthenticationPart(*fields).str()));
  startGame(LaunchArgumentText(*fields));
  if (clearLinkHooks) clearLinkHooks();
}
