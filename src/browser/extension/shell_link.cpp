#include "extension/shell_link.h"

#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <memory>

#include "browser/channel_protocol.h"
#include "browser/channel_socket.h"
#include "framework/core/log.h"

namespace shell_link {

namespace {

struct Link {
  std::string socketPath;
  std::string token;
  std::unique_ptr<channel::Channel> channel;
  guint source = 0;  // watches the channel between calls
  int callDepth = 0;
  bool everConnected = false;
  bool lossReported = false;
};

Link& TheLink() {
  static Link link;
  return link;
}

// The shell sends nothing unasked today; anything it does ask gets a plain
// refusal instead of leaving it waiting.
channel::Frame RefuseRequest(const channel::Frame& request) {
  channel::Frame reply;
  reply.op = channel::kReplyError;
  reply.args.push_back(channel::Value::String("unknown request " + request.op));
  return reply;
}

void SayRefused(const channel::FrameHead& head) {
  LogWarning(LogDomain::kExtension, "a frame from the shell could not be read (%llu bytes); it was passed over",
             static_cast<unsigned long long>(head.total));
}

// The shell closing the channel is the normal end of the page: nothing is
// said until something needs the channel again.
gboolean OnReadable(gint, GIOCondition, gpointer) {
  Link& link = TheLink();
  if (link.channel && link.channel->Pump()) return G_SOURCE_CONTINUE;
  link.source = 0;
  return G_SOURCE_REMOVE;
}

bool Open() {
  Link& link = TheLink();
  if (link.source) g_source_remove(link.source);
  link.source = 0;
  link.channel.reset();
  int fd = channel::ConnectUnix(link.socketPath);
  if (fd < 0) return false;
  auto made = std::make_unique<channel::Channel>(fd);
  made->SetRequestHandler(&RefuseRequest);
  made->SetRefusalHandler(&SayRefused);
  made->AcceptLanes();
  if (!made->SendEvent(channel::kHello,
                       {channel::Value::String(link.token), channel::Value::Int(static_cast<int64_t>(::getpid()))}))
    return false;
  link.channel = std::move(made);
  // Between calls the main loop notices a closed channel (and would serve
  // the shell's requests).
  link.source = g_unix_fd_add(link.channel->Fd(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &OnReadable,
                              nullptr);
  return true;
}

}  // namespace

bool Connect(const std::string& socketPath, const std::string& token) {
  Link& link = TheLink();
  link.socketPath = socketPath;
  link.token = token;
  link.everConnected = Open();
  return link.everConnected;
}

bool Connected() {
  Link& link = TheLink();
  if (link.channel && link.channel->IsOpen()) {
    // A link the shell has closed is noticed here, not only once the main
    // loop gets round to it. Not under a call, which is reading it itself.
    if (link.callDepth > 0 || link.channel->Pump()) return true;
  }
  // Never replaced under a call that is still using it, nor made when the
  // extension never had a shell to talk to.
  if (!link.everConnected || link.callDepth > 0) return false;
  bool back = Open();
  if (back)
    LogMessage(LogDomain::kExtension, "the channel to the shell was lost; it is made again");
  else if (!link.lossReported)
    LogWarning(LogDomain::kExtension, "the channel to the shell was lost and cannot be made again");
  link.lossReported = !back;
  return back;
}

std::optional<channel::Frame> Call(const std::string& op, std::vector<channel::Value> args) {
  if (!Connected()) return std::nullopt;
  Link& link = TheLink();
  ++link.callDepth;
  std::optional<channel::Frame> reply = link.channel->Call(op, std::move(args));
  --link.callDepth;
  return reply;
}

bool Send(const std::string& op, std::vector<channel::Value> args) {
  if (!Connected()) return false;
  Link& link = TheLink();
  bool sent = link.channel->SendEvent(op, std::move(args));
  // Frames taken in while sending would wait for the next readable byte.
  if (link.channel && link.channel->HasBufferedFrame())
    g_idle_add([](gpointer) -> gboolean {
      if (TheLink().channel) TheLink().channel->Pump();
      return G_SOURCE_REMOVE;
    }, nullptr);
  return sent;
}

}  // namespace shell_link
