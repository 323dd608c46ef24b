/*
 * Holds both directions of the Momentum window's description. momentumForm assembles the model to
 * be written: the window record, then Picture1, then one image record per frame in
 * kImageStoredOrder, followed by the structure bytes that nest them. momentumWindow turns a read
 * model back into what the host needs: it finds controls by name and kind, converts twips to
 * pixels and collects the frames' pictures in Image1 ... order. Both sides use the same property
 * codes, so a code changed in one must be changed in the other.
 */
#include "assets/MomentumForm.h"

#include <bit>
#include <cmath>
#include <string>

namespace zolvek::assets {

using runtime::ControlKind;
using runtime::FormDescription;
using runtime::Layout;
using runtime::Property;
using runtime::Record;
using runtime::Rect;
using runtime::Structure;
using runtime::UserScaleValue;

namespace {

std::string spaces(std::size_t n) { return std::string(n, ' '); }

std::string title() {
  return spaces(27) + "Zolvek" + spaces(7) + "Two in-line even-firing vibration-free" + spaces(46) +
         "Use:  , . / mouse" + spaces(6) + "ESC to Quit";
}

Property byteValue(std::uint8_t opcode, std::uint8_t v) { return Property::make<Layout::Byte>(opcode, v); }

// The window is the root, with id 0 and parent -1; momentumWindow reads back only its properties
// 0x01 and 0x35.
Record windowRecord() {
  Record r;
  r.id = 0;
  r.name = "Momentum";
  r.kind = ControlKind::Window;
  r.parent = -1;
  r.properties = {
      Property::make<Layout::Text>(0x01, title()),
      Property::make<Layout::Int16>(0x19, std::int16_t{3}),
      byteValue(0x43, 0),
      byteValue(0x22, 1),
      Property::make<Layout::Int32>(0x23, std::uint32_t{0xFFFFFFFF}),
      Property::make<Layout::Text>(0x24, std::string("Form1")),
      byteValue(0x26, 0),
      byteValue(0x27, 0),
      byteValue(0x28, 0),
      byteValue(0x32, 0),
      Property::make<Layout::Rect32>(0x35, Rect{45, 435, 15270, 11145}),  // client area, twips
      byteValue(0x3E, 0),
      byteValue(0x46, 1),
  };
  return r;
}

Record picture1Record() {
  Record r;
  r.id = 1;
  r.name = "Picture1";
  r.kind = ControlKind::PictureBox;
  r.parent = 0;
  // 14.882831573486328 x 29.84375 units over the inner area, stored as these exact bit patterns.
  const UserScaleValue scale{0, 0.0f, 0.0f, std::bit_cast<float>(std::uint32_t{0x416E2014}),
                             std::bit_cast<float>(std::uint32_t{0x41EEC000})};
  r.properties = {
      Property::make<Layout::Rect16>(0x05, Rect{0, 0, 15270, 11520}),
      Property::make<Layout::Int16>(0x12, std::int16_t{0}),
      Property::make<Layout::Scale>(0x1A, scale),
      byteValue(0x43, 0),
      byteValue(0x32, 1),
  };
  return r;
}

// The property count grows as k falls. Every image has 0x02, 0x03 and 0x08; k <= 10 adds 0x07 and
// 0x0C, and k <= 2 adds 0x18. So Image1 has six properties, Image5 five and Image11 three.
Record imageRecord(int k, std::uint8_t id, int parent, runtime::Bytes jpeg) {
  Record r;
  r.id = id;
  r.name = "Image" + std::to_string(k);
  r.kind = ControlKind::Image;
  r.parent = parent;
  r.properties.push_back(Property::make<Layout::Picture>(0x02, runtime::PictureBlock{jpeg}));
  r.properties.push_back(Property::make<Layout::Rect16>(0x03, Rect{0, 0, 15360, 11520}));  // 1024 x 768 px
  if (k <= 10) r.properties.push_back(byteValue(0x07, 0));
  r.properties.push_back(byteValue(0x08, 0));
  if (k <= 10) r.properties.push_back(byteValue(0x0C, 1));
  if (k <= 2) r.properties.push_back(byteValue(0x18, 1));
  return r;
}

// The final return covers a ControlKind value outside the three cases the switch names.
const char* kindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Window: return "window";
    case ControlKind::PictureBox: return "picture box";
    case ControlKind::Image: return "image control";
  }
  return "control";
}

// Rounds to the nearest pixel, with halves away from zero. The client area's 15270 x 11145 twips
// give 1018 x 743 pixels, and Picture1's 15270 x 11520 give 1018 x 768.
int pixels(std::int32_t twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel)); }

runtime::PixelRect pixels(const Rect& twips) {
  return {pixels(twips.left), pixels(twips.top), pixels(twips.width), pixels(twips.height)};
}

}  // namespace

