#include "browser/extension_server.h"

#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "browser/channel_protocol.h"
#include "browser/channel_socket.h"
#include "framework/core/log.h"

struct ExtensionServer::Peer {
  ExtensionServer* server = nullptr;
  std::unique_ptr<channel::Channel> link;
  unsigned source = 0;
  bool verified = false;
  bool rejected = false;
  int pid = 0;
  unsigned serveSoon = 0;  // an idle source that serves a call not rung for
};

namespace {
unsigned g_nextSocketNumber = 0;
// How long the socket is watched for a page's next call, and how long in
// all calls are served before the main loop's other work gets its turn.
constexpr int kNextCallWatchMicros = 100;
constexpr gint64 kServeRunMicros = 2000;
}

ExtensionServer::ExtensionServer(Delegate* delegate) : m_delegate(delegate), m_alive(std::make_shared<bool>(true)) {}

ExtensionServer::~ExtensionServer() {
  *m_alive = false;
  for (auto& peer : m_peers) {
    peer->server = nullptr;
    if (peer->source) g_source_remove(peer->source);
    peer->source = 0;
    if (peer->serveSoon) g_source_remove(peer->serveSoon);
    peer->serveSoon = 0;
    peer->link->Close();
  }
  m_peers.clear();
  if (m_listenSource) g_source_remove(m_listenSource);
  if (m_listenFd >= 0) ::close(m_listenFd);
  if (!m_path.empty()) ::unlink(m_path.c_str());
}

bool ExtensionServer::Start() {
  std::string directory = channel::PrivateSocketDirectory();
  m_token = channel::RandomToken();
  if (directory.empty() || m_token.empty()) return false;
  m_path = directory + "/b" + std::to_string(++g_nextSocketNumber);
  m_listenFd = channel::ListenUnix(m_path);
  if (m_listenFd < 0) {
    m_path.clear();
    return false;
  }
  m_listenSource = g_unix_fd_add(m_listenFd, G_IO_IN, reinterpret_cast<GUnixFDSourceFunc>(&ExtensionServer::OnListenReady), this);
  return true;
}

int ExtensionServer::OnListenReady(int, unsigned, void* self) {
  static_cast<ExtensionServer*>(self)->AcceptPending();
  return G_SOURCE_CONTINUE;
}

void ExtensionServer::AcceptPending() {
  if (m_listenFd < 0) return;
  for (int fd; (fd = channel::AcceptPeer(m_listenFd)) >= 0;) {
    auto peer = std::make_shared<Peer>();
    peer->server = this;
    peer->link = std::make_unique<channel::Channel>(fd);
    // The handlers reach the server through the peer: once the server is
    // gone (peer->server cleared) the frames still buffered are dropped.
    std::weak_ptr<Peer> weak = peer;
    peer->link->SetEventHandler([weak](const channel::Frame& event) {
      auto p = weak.lock();
      if (p && p->server) p->server->OnFrame(p, event, nullptr);
    });
    peer->link->SetRequestHandler([weak](const channel::Frame& request) {
      channel::Frame reply;
      reply.op = channel::kReplyError;
      auto p = weak.lock();
      if (p && p->server) p->server->OnFrame(p, request, &reply);
      return reply;
    });
    peer->link->SetRefusalHandler([weak](const channel::FrameHead& head) {
      auto p = weak.lock();
      if (p && p->server) p->server->OnRefused(p, head);
    });
    // The source owns a reference to its peer until it is removed.
    auto* held = new std::shared_ptr<Peer>(peer);
    peer->source = g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                      reinterpret_cast<GUnixFDSourceFunc>(&ExtensionServer::OnPeerReady), held,
                                      [](gpointer p) { delete static_cast<std::shared_ptr<Peer>*>(p); });
    // A request being served may run a nested main loop (a dialog, a
    // download's progress); the same web process's later frames must still
    // be read there.
    if (GSource* source = g_main_context_find_source_by_id(nullptr, peer->source)) g_source_set_can_recurse(source, TRUE);
    m_peers.push_back(peer);
  }
}

int ExtensionServer::OnPeerReady(int, unsigned, void* held) {
  std::shared_ptr<Peer> peer = *static_cast<std::shared_ptr<Peer>*>(held);
  ExtensionServer* server = peer->server;
  if (!server || peer->rejected) return G_SOURCE_REMOVE;
  std::shared_ptr<bool> alive = server->m_alive;
  bool open = server->Serve(peer);
  if (!*alive) return G_SOURCE_REMOVE;
  if (open && !peer->rejected) return G_SOURCE_CONTINUE;
  peer->source = 0;  // removed by returning G_SOURCE_REMOVE
  server->Forget(peer);
  return G_SOURCE_REMOVE;
}

