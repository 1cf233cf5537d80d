// One shell per user and display. The first start holds a lock for its
// whole life (the kernel drops it when the process ends, so a killed shell
// never blocks a later start) and listens on a socket beside it; a later
// start finds the lock taken, asks the running shell to come forward, and
// ends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SingleInstance {
 public:
  // dir: a folder only this user can write; key: names the display.
  SingleInstance(std::string dir, std::string key);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when no other process holds the lock: this one then takes it and
  // calls onAnotherStart, from the GLib main loop, each time a later start
  // asks. Also true when the lock cannot be made at all (a shell that
  // cannot tell is better started than refused).
  bool ClaimFirst(std::function<void()> onAnotherStart);

  // The activation token the latest later start brought (empty when it
  // brought none): on Wayland, what lets a compositor that prevents focus
  // stealing bring the running shell forward.
  const std::string& ActivationToken() const { return m_activationToken; }

  // For a later start: asks the running shell to come forward, handing it
  // the activation token the desktop gave this start, if any (one with
  // spaces or unprintable characters is left out); true when it confirmed
  // within timeoutMs.
  bool AskRunningToShow(int timeoutMs, const std::string& activationToken = "");

  // $XDG_RUNTIME_DIR when it is a private folder of this user's
  // (private_directory.h), else a folder of this user's under /tmp (made
  // 0700; refused when it is not private). Empty when neither.
  static std::string DefaultDirectory();
  // A file-name-safe key for an X display name: ":0.0" and ":0" both give
  // "0", "host:1.0" gives "host_1".
  static std::string DisplayKey(const std::string& display);

 private:
  // A later start's connection, read on its own watch so that a silent or
  // slow peer never holds up the main loop.
  struct Peer;
  void Close();
  static int OnConnection(int fd, unsigned condition, void* self);
  static int OnPeerReadable(int fd, unsigned condition, void* peer);
  static int OnPeerTimeout(void* peer);
  void DropPeer(Peer* peer);

  std::string m_lockPath;
  std::string m_socketPath;
  int m_lockFd = -1;
  int m_listenFd = -1;
  unsigned m_watch = 0;
  std::function<void()> m_onAnotherStart;
  std::string m_activationToken;
  std::vector<std::unique_ptr<Peer>> m_peers;
};
