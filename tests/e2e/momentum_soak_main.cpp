// A long run of the window's logic: 100,000 passes of the playback loop through the scripted host,
// with keys of every code but Escape, pointer moves in automatic and manual mode, and clicks scattered
// over the passes, ended by a double-click. Meant to run under AddressSanitizer/LeakSanitizer/UBSan;
// it also checks what must hold however the input falls: every pass shows one frame, no pass moves
// more than two frames, and every kind of move (-2 to +2) occurs.
//
// Usage: momentum_soak [passes] [seed]; exit status 0 when every check holds.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/ScriptedHost.h"
#include "viewer/Momentum.h"

namespace {

using zolvek::doubles::ScriptedHost;
using Key = ScriptedHost::Key;
using Move = ScriptedHost::Move;
using Click = ScriptedHost::Click;
using DblClick = ScriptedHost::DblClick;

using zolvek::doubles::endOfPass;
using zolvek::doubles::kLoadingCalls;
constexpr int kFrames = static_cast<int>(zolvek::form::kImageCount);

// Writes the input of passes 2 .. passes-1 into the host's script. The first pass's event processing
// gets a move to the picture area's top-left corner (k = 0), so that the passes are quick; moves in
// automatic mode set k anew (up to about 13,000), moves in manual mode to 10,000; each batch in
// automatic mode mostly ends with a move that sets k to 0 or below again.
void script(ScriptedHost& host, int passes, std::mt19937& rng) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> anyCode(-32768, 32767);
  std::uniform_int_distribution<int> batchSize(1, 4);
  std::uniform_real_distribution<float> anyX(-2.0F, 16.0F), anyY(-2.0F, 31.0F);
  constexpr std::array<std::int16_t, 7> kCommands{'-', '+', ',', '/', '*', '.', ' '};
  std::uniform_int_distribution<std::size_t> command(0, kCommands.size() - 1);

  host.at(endOfPass(1), {Move{0.0F, 0.0F}});
  bool manual = false;
  for (int pass = 2; pass < passes; ++pass) {
    if (percent(rng) >= 12) continue;  // about one pass in eight gets input
    std::vector<ScriptedHost::Event> events;
    for (int i = batchSize(rng); i > 0; --i) {
      const int kind = percent(rng);
      if (kind < 45) {
        std::int16_t code = kind < 30 ? kCommands[command(rng)] : static_cast<std::int16_t>(anyCode(rng));
        if (code == 27) code = 28;  // Escape would end the run
        events.emplace_back(Key{code});
      } else if (kind < 90) {
        events.emplace_back(Move{anyX(rng), anyY(rng), static_cast<std::int16_t>(percent(rng) % 8),
                                 static_cast<std::int16_t>(percent(rng) % 8)});
      } else {
        events.emplace_back(Click{});
        manual = !manual;
      }
    }
    // Manual periods last a few batches: leave manual mode half the time.
    if (manual && percent(rng) < 50) {
      events.emplace_back(Click{});
      manual = false;
    }
    if (!manual && percent(rng) < 90) events.emplace_back(Move{percent(rng) < 50 ? 0.0F : -1.0F, anyY(rng)});
    host.at(endOfPass(pass), std::move(events));
  }
  host.at(endOfPass(passes), {DblClick{}});
  host.stopAt(endOfPass(passes) + 1);  // a guard: the double-click ends the run before this
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::atoi(argv[1]) : 100000;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20240611UL);
  if (passes < 2) {
    std::cerr << "momentum_soak: at least 2 passes\n";
    return 2;
  }

  std::mt19937 rng(seed);
  ScriptedHost host;
  zolvek::viewer::Momentum form(host);
  script(host, passes, rng);
  const ScriptedHost::Result result = host.run(form);

  int failures = 0;
  auto check = [&failures](bool ok, const std::string& what) {
    if (!ok) {
      std::cerr << "momentum_soak: FAILED: " << what << '\n';
      ++failures;
    }
  };
  check(result.outcome == ScriptedHost::Outcome::Ended,
        "the run ends by the double-click, not by " +
            std::string(result.outcome == ScriptedHost::Outcome::Error ? "run-time error " +
                                                                          std::to_string(static_cast<int>(*result.error))
                                                                    : "the script's stop"));
  check(host.windowHidden(), "the end hides the window");
  check(host.eventCalls() == endOfPass(passes),
        "event-processing calls " + std::to_string(host.eventCalls()) + ", expected " + std::to_string(endOfPass(passes)));

  // Image1 during the loading, then one picture per pass.
  const auto& shown = host.assignments();
  check(shown.size() == static_cast<std::size_t>(passes) + 1,
        "pictures shown " + std::to_string(shown.size()) + ", expected " + std::to_string(passes + 1));
  std::array<long, 5> moves{};  // passes that moved -2, -1, 0, +1, +2 frames
  for (std::size_t i = 1; i < shown.size(); ++i) {
    const int step = ((shown[i].frame - shown[i - 1].frame) % kFrames + kFrames + 2) % kFrames - 2;  // -2 .. 21
    if (step > 2) {
      check(false, "pass " + std::to_string(i) + " moved from frame " + std::to_string(shown[i - 1].frame) + " to " +
                       std::to_string(shown[i].frame));
      if (failures > 10) break;
      continue;
    }
    ++moves[static_cast<std::size_t>(step + 2)];
  }
  for (int step = -2; step <= 2; ++step) {
    check(moves[static_cast<std::size_t>(step + 2)] > 0, "no pass moved " + std::to_string(step) + " frames");
  }

  std::cout << "momentum_soak: " << passes << " passes (seed " << seed << "); moves -2..+2: " << moves[0] << ' '
            << moves[1] << ' ' << moves[2] << ' ' << moves[3] << ' ' << moves[4] << '\n';
  return failures == 0 ? 0 : 1;
}
