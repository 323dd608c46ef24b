#include "runtime/description/FormDescription.h"

#include <bit>
#include <cstring>
#include <limits>

namespace zolvek::runtime {

namespace {

constexpr std::size_t kPictureHeaderSize = 8;
constexpr std::size_t kMinJpegSize = 4;  // FF D8 FF D9
constexpr std::array<std::uint8_t, 4> kPictureTag{0x6C, 0x74, 0x00, 0x00};  // "lt" 00 00

std::string hex2(std::uint8_t b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

std::string hexBytes(Bytes bytes) {
  std::string s;
  for (std::uint8_t b : bytes) {
    if (!s.empty()) s += ' ';
    s += hex2(b);
  }
  return s;
}

std::string num(std::size_t v) { return std::to_string(v); }

const char* kindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Window: return "window";
    case ControlKind::PictureBox: return "picture box";
    case ControlKind::Image: return "image control";
  }
  return "control";
}

// ---------------------------------------------------------------------------------------------
// Reading

// A position in the description. Every read first checks that the bytes are there; a failed check
// throws at the current position, naming what was to be read.
class Cursor {
 public:
  explicit Cursor(Bytes bytes) : bytes_(bytes) {}

  std::size_t pos() const { return pos_; }
  std::size_t left() const { return bytes_.size() - pos_; }  // pos_ <= size always
  Bytes all() const { return bytes_; }

  void need(std::size_t n, const char* what) const {
    if (n > left()) {
      throw DescriptionError(pos_, std::string("expected ") + num(n) + " bytes for " + what + ", got " +
                                       num(left()) + " (end of description)");
    }
  }

