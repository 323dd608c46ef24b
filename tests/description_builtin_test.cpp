// The description built into the program: its records, tree, lengths and pictures, checked against
// the frame files it was made from; and the version record.
#include <elf.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/BuiltinDescription.h"
#include "assets/Version.h"
#include "form/MomentumForm.h"
#include "runtime/description/ByteOrder.h"
#include "runtime/description/FormDescription.h"

#if !defined(ZOLVEK_FRAMES_DIR) || !defined(ZOLVEK_EXECUTABLE)
#error "ZOLVEK_FRAMES_DIR (the folder of frame00.jpg ... frame23.jpg) and ZOLVEK_EXECUTABLE (the program) needed"
#endif

namespace zolvek::description {
namespace {

using platform::UserScale;
using platform::PixelRect;
using platform::WindowLayout;

// Reads the whole file as bytes. EXPECT_TRUE rather than ASSERT records one failure for a missing
// file and returns an empty vector, which then fails the caller's comparison under its trace.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets the built-in bytes and the model read from them. bytes is declared before form,
// so it is initialised first and readDescription reads a filled buffer. A DescriptionError fails
// every test at construction.
class Builtin : public ::testing::Test {
 protected:
  Bytes bytes = assets::builtinDescription();
  FormDescription form = readDescription(bytes);
};

// Record names in the order the bytes store them. Index i is the record with id i, so Image18
// comes first among the pictures and Image19 last.
const char* const kStoredNames[] = {
    "Momentum", "Picture1", "Image18", "Image17", "Image16", "Image15", "Image14", "Image12", "Image11",
    "Image13",  "Image10",  "Image9",  "Image8",  "Image7",  "Image6",  "Image5",  "Image4",  "Image3",
    "Image2",   "Image1",   "Image24", "Image23", "Image22", "Image21", "Image20", "Image19",
};

TEST_F(Builtin, RecordsInStoredOrderWithTheirParents) {
  ASSERT_EQ(form.records.size(), 26u);
  // The count byte is 25, one less than the 26 records read: it counts the control records, not
  // the window.
  EXPECT_EQ(bytes[kCountOffset], 25);
  for (std::size_t i = 0; i < form.records.size(); ++i) {
    const Record& r = form.records[i];
    SCOPED_TRACE(kStoredNames[i]);
    EXPECT_EQ(r.id, i);
    EXPECT_EQ(r.name, kStoredNames[i]);
    // Record 0 is the window, record 1 is Picture1, and every later record is an image.
    const ControlKind kind = i == 0 ? ControlKind::Window : i == 1 ? ControlKind::PictureBox : ControlKind::Image;
    EXPECT_EQ(r.kind, kind);
    const int parent = i == 0 ? -1 : i == 1 ? 0 : i < 20 ? 1 : 0;  // Image18 ... Image1 in Picture1
    EXPECT_EQ(r.parent, parent);
  }
  // 01 opens the window's list before Picture1, and 01 opens Picture1's list before Image18.
  // Seventeen 03 place Image17 ... Image1 beside it, and 02 closes Picture1's list. Six 03 place
  // Image24 ... Image19 beside Picture1, 02 closes the window's list, and 04 ends.
  std::vector<std::uint8_t> structure = {0x01, 0x01};
  structure.insert(structure.end(), 17, 0x03);
  structure.push_back(0x02);
  structure.insert(structure.end(), 6, 0x03);
  structure.insert(structure.end(), {0x02, 0x04});
  EXPECT_EQ(form.structureBytes, structure);
  // structureBytesOf rebuilds the bytes from the parents alone, so the stored tree must match the
  // builder's placement byte for byte.
  EXPECT_EQ(structureBytesOf(form.records), structure) << "the stored tree is stored as the builder places it";
  EXPECT_EQ(form.signature, (std::array<std::uint8_t, 3>{0xCC, 0x31, 0x00}));
  EXPECT_EQ(form.descriptionId, guidFromText("7403d8bd-86ed-4cac-aa45-e88f837c8af2"));
  EXPECT_EQ(form.interfaceId, guidFromText("690bdb61-8da9-476c-ab1f-963fd67d464d"));
  EXPECT_EQ(form.typeId, guidFromText("33ad4f3a-6699-11cf-b70c-00aa0060d393"));
}

// Walks the raw bytes with the record lengths and the structure bytes alone: each length lands right
// after the record's FF, the structure bytes follow it, and the last 04 is the last byte.
TEST_F(Builtin, LengthsLandOnTheRawBytes) {
  // The 32-bit value at kLengthOffset counts the bytes from that offset to the end of the
  // description.
  EXPECT_EQ(get32le(bytes, kLengthOffset) + kLengthOffset, bytes.size());
  std::size_t pos = kHeaderSize;
  std::size_t structure = 0;
  for (std::size_t i = 0; i < form.records.size(); ++i) {
    SCOPED_TRACE(kStoredNames[i]);
    ASSERT_EQ(form.records[i].offset, pos);
    // A record's length runs from its own length field through its closing FF. So the FF sits at
    // pos + length - 1, and the next structure byte sits at pos + length.
    const std::size_t length = get32le(bytes, pos);
    ASSERT_LE(pos + length, bytes.size());
    EXPECT_EQ(bytes[pos + length - 1], 0xFF);
    pos += length;
    for (;;) {  // structure bytes up to the next record
      ASSERT_LT(structure, form.structureBytes.size());
      const std::uint8_t b = form.structureBytes[structure++];
      ASSERT_EQ(bytes[pos++], b) << "structure byte " << structure - 1;
      // 02 closes a list and is always followed by another structure byte. 01 and 03 are each
      // followed by a record, and 04 ends the description, so the walk stops at those three.
      if (b == 0x01 || b == 0x03 || b == 0x04) break;
    }
  }
  EXPECT_EQ(pos, bytes.size());
  EXPECT_EQ(structure, form.structureBytes.size());

  // The records whose offsets the layout fixes.
  EXPECT_EQ(form.records[0].offset, 93u);
  EXPECT_EQ(get32le(bytes, 93), 230u);
  EXPECT_EQ(form.records[1].offset, 324u);
  EXPECT_EQ(get32le(bytes, 324), 53u);
  EXPECT_EQ(form.records[2].offset, 378u);
  // The JPEG is a view into bytes: its data pointer is address 407 in them, 29 bytes into
  // Image18's record at 378.
  EXPECT_EQ(form.records[2].value<Encoding::Picture>(0x02).jpeg.data(), bytes.data() + 407);
}

TEST_F(Builtin, PictureBlocksHoldTheFramesByName) {
  for (const Record& r : form.records) {
    if (r.kind != ControlKind::Image) continue;
    SCOPED_TRACE(r.name);
    const Bytes jpeg = r.value<Encoding::Picture>(0x02).jpeg;
    // at is the JPEG's offset in bytes. The 12 bytes before it hold the picture length n, the tag
    // "lt" 00 00 and the JPEG size. n counts the tag, the size field and the JPEG, hence
    // jpeg.size() + 8.
    const std::size_t at = static_cast<std::size_t>(jpeg.data() - bytes.data());
    EXPECT_EQ(get32le(bytes, at - 12), jpeg.size() + 8);  // picture length n
    EXPECT_EQ(bytes[at - 8], 'l');
    EXPECT_EQ(bytes[at - 7], 't');
    EXPECT_EQ(bytes[at - 6], 0);
    EXPECT_EQ(bytes[at - 5], 0);
    EXPECT_EQ(get32le(bytes, at - 4), jpeg.size());
    // Room for at least the start marker FF D8 and the end marker FF D9 checked below.
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);

    // Image<K> holds frame K - 1, and substr(5) drops "Image". So Image18 is compared with
    // frame17.jpg and Image1 with frame00.jpg, zero-padded when K - 1 is below 10.
    const int k = std::stoi(r.name.substr(5));
    const std::string file = (k - 1 < 10 ? "frame0" : "frame") + std::to_string(k - 1) + ".jpg";
    const std::vector<std::uint8_t> frame = readFile(std::filesystem::path(ZOLVEK_FRAMES_DIR) / file);
    EXPECT_TRUE(std::ranges::equal(jpeg, frame)) << r.name << " against " << file;
  }
  // The first picture stored is frame 17, the last frame 18.
  EXPECT_EQ(form.records[2].name, "Image18");
  // Image19 is the last record stored and holds frame18.jpg.
  EXPECT_EQ(form.records[25].name, "Image19");
}

TEST_F(Builtin, ImagePropertiesInStoredOrder) {
  for (std::size_t i = 2; i < form.records.size(); ++i) {
    const Record& r = form.records[i];
    SCOPED_TRACE(r.name);
    const int k = std::stoi(r.name.substr(5));
    // Each image stores 02 and 03, then 07 only for K up to 10, then 08, then 0C only for K up to
    // 10, then 18 only for K of 1 or 2. So Image1 has 02 03 07 08 0C 18 and Image11 only 02 03 08.
    std::vector<std::uint8_t> opcodes = {0x02, 0x03};
    if (k <= 10) opcodes.push_back(0x07);
    opcodes.push_back(0x08);
    if (k <= 10) opcodes.push_back(0x0C);
    if (k <= 2) opcodes.push_back(0x18);
    std::vector<std::uint8_t> stored;
    for (const Property& p : r.properties) stored.push_back(p.opcode);
    EXPECT_EQ(stored, opcodes);
    EXPECT_EQ(r.value<Encoding::Rect16>(0x03), (Rect{0, 0, 15360, 11520}));
    EXPECT_EQ(r.value<Encoding::Byte>(0x08), 0);
    if (k <= 10) {
      EXPECT_EQ(r.value<Encoding::Byte>(0x07), 0);
      EXPECT_EQ(r.value<Encoding::Byte>(0x0C), 1);
    }
    if (k <= 2) {
      EXPECT_EQ(r.value<Encoding::Byte>(0x18), 1);
    }
  }
}

TEST_F(Builtin, WindowAndPicture1Properties) {
  const Record& window = form.window();
  std::vector<std::uint8_t> stored;
  for (const Property& p : window.properties) stored.push_back(p.opcode);
  EXPECT_EQ(stored, (std::vector<std::uint8_t>{0x01, 0x19, 0x43, 0x22, 0x23, 0x24, 0x26, 0x27, 0x28, 0x32, 0x35, 0x3E,
                                               0x46}));
  EXPECT_EQ(window.value<Encoding::Int16>(0x19), 3);
  EXPECT_EQ(window.value<Encoding::Byte>(0x22), 1);
  EXPECT_EQ(window.value<Encoding::Int32>(0x23), 0xFFFFFFFFu);
  EXPECT_EQ(window.value<Encoding::Text>(0x24), "Form1");
  EXPECT_EQ(window.value<Encoding::Byte>(0x46), 1);
  EXPECT_EQ(window.value<Encoding::Rect32>(0x35), (Rect{45, 435, 15270, 11145}));

  const Record& picture1 = form.records[1];
  stored.clear();
  for (const Property& p : picture1.properties) stored.push_back(p.opcode);
  EXPECT_EQ(stored, (std::vector<std::uint8_t>{0x05, 0x12, 0x1A, 0x43, 0x32}));
  EXPECT_EQ(picture1.value<Encoding::Rect16>(0x05), (Rect{0, 0, 15270, 11520}));
  EXPECT_EQ(picture1.value<Encoding::Byte>(0x32), 1);
  const UserScaleValue& scale = picture1.value<Encoding::Scale>(0x1A);
  EXPECT_EQ(scale.mode, 0);
  // bit_cast compares stored bits, so a negative zero would fail here where == with 0.0f would
  // pass.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(scale.left), 0u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(scale.top), 0u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(scale.width), 0x416E2014u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(scale.height), 0x41EEC000u);
  // The same two bit patterns, read as floats.
  EXPECT_EQ(scale.width, 14.882831573486328f);
  EXPECT_EQ(scale.height, 29.84375f);
}

TEST_F(Builtin, WindowLayoutForTheHost) {
  const WindowLayout window = zolvek::form::momentumWindow(form);
  // 27 spaces, "Zolvek", 7 spaces, the subtitle, 46 spaces, the keys, 6 spaces, "ESC to Quit".
  const std::string title =
      "                           Zolvek       Two in-line even-firing vibration-free                                              Use:  , . / mouse      ESC to Quit";
  EXPECT_EQ(window.title.size(), 158u);
  EXPECT_EQ(window.title.find_first_not_of(' '), 27u);
  EXPECT_TRUE(window.title.ends_with("ESC to Quit"));
  EXPECT_EQ(window.title, title);
  const Rect& client = form.window().value<Encoding::Rect32>(0x35);
  EXPECT_EQ(client, (Rect{45, 435, 15270, 11145}));
  // Both sizes divide by 15 without remainder, and the expected client size is the quotient: 15270
  // / 15 = 1018 and 11145 / 15 = 743.
  EXPECT_EQ(client.width % 15, 0);
  EXPECT_EQ(client.height % 15, 0);
  EXPECT_EQ(window.clientWidth, 1018);
  EXPECT_EQ(window.clientHeight, 743);
  EXPECT_EQ(form.find("Picture1")->value<Encoding::Rect16>(0x05), (Rect{0, 0, 15270, 11520}));
  // Picture1 is 15270 / 15 = 1018 by 11520 / 15 = 768 pixels, taller than the 743-pixel client
  // area. inner() removes the 2-pixel border on each side, giving 1014 by 764 from (2, 2).
  EXPECT_EQ(window.pictureBox, (PixelRect{0, 0, 1018, 768}));
  EXPECT_EQ(window.border, 2);
  EXPECT_EQ(window.inner(), (PixelRect{2, 2, 1014, 764}));
  EXPECT_EQ(window.scale, (UserScale{0.0f, 0.0f, 14.882831573486328f, 29.84375f}));
  ASSERT_EQ(window.pictures.size(), 24u);
  for (std::size_t i = 2; i < form.records.size(); ++i) {
    const Record& r = form.records[i];
    const auto k = std::stoul(r.name.substr(5));
    // pictures is indexed by K - 1, and each entry shares the data pointer of its record's JPEG,
    // so the layout views the description's bytes.
    EXPECT_EQ(window.pictures.at(k - 1).data(), r.value<Encoding::Picture>(0x02).jpeg.data()) << r.name;
  }
}

// Writing the model read from the built-in bytes gives exactly those bytes again.
TEST_F(Builtin, WritesBackByteForByte) {
  const std::vector<std::uint8_t> written = writeDescription(form);
  EXPECT_TRUE(std::ranges::equal(written, bytes));
}

// The bytes of the ELF section `name` of the executable at `path`; empty when there is none.
std::vector<std::uint8_t> elfSection(const std::filesystem::path& path, const char* name) {
  const std::vector<std::uint8_t> exe = readFile(path);
  Elf64_Ehdr header;
  // A file too short for an ELF header has no sections.
  if (exe.size() < sizeof header) return {};
  std::memcpy(&header, exe.data(), sizeof header);
  // Only 64-bit ELF files are searched; any other file gives an empty result.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return {};
  // The section table must fit in the file. Dividing the remaining size, rather than multiplying
  // e_shnum, keeps the check itself from overflowing.
  if (header.e_shoff > exe.size() || header.e_shnum > (exe.size() - header.e_shoff) / sizeof(Elf64_Shdr)) return {};
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), exe.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  // e_shstrndx picks the section holding the section names; an index out of range gives no
  // section.
  if (header.e_shstrndx >= sections.size()) return {};
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  const std::size_t nameLength = std::strlen(name);
  for (const Elf64_Shdr& s : sections) {
    // Each section's name starts sh_name bytes into the name section.
    const std::size_t at = names.sh_offset + s.sh_name;
    // Comparing nameLength + 1 bytes includes the terminating zero, so a longer name that merely
    // starts with name does not match.
    if (at + nameLength + 1 > exe.size() || std::memcmp(exe.data() + at, name, nameLength + 1) != 0) continue;
    // A matching section whose bytes run past the file ends the search with an empty result
    // instead of reading beyond it.
    if (s.sh_offset > exe.size() || s.sh_size > exe.size() - s.sh_offset) return {};
    const auto first = exe.begin() + static_cast<std::ptrdiff_t>(s.sh_offset);
    return {first, first + static_cast<std::ptrdiff_t>(s.sh_size)};
  }
  return {};
}

// The version record: its fields, and the same bytes in the .zolvek.version section of this test and
// of the program (whose code never reads the record).
TEST(Version, RecordFieldsAndSection) {
  const assets::VersionRecord& v = assets::versionRecord();
  EXPECT_EQ(assets::fieldText(v.fileVersion), "1.00");
  EXPECT_EQ(assets::fieldText(v.productVersion), "1.00");
  EXPECT_EQ(v.language, 0x0409);
  EXPECT_EQ(assets::fieldText(v.internalName), "Zolvek1");

  // The record's bytes as they lie in memory, padding included, are what each section must hold.
  std::vector<std::uint8_t> record(sizeof v);
  std::memcpy(record.data(), &v, sizeof v);
  // On Linux /proc/self/exe is this test's own executable. Both it and the program must carry the
  // identical record.
  for (const char* exe : {"/proc/self/exe", ZOLVEK_EXECUTABLE}) {
    EXPECT_EQ(elfSection(exe, ".zolvek.version"), record) << exe;
  }
}

}  // namespace
}  // namespace zolvek::description
