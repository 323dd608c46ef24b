// runtime/description: the binary window-description format, and nothing of any particular window.
//   FormDescription.h   the model (records, kinds, typed properties), readDescription, writeDescription
//   DescriptionError.h  the one error of reading and writing: offset, rule, expected, got
//   StructureWalk.h     the meaning of the structure bytes, shared by the reader and the writer
//   ByteOrder.h         little-endian integers in byte buffers
//
// Encoding (all integers little-endian): a 93-byte header (FF, CC 31 00, the control-record count, three
// 16-byte identifiers, 36 zero bytes, the 32-bit length from offset 89 to the end), the window record,
// then records as the structure bytes after each one direct (01 first child, 03 next sibling,
// 02 end of a child list, 04 end of the description). A record: 32-bit length (counting itself and
// its closing FF), id byte, name (16-bit length, characters, zero byte), kind byte, properties (opcode
// byte then a value whose encoding the kind and opcode fix), FF.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/description/DescriptionError.h"

namespace zolvek::description {

using Bytes = std::span<const std::uint8_t>;

// ---------------------------------------------------------------------------------------------
// Kinds of record

enum class ControlKind : std::uint8_t { PictureBox = 0x00, Window = 0x0D, Image = 0x18 };

struct ControlKindName {
  ControlKind kind;
  std::string_view name;
};
inline constexpr ControlKindName kControlKindNames[] = {
    {ControlKind::PictureBox, "picture box"}, {ControlKind::Window, "window"}, {ControlKind::Image, "image control"}};

namespace detail {
// Each kind's place in kControlKindNames. The switch names every enumerator (-Wswitch), and the
// static_assert below holds the table to it.
constexpr std::size_t kindPlace(ControlKind kind) {
  switch (kind) {
    case ControlKind::PictureBox: return 0;
    case ControlKind::Window: return 1;
    case ControlKind::Image: return 2;
  }
  return std::size(kControlKindNames);
}
constexpr bool kindNamesMatchTheEnum() {
  for (std::size_t i = 0; i < std::size(kControlKindNames); ++i) {
    if (kindPlace(kControlKindNames[i].kind) != i || kControlKindNames[i].name.empty()) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::kindNamesMatchTheEnum(), "kControlKindNames: every ControlKind once, in kindPlace's order");

// "window", "picture box", "image control"; empty for a byte that is no kind.
constexpr std::string_view controlKindName(ControlKind kind) {
  const std::size_t place = detail::kindPlace(kind);
  return place < std::size(kControlKindNames) ? kControlKindNames[place].name : std::string_view{};
}

// ---------------------------------------------------------------------------------------------
// Header and structure

// A GUID in its stored 16-byte layout: a 32-bit field and two 16-bit fields, each little-endian, then
// eight single bytes.
using Guid = std::array<std::uint8_t, 16>;

// "7403d8bd-86ed-4cac-aa45-e88f837c8af2" -> BD D8 03 74 ED 86 AC 4C AA 45 E8 8F 83 7C 8A F2.
// Throws std::invalid_argument for anything but 8-4-4-4-12 hex digits.
constexpr Guid guidFromText(std::string_view text);

// The structure byte after each record's closing FF.
enum class Structure : std::uint8_t { FirstChild = 0x01, EndOfList = 0x02, NextSibling = 0x03, End = 0x04 };

inline constexpr std::size_t kHeaderSize = 93;       // the window record starts here
inline constexpr std::size_t kCountOffset = 4;       // control-record count, one byte
inline constexpr std::size_t kZeroAreaOffset = 53;   // 36 zero bytes
inline constexpr std::size_t kZeroAreaSize = 36;
inline constexpr std::size_t kLengthOffset = 89;     // 32-bit length from here to the end
inline constexpr std::uint8_t kRecordEnd = 0xFF;     // closes a record's property list

// Fixed limits of the reader (and the writer), far above this system's own description
// (3,274,314 bytes, pictures under 160 KB, two levels of child lists).
inline constexpr std::size_t kMaxDescriptionSize = std::size_t{64} << 20;
inline constexpr std::size_t kMaxPictureSize = std::size_t{16} << 20;  // a picture block's length n
inline constexpr std::size_t kMaxNestingDepth = 16;                     // child lists open at once
inline constexpr std::size_t kMaxRecords = 256;                         // the count byte's range + 1

// ---------------------------------------------------------------------------------------------
// Property values

struct Rect {  // left, top, width, height in twips
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct UserScaleValue {  // the scale property: a 16-bit mode, then left, top, width, height
  std::int16_t mode = 0;
  float left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const UserScaleValue&, const UserScaleValue&) = default;
};

// A picture block: "lt", two zero bytes, the 32-bit JPEG size, then the JPEG file. `jpeg` views the
// buffer the description was read from (reading copies no picture bytes); a writer writes it as given.
struct PictureBlock {
  Bytes jpeg;
  friend bool operator==(const PictureBlock& a, const PictureBlock& b) {  // by content
    return std::ranges::equal(a.jpeg, b.jpeg);
  }
};
inline constexpr std::array<std::uint8_t, 4> kPictureTag{0x6C, 0x74, 0x00, 0x00};  // "lt" 00 00
inline constexpr std::size_t kPictureHeaderSize = 8;                                 // the tag, the JPEG size
inline constexpr std::array<std::uint8_t, 2> kJpegStart{0xFF, 0xD8};
inline constexpr std::array<std::uint8_t, 2> kJpegEnd{0xFF, 0xD9};
inline constexpr std::size_t kMinJpegSize = kJpegStart.size() + kJpegEnd.size();

// Value encodings of the properties, one alternative each; Encoding's value is the variant index.
enum class Encoding : std::uint8_t { Byte, Int16, Int32, Text, Rect16, Rect32, Scale, Picture };
inline constexpr std::size_t kEncodingCount = std::size_t(Encoding::Picture) + 1;
inline constexpr std::array<std::string_view, kEncodingCount> kEncodingNames{
    "byte", "16-bit integer", "32-bit integer", "text", "16-bit rectangle", "32-bit rectangle", "scale", "picture"};
static_assert(std::ranges::none_of(kEncodingNames, &std::string_view::empty), "kEncodingNames: a name for every Encoding");

constexpr std::string_view encodingName(Encoding encoding) { return kEncodingNames[std::size_t(encoding)]; }

struct Property {
  using Value = std::variant<std::uint8_t, std::int16_t, std::uint32_t, std::string, Rect /*Rect16*/,
                             Rect /*Rect32*/, UserScaleValue, PictureBlock>;

  std::uint8_t opcode = 0;
  Value value;

  Encoding encoding() const { return static_cast<Encoding>(value.index()); }

  // The value when it has encoding L, else nullptr: as<Encoding::Rect32>() is a const Rect*.
  template <Encoding L>
  const auto* as() const {
    return std::get_if<static_cast<std::size_t>(L)>(&value);
  }

  template <Encoding L, typename T>
  static Property make(std::uint8_t opcode, T&& v) {
    return Property{opcode, Value(std::in_place_index<static_cast<std::size_t>(L)>, std::forward<T>(v))};
  }

  friend bool operator==(const Property&, const Property&) = default;
};

// The C++ type of a value of encoding L: each Encoding is the index of its own alternative.
template <Encoding L>
using EncodedValue = std::variant_alternative_t<std::size_t(L), Property::Value>;
static_assert(std::variant_size_v<Property::Value> == kEncodingCount, "one Property::Value alternative per Encoding");
static_assert(std::is_same_v<EncodedValue<Encoding::Byte>, std::uint8_t>);
static_assert(std::is_same_v<EncodedValue<Encoding::Int16>, std::int16_t>);
static_assert(std::is_same_v<EncodedValue<Encoding::Int32>, std::uint32_t>);
static_assert(std::is_same_v<EncodedValue<Encoding::Text>, std::string>);
static_assert(std::is_same_v<EncodedValue<Encoding::Rect16>, Rect>);
static_assert(std::is_same_v<EncodedValue<Encoding::Rect32>, Rect>);
static_assert(std::is_same_v<EncodedValue<Encoding::Scale>, UserScaleValue>);
static_assert(std::is_same_v<EncodedValue<Encoding::Picture>, PictureBlock>);

// ---------------------------------------------------------------------------------------------
// Which opcodes each kind has, and the encoding of each one's value

struct PropertyEncoding {
  ControlKind kind;
  std::uint8_t opcode;
  Encoding encoding;
};
inline constexpr PropertyEncoding kPropertyEncodings[] = {
    {ControlKind::Window, 0x01, Encoding::Text},        // title
    {ControlKind::Window, 0x19, Encoding::Int16},       //
    {ControlKind::Window, 0x43, Encoding::Byte},        //
    {ControlKind::Window, 0x22, Encoding::Byte},        //
    {ControlKind::Window, 0x23, Encoding::Int32},       //
    {ControlKind::Window, 0x24, Encoding::Text},        // a second text
    {ControlKind::Window, 0x26, Encoding::Byte},        //
    {ControlKind::Window, 0x27, Encoding::Byte},        //
    {ControlKind::Window, 0x28, Encoding::Byte},        //
    {ControlKind::Window, 0x32, Encoding::Byte},        //
    {ControlKind::Window, 0x35, Encoding::Rect32},      // client-area rectangle
    {ControlKind::Window, 0x3E, Encoding::Byte},        //
    {ControlKind::Window, 0x46, Encoding::Byte},        //
    {ControlKind::PictureBox, 0x05, Encoding::Rect16},  // rectangle in the client area
    {ControlKind::PictureBox, 0x12, Encoding::Int16},   //
    {ControlKind::PictureBox, 0x1A, Encoding::Scale},   // user scale
    {ControlKind::PictureBox, 0x43, Encoding::Byte},    //
    {ControlKind::PictureBox, 0x32, Encoding::Byte},    //
    {ControlKind::Image, 0x02, Encoding::Picture},      // the control's picture
    {ControlKind::Image, 0x03, Encoding::Rect16},       // rectangle in the parent's inner area
    {ControlKind::Image, 0x07, Encoding::Byte},         //
    {ControlKind::Image, 0x08, Encoding::Byte},         //
    {ControlKind::Image, 0x0C, Encoding::Byte},         //
    {ControlKind::Image, 0x18, Encoding::Byte},         //
};

// The value encoding of a property, fixed by the record's kind and the opcode; nullopt for an opcode
// that kind does not have.
constexpr std::optional<Encoding> propertyEncoding(ControlKind kind, std::uint8_t opcode) {
  for (const PropertyEncoding& e : kPropertyEncodings) {
    if (e.kind == kind && e.opcode == opcode) return e.encoding;
  }
  return std::nullopt;
}

// A property opcode of records of kind K whose value has encoding L, checked against the table above
// when it is made: a constexpr PropertyCode<ControlKind::Window, Encoding::Text> kTitle{0x01} that the
// table does not agree with fails to compile. (constexpr rather than consteval: clang 14 crashes on
// consteval constructors; made at run time, a wrong one throws DescriptionError.)
template <ControlKind K, Encoding L>
struct PropertyCode {
  std::uint8_t opcode;
  constexpr explicit PropertyCode(std::uint8_t code) : opcode(code) {
    if (propertyEncoding(K, code) != L) {
      throw DescriptionError(0, "property code " + reportText(Hex{code}),
                             "an opcode of a " + std::string(controlKindName(K)) + " record with " +
                                 std::string(kEncodingNames[std::size_t(L)]) + " values",
                             "none");
    }
  }
};

// ---------------------------------------------------------------------------------------------
// The model

struct Record {
  std::uint8_t id = 0;
  std::string name;
  ControlKind kind = ControlKind::Window;
  std::vector<Property> properties;  // in stored order
  int parent = -1;                   // index into FormDescription::records; -1 for the window
  std::size_t offset = 0;            // of its length field, when read

  const Property* find(std::uint8_t opcode) const;  // the first with that opcode, or nullptr

  // The value of the first property `opcode`, which must have encoding L: value<Encoding::Rect32>(0x35)
  // is a const Rect&. Throws DescriptionError (at this record's offset) when there is none or it has
  // another encoding.
  template <Encoding L>
  const auto& value(std::uint8_t opcode) const;
  template <ControlKind K, Encoding L>
  const auto& value(PropertyCode<K, L> code) const {
    return value<L>(code.opcode);
  }
};

template <ControlKind K, Encoding L, typename T>
Property makeProperty(PropertyCode<K, L> code, T&& v) {
  return Property::make<L>(code.opcode, std::forward<T>(v));
}

struct FormDescription {
  std::array<std::uint8_t, 3> signature{0xCC, 0x31, 0x00};  // bytes 1 to 3
  Guid descriptionId{};
  Guid interfaceId{};
  Guid typeId{};
  std::vector<Record> records;               // stored order: window first, then depth first
  std::vector<std::uint8_t> structureBytes;  // in stored order, the final 04 included

  const Record& window() const { return records.front(); }  // records not empty
  const Record* find(std::string_view name) const;           // nullptr when there is none
};

namespace detail {
[[noreturn]] void throwMissingProperty(const Record& record, std::uint8_t opcode, Encoding encoding);
// An opcode that records of `kind` do not have, at offset `at` (read or written).
[[noreturn]] void throwUnknownOpcode(std::size_t at, ControlKind kind, std::uint8_t opcode);
// The kind rule, read or written: the window record (parent < 0) is a window, every control record is
// not. Throws at `at`, the kind byte's offset, when the record breaks it.
void expectRecordKind(std::size_t at, int parent, ControlKind kind);
}  // namespace detail

template <Encoding L>
const auto& Record::value(std::uint8_t opcode) const {
  const Property* p = find(opcode);
  const auto* v = p ? p->as<L>() : nullptr;
  if (!v) detail::throwMissingProperty(*this, opcode, L);
  return *v;
}

// The structure bytes that place `records` (stored order: depth first) under their parents: 01 before
// a first child, 03 before a next sibling, 02 closing a child list, 04 at the end. Throws
// DescriptionError for a record whose parent is neither the record before it nor the owner of a list
// still open (records not depth first).
std::vector<std::uint8_t> structureBytesOf(const std::vector<Record>& records);

// Parses a whole description. Never reads outside `bytes`; throws DescriptionError. The result's
// picture blocks view `bytes`, which must outlive it.
FormDescription readDescription(Bytes bytes);

// The bytes of a description. The lengths (offset 89, each record's, each picture block's) are
// computed from the content, as is the control-record count; the structure bytes are written as given.
// Throws DescriptionError (at the offset in the bytes being written) for a model that the reader would
// refuse: a text over 65535 characters, a parent list that does not match the structure bytes, a
// property whose encoding is not the one its kind and opcode fix, a picture that is no FF D8 ... FF D9
// byte string, a limit above. Whatever readDescription accepts, writeDescription gives back byte for byte.
std::vector<std::uint8_t> writeDescription(const FormDescription& form);

constexpr Guid guidFromText(std::string_view text) {
  // Hex digit pairs in text order; the first three fields are then reversed into little-endian.
  constexpr std::array<std::size_t, 16> kPairAt{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    throw std::invalid_argument("identifier: expected 8-4-4-4-12 hex digits");
  }
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("identifier: expected a hex digit");
  };
  std::array<std::uint8_t, 16> inTextOrder{};
  for (std::size_t i = 0; i < 16; ++i) {
    inTextOrder[i] = static_cast<std::uint8_t>(nibble(text[kPairAt[i]]) * 16 + nibble(text[kPairAt[i] + 1]));
  }
  constexpr std::array<std::size_t, 16> kStoredFrom{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  Guid stored{};
  for (std::size_t i = 0; i < 16; ++i) stored[i] = inTextOrder[kStoredFrom[i]];
  return stored;
}

}  // namespace zolvek::description