  std::uint8_t get8(const char* what) {
    need(1, what);
    return bytes_[pos_++];
  }
  std::uint16_t get16le(const char* what) {
    need(2, what);
    auto v = static_cast<std::uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  std::uint32_t get32le(const char* what) {
    need(4, what);
    std::uint32_t v = std::uint32_t{bytes_[pos_]} | std::uint32_t{bytes_[pos_ + 1]} << 8 |
                      std::uint32_t{bytes_[pos_ + 2]} << 16 | std::uint32_t{bytes_[pos_ + 3]} << 24;
    pos_ += 4;
    return v;
  }
  Bytes take(std::size_t n, const char* what) {
    need(n, what);
    Bytes span = bytes_.subspan(pos_, n);
    pos_ += n;
    return span;
  }

 private:
  Bytes bytes_;
  std::size_t pos_ = 0;
};

// Text: 16-bit length n, n characters, a zero byte the length does not count.
std::string readText(Cursor& in, const char* what) {
  const std::size_t at = in.pos();
  const std::size_t n = in.get16le(what);
  if (n + 1 > in.left()) {
    throw DescriptionError(at, std::string(what) + " length " + num(n) + " runs past the end (expected at most " +
                                   num(in.left() == 0 ? 0 : in.left() - 1) + ", got " + num(n) + ")");
  }
  Bytes chars = in.take(n, what);
  std::string text(chars.begin(), chars.end());
  const std::size_t zeroAt = in.pos();
  if (std::uint8_t z = in.get8("the zero byte after a text"); z != 0) {
    throw DescriptionError(zeroAt, std::string("expected zero byte after ") + what + ", got " + hex2(z));
  }
  return text;
}

Rect readRect16(Cursor& in) {
  Rect r;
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
  for (float* v : {&s.left, &s.top, &s.width, &s.height}) *v = std::bit_cast<float>(in.get32le("a scale"));
  return s;
}

// Picture: 32-bit length n, then "lt" 00 00, the JPEG size n - 8 and the JPEG file (FF D8 ... FF D9).
PictureBlock readPicture(Cursor& in) {
  const std::size_t at = in.pos();
  const std::size_t n = in.get32le("a picture length");
  const std::size_t limit = std::min(in.left(), kMaxPictureSize);
  if (n > limit) {
    throw DescriptionError(at, "picture length " + num(n) + " runs past " +
                                   (in.left() <= kMaxPictureSize ? "the end" : "the maximum") +
                                   " (expected at most " + num(limit) + ", got " + num(n) + ")");
  }
  if (n < kPictureHeaderSize + kMinJpegSize) {
    throw DescriptionError(at, "picture length " + num(n) + " too short (expected at least " +
                                   num(kPictureHeaderSize + kMinJpegSize) + ", got " + num(n) + ")");
  }
  const std::size_t tagAt = in.pos();
  Bytes tag = in.take(kPictureTag.size(), "a picture tag");
  if (!std::ranges::equal(tag, kPictureTag)) {
    throw DescriptionError(tagAt, "expected picture tag 6C 74 00 00 (\"lt\" 00 00), got " + hexBytes(tag));
  }
  const std::size_t sizeAt = in.pos();
  const std::size_t jpegSize = in.get32le("a JPEG size");
  if (jpegSize != n - kPictureHeaderSize) {
    throw DescriptionError(sizeAt, "JPEG size expected " + num(n - kPictureHeaderSize) +
                                       " (picture length - 8), got " + num(jpegSize));
  }
  const std::size_t jpegAt = in.pos();
  Bytes jpeg = in.take(jpegSize, "a JPEG file");
  if (jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
    throw DescriptionError(jpegAt, "expected JPEG start FF D8, got " + hexBytes(jpeg.first(2)));
  }
  if (jpeg[jpegSize - 2] != 0xFF || jpeg[jpegSize - 1] != 0xD9) {
    throw DescriptionError(jpegAt + jpegSize - 2, "expected JPEG end FF D9, got " + hexBytes(jpeg.last(2)));
  }
  return PictureBlock{jpeg};
}

Property::Value readValue(Cursor& in, Layout layout) {
  switch (layout) {
    case Layout::Byte: return Property::Value(std::in_place_index<0>, in.get8("a byte value"));
    case Layout::Int16:
      return Property::Value(std::in_place_index<1>, static_cast<std::int16_t>(in.get16le("a 16-bit value")));
    case Layout::Int32: return Property::Value(std::in_place_index<2>, in.get32le("a 32-bit value"));
    case Layout::Text: return Property::Value(std::in_place_index<3>, readText(in, "text"));
    case Layout::Rect16: return Property::Value(std::in_place_index<4>, readRect16(in));
    case Layout::Rect32: return Property::Value(std::in_place_index<5>, readRect32(in));
    case Layout::Scale: return Property::Value(std::in_place_index<6>, readScale(in));
    case Layout::Picture: return Property::Value(std::in_place_index<7>, readPicture(in));
  }
  throw std::logic_error("readValue: unknown layout");
}

bool knownKind(std::uint8_t kind) {
  return kind == std::uint8_t(ControlKind::Window) || kind == std::uint8_t(ControlKind::PictureBox) ||
         kind == std::uint8_t(ControlKind::Image);
}

// One record, from its length field to the byte after its closing FF.
Record readRecord(Cursor& in, int parent) {
  Record rec;
  rec.offset = in.pos();
  rec.parent = parent;
  const std::size_t length = in.get32le("a record length");
  const std::size_t room = in.left() + 4;  // from the record's first byte to the end
  if (length > room) {
    throw DescriptionError(rec.offset, "record length " + num(length) + " runs past the end (expected at most " +
                                           num(room) + ", got " + num(length) + ")");
  }
  rec.id = in.get8("a record id");
  rec.name = readText(in, "name");

  const std::size_t kindAt = in.pos();
  const std::uint8_t kind = in.get8("a kind byte");
  if (!knownKind(kind)) {
    throw DescriptionError(kindAt, "expected kind byte 00, 0D or 18, got " + hex2(kind));
  }
  rec.kind = static_cast<ControlKind>(kind);
  const bool isWindowRecord = parent < 0;
  if (isWindowRecord != (rec.kind == ControlKind::Window)) {
    throw DescriptionError(kindAt, isWindowRecord ? "expected window kind 0D, got " + hex2(kind)
                                                  : "expected a control kind (00 or 18), got 0D");
  }

  for (;;) {
    const std::size_t opAt = in.pos();
    const std::uint8_t opcode = in.get8("a property opcode or FF");
    if (opcode == kRecordEnd) break;
    std::optional<Layout> layout = propertyLayout(rec.kind, opcode);
    if (!layout) {
      throw DescriptionError(opAt, std::string("unknown property opcode ") + hex2(opcode) + " for a " +
                                       kindName(rec.kind) + " record");
    }
    rec.properties.push_back(Property{opcode, readValue(in, *layout)});
  }

  const std::size_t stored = in.pos() - rec.offset;
  if (stored != length) {
    throw DescriptionError(rec.offset, "record length " + num(length) + " does not end at its closing FF (expected " +
                                           num(stored) + ", FF at " + num(in.pos() - 1) + ")");
  }
  return rec;
}

// ---------------------------------------------------------------------------------------------
// Writing

void put8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
void put16le(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32le(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void patch32le(std::vector<std::uint8_t>& out, std::size_t at, std::size_t v) {
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void putBytes(std::vector<std::uint8_t>& out, Bytes bytes) {
  // resize + copy: g++ 12 at -O3 sees a false array-bounds fault in vector::insert from a span here.
  const std::size_t at = out.size();
  out.resize(at + bytes.size());
  std::ranges::copy(bytes, out.begin() + static_cast<std::ptrdiff_t>(at));
}

[[noreturn]] void refuse(const Record& rec, const std::string& why) {
  throw std::invalid_argument("writeDescription: record \"" + rec.name + "\": " + why);
}

void putText(std::vector<std::uint8_t>& out, const Record& rec, const std::string& text) {
  if (text.size() > std::numeric_limits<std::uint16_t>::max()) refuse(rec, "text over 65535 characters");
  put16le(out, static_cast<std::uint16_t>(text.size()));
  for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(0);
}

void putRect16(std::vector<std::uint8_t>& out, const Record& rec, const Rect& r) {
  for (std::int32_t v : {r.left, r.top, r.width, r.height}) {
    if (v < 0 || v > std::numeric_limits<std::uint16_t>::max()) refuse(rec, "16-bit rectangle value out of 0..65535");
    put16le(out, static_cast<std::uint16_t>(v));
  }
}

void putValue(std::vector<std::uint8_t>& out, const Record& rec, const Property& p) {
  switch (p.layout()) {
    case Layout::Byte: put8(out, *p.as<Layout::Byte>()); return;
    case Layout::Int16: put16le(out, static_cast<std::uint16_t>(*p.as<Layout::Int16>())); return;
    case Layout::Int32: put32le(out, *p.as<Layout::Int32>()); return;
    case Layout::Text: putText(out, rec, *p.as<Layout::Text>()); return;
    case Layout::Rect16: putRect16(out, rec, *p.as<Layout::Rect16>()); return;
    case Layout::Rect32: {
      const Rect& r = *p.as<Layout::Rect32>();
      for (std::int32_t v : {r.left, r.top, r.width, r.height}) put32le(out, static_cast<std::uint32_t>(v));
      return;
    }
    case Layout::Scale: {
      const UserScaleValue& s = *p.as<Layout::Scale>();
      put16le(out, static_cast<std::uint16_t>(s.mode));
      for (float v : {s.left, s.top, s.width, s.height}) put32le(out, std::bit_cast<std::uint32_t>(v));
      return;
    }
    case Layout::Picture: {
      Bytes jpeg = p.as<Layout::Picture>()->jpeg;
      if (jpeg.size() < kMinJpegSize || jpeg.size() > kMaxPictureSize - kPictureHeaderSize) {
        refuse(rec, "JPEG size " + num(jpeg.size()) + " out of range");
      }
      if (jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[jpeg.size() - 2] != 0xFF || jpeg[jpeg.size() - 1] != 0xD9) {
        refuse(rec, "picture is not a JPEG file (FF D8 ... FF D9)");
      }
      put32le(out, static_cast<std::uint32_t>(jpeg.size() + kPictureHeaderSize));
      putBytes(out, kPictureTag);
      put32le(out, static_cast<std::uint32_t>(jpeg.size()));
      putBytes(out, jpeg);
      return;
    }
  }
  refuse(rec, "unknown layout");
}

void putRecord(std::vector<std::uint8_t>& out, const Record& rec) {
  const std::size_t start = out.size();
  put32le(out, 0);  // patched below
  put8(out, rec.id);
  putText(out, rec, rec.name);
  put8(out, static_cast<std::uint8_t>(rec.kind));
  for (const Property& p : rec.properties) {
    std::optional<Layout> layout = propertyLayout(rec.kind, p.opcode);
    if (!layout || *layout != p.layout()) {
      refuse(rec, "property " + hex2(p.opcode) + " has a layout its kind and opcode do not fix");
    }
    put8(out, p.opcode);
    putValue(out, rec, p);
  }
  put8(out, kRecordEnd);
  patch32le(out, start, out.size() - start);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

DescriptionError::DescriptionError(std::size_t offset, const std::string& what)
    : std::runtime_error("offset " + std::to_string(offset) + ": " + what), offset_(offset) {}

const Property* Record::find(std::uint8_t opcode) const {
  for (const Property& p : properties) {
    if (p.opcode == opcode) return &p;
  }
  return nullptr;
}

namespace detail {
void throwMissingProperty(const Record& record, std::uint8_t opcode, Layout layout) {
  static constexpr const char* kLayoutNames[] = {"byte",     "16-bit integer", "32-bit integer", "text",
                                                 "16-bit rectangle", "32-bit rectangle", "scale", "picture"};
  const Property* p = record.find(opcode);
  throw DescriptionError(record.offset, "record \"" + record.name + "\": expected property " + hex2(opcode) + " (" +
                                           kLayoutNames[static_cast<std::size_t>(layout)] + "), got " +
                                           (p ? kLayoutNames[p->value.index()] : "none"));
}
}  // namespace detail

const Record* FormDescription::find(std::string_view name) const {
  for (const Record& r : records) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

std::optional<Layout> propertyLayout(ControlKind kind, std::uint8_t opcode) {
  struct Entry {
    ControlKind kind;
    std::uint8_t opcode;
    Layout layout;
  };
  static constexpr Entry kTable[] = {
      {ControlKind::Window, 0x01, Layout::Text},        // title
      {ControlKind::Window, 0x19, Layout::Int16},       //
      {ControlKind::Window, 0x43, Layout::Byte},        //
      {ControlKind::Window, 0x22, Layout::Byte},        //
      {ControlKind::Window, 0x23, Layout::Int32},       //
      {ControlKind::Window, 0x24, Layout::Text},        // a second text
      {ControlKind::Window, 0x26, Layout::Byte},        //
      {ControlKind::Window, 0x27, Layout::Byte},        //
      {ControlKind::Window, 0x28, Layout::Byte},        //
      {ControlKind::Window, 0x32, Layout::Byte},        //
      {ControlKind::Window, 0x35, Layout::Rect32},      // client-area rectangle
      {ControlKind::Window, 0x3E, Layout::Byte},        //
      {ControlKind::Window, 0x46, Layout::Byte},        //
      {ControlKind::PictureBox, 0x05, Layout::Rect16},  // rectangle in the client area
      {ControlKind::PictureBox, 0x12, Layout::Int16},   //
      {ControlKind::PictureBox, 0x1A, Layout::Scale},   // user scale
      {ControlKind::PictureBox, 0x43, Layout::Byte},    //
      {ControlKind::PictureBox, 0x32, Layout::Byte},    //
      {ControlKind::Image, 0x02, Layout::Picture},      // the control's picture
      {ControlKind::Image, 0x03, Layout::Rect16},       // rectangle in the parent's inner area
      {ControlKind::Image, 0x07, Layout::Byte},         //
      {ControlKind::Image, 0x08, Layout::Byte},         //
      {ControlKind::Image, 0x0C, Layout::Byte},         //
      {ControlKind::Image, 0x18, Layout::Byte},         //
  };
  for (const Entry& e : kTable) {
    if (e.kind == kind && e.opcode == opcode) return e.layout;
  }
  return std::nullopt;
}

FormDescription readDescription(Bytes bytes) {
  if (bytes.size() > kMaxDescriptionSize) {
    throw DescriptionError(0, "description size expected at most " + num(kMaxDescriptionSize) + ", got " +
                                  num(bytes.size()));
  }
  Cursor in(bytes);
  FormDescription form;

  // Header.
  if (std::uint8_t first = in.get8("the header"); first != 0xFF) {
    throw DescriptionError(0, "expected FF, got " + hex2(first));
  }
  for (std::uint8_t& b : form.signature) b = in.get8("the header");
  const std::size_t count = in.get8("the record count");
  for (Guid* id : {&form.descriptionId, &form.interfaceId, &form.typeId}) {
    Bytes stored = in.take(id->size(), "an identifier");
    std::ranges::copy(stored, id->begin());
  }
  Bytes zeros = in.take(kZeroAreaSize, "the zero area");
  for (std::size_t i = 0; i < zeros.size(); ++i) {
    if (zeros[i] != 0) {
      throw DescriptionError(kZeroAreaOffset + i, "expected zero byte in the header's zero area, got " + hex2(zeros[i]));
    }
  }
  const std::size_t length = in.get32le("the description length");
  if (length != bytes.size() - kLengthOffset) {
    throw DescriptionError(kLengthOffset, "description length " + num(length) +
                                              " does not reach the end (expected " +
                                              num(bytes.size() - kLengthOffset) + ", got " + num(length) + ")");
  }

  // Records, depth first, as the structure bytes direct.
  form.records.push_back(readRecord(in, -1));
  std::vector<int> openLists;  // owners of the child lists being read, innermost last
  int last = 0;                // the record just closed, or the owner of the list just closed
  for (;;) {
    const std::size_t at = in.pos();
    const std::uint8_t b = in.get8("a structure byte");
    form.structureBytes.push_back(b);
    int parent = 0;
    switch (static_cast<Structure>(b)) {
      case Structure::FirstChild:
        if (openLists.size() == kMaxNestingDepth) {
          throw DescriptionError(at, "01 opens child list " + num(kMaxNestingDepth + 1) + " (expected at most " +
                                         num(kMaxNestingDepth) + " open at once)");
        }
        openLists.push_back(last);
        parent = last;
        break;
      case Structure::NextSibling:
        if (openLists.empty()) throw DescriptionError(at, "03 after the window's own list: the window has no siblings");
        parent = openLists.back();
        break;
      case Structure::EndOfList:
        if (openLists.empty()) throw DescriptionError(at, "02 with no open list of children");
        last = openLists.back();
        openLists.pop_back();
        continue;
      case Structure::End:
        if (!openLists.empty()) {
          throw DescriptionError(at, "04 with " + num(openLists.size()) + " child list(s) still open (expected 0)");
        }
        if (in.left() != 0) {
          throw DescriptionError(in.pos(), "expected the end after 04, got " + num(in.left()) + " more byte(s)");
        }
        if (form.records.size() - 1 != count) {
          throw DescriptionError(kCountOffset, "record count expected " + num(form.records.size() - 1) +
                                                   " (control records read), got " + num(count));
        }
        return form;
      default:
        throw DescriptionError(at, "expected structure byte 01, 02, 03 or 04, got " + hex2(b));
    }
    if (form.records.size() == kMaxRecords) {
      throw DescriptionError(in.pos(), "expected at most " + num(kMaxRecords) + " records, got more");
    }
    form.records.push_back(readRecord(in, parent));
    last = static_cast<int>(form.records.size() - 1);
  }
}

std::vector<std::uint8_t> writeDescription(const FormDescription& form) {
  const auto& records = form.records;
  if (records.empty()) throw std::invalid_argument("writeDescription: no window record");
  if (records.size() > kMaxRecords) throw std::invalid_argument("writeDescription: over 256 records");

  std::vector<std::uint8_t> out;
  std::size_t pictureBytes = 0;  // the bulk of a description: reserved up front, so no regrowth copies it
  for (const Record& rec : records) {
    for (const Property& p : rec.properties) {
      if (const PictureBlock* picture = p.as<Layout::Picture>()) pictureBytes += picture->jpeg.size();
    }
  }
  out.reserve(std::min(pictureBytes, kMaxDescriptionSize) + 1024 * records.size() + kHeaderSize);
  put8(out, 0xFF);
  putBytes(out, form.signature);
  put8(out, static_cast<std::uint8_t>(records.size() - 1));
  for (const Guid& id : {form.descriptionId, form.interfaceId, form.typeId}) putBytes(out, id);
  out.resize(out.size() + kZeroAreaSize, 0);
  put32le(out, 0);  // patched at the end

  auto putChecked = [&](std::size_t index, int parent) {
    const Record& rec = records[index];
    if (rec.parent != parent) refuse(rec, "parent does not match the structure bytes");
    if ((parent < 0) != (rec.kind == ControlKind::Window)) {
      refuse(rec, "only the first record is a window, and it is one");
    }
    putRecord(out, rec);
  };
  putChecked(0, -1);

  std::vector<int> openLists;
  int last = 0;
  std::size_t next = 1;
  bool ended = false;
  for (std::uint8_t b : form.structureBytes) {
    if (ended) throw std::invalid_argument("writeDescription: structure bytes after 04");
    put8(out, b);
    switch (static_cast<Structure>(b)) {
      case Structure::FirstChild:
      case Structure::NextSibling: {
        if (b == std::uint8_t(Structure::FirstChild)) {
          if (openLists.size() == kMaxNestingDepth) throw std::invalid_argument("writeDescription: nesting too deep");
          openLists.push_back(last);
        } else if (openLists.empty()) {
          throw std::invalid_argument("writeDescription: 03 after the window's own list");
        }
        if (next == records.size()) throw std::invalid_argument("writeDescription: structure bytes announce more records");
        putChecked(next, openLists.back());
        last = static_cast<int>(next++);
        break;
      }
      case Structure::EndOfList:
        if (openLists.empty()) throw std::invalid_argument("writeDescription: 02 with no open list");
        last = openLists.back();
        openLists.pop_back();
        break;
      case Structure::End:
        if (!openLists.empty()) throw std::invalid_argument("writeDescription: 04 with child lists open");
        ended = true;
        break;
      default: throw std::invalid_argument("writeDescription: unknown structure byte " + hex2(b));
    }
  }
  if (!ended) throw std::invalid_argument("writeDescription: structure bytes do not end with 04");
  if (next != records.size()) throw std::invalid_argument("writeDescription: records the structure bytes do not reach");
  if (out.size() > kMaxDescriptionSize) throw std::invalid_argument("writeDescription: description over the maximum size");
  patch32le(out, kLengthOffset, out.size() - kLengthOffset);
  return out;
}

}  // namespace zolvek::runtime
