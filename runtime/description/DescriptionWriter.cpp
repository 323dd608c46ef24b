// writeDescription: the reader's rules, checked on a model before its bytes are written, with the
// same DescriptionError at the offset the byte at fault would have.
#include <bit>
#include <limits>

#include "runtime/description/ByteOrder.h"
#include "runtime/description/FormDescription.h"
#include "runtime/description/StructureWalk.h"

namespace zolvek::description {

namespace {

using Out = std::vector<std::uint8_t>;

void putBytes(Out& out, Bytes bytes) {
  // resize + copy: g++ 12 at -O3 sees a false array-bounds fault in vector::insert from a span here.
  const std::size_t at = out.size();
  out.resize(at + bytes.size());
  std::ranges::copy(bytes, out.begin() + static_cast<std::ptrdiff_t>(at));
}

void putText(Out& out, const std::string& text) {
  // Checked before the length field is written, so the error's offset is where that field would
  // go.
  expect(text.size() <= std::numeric_limits<std::uint16_t>::max(), out.size(), "text length",
         AtMost{std::numeric_limits<std::uint16_t>::max()}, text.size());
  put16le(out, static_cast<std::uint16_t>(text.size()));
  for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(0);
}

void putRect16(Out& out, const Rect& r) {
  for (std::int32_t v : {r.left, r.top, r.width, r.height}) {
    // Only 0..65535 fits the unsigned 16-bit field the reader widens. A negative or larger value
    // is refused at the offset of its own field.
    expect(v >= 0 && v <= std::numeric_limits<std::uint16_t>::max(), out.size(), "16-bit rectangle value",
           "0 to 65535", v);
    put16le(out, static_cast<std::uint16_t>(v));
  }
}

void putPicture(Out& out, Bytes jpeg) {
  // The JPEG runs from 4 bytes up to 16 MiB - 8. That keeps the block length n = size + 8 within
  // the reader's kMaxPictureSize, and it keeps first(2) and last(2) in range.
  expect(jpeg.size() >= kMinJpegSize && jpeg.size() <= kMaxPictureSize - kPictureHeaderSize, out.size(),
         "JPEG size", std::to_string(kMinJpegSize) + " to " + std::to_string(kMaxPictureSize - kPictureHeaderSize),
         jpeg.size());
  // The JPEG starts after the 4-byte block length, the 4-byte tag and the 4-byte size. With
  // out.size() at 200, the JPEG starts at 212, and the errors use these offsets as the reader
  // would.
  const std::size_t jpegAt = out.size() + 4 + kPictureHeaderSize;
  expect(std::ranges::equal(jpeg.first(2), kJpegStart), jpegAt, "JPEG start", HexBytes{kJpegStart},
         HexBytes{jpeg.first(2)});
  expect(std::ranges::equal(jpeg.last(2), kJpegEnd), jpegAt + jpeg.size() - 2, "JPEG end", HexBytes{kJpegEnd},
         HexBytes{jpeg.last(2)});
  // The block length is the JPEG size plus 8, which is exactly what the reader demands of the size
  // field that follows the tag.
  put32le(out, static_cast<std::uint32_t>(jpeg.size() + kPictureHeaderSize));
  putBytes(out, kPictureTag);
  put32le(out, static_cast<std::uint32_t>(jpeg.size()));
  putBytes(out, jpeg);
}

void putValue(Out& out, const Property& p) {
  switch (p.encoding()) {
    // as<> cannot return null in any case, because the switch is on encoding() of the same
    // variant.
    case Encoding::Byte: out.push_back(*p.as<Encoding::Byte>()); return;
    case Encoding::Int16: put16le(out, static_cast<std::uint16_t>(*p.as<Encoding::Int16>())); return;
    case Encoding::Int32: put32le(out, *p.as<Encoding::Int32>()); return;
    case Encoding::Text: putText(out, *p.as<Encoding::Text>()); return;
    case Encoding::Rect16: putRect16(out, *p.as<Encoding::Rect16>()); return;
    case Encoding::Rect32: {
      const Rect& r = *p.as<Encoding::Rect32>();
      for (std::int32_t v : {r.left, r.top, r.width, r.height}) put32le(out, static_cast<std::uint32_t>(v));
      return;
    }
    case Encoding::Scale: {
      const UserScaleValue& s = *p.as<Encoding::Scale>();
      put16le(out, static_cast<std::uint16_t>(s.mode));
      for (float v : {s.left, s.top, s.width, s.height}) put32le(out, std::bit_cast<std::uint32_t>(v));
      return;
    }
    case Encoding::Picture: putPicture(out, p.as<Encoding::Picture>()->jpeg); return;
  }
  // Reached only for an Encoding value outside the enumerators.
  throw std::logic_error("putValue: unknown encoding");
}

// One record, as the structure puts it: under `parent` (-1 for the window record).
void putRecord(Out& out, const Record& rec, int parent) {
  const std::size_t start = out.size();
  // The parent stored in the model must match the parent the structure bytes give this record.
  // Otherwise the written bytes would place the record elsewhere than the model says.
  if (rec.parent != parent) {
    throw DescriptionError(start, "record \"" + rec.name + "\": parent (as the structure bytes place it)",
                           std::to_string(parent), std::to_string(rec.parent));
  }
  // A placeholder for the record length. set32le fills it in once the closing FF is written.
  put32le(out, 0);  // set below
  out.push_back(rec.id);
  putText(out, rec.name);
  // out.size() is where the kind byte goes, so a kind error points there, as the reader's would.
  detail::expectRecordKind(out.size(), parent, rec.kind);
  out.push_back(static_cast<std::uint8_t>(rec.kind));
  for (const Property& p : rec.properties) {
    const std::optional<Encoding> encoding = propertyEncoding(rec.kind, p.opcode);
    if (!encoding) detail::throwUnknownOpcode(out.size(), rec.kind, p.opcode);
    if (*encoding != p.encoding()) {
      // The offset is one past out.size(): the opcode byte is not written yet, and the fault lies
      // in the value that follows it.
      throw DescriptionError(out.size() + 1, "layout of property " + reportText(Hex{p.opcode}),
                             std::string(encodingName(*encoding)), std::string(encodingName(p.encoding())));
    }
    out.push_back(p.opcode);
    putValue(out, p);
  }
  out.push_back(kRecordEnd);
  // The length runs from the length field through the FF, its own 4 bytes included, which is what
  // the reader's stored check counts.
  set32le(out, start, static_cast<std::uint32_t>(out.size() - start));
}

// Sums the JPEG sizes of all picture properties in every record, used only to size the reservation
// below.
std::size_t pictureBytes(const FormDescription& form) {
  std::size_t n = 0;
  for (const Record& rec : form.records) {
    for (const Property& p : rec.properties) {
      if (const PictureBlock* picture = p.as<Encoding::Picture>()) n += picture->jpeg.size();
    }
  }
  return n;
}

}  // namespace

std::vector<std::uint8_t> writeDescription(const FormDescription& form) {
  const auto& records = form.records;
  // records[0] is written as the window record; the kind check in putRecord requires it to be one.
  expect(!records.empty(), 0, "records", "a window record first", "none");
  // At most 256 records, so the count byte, records.size() - 1, stays within 0..255.
  expect(records.size() <= kMaxRecords, kCountOffset, "records", AtMost{kMaxRecords}, records.size());

  Out out;
  // The pictures are the bulk of a description: reserved up front, so that no regrowth copies them.
  out.reserve(std::min(pictureBytes(form), kMaxDescriptionSize) + 1024 * records.size() + kHeaderSize);
  out.push_back(0xFF);
  putBytes(out, form.signature);
  out.push_back(static_cast<std::uint8_t>(records.size() - 1));
  for (const Guid& id : {form.descriptionId, form.interfaceId, form.typeId}) putBytes(out, id);
  out.resize(out.size() + kZeroAreaSize, 0);
  // A placeholder for the description length. It is set once every record is written and the total
  // size is known.
  put32le(out, 0);  // set at the end

  putRecord(out, records[0], -1);
  StructureWalk walk;
  std::size_t next = 1;
  for (const std::uint8_t b : form.structureBytes) {
    const std::size_t at = out.size();
    out.push_back(b);
    if (const std::optional<int> parent = walk.take(b, at)) {
      // More bytes that open a record than there are control records is refused at the byte that
      // opens the extra one.
      expect(next < records.size(), at, "control records the structure bytes open", AtMost{records.size() - 1}, next);
      putRecord(out, records[next++], *parent);
    }
  }
  // The structure bytes must reach the walk's end; a list without a final 04 is refused.
  expect(walk.ended(), out.size(), "structure bytes", "a final 04", "none");
  // Every control record must be placed by the structure bytes. Records left over are reported by
  // count.
  expect(next == records.size(), out.size(), "control records the structure bytes open", records.size() - 1, next - 1);
  // A description over the limit is reported at the offset of the limit itself, the first byte the
  // reader would refuse.
  expect(out.size() <= kMaxDescriptionSize, kMaxDescriptionSize, "description size", AtMost{kMaxDescriptionSize},
         out.size());
  // Counts from offset 89 to the end, its own four bytes included, which is the value the reader
  // checks.
  set32le(out, kLengthOffset, static_cast<std::uint32_t>(out.size() - kLengthOffset));
  return out;
}

}  // namespace zolvek::description
