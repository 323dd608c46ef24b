/*
 * Builds the 32-pixel icon at compile time from a picture drawn as rows of letters, one letter to
 * a pixel. colour maps each letter to an ARGB value. known accepts only the letters colour names,
 * plus '.'. paint checks every row and letter while filling a flat, row-major array, and icon32
 * hands out a fixed-size view of that array, which lives for the whole program.
 */
#include "assets/Icon.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace zolvek::assets {
namespace {

// One character a pixel.
constexpr std::uint32_t colour(char c) {
  switch (c) {
    case 'k': return 0xFF000000;  // outline, glyphs
    case 'w': return 0xFFFFFFFF;  // lit edges, title text
    case 'g': return 0xFFD4D0C8;  // window face
    case 'd': return 0xFF808080;  // shadowed edges
    case 'b': return 0xFF000080;  // title bar
    case 'c': return 0xFF1084D0;  // title bar, right part
    case 'p': return 0xFFE8F0F8;  // pane
    case 'm': return 0xFF9696A0;  // cylinder walls
    case 's': return 0xFF5A5A64;  // pistons
    default: return 0x00000000;   // '.': transparent
  }
}

// Both '.' and any unlisted letter map to 0, so '.' is let through by name and any other letter
// that gives 0 is rejected.
constexpr bool known(char c) { return c == '.' || colour(c) != 0; }

template <std::size_t N>
constexpr std::array<std::uint32_t, N * N> paint(const std::array<std::string_view, N>& rows) {
  // Row y, column x lands at y * N + x: row 4, column 5 (a 'b') is pixel 133 and gets 0xFF000080.
  std::array<std::uint32_t, N * N> pixels{};
  for (std::size_t y = 0; y < N; ++y) {
    if (rows[y].size() != N) throw "icon row of the wrong length";  // stops the compilation
    for (std::size_t x = 0; x < N; ++x) {
      // kLarge is constexpr, so a throw reached while evaluating it is not a constant expression;
      // a misspelt letter fails the build rather than the running program.
      if (!known(rows[y][x])) throw "unknown icon colour";
      pixels[y * N + x] = colour(rows[y][x]);
    }
  }
  return pixels;
}

// clang-format off
constexpr auto kLarge = paint<kIconLarge>({
    "................................",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwwwwwwwwwwwwwwwwwdk.",
    ".kwggggggggggggggggggggggggggdk.",
    ".kwgbbbbbbbbbbbbcccccwwwwwwcgdk.",
    ".kwgbbbbbbbbbbbbcccccwkggkdcgdk.",
    ".kwgbbwwwwwwwwbbcccccwgkkgdcgdk.",
    ".kwgbbwwwwwwbbbbcccccwgkkgdcgdk.",
    ".kwgbbbbbbbbbbbbcccccwkggkdcgdk.",
    ".kwgbbbbbbbbbbbbcccccwdddddcgdk.",
    ".kwggggggggggggggggggggggggggdk.",
    ".kwgdddddddddddddddddddddddwgdk.",
    ".kwgdkkkkkkkkkkkkkkkkkkkkkgwgdk.",
    ".kwgdkppppppppppppppppppppgwgdk.",
    ".kwgdkpppmmmmmmppmmmmmmpppgwgdk.",
    ".kwgdkpppmssssmppmssssmpppgwgdk.",
    ".kwgdkpppmssssmppmssssmpppgwgdk.",
    ".kwgdkpppmssssmppmssssmpppgwgdk.",
    ".kwgdkpppmssssmppmssssmpppgwgdk.",
    ".kwgdkpppmmkkmmppmmkkmmpppgwgdk.",
    ".kwgdkpppmmkkmmppmmkkmmpppgwgdk.",
    ".kwgdkpppmmkkmmppmmkkmmpppgwgdk.",
    ".kwgdkpppppkkppppppkkpppppgwgdk.",
    ".kwgdkpppppkkppppppkkpppppgwgdk.",
    ".kwgdkppkkkkkkkkkkkkkkkkppgwgdk.",
    ".kwgdkppppppppppppppppppppgwgdk.",
    ".kwgdggggggggggggggggggggggwgdk.",
    ".kwgwwwwwwwwwwwwwwwwwwwwwwwwgdk.",
    ".kwggggggggggggggggggggggggggdk.",
    ".kddddddddddddddddddddddddddddk.",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    "................................",
});
// clang-format on

}  // namespace

std::span<const std::uint32_t, kIconLarge * kIconLarge> icon32() { return kLarge; }

}  // namespace zolvek::assets
