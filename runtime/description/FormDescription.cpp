/*
 * Holds the model's two lookups and the error raisers that the reader and writer share, so both
 * report a broken kind, opcode or property with the same rule text. Each lookup scans in stored
 * order and returns the first match, or nullptr when there is none.
 */
#include "runtime/description/FormDescription.h"

namespace zolvek::description {

const Property* Record::find(std::uint8_t opcode) const {
  for (const Property& p : properties) {
    if (p.opcode == opcode) return &p;
  }
  return nullptr;
}

const Record* FormDescription::find(std::string_view name) const {
  for (const Record& r : records) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

namespace detail {

void throwMissingProperty(const Record& record, std::uint8_t opcode, Encoding encoding) {
  const Property* p = record.find(opcode);
  // Got names the encoding the property actually has, or "none" when the record lacks it. The
  // error stands at the record's offset.
  throw DescriptionError(record.offset, "record \"" + record.name + "\": property " + reportText(Hex{opcode}),
                         std::string(encodingName(encoding)), p ? std::string(encodingName(p->encoding())) : "none");
}

void expectRecordKind(std::size_t at, int parent, ControlKind kind) {
  const Hex got{static_cast<std::uint8_t>(kind)};
  if (parent < 0) {
    expect(kind == ControlKind::Window, at, "kind of the window record", "0D", got);
  } else {
    expect(kind != ControlKind::Window, at, "kind of a control record", "a control kind", got);
  }
}

void throwUnknownOpcode(std::size_t at, ControlKind kind, std::uint8_t opcode) {
  // The list starts with FF, since it is also accepted there, followed by the kind's opcodes in
  // table order. For a picture box it reads "FF 05 12 1A 43 32".
  std::string known = reportText(Hex{kRecordEnd});
  for (const PropertyEncoding& e : kPropertyEncodings) {
    if (e.kind != kind) continue;
    known += ' ';
    known += reportText(Hex{e.opcode});
  }
  throw DescriptionError(at, "property opcode of a " + std::string(controlKindName(kind)) + " record", "one of " + known,
                         reportText(Hex{opcode}));
}

}  // namespace detail

}  // namespace zolvek::description