runtime::WindowSpec momentumWindow(const FormDescription& form) {
  // This is checked before form.window() is called, so an empty model is reported at offset 0.
  if (form.records.empty()) throw runtime::DescriptionError(0, "expected a window record, got none");
  const Record& window = form.window();
  if (window.kind != ControlKind::Window) {
    throw runtime::DescriptionError(window.offset,
                                    "expected a window record first, got a " + std::string(kindName(window.kind)));
  }
  // Both the name and the kind must match. Otherwise the message says what was expected and what
  // was found, such as: expected image control "Image7", got none.
  auto control = [&](const std::string& name, ControlKind kind) -> const Record& {
    const Record* rec = form.find(name);
    if (!rec || rec->kind != kind) {
      throw runtime::DescriptionError(window.offset, "expected " + std::string(kindName(kind)) + " \"" + name +
                                                         "\", got " + (rec ? kindName(rec->kind) : "none"));
    }
    return *rec;
  };

  runtime::WindowSpec spec;
  spec.title = window.value<Layout::Text>(0x01);
  const Rect& client = window.value<Layout::Rect32>(0x35);
  spec.clientWidth = pixels(client.width);
  spec.clientHeight = pixels(client.height);
  const Record& picture1 = control("Picture1", ControlKind::PictureBox);
  spec.pictureBox = pixels(picture1.value<Layout::Rect16>(0x05));
  spec.border = kPicture1Border;
  const UserScaleValue& scale = picture1.value<Layout::Scale>(0x1A);
  spec.scale = {scale.left, scale.top, scale.width, scale.height};
  // Images are looked up by name, not by record position, so pictures[k - 1] is Image<k>'s JPEG
  // whatever order the records were stored in.
  for (std::size_t k = 1; k <= kFrameCount; ++k) {
    const Record& image = control("Image" + std::to_string(k), ControlKind::Image);
    spec.pictures.push_back(image.value<Layout::Picture>(0x02).jpeg);
  }
  return spec;
}

FormDescription momentumForm(const std::array<runtime::Bytes, kFrameCount>& jpegByFrame) {
  FormDescription form;
  form.signature = {0xCC, 0x31, 0x00};
  form.descriptionId = runtime::guidFromText("7403d8bd-86ed-4cac-aa45-e88f837c8af2");
  form.interfaceId = runtime::guidFromText("690bdb61-8da9-476c-ab1f-963fd67d464d");
  form.typeId = runtime::guidFromText("33ad4f3a-6699-11cf-b70c-00aa0060d393");

  form.records.push_back(windowRecord());
  form.records.push_back(picture1Record());
  constexpr int kWindow = 0;
  constexpr int kPicture1 = 1;
  constexpr std::size_t kChildrenOfPicture1 = 18;  // the first 18 in stored order; the rest are the window's
  // Each image's id is the record count just before it is added, so the ids run on from Picture1's
  // 1 without gaps. The i-th stored image hangs under Picture1 for i < 18 and under the window
  // after that. Image<k> takes its bytes from jpegByFrame[k - 1].
  for (std::size_t i = 0; i < kImageStoredOrder.size(); ++i) {
    const int k = kImageStoredOrder[i];
    form.records.push_back(imageRecord(k, static_cast<std::uint8_t>(form.records.size()),
                                       i < kChildrenOfPicture1 ? kPicture1 : kWindow,
                                       jpegByFrame[static_cast<std::size_t>(k - 1)]));
  }

  // window 01 Picture1 01 Image18 (03 image) x17, 02, (03 image) x6, 02, 04.
  auto& s = form.structureBytes;
  s = {std::uint8_t(Structure::FirstChild), std::uint8_t(Structure::FirstChild)};
  // After the two FirstChild steps reach Picture1's first image, 17 NextSibling steps cover its
  // other 17 children before EndOfList closes Picture1's list.
  s.insert(s.end(), kChildrenOfPicture1 - 1, std::uint8_t(Structure::NextSibling));
  s.push_back(std::uint8_t(Structure::EndOfList));
  // The window's remaining images follow Picture1 as its siblings. With 24 frames that is 6 more
  // steps, and the total comes to 2 + 17 + 1 + 6 + 1 + 1 = 28 bytes.
  s.insert(s.end(), kFrameCount - kChildrenOfPicture1, std::uint8_t(Structure::NextSibling));
  s.push_back(std::uint8_t(Structure::EndOfList));
  s.push_back(std::uint8_t(Structure::End));
  return form;
}

FormDescription momentumForm(const std::array<std::vector<std::uint8_t>, kFrameCount>& jpegByFrame) {
  std::array<runtime::Bytes, kFrameCount> views;
  for (std::size_t i = 0; i < kFrameCount; ++i) views[i] = jpegByFrame[i];
  return momentumForm(views);
}

}  // namespace zolvek::assets
