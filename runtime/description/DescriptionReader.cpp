// readDescription: every length and count is checked against what is left, and against a fixed
// maximum, before anything is read; each rule is one expect() beside its read.
#include <bit>

#include "runtime/description/ByteOrder.h"
#include "runtime/description/FormDescription.h"
#include "runtime/description/StructureWalk.h"

namespace zolvek::description {

namespace {

// A position in the description. Every read first checks that the bytes are there; a failed check
// throws at the current position, naming what was to be read.
class Cursor {
 public:
  explicit Cursor(Bytes bytes) : bytes_(bytes) {}

  std::size_t pos() const { return pos_; }
  std::size_t left() const { return bytes_.size() - pos_; }  // pos_ <= size always

  std::uint8_t get8(const char* what) {
    need(1, what);
    return bytes_[pos_++];
  }
  std::uint16_t get16le(const char* what) {
    need(2, what);
    // Advances first and then reads the two bytes just passed. need() has already proved they lie
    // inside the buffer, so the range check in description::get16le cannot fire.
    pos_ += 2;
    return description::get16le(bytes_, pos_ - 2);
  }
  std::uint32_t get32le(const char* what) {
    need(4, what);
    pos_ += 4;
    return description::get32le(bytes_, pos_ - 4);
  }
  Bytes take(std::size_t n, const char* what) {
    need(n, what);
    pos_ += n;
    // Returns a view into the caller's buffer rather than a copy. That is why picture blocks and
    // texts read later still refer to `bytes`.
    return bytes_.subspan(pos_ - n, n);
  }

 private:
  void need(std::size_t n, const char* what) const {
    if (n > left()) [[unlikely]] {
      // pos_ has not moved yet, so the error's offset is where the missing item would start, and
      // got is the count of bytes that remain.
      throw DescriptionError(pos_, std::string("room for ") + what, std::to_string(n) + " bytes",
                             std::to_string(left()) + " (end of description)");
    }
  }

