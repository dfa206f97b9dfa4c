// Kernel I/O handles: the self-relative queues and the queue of all handles.
// The network links are built on top of them.
#include "router/lib/kernel/knl_net.h"

namespace {

char* Addr(knl_queue_t* q) { return reinterpret_cast<char*>(q); }
knl_queue_t* At(knl_queue_t* q, intptr_t d) { return reinterpret_cast<knl_queue_t*>(Addr(q) + d); }
intptr_t Dist(knl_queue_t* from, knl_queue_t* to) { return Addr(to) - Addr(from); }

// Puts `entry` between `prev` and `next`.
void Insert(knl_queue_t* entry, knl_queue_t* prev, knl_queue_t* next) {
  entry->flink = Dist(entry, next);
  entry->blink = Dist(entry, prev);
  prev->flink = Dist(prev, entry);
  next->blink = Dist(next, entry);
}

bool Empty(knl_queue_t* header) { return header->flink == 0 || At(header, header->flink) == header; }

}  // namespace

extern "C" {

knl_queue_t io_han_queue = {0, 0};

int insqhi(knl_queue_t* entry, knl_queue_t* queue) {
  bool was_empty = Empty(queue);
  knl_queue_t* next = was_empty ? queue : At(queue, queue->flink);
  Insert(entry, queue, next);
  return was_empty ? 2 : 0;
}

int insqti(knl_queue_t* entry, knl_queue_t* queue) {
  bool was_empty = Empty(queue);
  knl_queue_t* prev = was_empty ? queue : At(queue, queue->blink);
  Insert(entry, prev, queue);
  return was_empty ? 2 : 0;
}

int remqr(knl_queue_t* entry, knl_queue_t** removed_entry) {
  if (removed_entry) *removed_entry = entry;
  if (entry->blink == 0) return 3;
  knl_queue_t* prev = At(entry, entry->blink);
  knl_queue_t* next = At(entry, entry->flink);
  prev->flink = Dist(prev, next);
  next->blink = Dist(next, prev);
  entry->flink = entry->blink = 0;
  return prev == next && Empty(prev) ? 2 : 0;
}

int remqhi(knl_queue_t* queue, knl_queue_t** entry) {
  *entry = nullptr;
  if (Empty(queue)) return 3;
  return remqr(At(queue, queue->flink), entry);
}

knl_queue_t* knl_queue_next(knl_queue_t* entry) { return At(entry, entry->flink); }

}  // extern "C"
