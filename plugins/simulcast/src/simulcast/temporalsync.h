#pragma once
// The temporal funnel's merge of temporal-layer streams by RTP timestamp.
//
// Every pad of one resolution carries one packet per coded picture (the picture's own NAL
// units on its layer's pad, a filler unit on the others), all with the picture's RTP
// timestamp. A picture is released once every active pad holds a packet with its timestamp;
// packets older than that synchronisation point are released first, oldest first. The
// timestamp of the picture being released is the playout point: later packets with it
// follow at once, earlier ones are too late.
//
// Timestamps are compared in RFC 1982 serial-number order, so a stream survives the 32-bit
// wrap. Queues are capped: a layer that stops without being removed would otherwise make
// the other queues grow without end; the oldest packet gives way and is counted.
//
// Not thread-safe: the element guards one instance with its lock. Packet is any movable
// type (the element's holds a buffer reference).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <utility>
#include <vector>

#include "plugins/simulcast/src/simulcast/h264nal.h"

namespace vek_simulcast {

template <typename Packet>
class TemporalSync {
 public:
  using PadId = const void*;

  enum class PushResult {
    kQueued,              // appended
    kQueuedDroppedOldest, // appended after the pad's oldest packet gave way to the cap
    kLate,                // before the playout point: not queued
    kUnknownPad,          // the pad does not take part: not queued
  };

  struct Counters {
    uint64_t late = 0;      // packets refused as too late
    uint64_t overflow = 0;  // packets dropped because their pad's queue was full
  };

  explicit TemporalSync(size_t maxQueuedPerPad) : maxQueued_(maxQueuedPerPad ? maxQueuedPerPad : 1) {}

  /// A new pad takes part from now on; it goes first in pad order (newest first).
  void addPad(PadId pad) {
    pads_.emplace_front();
    pads_.front().pad = pad;
    resetPlayout();
  }

  /// Forgets the pad and drops its packets, except the rest of a picture whose release has
  /// begun: cut short, it would reach the decoder as a broken picture, so it goes out with
  /// the next release. Returns false for an unknown pad.
  bool removePad(PadId pad) {
    auto it = find(pad);
    if (it == pads_.end()) return false;
    while (havePlayout_ && !it->queue.empty() && it->queue.front().ts == playout_) {
      unfinished_.push_back(std::move(it->queue.front().packet));
      it->queue.pop_front();
    }
    pads_.erase(it);
    resetPlayout();
    return true;
  }

  bool hasPad(PadId pad) const { return findConst(pad) != pads_.end(); }
  size_t padCount() const { return pads_.size(); }
  size_t queued(PadId pad) const {
    auto it = findConst(pad);
    return it == pads_.end() ? 0 : it->queue.size();
  }

  /// Queues one packet of `pad`. The oldest queued packet gives way
  /// when the pad's queue is full.
  PushResult push(PadId pad, uint32_t rtpTimestamp, Packet packet) {
    if (!hasPad(pad)) return PushResult::kUnknownPad;
    if (havePlayout_ && rtpTimestampBefore(rtpTimestamp, playout_)) {
      ++counters_.late;
      return PushResult::kLate;
    }
    auto it = find(pad);
    PushResult result = PushResult::kQueued;
    if (it->queue.size() >= maxQueued_) {
      it->queue.pop_front();
      ++counters_.overflow;
      result = PushResult::kQueuedDroppedOldest;
    }
    it->queue.push_back(Entry{rtpTimestamp, std::move(packet)});
    return result;
  }

  /// Empties the pad's queue and clears its end-of-stream mark.
  void resetPad(PadId pad) {
    auto it = find(pad);
    if (it == pads_.end()) return;
    it->queue.clear();
    it->eos = false;
  }

  /// Empties every queue and clears every end-of-stream mark and the playout point.
  void resetAll() {
    unfinished_.clear();
    for (auto& p : pads_) {
      p.queue.clear();
      p.eos = false;
    }
    resetPlayout();
  }

  /// Empties every queue and forgets the playout point (end-of-stream marks stay).
  void flush() {
    unfinished_.clear();
    for (auto& p : pads_) p.queue.clear();
    resetPlayout();
  }

  /// Marks end of stream on the pad; false when it was already marked or the pad is unknown.
  bool setEos(PadId pad) {
    auto it = find(pad);
    if (it == pads_.end() || it->eos) return false;
    it->eos = true;
    return true;
  }
  bool eos(PadId pad) const {
    auto it = findConst(pad);
    return it != pads_.end() && it->eos;
  }
  /// True when there is at least one pad and every pad has had end of stream.
  bool allEos() const {
    return !pads_.empty() && std::all_of(pads_.begin(), pads_.end(), [](const PadState& p) { return p.eos; });
  }

