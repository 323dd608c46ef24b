/*
 * Converts between the structure bytes of a description and the parent index of each record.
 * StructureWalk::take reads one byte at a time, keeping a stack of open child-list owners, the
 * index of the last record placed and a running count. structureBytesOf goes the other way: it
 * walks the records' parent indices and emits the bytes that take would turn back into those
 * parents. Example: window 0, A under 0, B under A, C under 0 gives 01 01 02 03 02 04.
 */
#include "runtime/description/StructureWalk.h"

#include "runtime/description/FormDescription.h"

namespace zolvek::description {

std::optional<int> StructureWalk::take(std::uint8_t b, std::size_t at) {
  expect(!ended_, at, "structure byte after 04", "none", Hex{b});
  // Stays 0 for the two byte kinds that return early, since only 01 and 03 place a record.
  int parent = 0;
  switch (static_cast<Structure>(b)) {
    case Structure::FirstChild:
      expect(openLists_.size() < kMaxNestingDepth, at, "child lists open at once", AtMost{kMaxNestingDepth},
             openLists_.size() + 1);
      // The record just placed becomes the owner of a new child list, and the record that follows
      // is its first child.
      openLists_.push_back(last_);
      parent = last_;
      break;
    case Structure::NextSibling:
      expect(!openLists_.empty(), at, "03 (next sibling)", "an open child list (the window has no siblings)", "none");
      parent = openLists_.back();
      break;
    case Structure::EndOfList:
      expect(!openLists_.empty(), at, "02 (end of a child list)", "an open child list", "none");
      // A following 01 then opens another child list under this owner, not under the last record
      // placed inside the list just closed.
      last_ = openLists_.back();
      openLists_.pop_back();
      return std::nullopt;
    case Structure::End:
      expect(openLists_.empty(), at, "child lists still open at 04", 0, openLists_.size());
      ended_ = true;
      return std::nullopt;
    default: throw DescriptionError(at, "structure byte", "01, 02, 03 or 04", reportText(Hex{b}));
  }
  expect(records_ < kMaxRecords, at + 1, "records", AtMost{kMaxRecords}, "more");
  // The count before the increment is the new record's index, so the first record placed after the
  // window gets 1.
  last_ = static_cast<int>(records_++);
  return parent;
}

std::vector<std::uint8_t> structureBytesOf(const std::vector<Record>& records) {
  std::vector<std::uint8_t> bytes;
  std::vector<int> openLists;  // owners, innermost last
  // Record 0 is the window and takes no byte.
  for (std::size_t i = 1; i < records.size(); ++i) {
    const int parent = records[i].parent;
    if (parent == static_cast<int>(i) - 1) {
      bytes.push_back(std::uint8_t(Structure::FirstChild));
      openLists.push_back(parent);
      continue;
    }
    // Closes lists innermost first until the parent's list is on top, one 02 per list.
    while (!openLists.empty() && openLists.back() != parent) {
      bytes.push_back(std::uint8_t(Structure::EndOfList));
      openLists.pop_back();
    }
    // The parent owns no open list, for example a later record or the owner of a list already
    // closed. There is no byte offset here, so the error is reported at 0.
    if (openLists.empty()) {
      throw DescriptionError(0, "record \"" + records[i].name + "\": parent",
                             "the record before it or the owner of an open child list", std::to_string(parent));
    }
    bytes.push_back(std::uint8_t(Structure::NextSibling));
  }
  // Closes every list still open, as take refuses 04 while any list is open.
  bytes.insert(bytes.end(), openLists.size(), std::uint8_t(Structure::EndOfList));
  bytes.push_back(std::uint8_t(Structure::End));
  return bytes;
}

}  // namespace zolvek::description
