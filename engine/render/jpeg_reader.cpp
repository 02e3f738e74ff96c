#include "engine/render/jpeg_reader.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

struct TJpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    longjmp(error->jump, 1);
}
void OnMessage(j_common_ptr, int) {}

// Decodes into rows of the bitmap; the C library jumps out on errors, so this
// function keeps nothing with a destructor between setjmp and the jump.
// Returns 0 on success, 1 on a library error, 2 when too large, 3 when the
// colour layout cannot be given as BGR.
int Decode(const uint8_t* data, size_t size, TBitmapImage** out, char* message) {
    jpeg_decompress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnError;
    error.manager.emit_message = OnMessage;
    error.message[0] = 0;
    TBitmapImage* volatile picture = nullptr;
    if (setjmp(error.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
        jpeg_destroy_decompress(&info);
        *out = picture;
        return 1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width > 8192 || info.image_height > 8192) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return 3;
    }
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    // The constructor throws only for sizes already excluded above.
    picture = new TBitmapImage(static_cast<int32_t>(info.output_width), 0, PalNone, FmtR8G8B8,
                               static_cast<int32_t>(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture->Row(static_cast<int32_t>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    *out = picture;
    return 0;
}

}  // namespace

std::unique_ptr<TBitmapImage> DecodeJPEG(const uint8_t* data, size_t size) {
    if (!data || size < 4) throw EError("JPEG file is truncated");
    TBitmapImage* raw = nullptr;
    char message[JMSG_LENGTH_MAX] = {};
    const int result = Decode(data, size, &raw, message);
    std::unique_ptr<TBitmapImage> picture(raw);
    if (result == 1) throw EError(std::string("JPEG: ") + message);
    if (result == 2) throw EError("JPEG image is too large");
    if (result == 3) throw EError("JPEG: CMYK pictures are not supported");
    return picture;
}

}  // namespace orv
