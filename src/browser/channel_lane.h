// A shared-memory lane beside a channel's socket, for the frames whose
// sender waits for an answer: a request the page's script is blocked on,
// and its reply. Through the socket each of them costs a send, a wake-up
// and reads, several system calls a side; through the lane a side that is
// watching sees it with a load from memory.
//
// Each side has one slot to post a frame in and reads the other's. A
// posted frame carries the sender's count of socket bytes sent before it,
// so the receiver handles those first and the channel's order holds. A side
// that is not watching the lane is woken by a "ring" frame on the socket.
//
// The lane's memory is made by the side that offers it (the shell), sealed
// so that its size cannot change under the other side; what is read from
// the other side's slot is copied out before it is looked at, as that side
// may change it meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace channel {

class Lane {
 public:
  // Frames up to this size (the length field included) fit a slot.
  static constexpr size_t kSlotCapacity = 60 * 1024;

  // New shared memory for a lane; its descriptor, to send to the peer, in
  // *fd (the caller closes it). Null when it cannot be made.
  static std::unique_ptr<Lane> Create(int* fd);
  // Maps a lane the peer made; `bytes` is the size it announced. Null when
  // the descriptor is not a sealed memory file of that size.
  static std::unique_ptr<Lane> Attach(int fd, uint64_t bytes);
  static uint64_t Size();

  ~Lane();
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;

  // The peer has mapped the lane: posts reach it.
  bool PeerJoined() const;

  // Posts frame bytes for the peer, with the count of socket bytes sent
  // before them. False when they do not fit or the peer has not taken the
  // previous frame yet: then they go by the socket.
  bool Post(const std::string& frame, uint64_t socketMark);
  // A frame of the peer's is waiting, posted after `*socketMark` socket
  // bytes of the peer's.
  bool Waiting(uint64_t* socketMark) const;
  // Copies the waiting frame out into *frame and frees the peer's slot.
  // False when none is waiting.
  bool Take(std::string* frame);

  // Counts of socket bytes: what this side has sent, told to the peer, and
  // what the peer says it has sent. The peer's count may lie; it is only a
  // hint that the socket has something.
  void NoteSent(uint64_t total);
  uint64_t PeerSent() const;

  // Whether this side looks at the lane without being rung.
  void SetWatching(bool watching);
  bool PeerWatching() const;

 private:
  struct Shared;
  struct Side;
  Lane(void* memory, bool offered);
  Side& Mine() const;
  Side& Peers() const;

  void* m_memory;
  bool m_offered;  // the side that made the memory (side 0)
};

}  // namespace channel
