// Decodes a set of JPEG pictures on worker threads and hands them to one consumer as each is done.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/sdl/Jpeg.h"

namespace zolvek::sdl {

// A picture that failed to decode: its index in the set and the decoder's reason.
class FrameDecodeError : public std::runtime_error {
 public:
  FrameDecodeError(std::size_t index, const std::string& reason) : std::runtime_error(reason), index_(index) {}
  std::size_t index() const { return index_; }

 private:
  std::size_t index_;
};

class FrameDecoder {
 public:
  struct Frame {
    std::size_t index = 0;  // into the set given to the constructor
    PixelImage image;
  };

  // Starts `workers` threads at once (clamped to 1 .. the number of pictures). The workers take the
  // pictures in index order. The JPEG bytes must outlive the decoder.
  FrameDecoder(std::vector<std::span<const std::uint8_t>> jpegs, unsigned workers);
  ~FrameDecoder();  // abandon()
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // The next decoded picture, in the order they finish; nullopt once every picture was handed out,
  // and after abandon(). Blocks while none is ready. Throws FrameDecodeError when a picture failed;
  // the rest are abandoned.
  std::optional<Frame> next();

  // Leaves the pictures that no worker has started on undecoded, and waits for the workers to end.
  void abandon();

  // The pictures decoded so far (handed out or not).
  std::size_t decodedCount();

  // The machine's cores, 1 to `pictures`.
  static unsigned defaultWorkers(std::size_t pictures);

 private:
  void work();

  std::vector<std::span<const std::uint8_t>> jpegs_;

  std::mutex mutex_;
  std::condition_variable frameReady_;
  std::size_t claimed_ = 0;    // pictures taken by a worker
  std::size_t decoded_ = 0;    // pictures decoded
  std::size_t handedOut_ = 0;  // pictures given to the consumer
  std::deque<Frame> ready_;
  std::exception_ptr failure_;
  bool stopping_ = false;   // the workers take no more pictures
  bool abandoned_ = false;  // by abandon(): next() hands out nothing more

  std::vector<std::thread> workers_;  // last: started once everything above exists
};

}  // namespace zolvek::sdl
