/*
 * Maps one block of shared memory holding two Sides, side 0 for the process that made it and side
 * 1 for the one that attached, and moves single frames between them through each Side's slot. The
 * offering side calls Create and sends the descriptor; the other side calls Attach, which maps it
 * only after checking its size and seals. Each constructor sets its own joined flag, and Post
 * refuses until the peer's is set. A slot is free exactly when the reader's taken equals the
 * poster's posted, so at most one frame per direction is in flight.
 */
#include "channel_lane.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace channel {

// Fields one side writes are kept off the cache lines the other side
// writes, so that a side spinning on the peer's fields does not slow the
// peer's stores.
struct Lane::Side {
  // Written by the owner.
  alignas(64) std::atomic<uint64_t> sent{0};
  // Set through SetWatching and read by the peer through PeerWatching, to decide whether a posted
  // frame also needs a ring on the socket.
  std::atomic<uint32_t> watching{0};
  // Stored once, by the constructor; Post reads the peer's copy and posts nothing before it is
  // set.
  std::atomic<uint32_t> joined{0};
  // Counts frames posted; a frame waits while it differs from taken. Only equality is compared, so
  // wrapping past the top of uint32_t does no harm.
  alignas(64) std::atomic<uint32_t> posted{0};
  // Filled together with the slot and published by the store to posted that follows.
  std::atomic<uint32_t> length{0};
  // The poster's count of socket bytes sent before this frame.
  std::atomic<uint64_t> mark{0};
  // Written by the reader: the last frame it took from this slot.
  alignas(64) std::atomic<uint32_t> taken{0};
  alignas(64) char slot[kSlotCapacity];
};

// Constructed in place by Create, so every counter starts at zero before the descriptor leaves
// this process.
struct Lane::Shared {
  Side sides[2];
};

// Atomics in memory mapped by two processes work only when lock-free; a lock would live in neither
// process's view of the other.
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
              "the lane's counters are shared between processes");

namespace {
// Together these stop the file from shrinking, growing or having its seals changed; Attach
// requires all three.
constexpr unsigned kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
}

// Rounds sizeof(Shared) up to whole pages; for instance 123264 bytes with 4096-byte pages becomes
// 31 pages, 126976 bytes.
uint64_t Lane::Size() {
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return (sizeof(Shared) + page - 1) / page * page;
}

std::unique_ptr<Lane> Lane::Create(int* fd) {
  *fd = ::memfd_create("quorin-channel-lane", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (*fd < 0) return nullptr;
  void* memory = MAP_FAILED;
  // The size is set before sealing, since the grow and shrink seals would forbid ftruncate
  // afterwards. The mapping is made only when both steps succeed.
  if (::ftruncate(*fd, static_cast<off_t>(Size())) == 0 && ::fcntl(*fd, F_ADD_SEALS, kSeals) == 0)
    memory = ::mmap(nullptr, Size(), PROT_READ | PROT_WRITE, MAP_SHARED, *fd, 0);
  // Any failure closes the descriptor and reports -1 in *fd, so the caller has nothing to close.
  if (memory == MAP_FAILED) {
    ::close(*fd);
    *fd = -1;
    return nullptr;
  }
  new (memory) Shared();
  return std::unique_ptr<Lane>(new Lane(memory, true));
}

// The announced size must equal this side's own Size and the file's actual size, and the seals
// must be present, so the mapping cannot change size under this side.
std::unique_ptr<Lane> Lane::Attach(int fd, uint64_t bytes) {
  struct stat info;
  if (bytes != Size() || ::fstat(fd, &info) != 0 || static_cast<uint64_t>(info.st_size) != bytes) return nullptr;
  const int seals = ::fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (static_cast<unsigned>(seals) & kSeals) != kSeals) return nullptr;
  void* memory = ::mmap(nullptr, Size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) return nullptr;
  return std::unique_ptr<Lane>(new Lane(memory, false));
}

Lane::Lane(void* memory, bool offered) : m_memory(memory), m_offered(offered) {
  Mine().joined.store(1, std::memory_order_release);
}

bool Lane::PeerJoined() const { return Peers().joined.load(std::memory_order_acquire) != 0; }

Lane::~Lane() { ::munmap(m_memory, Size()); }

// The maker of the memory uses side 0 and the attacher side 1; Peers picks the opposite one.
Lane::Side& Lane::Mine() const { return static_cast<Shared*>(m_memory)->sides[m_offered ? 0 : 1]; }
Lane::Side& Lane::Peers() const { return static_cast<Shared*>(m_memory)->sides[m_offered ? 1 : 0]; }

// Posts only into a free slot. The bytes, length and mark are stored relaxed, then published by
// the seq_cst store to posted, which Take's acquire load pairs with.
bool Lane::Post(const std::string& frame, uint64_t socketMark) {
  Side& mine = Mine();
  if (frame.size() > kSlotCapacity || !PeerJoined()) return false;
  const uint32_t posted = mine.posted.load(std::memory_order_relaxed);
  if (mine.taken.load(std::memory_order_acquire) != posted) return false;
  std::memcpy(mine.slot, frame.data(), frame.size());
  mine.length.store(static_cast<uint32_t>(frame.size()), std::memory_order_relaxed);
  mine.mark.store(socketMark, std::memory_order_relaxed);
  // Sequentially consistent: the poster then reads whether the peer
  // watches, the peer clears its watching and then reads this; one of the
  // two sees the other, so a post is never left unnoticed.
  mine.posted.store(posted + 1, std::memory_order_seq_cst);
  return true;
}

bool Lane::Waiting(uint64_t* socketMark) const {
  const Side& peer = Peers();
  // Compares the peer's posted count with its taken count; only then is the mark read.
  if (peer.posted.load(std::memory_order_seq_cst) == peer.taken.load(std::memory_order_relaxed)) return false;
  if (socketMark) *socketMark = peer.mark.load(std::memory_order_relaxed);
  return true;
}

bool Lane::Take(std::string* frame) {
  Side& peer = Peers();
  const uint32_t posted = peer.posted.load(std::memory_order_acquire);
  if (posted == peer.taken.load(std::memory_order_relaxed)) return false;
  // Clamped to the slot size, so a length the peer wrote wrongly cannot make the copy read past
  // the slot.
  const size_t length = std::min<size_t>(peer.length.load(std::memory_order_relaxed), kSlotCapacity);
  frame->assign(peer.slot, length);
  // Storing the posted count that was read frees the slot for the peer's next Post.
  peer.taken.store(posted, std::memory_order_release);
  return true;
}

void Lane::NoteSent(uint64_t total) { Mine().sent.store(total, std::memory_order_release); }

uint64_t Lane::PeerSent() const { return Peers().sent.load(std::memory_order_acquire); }

void Lane::SetWatching(bool watching) { Mine().watching.store(watching ? 1 : 0, std::memory_order_seq_cst); }

bool Lane::PeerWatching() const { return Peers().watching.load(std::memory_order_seq_cst) != 0; }

}  // namespace channel
