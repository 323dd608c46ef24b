/*
 * Builds the description model of the window Momentum, and reads the host's layout back out of any
 * such model. momentumForm pushes the window record, Picture1 and the 24 image records, giving
 * each an id equal to its position, then derives the structure bytes from the finished list.
 * momentumWindow checks that the first record is a window and that Picture1 and Image1 to Image24
 * exist with the right kinds, then converts twips to pixels. The pictures only view bytes that the
 * caller owns, so those bytes must outlive both the model and the layout.
 */
#include "form/MomentumForm.h"

#include <bit>

namespace zolvek::form {

using description::ControlKind;
using description::DescriptionError;
using description::FormDescription;
using description::Encoding;
using description::makeProperty;
using description::Property;
using description::PropertyCode;
using description::Record;
using description::Rect;
using description::UserScaleValue;

namespace {

// The title bar's text: 158 characters, no space at the end.
std::string title() {
  // Spaces and text alternate as runs of 27, 6, 7, 38, 46, 17, 6 and 11 characters, which sum to
  // 158; editing any piece changes that total.
  auto spaces = [](std::size_t n) { return std::string(n, ' '); };
  return spaces(27) + "Zolvek" + spaces(7) + "Two in-line even-firing vibration-free" + spaces(46) +
         "Use:  , . / mouse" + spaces(6) + "ESC to Quit";
}

// Picture1's user scale: 14.882831573486328 x 29.84375 units over the inner area, stored as these
// exact bit patterns.
const UserScaleValue kUserScale{0, 0.0f, 0.0f, std::bit_cast<float>(std::uint32_t{0x416E2014}),
                                std::bit_cast<float>(std::uint32_t{0x41EEC000})};

// Image numbers K of the image records, in stored order (record ids 2 to 25); the first 18 are
// Picture1's children, the rest the window's.
constexpr std::array<std::size_t, kImageCount> kImageStoredOrder{18, 17, 16, 15, 14, 12, 11, 13, 10, 9, 8, 7,
                                                                  6,  5,  4,  3,  2,  1,  24, 23, 22, 21, 20, 19};
// Stored positions 0 to 17 of kImageStoredOrder get Picture1 as parent and positions 18 to 23 the
// window, so Image1 to Image18 sit in Picture1 and Image19 to Image24 in the window.
constexpr std::size_t kChildrenOfPicture1 = 18;

// Properties that nothing in this system reads, stored with the values the window has always had. The
// variable templates make each code a constant, checked against the format's table at compile time.
template <Encoding L, std::uint8_t Op>
constexpr PropertyCode<ControlKind::Window, L> kWindowCode{Op};
template <Encoding L, std::uint8_t Op>
constexpr PropertyCode<ControlKind::PictureBox, L> kPictureBoxCode{Op};
template <Encoding L, std::uint8_t Op>
constexpr PropertyCode<ControlKind::Image, L> kImageCode{Op};

// Each helper fixes the control kind and the Byte encoding, so only the code number and the
// one-byte value vary per call.
template <std::uint8_t Op>
Property windowByte(std::uint8_t v) {
  return makeProperty(kWindowCode<Encoding::Byte, Op>, v);
}
template <std::uint8_t Op>
Property pictureBoxByte(std::uint8_t v) {
  return makeProperty(kPictureBoxCode<Encoding::Byte, Op>, v);
}
template <std::uint8_t Op>
Property imageByte(std::uint8_t v) {
  return makeProperty(kImageCode<Encoding::Byte, Op>, v);
}

// The window is record 0 with parent -1, the only record here without a parent; its list mixes the
// two properties that are read, the title and the client area, with fixed values that nothing
// reads.
Record windowRecord() {
  Record r;
  r.id = 0;
  r.name = kWindowName;
  r.kind = ControlKind::Window;
  r.parent = -1;
  r.properties = {
      makeProperty(window::kTitle, title()),
      makeProperty(kWindowCode<Encoding::Int16, 0x19>, std::int16_t{3}),
      windowByte<0x43>(0),
      windowByte<0x22>(1),
      makeProperty(kWindowCode<Encoding::Int32, 0x23>, std::uint32_t{0xFFFFFFFF}),
      makeProperty(kWindowCode<Encoding::Text, 0x24>, std::string("Form1")),
      windowByte<0x26>(0),
      windowByte<0x27>(0),
      windowByte<0x28>(0),
      windowByte<0x32>(0),
      makeProperty(window::kClientArea, kClientArea),
      windowByte<0x3E>(0),
      windowByte<0x46>(1),
  };
  return r;
}

Record picture1Record(int parent) {
  Record r;
  r.id = 1;
  r.name = kPictureBoxName;
  r.kind = ControlKind::PictureBox;
  r.parent = parent;
  r.properties = {
      makeProperty(pictureBox::kRect, kPicture1Rect),
      makeProperty(kPictureBoxCode<Encoding::Int16, 0x12>, std::int16_t{0}),
      makeProperty(pictureBox::kUserScale, kUserScale),
      pictureBoxByte<0x43>(0),
      pictureBoxByte<0x32>(1),
  };
  return r;
}

// Every image starts with its picture and rectangle, then k picks the extra byte properties:
// Image1 and Image2 get 0x07, 0x08, 0x0C and 0x18; Image3 to Image10 get 0x07, 0x08 and 0x0C;
// Image11 to Image24 get only 0x08.
Record imageRecord(std::size_t k, std::uint8_t id, int parent, description::Bytes jpeg) {
  Record r;
  r.id = id;
  r.name = imageName(k);
  r.kind = ControlKind::Image;
  r.parent = parent;
  r.properties.push_back(makeProperty(image::kPicture, description::PictureBlock{jpeg}));
  r.properties.push_back(makeProperty(image::kRect, kImageRect));
  if (k <= 10) r.properties.push_back(imageByte<0x07>(0));
  r.properties.push_back(imageByte<0x08>(0));
  if (k <= 10) r.properties.push_back(imageByte<0x0C>(1));
  if (k <= 2) r.properties.push_back(imageByte<0x18>(1));
  return r;
}

// Each field is rounded on its own, so kPicture1Rect's 15270 x 11520 twips become 1018 x 768
// pixels.
platform::PixelRect pixelRect(const Rect& twips) {
  return {pixels(twips.left), pixels(twips.top), pixels(twips.width), pixels(twips.height)};
}

}  // namespace

std::string imageName(std::size_t k) { return "Image" + std::to_string(k); }

platform::WindowLayout momentumWindow(const FormDescription& form) {
  // This check comes first, so form.window() is only reached on a non-empty record list.
  description::expect(!form.records.empty(), 0, "window record", "one", "none");
  const Record& momentum = form.window();
  description::expect(momentum.kind == ControlKind::Window, momentum.offset, "first record", "a window",
                  description::controlKindName(momentum.kind));
  // A wrong kind is rejected just like a missing control. The error carries the window record's
  // offset, the expected kind and name, and the kind found or "none".
  auto control = [&](const std::string& name, ControlKind kind) -> const Record& {
    const Record* rec = form.find(name);
    if (!rec || rec->kind != kind) {
      throw DescriptionError(momentum.offset, "control of window \"" + momentum.name + "\"",
                             std::string(description::controlKindName(kind)) + " \"" + name + "\"",
                             rec ? std::string(description::controlKindName(rec->kind)) : "none");
    }
    return *rec;
  };

  platform::WindowLayout layout;
  layout.title = momentum.value(window::kTitle);
  const Rect& client = momentum.value(window::kClientArea);
  layout.clientWidth = pixels(client.width);
  layout.clientHeight = pixels(client.height);
  const Record& picture1 = control(std::string(kPictureBoxName), ControlKind::PictureBox);
  layout.pictureBox = pixelRect(picture1.value(pictureBox::kRect));
  layout.border = kPicture1Border;
  const UserScaleValue& scale = picture1.value(pictureBox::kUserScale);
  layout.scale = {scale.left, scale.top, scale.width, scale.height};
  // Images are looked up by name, not in stored order, so pictures[k - 1] is always Image<k>'s
  // frame, whatever order the records were read in.
  for (std::size_t k = 1; k <= kImageCount; ++k) {
    layout.pictures.push_back(control(imageName(k), ControlKind::Image).value(image::kPicture).jpeg);
  }
  return layout;
}

FormDescription momentumForm(const std::array<description::Bytes, kImageCount>& jpegByFrame) {
  FormDescription form;
  form.signature = {0xCC, 0x31, 0x00};
  form.descriptionId = description::guidFromText("7403d8bd-86ed-4cac-aa45-e88f837c8af2");
  form.interfaceId = description::guidFromText("690bdb61-8da9-476c-ab1f-963fd67d464d");
  form.typeId = description::guidFromText("33ad4f3a-6699-11cf-b70c-00aa0060d393");

  constexpr int kWindow = 0;
  constexpr int kPicture1 = 1;
  form.records.push_back(windowRecord());
  form.records.push_back(picture1Record(kWindow));
  for (std::size_t i = 0; i < kImageStoredOrder.size(); ++i) {
    const std::size_t k = kImageStoredOrder[i];
    // The id is the record count before this push, so ids run from 2 to 25. Position 0 is Image18,
    // with id 2, under Picture1, holding jpegByFrame[17]. Position 18 is Image24, with id 20,
    // under the window, holding jpegByFrame[23].
    form.records.push_back(imageRecord(k, static_cast<std::uint8_t>(form.records.size()),
                                       i < kChildrenOfPicture1 ? kPicture1 : kWindow, jpegByFrame[k - 1]));
  }
  // The bytes are derived from the complete list, so this must follow the last push; a record
  // added afterwards would leave them stale.
  form.structureBytes = description::structureBytesOf(form.records);
  return form;
}

FormDescription momentumForm(const std::array<std::vector<std::uint8_t>, kImageCount>& jpegByFrame) {
  std::array<description::Bytes, kImageCount> views;
  // Each Bytes views the caller's vector, so the vectors must outlive the returned model, whose
  // pictures point into them.
  for (std::size_t i = 0; i < kImageCount; ++i) views[i] = jpegByFrame[i];
  return momentumForm(views);
}

}  // namespace zolvek::form
