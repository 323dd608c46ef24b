// tools/frames: the frame renderer, run by the build. A ray tracer over the mechanism's shapes (Scene.h
// holds the scene as plain data; Mechanism, Shape and Bvh the geometry; Camera and Renderer the
// picture) and a JPEG writer.
//
// zolvek-render-frames OUTDIR [THREADS]: renders the 24 frames of the viewer and writes them as
// OUTDIR/frame00.jpg ... OUTDIR/frame23.jpg. THREADS defaults to the machine's hardware threads; the files
// are the same for any value.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "tools/common/AtomicFile.h"
#include "tools/frames/JpegWriter.h"
#include "tools/frames/Renderer.h"
#include "tools/frames/Scene.h"

namespace {

int usage() {
  std::cerr << "usage: zolvek-render-frames OUTDIR [THREADS]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zolvek::frames;
  if (argc < 2 || argc > 3) return usage();
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  if (argc == 3) {
    const std::string_view arg = argv[2];
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), threads);
    if (ec != std::errc{} || end != arg.data() + arg.size() || threads == 0 || threads > 1024) return usage();
  }

  try {
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const Renderer renderer;
    for (int i = 0; i < scene::kFrameCount; ++i) {
      const RgbImage image = renderer.render(i, threads);
      const std::vector<std::uint8_t> jpeg = JpegWriter::encode(image.pixels, image.width, image.height);
      char name[16];
      std::snprintf(name, sizeof name, "frame%02d.jpg", i);
      zolvek::tools::writeFileAtomically(dir / name, jpeg);
    }
    std::clog << "zolvek-render-frames: wrote " << scene::kFrameCount << " frames to " << dir.string() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "zolvek-render-frames: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
