/*
 * Maps the GLib error domain and code of a failed load to a LoadFailure, and a LoadFailure to the
 * line the offline page shows.
 */
#include "browser/load_failure.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

LoadFailure ClassifyLoadFailure(GQuark domain, int code) {
  if (domain == G_IO_ERROR) {
    switch (code) {
      // A cancelled load is not counted as a failure to reach the server.
      case G_IO_ERROR_CANCELLED: return LoadFailure::kNone;
      case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailure::kRefused;
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_NOT_CONNECTED:
      case G_IO_ERROR_PARTIAL_INPUT: return LoadFailure::kDropped;
      case G_IO_ERROR_TIMED_OUT: return LoadFailure::kTimedOut;
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE: return LoadFailure::kUnreachable;
      default: return LoadFailure::kNetwork;
    }
  }
  // Every resolver error counts as an unknown name and every TLS error as kTls, whatever the code.
  if (domain == G_RESOLVER_ERROR) return LoadFailure::kNameUnknown;
  if (domain == G_TLS_ERROR) return LoadFailure::kTls;
  if (domain == WEBKIT_NETWORK_ERROR) {
    switch (code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED:
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
      // A missing local file or an unknown protocol is left to the page rather than the offline
      // page.
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return LoadFailure::kNone;
      default: return LoadFailure::kNetwork;
    }
  }
  // Policy, download and plug-in outcomes are not network failures.
  if (domain == WEBKIT_POLICY_ERROR || domain == WEBKIT_DOWNLOAD_ERROR || domain == WEBKIT_PLUGIN_ERROR ||
      domain == WEBKIT_JAVASCRIPT_ERROR || domain == WEBKIT_SNAPSHOT_ERROR)
    return LoadFailure::kNone;
  // Any domain not named above falls back to the generic network failure.
  return LoadFailure::kNetwork;
}

std::string LoadFailureText(LoadFailure failure) {
  switch (failure) {
    case LoadFailure::kRefused: return "服务器拒绝了连接。";
    case LoadFailure::kDropped: return "连接在服务器应答前中断。";
    case LoadFailure::kNameUnknown: return "无法解析服务器地址。";
    case LoadFailure::kTimedOut: return "连接服务器超时。";
    case LoadFailure::kUnreachable: return "网络不可用，无法到达服务器。";
    case LoadFailure::kTls: return "无法建立安全连接。";
    case LoadFailure::kPageCrashes: return "登录页面反复意外退出。";
    // kNone has no line of its own and, like kNetwork, gets the generic network line.
    case LoadFailure::kNetwork:
    case LoadFailure::kNone: break;
  }
  return "网络错误，无法连接服务器。";
}