bool ExtensionServer::Serve(const std::shared_ptr<Peer>& peer) {
  std::shared_ptr<bool> alive = m_alive;
  bool open = peer->link->Pump();
  // A page that calls once often calls again at once (a loop over
  // window.external): the next call is served without this thread going
  // to sleep in between, for a bounded while, so that the rest of the main
  // loop still runs under a page that never stops calling.
  const gint64 servingSince = g_get_monotonic_time();
  while (open && *alive && !peer->rejected && peer->server &&
         g_get_monotonic_time() - servingSince < kServeRunMicros && peer->link->AwaitSoon(kNextCallWatchMicros))
    open = peer->link->HandleArrived();
  // A call posted while the lane was watched was not rung for: it is
  // served after the main loop's other work has had its turn.
  if (*alive && open && !peer->rejected && peer->server && peer->link->StopWatching()) ServeSoon(peer);
  return open;
}

void ExtensionServer::ServeSoon(const std::shared_ptr<Peer>& peer) {
  if (peer->serveSoon) return;
  auto* held = new std::weak_ptr<Peer>(peer);
  peer->serveSoon = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        std::shared_ptr<Peer> peer = static_cast<std::weak_ptr<Peer>*>(p)->lock();
        if (!peer) return G_SOURCE_REMOVE;
        peer->serveSoon = 0;
        ExtensionServer* server = peer->server;
        if (!server || peer->rejected) return G_SOURCE_REMOVE;
        std::shared_ptr<bool> alive = server->m_alive;
        bool open = server->Serve(peer);
        if (*alive && peer->server && (!open || peer->rejected)) server->Forget(peer);
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer p) { delete static_cast<std::weak_ptr<Peer>*>(p); });
}

void ExtensionServer::Forget(const std::shared_ptr<Peer>& peer) {
  peer->link->Close();
  if (peer->source) g_source_remove(peer->source);
  peer->source = 0;
  if (peer->serveSoon) g_source_remove(peer->serveSoon);
  peer->serveSoon = 0;
  peer->server = nullptr;
  m_peers.erase(std::remove(m_peers.begin(), m_peers.end(), peer), m_peers.end());
}

void ExtensionServer::Reject(const std::shared_ptr<Peer>& peer) {
  LogWarning(LogDomain::kBrowser, "a connection without the channel token was refused");
  peer->rejected = true;
  peer->link->Close();
}

void ExtensionServer::OnFrame(const std::shared_ptr<Peer>& peer, const channel::Frame& frame, channel::Frame* reply) {
  if (peer->rejected || !peer->server) return;
  if (!peer->verified) {
    // Nothing counts before the token: a wrong or missing one ends the
    // connection.
    bool hello = !reply && frame.op == channel::kHello && frame.args.size() == 2 &&
                 frame.args[0].type == channel::Value::Type::kString &&
                 frame.args[1].type == channel::Value::Type::kInt && channel::TokensEqual(frame.args[0].text, m_token);
    if (!hello) {
      Reject(peer);
      return;
    }
    peer->verified = true;
    // The id the process gives is that of its own namespace when sandboxed.
    int seen = channel::PeerProcessId(peer->link->Fd());
    peer->pid = seen > 0 ? seen : static_cast<int>(frame.args[1].integer);
    LogDebug(LogDomain::kBrowser, "web process %d connected", peer->pid);
    // Its calls travel faster by shared memory; without it, by the socket.
    if (!peer->link->OfferLane()) LogDebug(LogDomain::kBrowser, "web process %d: no lane, calls go by the socket", peer->pid);
    return;
  }
  if (reply)
    *reply = m_delegate->OnExtensionRequest(frame);
  else
    m_delegate->OnExtensionEvent(frame);
  // The delegate may have destroyed this server: touch nothing here.
}

void ExtensionServer::OnRefused(const std::shared_ptr<Peer>& peer, const channel::FrameHead& head) {
  if (peer->rejected) return;
  if (!peer->verified) {
    Reject(peer);  // nothing counts before the token, a frame that is not one least of all
    return;
  }
  // The connection stays: the channel answers the frame with an error.
  LogWarning(LogDomain::kBrowser, "web process %d sent a frame that could not be read (%llu bytes); it was passed over",
             peer->pid, static_cast<unsigned long long>(head.total));
}

void ExtensionServer::Drain() {
  std::shared_ptr<bool> alive = m_alive;
  AcceptPending();
  std::vector<std::shared_ptr<Peer>> peers = m_peers;
  for (auto& peer : peers) {
    if (!*alive) return;
    if (peer->rejected || !peer->server) continue;
    if (!peer->link->Pump() && *alive) Forget(peer);
  }
}

std::vector<int> ExtensionServer::PeerProcessIds() const {
  std::vector<int> pids;
  for (auto& peer : m_peers)
    if (peer->verified && peer->link->IsOpen()) pids.push_back(peer->pid);
  return pids;
}
