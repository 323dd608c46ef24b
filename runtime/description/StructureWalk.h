// The meaning of the structure bytes, one at a time: which byte opens a record and under which
// parent, which closes a child list, where the description ends. The reader and the writer both
// follow the bytes through it, so they cannot disagree on what a structure is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zolvek::description {

class StructureWalk {
 public:
  // Takes the structure byte b, which stands at offset `at`. Returns the parent (an index into the
  // records, the window being 0) of the record that follows b, or nullopt when none follows (02, 04).
  // Throws DescriptionError at `at` for a byte that breaks a rule (at at + 1 for one record too many).
  std::optional<int> take(std::uint8_t b, std::size_t at);

  bool ended() const { return ended_; }  // after 04

 private:
  std::vector<int> openLists_;  // owners of the child lists being read, innermost last
  int last_ = 0;                // the record just placed, or the owner of the list just closed
  std::size_t records_ = 1;     // records placed, the window first
  bool ended_ = false;
};

}  // namespace zolvek::description
