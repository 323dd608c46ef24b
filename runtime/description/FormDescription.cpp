#include "runtime/description/FormDescription.h"

namespace zolvek::runtime {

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

void throwMissingProperty(const Record& record, std::uint8_t opcode, Layout layout) {
  const Property* p = record.find(opcode);
  throw DescriptionError(record.offset, "record \"" + record.name + "\": property " + errorText(Hex{opcode}),
                         std::string(layoutName(layout)), p ? std::string(layoutName(p->layout())) : "none");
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
  std::string known = errorText(Hex{kRecordEnd});
  for (const PropertyLayout& e : kPropertyLayouts) {
    if (e.kind != kind) continue;
    known += ' ';
    known += errorText(Hex{e.opcode});
  }
  throw DescriptionError(at, "property opcode of a " + std::string(kindName(kind)) + " record", "one of " + known,
                         errorText(Hex{opcode}));
}

}  // namespace detail

}  // namespace zolvek::runtime
