/*
 * Runs worker threads that claim picture indices from a shared counter, decode each picture with a
 * JpegDecoder of their own and queue the result. One mutex guards every counter, the queue and
 * both flags. next() waits on the condition variable for a frame or the first failure. Both a
 * failure and abandon() stop further claims, and abandon() also joins the threads.
 */
#include "runtime/sdl/FrameDecoder.h"

#include <algorithm>
#include <new>

namespace zolvek::sdl {

FrameDecoder::FrameDecoder(std::vector<std::span<const std::uint8_t>> jpegs, unsigned workers)
    : jpegs_(std::move(jpegs)) {
  // Example: 8 requested for 3 pictures gives 3; for 0 pictures 1 worker starts and returns at
  // once.
  workers = std::clamp<unsigned>(workers, 1, static_cast<unsigned>(std::max<std::size_t>(jpegs_.size(), 1)));
  workers_.reserve(workers);
  try {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
  } catch (...) {
    // Joins the threads already started before rethrowing, since destroying a joinable std::thread
    // terminates the program.
    abandon();
    throw;
  }
}

FrameDecoder::~FrameDecoder() { abandon(); }

void FrameDecoder::abandon() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    abandoned_ = true;
  }
  for (auto& t : workers_) t.join();
  workers_.clear();
}

std::size_t FrameDecoder::decodedCount() {
  std::lock_guard lock(mutex_);
  return decoded_;
}

unsigned FrameDecoder::defaultWorkers(std::size_t pictures) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::clamp<std::size_t>(cores, 1, std::max<std::size_t>(pictures, 1)));
}

void FrameDecoder::work() {
  std::optional<JpegDecoder> decoder;
  for (;;) {
    std::size_t index = 0;
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || claimed_ == jpegs_.size()) return;
      index = claimed_++;
    }
    try {
      // Created inside the try, so a decompressor that cannot start counts as a failure of this
      // picture.
      if (!decoder) decoder.emplace();
      PixelImage image;
      decoder->decode(jpegs_[index], image);
      std::lock_guard lock(mutex_);
      ready_.push_back(Frame{index, std::move(image)});
      ++decoded_;
    } catch (const std::exception& e) {
      // Replaces bad_alloc's implementation-defined text with a fixed reason.
      const bool noMemory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
      std::lock_guard lock(mutex_);
      // Only the first failure is kept; later ones only set stopping_.
      if (!failure_) failure_ = std::make_exception_ptr(FrameDecodeError(index, noMemory ? "out of memory" : e.what()));
      stopping_ = true;
    }
    // Runs after each picture, decoded or failed, so a waiting next() wakes.
    frameReady_.notify_one();
  }
}

std::optional<FrameDecoder::Frame> FrameDecoder::next() {
  std::unique_lock lock(mutex_);
  if (abandoned_ || handedOut_ == jpegs_.size()) return std::nullopt;
  // While pictures remain to be handed out, each one either arrives or leaves a failure behind, so
  // this wait ends.
  frameReady_.wait(lock, [this] { return !ready_.empty() || failure_; });
  // A failure wins over frames already queued.
  if (failure_) std::rethrow_exception(failure_);
  Frame frame = std::move(ready_.front());
  ready_.pop_front();
  ++handedOut_;
  return frame;
}

}  // namespace zolvek::sdl
