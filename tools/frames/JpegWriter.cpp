#include "tools/frames/JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace zolvek::frames {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to encode().
struct ErrorManager {
  jpeg_error_mgr base;  // first member: libjpeg sees only this part
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void onJpegError(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

extern "C" void onJpegMessage(j_common_ptr) {}  // warnings and trace output are not wanted

// The part of encode() that runs between setjmp and a possible longjmp: it holds no object with a
// destructor, so the jump skips nothing that needs cleaning up.
bool compress(jpeg_compress_struct& cinfo, ErrorManager& errors, const std::uint8_t* rgb, int width, int height,
              unsigned char** out, unsigned long* outSize) {
  if (setjmp(errors.jump) != 0) return false;

  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, JCS_YCbCr);
  jpeg_set_quality(&cinfo, JpegWriter::kQuality, TRUE);  // IJG scaling, entries limited to 1..255

  // Every field that shapes the file, set even where it matches libjpeg's default.
  cinfo.write_JFIF_header = TRUE;
  cinfo.JFIF_major_version = 1;
  cinfo.JFIF_minor_version = 1;
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = JpegWriter::kDensity;
  cinfo.Y_density = JpegWriter::kDensity;
  cinfo.write_Adobe_marker = FALSE;
  cinfo.optimize_coding = FALSE;  // the standard Huffman tables
  cinfo.arith_code = FALSE;
  cinfo.restart_interval = 0;
  cinfo.restart_in_rows = 0;
  cinfo.smoothing_factor = 0;
  cinfo.dct_method = JDCT_ISLOW;  // integer transform: the same pixels give the same bytes with the same libjpeg
  cinfo.num_scans = 0;
  cinfo.scan_info = nullptr;  // one sequential scan
  const int sampling[3] = {2, 1, 1};
  for (int c = 0; c < 3; ++c) {
    jpeg_component_info& comp = cinfo.comp_info[c];
    comp.h_samp_factor = sampling[c];
    comp.v_samp_factor = sampling[c];
    comp.quant_tbl_no = c == 0 ? 0 : 1;
    comp.dc_tbl_no = c == 0 ? 0 : 1;
    comp.ac_tbl_no = c == 0 ? 0 : 1;
  }

  jpeg_start_compress(&cinfo, TRUE);
  const auto stride = static_cast<std::size_t>(width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row pointer type is not const-qualified; it only reads the rows.
    JSAMPROW row = const_cast<std::uint8_t*>(rgb + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

std::vector<std::uint8_t> JpegWriter::encode(std::span<const std::uint8_t> rgb, int width, int height) {
  if (width <= 0 || height <= 0) throw JpegError("empty picture");
  if (rgb.size() / 3 / static_cast<std::size_t>(width) != static_cast<std::size_t>(height) ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
    throw JpegError("expected " + std::to_string(width) + " x " + std::to_string(height) + " x 3 bytes, got " +
                    std::to_string(rgb.size()));

  jpeg_compress_struct cinfo{};
  ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onJpegError;
  errors.base.output_message = onJpegMessage;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;

  const bool ok = compress(cinfo, errors, rgb.data(), width, height, &out, &outSize);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes;
  if (ok) bytes.assign(out, out + outSize);
  std::free(out);  // jpeg_mem_dest allocates with malloc
  if (!ok) throw JpegError(errors.message);
  return bytes;
}

}  // namespace zolvek::frames
