/*
 * Builds the offline page as one HTML string. It combines a fixed style sheet, a headline chosen
 * by whether the page's process keeps ending, the failure's line, an optional countdown script and
 * a retry link to retryUrl.
 */
#include "browser/offline_page.h"

namespace {

// Laid out for the panel's 631 x 446 browser area.
constexpr const char* kStyle = R"HTML(<style>
 html,body{margin:0;width:100%;height:100%;overflow:hidden;font-family:sans-serif;
   background:radial-gradient(ellipse at 50% 35%,#1c3463 0%,#0d1730 62%,#080f22 100%);color:#e8d9a8}
 .box{position:absolute;left:50%;top:50%;width:440px;transform:translate(-50%,-50%);box-sizing:border-box;
   padding:30px 34px 28px;text-align:center;background:rgba(16,30,62,.9);border:1px solid #b8954a;
   border-radius:10px;box-shadow:0 0 0 4px rgba(184,149,74,.15),0 0 28px #000}
 .mark{width:54px;height:54px;margin:0 auto 14px;border:2px solid #d9b25c;border-radius:50%;
   color:#f3d27a;font-size:34px;line-height:54px;font-weight:bold}
 h1{margin:0 0 12px;font-size:21px;letter-spacing:2px;color:#f3d27a}
 p{margin:6px 0;font-size:14px;line-height:1.6}
 .reason{color:#cdbb8a}
 .when{font-size:12px;color:#9aa6c4;min-height:20px}
 a.retry{display:inline-block;margin-top:16px;width:200px;padding:11px 0;font-size:17px;text-decoration:none;
   border-radius:6px;background:linear-gradient(#f2c14e,#b07d1c);color:#2a1a00;letter-spacing:4px}
 a.retry:hover{background:linear-gradient(#f7cf69,#c08a22)}
</style>
)HTML";

}  // namespace

// Works byte by byte; every byte of a multi-byte UTF-8 character is 0x80 or above, so such
// characters pass through unchanged.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string OfflinePageHtml(LoadFailure why, const std::string& retryUrl, int retryInSeconds) {
  const bool crashes = why == LoadFailure::kPageCrashes;
  const std::string headline = crashes ? "登录页面无法显示" : "无法连接登录服务器";
  // headline comes from the two constants above and goes in unescaped; the failure line and the
  // address are escaped.
  std::string html = "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" + headline + "</title>\n";
  html += kStyle;
  html += "</head>\n<body><div class=\"box\">\n<div class=\"mark\">!</div>\n<h1>" + headline + "</h1>\n";
  html += "<p class=\"reason\">" + HtmlEscape(LoadFailureText(why)) + "</p>\n";
  html += crashes ? "<p>请稍后重试。</p>\n" : "<p>请检查网络连接后重试。</p>\n";
  if (retryInSeconds > 0) {
    // With 3 the page shows 3, then 2 and 1 a second apart, and at the third tick replaces the
    // whole line with the retrying text; the number goes in through std::to_string, so only digits
    // reach the script.
    html += "<p class=\"when\"><span id=\"wait\">" + std::to_string(retryInSeconds) + "</span> 秒后自动重试</p>\n";
    // Counts down to the shell's own retry; the retry itself is the shell's.
    html += "<script>(function(){var n=" + std::to_string(retryInSeconds) +
            ",e=document.getElementById('wait');var t=setInterval(function(){if(--n<=0){clearInterval(t);"
            "e.parentNode.textContent='正在重试…';}else e.textContent=n;},1000);})();</script>\n";
  } else {
    // The empty paragraph keeps its min-height, so the layout is the same with or without a
    // countdown.
    html += "<p class=\"when\"></p>\n";
  }
  html += "<a class=\"retry\" id=\"retry\" href=\"" + HtmlEscape(retryUrl) + "\">重试</a>\n";
  html += "</div></body></html>\n";
  return html;
}