  Bytes bytes_;
  std::size_t pos_ = 0;
};

// Text: 16-bit length n, n characters, a zero byte the length does not count. The rules name the text
// in errors: "name length" and "zero byte after a name", or the same for "text".
std::string readText(Cursor& in, const char* lengthRule, const char* zeroRule) {
  const std::size_t at = in.pos();
  const std::size_t n = in.get16le("a text length");
  // The zero byte must fit after the n characters, so n has to be strictly below what is left. For
  // example, with 5 bytes left the text may hold at most 4 characters. The report shows 0 rather
  // than underflowing when nothing is left.
  expect(n < in.left(), at, lengthRule, AtMost{in.left() == 0 ? 0 : in.left() - 1}, n);
  const Bytes chars = in.take(n, "a text");
  const std::size_t zeroAt = in.pos();
  const std::uint8_t zero = in.get8("the zero byte after a text");
  expect(zero == 0, zeroAt, zeroRule, Hex{0}, Hex{zero});
  // Copies each byte as one char, with no conversion of the character set. putText writes them
  // back the same way.
  return std::string(chars.begin(), chars.end());
}

Rect readRect16(Cursor& in) {
  Rect r;
  // Each 16-bit field is read unsigned and widened, so it lands in 0..65535. putRect16 accepts
  // only that range, which lets every value read here be written back.
  for (std::int32_t* v : {&r.left, &r.top, &r.width, &r.height}) *v = in.get16le("a 16-bit rectangle");
  return r;
}

Rect readRect32(Cursor& in) {
  Rect r;
  for (std::int32_t* v : {&r.left, &r.top, &r.width, &r.height}) {
    *v = static_cast<std::int32_t>(in.get32le("a 32-bit rectangle"));
  }
  return r;
}

UserScaleValue readScale(Cursor& in) {
  UserScaleValue s;
  s.mode = static_cast<std::int16_t>(in.get16le("a scale"));
  // bit_cast takes the four stored bytes as the float's bits, unchanged, so any pattern, a NaN
  // included, is written back identically.
  for (float* v : {&s.left, &s.top, &s.width, &s.height}) *v = std::bit_cast<float>(in.get32le("a scale"));
  return s;
}

// Picture: 32-bit length n, then "lt" 00 00, the JPEG size n - 8 and the JPEG file (FF D8 ... FF D9).
PictureBlock readPicture(Cursor& in) {
  const std::size_t at = in.pos();
  const std::size_t n = in.get32le("a picture length");
  // The limit is whichever is smaller: the bytes left or kMaxPictureSize. The rule name says which
  // one applied. With 100 bytes left, n may be at most 100, reported as "picture length (to the
  // end)".
  expect(n <= std::min(in.left(), kMaxPictureSize), at,
         in.left() <= kMaxPictureSize ? "picture length (to the end)" : "picture length (the maximum)",
         AtMost{std::min(in.left(), kMaxPictureSize)}, n);
  // At least 12 bytes: the 8 of the tag and size plus a 4-byte JPEG. This keeps n - 8 from
  // underflowing, and it makes first(2) and last(2) below valid and non-overlapping.
  expect(n >= kPictureHeaderSize + kMinJpegSize, at, "picture length", AtLeast{kPictureHeaderSize + kMinJpegSize}, n);
  const std::size_t tagAt = in.pos();
  const Bytes tag = in.take(kPictureTag.size(), "a picture tag");
  expect(std::ranges::equal(tag, kPictureTag), tagAt, "picture tag (\"lt\" 00 00)", HexBytes{kPictureTag},
         HexBytes{tag});
  const std::size_t sizeAt = in.pos();
  const std::size_t jpegSize = in.get32le("a JPEG size");
  // Because n fits in what was left, a size equal to n - 8 makes the take below succeed.
  expect(jpegSize == n - kPictureHeaderSize, sizeAt, "JPEG size (picture length - 8)", n - kPictureHeaderSize,
         jpegSize);
  const std::size_t jpegAt = in.pos();
  const Bytes jpeg = in.take(jpegSize, "a JPEG file");
  expect(std::ranges::equal(jpeg.first(2), kJpegStart), jpegAt, "JPEG start", HexBytes{kJpegStart},
         HexBytes{jpeg.first(2)});
  // The offset points at the last two bytes of the JPEG, where FF D9 must stand.
  expect(std::ranges::equal(jpeg.last(2), kJpegEnd), jpegAt + jpegSize - 2, "JPEG end", HexBytes{kJpegEnd},
         HexBytes{jpeg.last(2)});
  return PictureBlock{jpeg};
}

Property::Value readValue(Cursor& in, Encoding encoding) {
  using V = Property::Value;
  switch (encoding) {
    // Each alternative index equals the Encoding's value; the static_asserts in FormDescription.h
    // pin this.
    case Encoding::Byte: return V(std::in_place_index<0>, in.get8("a byte value"));
    case Encoding::Int16: return V(std::in_place_index<1>, static_cast<std::int16_t>(in.get16le("a 16-bit value")));
    case Encoding::Int32: return V(std::in_place_index<2>, in.get32le("a 32-bit value"));
    case Encoding::Text: return V(std::in_place_index<3>, readText(in, "text length", "zero byte after a text"));
    case Encoding::Rect16: return V(std::in_place_index<4>, readRect16(in));
    case Encoding::Rect32: return V(std::in_place_index<5>, readRect32(in));
    case Encoding::Scale: return V(std::in_place_index<6>, readScale(in));
    case Encoding::Picture: return V(std::in_place_index<7>, readPicture(in));
  }
  // Reached only for an Encoding value outside the enumerators.
  throw std::logic_error("readValue: unknown encoding");
}

// "00, 0D or 18": the kind bytes there are.
std::string kindBytes() {
  std::string s;
  for (std::size_t i = 0; i < std::size(kControlKindNames); ++i) {
    if (i > 0) s += i + 1 == std::size(kControlKindNames) ? " or " : ", ";
    s += reportText(Hex{static_cast<std::uint8_t>(kControlKindNames[i].kind)});
  }
  return s;
}

// One record, from its length field to the byte after its closing FF.
Record readRecord(Cursor& in, int parent) {
  Record rec;
  rec.offset = in.pos();
  rec.parent = parent;
  const std::size_t length = in.get32le("a record length");
  // The record length counts its own 4 bytes, which have already been read, so they are added
  // back. For example, 50 bytes left after the length field gives room for a length of 54.
  const std::size_t room = in.left() + 4;  // from the record's first byte to the end
  expect(length <= room, rec.offset, "record length (to the end)", AtMost{room}, length);
  rec.id = in.get8("a record id");
  rec.name = readText(in, "name length", "zero byte after a name");

  const std::size_t kindAt = in.pos();
  const std::uint8_t kind = in.get8("a kind byte");
  // The list is built once, on the first record read, and reused in every later error.
  static const std::string kKindBytes = kindBytes();
  // controlKindName returns an empty name exactly for a byte that is none of the three kinds.
  expect(!controlKindName(ControlKind{kind}).empty(), kindAt, "kind byte", kKindBytes, Hex{kind});
  rec.kind = ControlKind{kind};
  detail::expectRecordKind(kindAt, parent, rec.kind);

  for (;;) {
    const std::size_t opAt = in.pos();
    const std::uint8_t opcode = in.get8("a property opcode or FF");
    // No table entry has opcode FF, so FF always ends the list and never starts a property.
    if (opcode == kRecordEnd) break;
    const std::optional<Encoding> encoding = propertyEncoding(rec.kind, opcode);
    // throwUnknownOpcode never returns, so *encoding below always holds a value.
    if (!encoding) detail::throwUnknownOpcode(opAt, rec.kind, opcode);
    rec.properties.push_back(Property{opcode, readValue(in, *encoding)});
  }

  // Counts from the length field through the closing FF. For example, a length of 30 with the FF
  // at rec.offset + 34 gives 35 stored bytes, and the mismatch is reported at the record's start.
  const std::size_t stored = in.pos() - rec.offset;
  if (stored != length) {
    throw DescriptionError(rec.offset, "record length (to its closing FF)",
                           std::to_string(stored) + " (FF at " + std::to_string(in.pos() - 1) + ")",
                           std::to_string(length));
  }
  return rec;
}

}  // namespace

FormDescription readDescription(Bytes bytes) {
  // Checked before anything else is read, so every offset and length later in the read stays below
  // 64 MiB.
  expect(bytes.size() <= kMaxDescriptionSize, 0, "description size", AtMost{kMaxDescriptionSize}, bytes.size());
  Cursor in(bytes);
  FormDescription form;

  // Header.
  const std::uint8_t first = in.get8("the header");
  expect(first == 0xFF, 0, "first byte", Hex{0xFF}, Hex{first});
  for (std::uint8_t& b : form.signature) b = in.get8("the header");
  // Read as one byte here; it is checked only at the end, against the control records actually
  // read.
  const std::size_t count = in.get8("the record count");
  for (Guid* id : {&form.descriptionId, &form.interfaceId, &form.typeId}) {
    std::ranges::copy(in.take(id->size(), "an identifier"), id->begin());
  }
  const Bytes zeros = in.take(kZeroAreaSize, "the zero area");
  for (std::size_t i = 0; i < zeros.size(); ++i) {
    // Each nonzero byte is reported at its absolute offset, from 53 to 88.
    expect(zeros[i] == 0, kZeroAreaOffset + i, "header's zero area", Hex{0}, Hex{zeros[i]});
  }
  const std::size_t length = in.get32le("the description length");
  // The length counts from offset 89, its own four bytes included. A 1000-byte description must
  // store 911. bytes.size() is at least 93 here, because the read above succeeded.
  expect(length == bytes.size() - kLengthOffset, kLengthOffset, "description length (from offset 89 to the end)",
         bytes.size() - kLengthOffset, length);

  // Records, depth first, as the structure bytes direct.
  form.records.push_back(readRecord(in, -1));
  StructureWalk walk;
  while (!walk.ended()) {
    const std::size_t at = in.pos();
    const std::uint8_t b = in.get8("a structure byte");
    form.structureBytes.push_back(b);
    // take gives a parent only for a byte that is followed by a record; that record is read at
    // once, before the next structure byte.
    if (const std::optional<int> parent = walk.take(b, at)) form.records.push_back(readRecord(in, *parent));
  }
  // Nothing may follow the byte that ends the walk.
  expect(in.left() == 0, in.pos(), "bytes after 04", 0, in.left());
  // The window record is not counted. Because the count is one byte, at most 255 control records
  // can match it.
  expect(form.records.size() - 1 == count, kCountOffset, "record count (control records read)",
         form.records.size() - 1, count);
  return form;
}

}  // namespace zolvek::description