  bool havePlayout() const { return havePlayout_; }
  uint32_t playout() const { return playout_; }
  const Counters& counters() const { return counters_; }

  /// The packets that may go out now, in release order, taken out of their queues.
  /// `active` says which pads take part (inactive pads neither hold nor block a picture).
  std::vector<Packet> release(const std::function<bool(PadId)>& active) {
    if (!unfinished_.empty()) {
      std::vector<Packet> rest;
      rest.swap(unfinished_);
      return rest;
    }
    std::vector<PadState*> live;
    for (auto& p : pads_)
      if (active(p.pad)) live.push_back(&p);
    std::vector<Packet> out;
    if (live.empty()) return out;

    if (havePlayout_) {
      popAllWithTime(live, playout_, out);
      if (!out.empty()) return out;
    }
    for (PadState* p : live)
      if (p->queue.empty()) return out;

    havePlayout_ = findNextTimestamp(live, &playout_);
    if (!havePlayout_) return out;

    std::vector<Packet> sync;
    popAllWithTime(live, playout_, sync);
    uint32_t lowest = 0;
    while (findLowestTimestamp(live, &lowest) && rtpTimestampBefore(lowest, playout_))
      popAllWithTime(live, lowest, out);
    for (auto& packet : sync) out.push_back(std::move(packet));
    return out;
  }

  /// Everything still queued, taken out in release order: the rest of the picture being
  /// released, then the oldest timestamp across all pads first, pad by pad within one
  /// timestamp. For the end of the stream, when no packet will come to complete a picture:
  /// what arrived still goes out, and the decoder conceals what did not.
  std::vector<Packet> drain() {
    std::vector<Packet> out;
    out.swap(unfinished_);
    std::vector<PadState*> all;
    for (auto& p : pads_) all.push_back(&p);
    if (havePlayout_) popAllWithTime(all, playout_, out);
    uint32_t lowest = 0;
    while (findLowestTimestamp(all, &lowest)) popAllWithTime(all, lowest, out);
    resetPlayout();
    return out;
  }

 private:
  struct Entry {
    uint32_t ts;
    Packet packet;
  };
  struct PadState {
    PadId pad = nullptr;
    std::deque<Entry> queue;
    bool eos = false;
  };

  typename std::list<PadState>::iterator find(PadId pad) {
    return std::find_if(pads_.begin(), pads_.end(), [pad](const PadState& p) { return p.pad == pad; });
  }
  typename std::list<PadState>::const_iterator findConst(PadId pad) const {
    return std::find_if(pads_.begin(), pads_.end(), [pad](const PadState& p) { return p.pad == pad; });
  }

  void resetPlayout() {
    havePlayout_ = false;
    playout_ = 0;
  }

  // Takes, pad by pad, the packets at the head of each queue that carry `ts`.
  static void popAllWithTime(const std::vector<PadState*>& live, uint32_t ts, std::vector<Packet>& out) {
    for (PadState* p : live)
      while (!p->queue.empty() && p->queue.front().ts == ts) {
        out.push_back(std::move(p->queue.front().packet));
        p->queue.pop_front();
      }
  }

  // The first head timestamp, in pad order, that every pad holds somewhere in its queue.
  static bool findNextTimestamp(const std::vector<PadState*>& live, uint32_t* ts) {
    for (PadState* candidate : live) {
      const uint32_t t = candidate->queue.front().ts;
      const bool everywhere = std::all_of(live.begin(), live.end(), [t](const PadState* p) {
        return std::any_of(p->queue.begin(), p->queue.end(), [t](const Entry& e) { return e.ts == t; });
      });
      if (everywhere) {
        *ts = t;
        return true;
      }
    }
    return false;
  }

  static bool findLowestTimestamp(const std::vector<PadState*>& live, uint32_t* ts) {
    bool found = false;
    for (PadState* p : live) {
      if (p->queue.empty()) continue;
      const uint32_t t = p->queue.front().ts;
      if (!found || rtpTimestampBefore(t, *ts)) *ts = t;
      found = true;
    }
    return found;
  }

  std::list<PadState> pads_;  // newest first
  std::vector<Packet> unfinished_;  // a removed pad's rest of the picture being released
  size_t maxQueued_;
  bool havePlayout_ = false;
  uint32_t playout_ = 0;
  Counters counters_;
};

}  // namespace vek_simulcast
