// The window description's byte format: the smallest valid description, write -> read round trips,
// descriptions broken by one edit, nesting limits, the structure bytes of a control tree, the
// little-endian helpers, and the user-scale mapping.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "form/MomentumForm.h"
#include "runtime/description/ByteOrder.h"
#include "runtime/description/FormDescription.h"

namespace zolvek::description {
namespace {

using platform::UserScale;
using platform::UserPoint;
using platform::WindowLayout;

using ByteVector = std::vector<std::uint8_t>;

// Sets the length at kLengthOffset to the bytes from there to the end, so an edit that changes the
// size still passes the header check. set32le throws out_of_range for a vector too short to hold
// the field.
void fixLength(ByteVector& b) { set32le(b, kLengthOffset, static_cast<std::uint32_t>(b.size() - kLengthOffset)); }

// The smallest valid description: the header (no identifiers set), a window record with an empty
// name and no properties, 04.
const ByteVector kSmallest = {
    0xFF, 0xCC, 0x31, 0x00, 0x00,                                                      // FF, CC 31 00, count 0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                    // description id
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                    // interface id
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                    // type id
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x0F, 0x00, 0x00, 0x00,                                                            // 15 bytes from offset 89
    0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0xFF,                        // length 10, id 0, "", window, FF
    0x04,
};

// 24 tiny JPEG byte strings (the reader checks only the markers), frame i distinguishable by its
// third and fourth bytes.
std::array<ByteVector, 24> tinyFrames() {
  std::array<ByteVector, 24> frames;
  // Each frame is FF D8, 00, its index, FF D9: six bytes, which makes each Image record 41 + 6 =
  // 47 bytes long.
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = {0xFF, 0xD8, 0x00, static_cast<std::uint8_t>(i), 0xFF, 0xD9};
  return frames;
}

// Compares everything a model says, offsets aside.
void expectSameModel(const FormDescription& a, const FormDescription& b) {
  EXPECT_EQ(a.signature, b.signature);
  EXPECT_EQ(a.descriptionId, b.descriptionId);
  EXPECT_EQ(a.interfaceId, b.interfaceId);
  EXPECT_EQ(a.typeId, b.typeId);
  EXPECT_EQ(a.structureBytes, b.structureBytes);
  ASSERT_EQ(a.records.size(), b.records.size());
  for (std::size_t i = 0; i < a.records.size(); ++i) {
    const Record& ra = a.records[i];
    const Record& rb = b.records[i];
    SCOPED_TRACE("record " + std::to_string(i) + " " + ra.name);
    EXPECT_EQ(ra.id, rb.id);
    EXPECT_EQ(ra.name, rb.name);
    EXPECT_EQ(ra.kind, rb.kind);
    EXPECT_EQ(ra.parent, rb.parent);
    EXPECT_TRUE(ra.properties == rb.properties);
  }
}

TEST(DescriptionFormat, SmallestValidDescriptionReadsAndWritesExactly) {
  // 89 header bytes, the 4-byte length field, the 10-byte window record and the 04 make 104 bytes.
  // The length field holds 104 - 89 = 15.
  ASSERT_EQ(kSmallest.size(), 104u);
  FormDescription form = readDescription(kSmallest);
  ASSERT_EQ(form.records.size(), 1u);
  EXPECT_EQ(form.window().name, "");
  EXPECT_EQ(form.window().kind, ControlKind::Window);
  // The window record starts right after the header, at kHeaderSize, 93 here.
  EXPECT_EQ(form.window().offset, kHeaderSize);
  EXPECT_TRUE(form.window().properties.empty());
  EXPECT_EQ(form.structureBytes, ByteVector{0x04});
  // Reading and then writing gives the same 104 bytes.
  EXPECT_EQ(writeDescription(form), kSmallest);

  // A default Record with structure bytes {04} writes those same bytes: it stores as kSmallest's
  // window with id 0, an empty name and no properties.
  FormDescription built;
  built.records.push_back(Record{});
  built.structureBytes = {0x04};
  EXPECT_EQ(writeDescription(built), kSmallest);
}

TEST(DescriptionFormat, GuidTextGivesStoredLayout) {
  // The first three groups of the text are stored with their bytes reversed, the last two as
  // written. So 7403d8bd becomes BD D8 03 74, 86ed becomes ED 86 and 4cac becomes AC 4C.
  const Guid expected{0xBD, 0xD8, 0x03, 0x74, 0xED, 0x86, 0xAC, 0x4C, 0xAA, 0x45, 0xE8, 0x8F, 0x83, 0x7C, 0x8A, 0xF2};
  EXPECT_EQ(guidFromText("7403d8bd-86ed-4cac-aa45-e88f837c8af2"), expected);
  // Hex digits are accepted in either case.
  EXPECT_EQ(guidFromText("7403D8BD-86ED-4CAC-AA45-E88F837C8AF2"), expected);
  // Each of these throws invalid_argument: one digit short, the non-hex g, and + where a -
  // belongs.
  EXPECT_THROW(guidFromText("7403d8bd-86ed-4cac-aa45-e88f837c8af"), std::invalid_argument);
  EXPECT_THROW(guidFromText("7403d8bd-86ed-4cac-aa45-e88f837c8afg"), std::invalid_argument);
  EXPECT_THROW(guidFromText("7403d8bd+86ed-4cac-aa45-e88f837c8af2"), std::invalid_argument);
}

// Each test gets the Momentum model built over the 24 tiny frames and the bytes the writer makes
// of it. Member order puts frames before the model and the model before bytes.
class TinyMomentum : public ::testing::Test {
 protected:
  std::array<ByteVector, 24> frames = tinyFrames();
  FormDescription model = zolvek::form::momentumForm(frames);
  ByteVector bytes = writeDescription(model);
};

TEST_F(TinyMomentum, WriteReadWriteRoundTrips) {
  FormDescription read = readDescription(bytes);
  expectSameModel(model, read);
  // Writing the read model reproduces the bytes, so reading loses nothing that is stored.
  EXPECT_EQ(writeDescription(read), bytes);

  // Image<K> still holds frame K - 1 after the round trip.
  const WindowLayout window = zolvek::form::momentumWindow(read);
  // momentumWindow finds each picture by the record name Image<K> and puts it at index K - 1.
  for (std::size_t k = 1; k <= 24; ++k) {
    EXPECT_TRUE(std::ranges::equal(window.pictures[k - 1], frames[k - 1])) << "Image" << k;
  }
}

TEST_F(TinyMomentum, HeaderAndFixedRecordsSitWhereTheLayoutPutsThem) {
  FormDescription read = readDescription(bytes);
  // The stored length plus its offset is the total size: 1478 + 89 = 1567 bytes.
  EXPECT_EQ(get32le(bytes, kLengthOffset) + kLengthOffset, bytes.size());
  EXPECT_EQ(bytes[kCountOffset], 25);
  ASSERT_EQ(read.records.size(), 26u);
  EXPECT_EQ(read.records[0].offset, 93u);
  EXPECT_EQ(get32le(bytes, 93), 230u);
  EXPECT_EQ(read.records[1].offset, 324u);
  EXPECT_EQ(get32le(bytes, 324), 53u);
  EXPECT_EQ(read.records[2].offset, 378u);
  // Image18's record is 41 bytes plus its JPEG: 41 + 6 = 47, so its FF sits at 378 + 47 - 1 = 424.
  EXPECT_EQ(get32le(bytes, 378), 41u + frames[17].size());  // Image18, frame 17
  // The 158-byte title is stored from 113, and a zero byte follows it at 113 + 158 = 271.
  EXPECT_EQ(std::memcmp(&bytes[113], read.window().value<Encoding::Text>(0x01).data(), 158), 0);
  EXPECT_EQ(bytes[271], 0);
  EXPECT_EQ(read.records[2].value<Encoding::Picture>(0x02).jpeg.data(), &bytes[407]);  // views, no copy
}

// Each case edits a valid description once (and, where the case says so, sets the length at offset
// 89 to the new size, so that the reader gets past the header).
struct BrokenCase {
  const char* name;
  // Changes a copy of the valid bytes once, in place.
  std::function<void(ByteVector&)> edit;
  // When true, the length at 89 is rewritten to the edited size, as needed after a cut or an added
  // byte.
  bool fixLength;
  std::function<std::size_t(const ByteVector&)> offset;  // of the byte at fault, in the edited bytes
  // rule, expected and got are compared as text with the matching parts of the DescriptionError.
  const char* rule;
  const char* expected;
  const char* got;
};

// An offset that does not depend on the edited bytes.
std::function<std::size_t(const ByteVector&)> at(std::size_t offset) {
  return [offset](const ByteVector&) { return offset; };
}
// b.at throws out_of_range for an offset past the end rather than writing there.
std::function<void(ByteVector&)> setByte(std::size_t offset, std::uint8_t v) {
  return [offset, v](ByteVector& b) { b.at(offset) = v; };
}
std::function<void(ByteVector&)> set32(std::size_t offset, std::uint32_t v) {
  return [offset, v](ByteVector& b) { set32le(b, offset, v); };
}

// Offsets in the tiny Momentum description: the window record at 93 (title length at 111, title at
// 113, its zero byte at 271, opcode 0x19 at 272, FF at 322), structure byte 01 at 323, Picture1 at 324
// (kind at 340, opcode 0x05 at 341), 01 at 377, Image18 at 378 (kind at 393, picture length at 395,
// "lt" at 399, JPEG size at 403, JPEG at 407..412), 03 at 425.
const BrokenCase kBrokenCases[] = {
    {"first byte not FF", setByte(0, 0xFE), false, at(0), "first byte", "FF", "FE"},
    {"zero area holds a 1", setByte(60, 1), false, at(60), "header's zero area", "00", "01"},
    {"length at 89 one too big", [](ByteVector& b) { set32le(b, 89, get32le(b, 89) + 1); }, false, at(89),
     "description length (from offset 89 to the end)", "1478", "1479"},
    {"length at 89 one too small", [](ByteVector& b) { set32le(b, 89, get32le(b, 89) - 1); }, false, at(89),
     "description length (from offset 89 to the end)", "1478", "1477"},
    {"record count too low", setByte(4, 24), false, at(4), "record count (control records read)", "25", "24"},
    {"record count too high", setByte(4, 26), false, at(4), "record count (control records read)", "25", "26"},
    {"window record length one too big", set32(93, 231), false, at(93), "record length (to its closing FF)",
     "230 (FF at 322)", "231"},
    {"image record length one too small", set32(378, 46), false, at(378), "record length (to its closing FF)",
     "47 (FF at 424)", "46"},
    {"record length past the end", set32(378, 0x7FFFFFFF), false, at(378), "record length (to the end)",
     "at most 1189", "2147483647"},
    {"title length past the end", [](ByteVector& b) { set16le(b, 111, 0xFFFF); }, false, at(111), "text length",
     "at most 1453", "65535"},
    {"title length one short", [](ByteVector& b) { set16le(b, 111, 157); }, false, at(270), "zero byte after a text",
     "00", "74"},
    {"no zero byte after the title", setByte(271, 'x'), false, at(271), "zero byte after a text", "00", "78"},
    {"unknown window opcode", setByte(272, 0x99), false, at(272), "property opcode of a window record",
     "one of FF 01 19 43 22 23 24 26 27 28 32 35 3E 46", "99"},
    {"image opcode in the picture box", setByte(341, 0x03), false, at(341), "property opcode of a picture box record",
     "one of FF 05 12 1A 43 32", "03"},
    {"unknown kind byte", setByte(340, 0x07), false, at(340), "kind byte", "00, 0D or 18", "07"},
    {"window record of control kind", setByte(109, 0x00), false, at(109), "kind of the window record", "0D", "00"},
    {"control record of window kind", setByte(393, 0x0D), false, at(393), "kind of a control record",
     "a control kind", "0D"},
    {"unknown structure byte", setByte(323, 0x05), false, at(323), "structure byte", "01, 02, 03 or 04", "05"},
    {"sibling of the window", setByte(323, 0x03), false, at(323), "03 (next sibling)",
     "an open child list (the window has no siblings)", "none"},
    {"04 with lists open", setByte(425, 0x04), false, at(425), "child lists still open at 04", "0", "2"},
    {"02 with no open list", [](ByteVector& b) { b.back() = 0x02; }, false,
     [](const ByteVector& b) { return b.size() - 1; }, "02 (end of a child list)", "an open child list", "none"},
    {"bytes after 04", [](ByteVector& b) { b.push_back(0x00); }, true, [](const ByteVector& b) { return b.size() - 1; },
     "bytes after 04", "0", "1"},
    {"picture length past the end", set32(395, 0x7FFFFFFF), false, at(395), "picture length (to the end)",
     "at most 1168", "2147483647"},
    {"picture length too short", set32(395, 11), false, at(395), "picture length", "at least 12", "11"},
    {"JPEG size not picture length - 8", set32(403, 5), false, at(403), "JPEG size (picture length - 8)", "6", "5"},
    {"no \"lt\" tag", setByte(399, 'm'), false, at(399), "picture tag (\"lt\" 00 00)", "6C 74 00 00", "6D 74 00 00"},
    {"non-zero after \"lt\"", setByte(402, 1), false, at(399), "picture tag (\"lt\" 00 00)", "6C 74 00 00",
     "6C 74 00 01"},
    {"JPEG without FF D8", setByte(408, 0xD7), false, at(407), "JPEG start", "FF D8", "FF D7"},
    {"JPEG without FF D9", setByte(412, 0xD8), false, at(411), "JPEG end", "FF D9", "FF D8"},
    {"last byte cut off", [](ByteVector& b) { b.pop_back(); }, true, [](const ByteVector& b) { return b.size(); },
     "room for a structure byte", "1 bytes", "0 (end of description)"},
    {"cut inside a JPEG", [](ByteVector& b) { b.resize(410); }, true, at(378), "record length (to the end)",
     "at most 32", "47"},
    {"cut inside the title", [](ByteVector& b) { b.resize(200); }, true, at(93), "record length (to the end)",
     "at most 107", "230"},
    {"cut inside a length field", [](ByteVector& b) { b.resize(380); }, true, at(378), "room for a record length",
     "4 bytes", "2 (end of description)"},
};

// Every case starts from a fresh copy of the valid bytes, so edits never add up.
TEST_F(TinyMomentum, BrokenDescriptionsAreRefusedWithOffsetAndRule) {
  for (const BrokenCase& c : kBrokenCases) {
    ByteVector broken = bytes;
    c.edit(broken);
    // Applied after the edit, so the length matches the edited size. Cases that test the length
    // field leave it as edited.
    if (c.fixLength) fixLength(broken);
    SCOPED_TRACE(c.name);
    try {
      readDescription(broken);
      ADD_FAILURE() << "read without error";
    } catch (const DescriptionError& e) {
      EXPECT_EQ(e.offset(), c.offset(broken)) << e.what();
      EXPECT_EQ(e.rule(), c.rule);
      EXPECT_EQ(e.expected(), c.expected);
      EXPECT_EQ(e.got(), c.got);
      // what() joins the parts as "offset N: rule: expected X, got Y", for example "offset 0:
      // first byte: expected FF, got FE".
      EXPECT_EQ(std::string(e.what()), "offset " + std::to_string(e.offset()) + ": " + c.rule + ": expected " +
                                           c.expected + ", got " + c.got);
    }
  }
}

TEST_F(TinyMomentum, EveryPrefixIsRefused) {
  // n stops one short of the full size, so every proper prefix, the empty one included, must be
  // refused.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    ByteVector prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(readDescription(prefix), DescriptionError) << "prefix of " << n << " bytes";
    // fixLength writes bytes 89 to 92 and needs at least kHeaderSize (93) bytes, so shorter
    // prefixes are checked only as cut.
    if (n >= kHeaderSize) {  // with a length that fits the prefix, the reader gets into the records
      fixLength(prefix);
      EXPECT_THROW(readDescription(prefix), DescriptionError) << "prefix of " << n << " bytes, length fixed";
    }
  }
}

// A window with a chain of `depth` picture boxes, each the only child of the one before: every record
// 10 bytes (empty name, no properties), so the k-th 01 stands at 103 + 11 * (k - 1).
ByteVector nestedDescription(std::size_t depth) {
  // kSmallest without its final 04: header, length field and window record. The count byte becomes
  // the number of picture boxes.
  ByteVector b(kSmallest.begin(), kSmallest.end() - 1);
  b[kCountOffset] = static_cast<std::uint8_t>(depth);
  // A 10-byte control record with an empty name and no properties. Each copy becomes the only
  // child of the record before it.
  const ByteVector pictureBox = {0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF};
  for (std::size_t i = 0; i < depth; ++i) {
    // Each 01 opens the child list of the record before it, so depth lists are open at once after
    // the loop.
    b.push_back(0x01);
    b.insert(b.end(), pictureBox.begin(), pictureBox.end());
  }
  // One 02 closes each open list, innermost first, and 04 then ends the description.
  b.insert(b.end(), depth, 0x02);
  b.push_back(0x04);
  fixLength(b);
  return b;
}

TEST(DescriptionFormat, NestingIsBounded) {
  // At the limit, the chain reads, links each record to the one before it and writes back
  // unchanged.
  ByteVector deepest = nestedDescription(kMaxNestingDepth);
  FormDescription form = readDescription(deepest);
  ASSERT_EQ(form.records.size(), kMaxNestingDepth + 1);
  for (std::size_t i = 1; i < form.records.size(); ++i) EXPECT_EQ(form.records[i].parent, static_cast<int>(i - 1));
  EXPECT_EQ(writeDescription(form), deepest);

  try {
    // One level more puts the 17th 01 at 103 + 11 * 16 = 279, where the reader refuses it.
    readDescription(nestedDescription(kMaxNestingDepth + 1));
    ADD_FAILURE() << "nesting of " << kMaxNestingDepth + 1 << " read without error";
  } catch (const DescriptionError& e) {
    EXPECT_EQ(e.offset(), 103 + 11 * kMaxNestingDepth) << e.what();
    EXPECT_EQ(std::string(e.what()), "offset 279: child lists open at once: expected at most 16, got 17");
  }
}

// Each case edits the tiny Momentum model once; the writer refuses it with the reader's error, at the
// offset the byte at fault would have.
TEST(DescriptionFormat, WriterRefusesModelsTheReaderWouldRefuse) {
  const std::array<ByteVector, 24> frames = tinyFrames();
  const ByteVector notJpeg = {0x00, 0xD8, 0xFF, 0xD9};
  struct Case {
    const char* name;
    std::function<void(FormDescription&)> edit;
    std::size_t offset;
    const char* what;
  };
  // Offsets are those the bytes would have: 1566 is the final 04 of the 1567-byte description, and
  // 1567 lies just past it.
  const Case cases[] = {
      {"no records", [](FormDescription& f) { f.records.clear(); }, 0,
       "offset 0: records: expected a window record first, got none"},
      {"parent not the list owner", [](FormDescription& f) { f.records[2].parent = 0; }, 378,
       "offset 378: record \"Image18\": parent (as the structure bytes place it): expected 1, got 0"},
      {"structure bytes without 04", [](FormDescription& f) { f.structureBytes.pop_back(); }, 1566,
       "offset 1566: structure bytes: expected a final 04, got none"},
      {"bytes after 04", [](FormDescription& f) { f.structureBytes.push_back(0x04); }, 1567,
       "offset 1567: structure byte after 04: expected none, got 04"},
      {"more records than structure bytes", [](FormDescription& f) { f.records.push_back(f.records.back()); }, 1567,
       "offset 1567: control records the structure bytes open: expected 26, got 25"},
      {"unknown structure byte", [](FormDescription& f) { f.structureBytes[0] = 0x07; }, 323,
       "offset 323: structure byte: expected 01, 02, 03 or 04, got 07"},
      {"layout not the opcode's",
       [](FormDescription& f) { f.records[0].properties[1] = Property::make<Encoding::Byte>(0x19, std::uint8_t{3}); },
       273, "offset 273: layout of property 19: expected 16-bit integer, got byte"},
      {"opcode unknown for the kind", [](FormDescription& f) { f.records[1].properties[0].opcode = 0x03; }, 341,
       "offset 341: property opcode of a picture box record: expected one of FF 05 12 1A 43 32, got 03"},
      {"picture not a JPEG",
       [&](FormDescription& f) { f.records[2].properties[0] = Property::make<Encoding::Picture>(0x02, PictureBlock{notJpeg}); },
       407, "offset 407: JPEG start: expected FF D8, got 00 D8"},
      {"title over 65535 characters",
       [](FormDescription& f) { f.records[0].properties[0] = Property::make<Encoding::Text>(0x01, std::string(65536, 'x')); },
       111, "offset 111: text length: expected at most 65535, got 65536"},
      {"16-bit rectangle value too big",
       [](FormDescription& f) { f.records[1].properties[0] = Property::make<Encoding::Rect16>(0x05, Rect{0, 0, 70000, 1}); },
       346, "offset 346: 16-bit rectangle value: expected 0 to 65535, got 70000"},
      {"control of window kind", [](FormDescription& f) { f.records[1].kind = ControlKind::Window; }, 340,
       "offset 340: kind of a control record: expected a control kind, got 0D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model per case, so one edit never carries into the next.
    FormDescription form = zolvek::form::momentumForm(frames);
    c.edit(form);
    try {
      writeDescription(form);
      // Reached only when the writer accepts the edited model.
      ADD_FAILURE() << "written without error";
    } catch (const DescriptionError& e) {
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_EQ(std::string(e.what()), c.what);
    }
  }
}

// Records in stored order, given by their parents alone; the structure bytes that place them.
TEST(DescriptionFormat, StructureBytesComeFromTheControlTree) {
  struct Case {
    const char* name;
    std::vector<int> parents;  // of records 0, 1, ...
    ByteVector structure;
  };
  const Case cases[] = {
      {"the window alone", {-1}, {0x04}},
      {"one child", {-1, 0}, {0x01, 0x02, 0x04}},
      {"two siblings", {-1, 0, 0}, {0x01, 0x03, 0x02, 0x04}},
      {"a child of a child", {-1, 0, 1}, {0x01, 0x01, 0x02, 0x02, 0x04}},
      {"back out of a list, then a sibling", {-1, 0, 1, 1, 0}, {0x01, 0x01, 0x03, 0x02, 0x03, 0x02, 0x04}},
      {"back out of two lists at the end", {-1, 0, 1, 2}, {0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x04}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormDescription form;
    // Only kind and parent are set: the window first, picture boxes after it.
    for (std::size_t i = 0; i < c.parents.size(); ++i) {
      Record r;
      r.kind = i == 0 ? ControlKind::Window : ControlKind::PictureBox;
      r.parent = c.parents[i];
      form.records.push_back(r);
    }
    // A child of the record just before opens a list (01), a sibling in an open list takes 03, and
    // each list left behind takes 02. For example, parents -1 0 1 1 0 give 01 01 03 02 03 02 04.
    form.structureBytes = structureBytesOf(form.records);
    EXPECT_EQ(form.structureBytes, c.structure);
    // The reader finds the same tree in what the writer makes of it.
    const FormDescription read = readDescription(writeDescription(form));
    ASSERT_EQ(read.records.size(), c.parents.size());
    for (std::size_t i = 0; i < c.parents.size(); ++i) {
      EXPECT_EQ(read.records[i].parent, c.parents[i]) << "record " << i;
    }
  }

  // Not depth first: record 3 goes back into the list of record 1, which record 2 has closed.
  std::vector<Record> records(4);
  records[0].parent = -1;
  records[1].parent = 0;
  records[2].parent = 0;
  records[3].parent = 1;
  records[3].name = "late";
  try {
    structureBytesOf(records);
    ADD_FAILURE() << "structure bytes for records out of depth-first order";
  } catch (const DescriptionError& e) {
    EXPECT_EQ(std::string(e.what()),
              "offset 0: record \"late\": parent: expected the record before it or the owner of an open child list, "
              "got 1");
  }
}

// get16le, get32le, set16le, set32le, put16le, put32le on literal bytes, and offsets past the end.
TEST(ByteOrder, LittleEndianIntegers) {
  const ByteVector bytes = {0x78, 0x56, 0x34, 0x12, 0xFF};
  // Low byte first: 78 56 reads as 0x5678, and from offset 3, 12 FF reads as 0xFF12.
  EXPECT_EQ(get16le(bytes, 0), 0x5678u);
  EXPECT_EQ(get16le(bytes, 3), 0xFF12u);
  EXPECT_EQ(get32le(bytes, 0), 0x12345678u);
  // From offset 1, 56 34 12 FF reads as 0xFF123456.
  EXPECT_EQ(get32le(bytes, 1), 0xFF123456u);

  ByteVector set(6, 0);
  // set16le and set32le overwrite in place, while put16le and put32le append. Both routes give EF
  // BE EF BE AD DE.
  set16le(set, 0, 0xBEEF);
  set32le(set, 2, 0xDEADBEEF);
  EXPECT_EQ(set, (ByteVector{0xEF, 0xBE, 0xEF, 0xBE, 0xAD, 0xDE}));
  ByteVector put;
  put16le(put, 0xBEEF);
  put32le(put, 0xDEADBEEF);
  EXPECT_EQ(put, set);

  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case outside[] = {
      {"get16le at the last byte", [&] { get16le(bytes, 4); }},
      {"get32le one byte short", [&] { get32le(bytes, 2); }},
      {"get32le past the end", [&] { get32le(bytes, 9); }},
      {"get32le at an offset that wraps", [&] { get32le(bytes, SIZE_MAX - 1); }},
      {"set16le at the last byte", [&] { set16le(set, 5, 1); }},
      {"set32le one byte short", [&] { set32le(set, 3, 1); }},
  };
  for (const Case& c : outside) EXPECT_THROW(c.call(), std::out_of_range) << c.name;
  // set equals put before these calls, so any partial write by a refused call shows here.
  EXPECT_EQ(set, put) << "a refused set changed the bytes";
}

TEST(DescriptionFormat, WindowLayoutNamesWhatIsMissing) {
  const std::array<ByteVector, 24> frames = tinyFrames();
  FormDescription form = zolvek::form::momentumForm(frames);
  // Record 7 is Image12, so renaming it leaves Image12 missing, and the error must name that
  // control.
  form.records[7].name = "Image99";  // Image12 gone
  try {
    zolvek::form::momentumWindow(form);
    ADD_FAILURE() << "layout taken without Image12";
  } catch (const DescriptionError& e) {
    EXPECT_NE(std::string(e.what()).find("expected image control \"Image12\", got none"), std::string::npos) << e.what();
  }
  form = zolvek::form::momentumForm(frames);
  // Index 10 of the window's properties is 0x35, the client rectangle the layout needs.
  form.records[0].properties.erase(form.records[0].properties.begin() + 10);  // 0x35
  EXPECT_THROW(zolvek::form::momentumWindow(form), DescriptionError);
}

// Picture1's user scale over its inner area of 1014 x 764 pixels (a 2-pixel border on each side).
TEST(UserScale, MapsInnerAreaPixelsToTheScale) {
  // The bit patterns of Picture1's stored scale, width 14.882831573486328 and height 29.84375.
  const UserScale scale{0.0f, 0.0f, std::bit_cast<float>(0x416E2014u), std::bit_cast<float>(0x41EEC000u)};
  // A 2-pixel border on each side leaves 1018 - 4 = 1014 by 768 - 4 = 764.
  const double w = 1018 - 2 * zolvek::form::kPicture1Border;
  const double h = 768 - 2 * zolvek::form::kPicture1Border;
  ASSERT_EQ(w, 1014);
  ASSERT_EQ(h, 764);
  struct Case {
    const char* name;
    double x, y;
    float ux, uy;
  };
  // The expected values follow x / w * width and y / h * height. 29.84375 / 764 is exactly
  // 0.0390625, so rows 382, 741 and 763 give 14.921875, 28.9453125 and 29.8046875.
  const Case cases[] = {
      {"top-left corner", 0, 0, 0.0f, 0.0f},
      {"middle", 507, 382, 7.441415786743164f, 14.921875f},
      {"last row the window shows", 0, 741, 0.0f, 28.9453125f},
      {"last pixel row", 0, 763, 0.0f, 29.8046875f},
      {"right and bottom edges", 1014, 764, 14.882831573486328f, 29.84375f},
  };
  for (const Case& c : cases) {
    UserPoint p = scale.at(c.x, c.y, w, h);
    EXPECT_EQ(p.x, c.ux) << c.name;
    EXPECT_EQ(p.y, c.uy) << c.name;
  }
  // Approaching the right edge, X grows towards the scale's width and stays below it.
  float previous = scale.at(1012, 0, w, h).x;
  for (double x : {1013.0, 1013.5, 1013.9}) {
    const float ux = scale.at(x, 0, w, h).x;
    EXPECT_GT(ux, previous) << x;
    EXPECT_LT(ux, 14.882831573486328f) << x;
    previous = ux;
  }
}

TEST(UserScale, AddsTheScaleOrigin) {
  const UserScale scale{10.0f, -4.0f, 20.0f, 8.0f};
  // 50 / 100 * 20 + 10 = 20 and 25 / 100 * 8 - 4 = -2: the origin is added after scaling.
  UserPoint p = scale.at(50, 25, 100, 100);
  EXPECT_EQ(p.x, 20.0f);
  EXPECT_EQ(p.y, -2.0f);
}

}  // namespace
}  // namespace zolvek::description
