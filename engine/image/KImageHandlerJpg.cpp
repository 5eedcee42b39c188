/*
 * Converts between JPEG files held in memory and RGBA pixels by way of the JPEG library. Custom
 * source and destination managers let the library read from and write to plain arrays, with
 * function pointers that it calls back during header reading, scanlines and finishing. Fatal
 * library errors do not return: errorExit jumps back to the setjmp in decode or encode, which
 * releases the buffers and answers false. Each direction therefore installs its error manager
 * first, then creates the library object, attaches the memory manager and moves one row at a time.
 */
#include "KImageHandlerJpg.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <jerror.h>

#include "KLog.h"

namespace {

// pub must stay the first member: the library keeps a pointer to it, and the callbacks cast that
// pointer back to the whole struct.
struct MemorySource {
  jpeg_source_mgr pub;
  const JOCTET *data;
  size_t size;
  JOCTET endMarker[2];
};

// As in MemorySource, the casts depend on pub being first.
struct MemoryDestination {
  jpeg_destination_mgr pub;
  JOCTET *buffer;
  size_t size;
};

// The standard error manager whose fatal-error routine returns to the call.
struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// The library requires that this routine never return. The jump is valid only while the decode or
// encode that called setjmp is still running.
void errorExit(j_common_ptr cinfo) {
  ErrorManager *err = reinterpret_cast<ErrorManager *>(cinfo->err);
  longjmp(err->jump, 1);
}

void initSource(j_decompress_ptr cinfo) {
  MemorySource *src = reinterpret_cast<MemorySource *>(cinfo->src);
  src->pub.next_input_byte = src->data;
  src->pub.bytes_in_buffer = src->size;
}

// The whole file is supplied at once, so a refill means the data ran out. An artificial
// end-of-image marker lets the library finish a truncated picture with a warning instead of
// failing.
boolean fillInputBuffer(j_decompress_ptr cinfo) {
  MemorySource *src = reinterpret_cast<MemorySource *>(cinfo->src);
  fprintf(stderr, "jmem_src: fill_input_buffer: should not be called.\n");
  WARNMS(cinfo, JWRN_JPEG_EOF);
  src->endMarker[0] = 0xFF;
  src->endMarker[1] = JPEG_EOI;
  src->pub.next_input_byte = src->endMarker;
  src->pub.bytes_in_buffer = 2;
  return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0)
    return;
  jpeg_source_mgr *src = cinfo->src;
  // With 10 bytes left and 15 to skip, 5 lie beyond the data; (5 - 1) % 2 + 1 = 1, so one of the
  // two marker bytes is consumed. The count then never exceeds bytes_in_buffer, and the
  // subtraction below cannot wrap.
  if (count > long(src->bytes_in_buffer)) {
    count -= long(src->bytes_in_buffer);
    fillInputBuffer(cinfo);
    // Past the data every refill serves the same two marker bytes; skipping
    // through them lands where a refill per two bytes would.
    if (count > 2)
      count = (count - 1) % 2 + 1;
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) {}

void initDestination(j_compress_ptr cinfo) {
  MemoryDestination *dest = reinterpret_cast<MemoryDestination *>(cinfo->dest);
  if (!dest->buffer) {
    fprintf(stderr, "jmem_dest: init_destination: buffer not allocated\n");
    ERREXIT(cinfo, JERR_BUFFER_SIZE);
  }
  // free_in_buffer counts down from the full size as the library writes; encode derives the file
  // length from it.
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = dest->size;
}

// The buffer cannot grow, so a full one ends the compression through errorExit; the return is
// never reached.
boolean emptyOutputBuffer(j_compress_ptr cinfo) {
  fprintf(stderr, "jmem_dest: empty_output_buffer: buffer should not ever be full\n");
  ERREXIT(cinfo, JERR_BUFFER_SIZE);
  return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
  MemoryDestination *dest = reinterpret_cast<MemoryDestination *>(cinfo->dest);
  fprintf(stderr, "jmem_dest: term_destination: datacount %li\n",
          long(dest->size - dest->pub.free_in_buffer));
}

} // namespace

// Call it after jpeg_create_decompress, which sets up the allocator, and before jpeg_read_header.
// The data is not copied and must last until decoding ends. The manager lives in the permanent
// pool, so destroying cinfo frees it.
void jpeg_memory_src(j_decompress_ptr cinfo, const uint8_t *data, uint32_t size) {
  if (!cinfo->src)
    cinfo->src = static_cast<jpeg_source_mgr *>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
  MemorySource *src = reinterpret_cast<MemorySource *>(cinfo->src);
  src->pub.init_source = initSource;
  src->pub.fill_input_buffer = fillInputBuffer;
  src->pub.skip_input_data = skipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = termSource;
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
  src->data = data;
  // Null data counts as empty: the first read then meets the end marker where a start marker is
  // required, and the library reports an error.
  src->size = data ? size : 0;
  src->endMarker[0] = 0xFF;
  src->endMarker[1] = JPEG_EOI;
}

// The buffer stays the caller's; only the manager struct belongs to cinfo's pool.
void jpeg_memory_dest(j_compress_ptr cinfo, uint8_t *buffer, uint32_t size) {
  if (!buffer) {
    fprintf(stderr, "jpeg_memory_dest: memory buffer needs to be allocated\n");
    ERREXIT(cinfo, JERR_BUFFER_SIZE);
  }
  if (!cinfo->dest)
    cinfo->dest = static_cast<jpeg_destination_mgr *>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemoryDestination)));
  MemoryDestination *dest = reinterpret_cast<MemoryDestination *>(cinfo->dest);
  dest->pub.init_destination = initDestination;
  dest->pub.empty_output_buffer = emptyOutputBuffer;
  dest->pub.term_destination = termDestination;
  dest->buffer = buffer;
  dest->size = size;
}

bool KImageHandlerJpg::decode(const uint8_t *data, uint32_t size, KImage *image) {
  if (!image)
    return false;
  jpeg_decompress_struct cinfo;
  // Zeroed so that jpeg_destroy_decompress finds no stray pointers if creation itself fails.
  memset(&cinfo, 0, sizeof(cinfo));
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = errorExit;
  // Released after a library error too.
  uint32_t *volatile pixels = nullptr;
  // Locals changed after setjmp have indeterminate values after longjmp unless they are volatile;
  // the cleanup below reads both pointers.
  JSAMPLE *volatile row = nullptr;
  if (setjmp(err.jump)) {
    delete[] row;
    delete[] pixels;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_memory_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  // Refused before the library sets up buffers for it.
  if (uint64_t(cinfo.image_width) * cinfo.image_height > KImage::maxPixels) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  // Grey files give 1 component and ordinary colour files 3; four-component files are refused
  // here.
  const int components = cinfo.output_components;
  if (components != 1 && components != 3) {
    KLog::log("Jpeg: unsupported number of color components (%d)", components);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const JDIMENSION width = cinfo.output_width, height = cinfo.output_height;
  row = new (std::nothrow) JSAMPLE[size_t(width) * components];
  pixels = KImage::allocPixels(width, height);
  if (!row || !pixels) {
    delete[] row;
    delete[] pixels;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  uint8_t *out = reinterpret_cast<uint8_t *>(pixels);
  while (cinfo.output_scanline < height) {
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
      longjmp(err.jump, 1); // the memory source never suspends
    const JSAMPLE *in = row;
    for (JDIMENSION x = 0; x < width; x++, out += 4) {
      if (components == 1) {
        // Grey is repeated into red, green and blue.
        out[0] = out[1] = out[2] = *in++;
      } else {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        in += 3;
      }
      out[3] = 255;
    }
  }
  jpeg_finish_decompress(&cinfo);
  delete[] row;
  // Cleared so that a later jump to the handler could not free the row twice.
  row = nullptr;
  jpeg_destroy_decompress(&cinfo);
  // The old picture is given up only after the library has finished without a fatal error.
  image->freePixels();
  image->setPixels(int32_t(width), int32_t(height), false, pixels);
  return true;
}

bool KImageHandlerJpg::encode(uint8_t **outData, uint32_t *outSize, const KImage *image,
                              uint32_t quality) {
  if (!image || !image->getPixels() || image->getWidth() <= 0 || image->getHeight() <= 0)
    return false;
  const uint32_t width = uint32_t(image->getWidth()), height = uint32_t(image->getHeight());
  // Room for 6 bytes per pixel plus 4096 for headers and tables: a 100 x 100 picture gets 64096
  // bytes.
  const uint64_t capacity = uint64_t(width) * height * 6 + 4096;
  if (capacity > 0xFFFFFFFFu || capacity > SIZE_MAX)
    return false;

  jpeg_compress_struct cinfo;
  memset(&cinfo, 0, sizeof(cinfo));
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = errorExit;
  uint8_t *volatile buffer = nullptr;
  JSAMPLE *volatile row = nullptr;
  if (setjmp(err.jump)) {
    delete[] row;
    delete[] buffer;
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  buffer = new (std::nothrow) uint8_t[size_t(capacity)];
  row = new (std::nothrow) JSAMPLE[size_t(width) * 3];
  if (!buffer || !row) {
    delete[] row;
    delete[] buffer;
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_memory_dest(&cinfo, buffer, uint32_t(capacity));
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set before them; the quality comes after, as
  // the defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  // The cap is applied while the value is unsigned, so a huge quality becomes 100 rather than a
  // negative int.
  jpeg_set_quality(&cinfo, quality > 100 ? 100 : int(quality), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const uint8_t *in = reinterpret_cast<const uint8_t *>(image->getPixels());
  while (cinfo.next_scanline < height) {
    JSAMPLE *out = row;
    for (uint32_t x = 0; x < width; x++, in += 4) {
      *out++ = in[0];
      *out++ = in[1];
      *out++ = in[2];
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Read after finishing, which flushes the last bytes, and before the destroy, which frees dest.
  // The array handed back keeps its full capacity; only this many bytes are the file.
  const size_t written = size_t(capacity) - cinfo.dest->free_in_buffer;
  delete[] row;
  jpeg_destroy_compress(&cinfo);
  *outData = buffer;
  *outSize = uint32_t(written);
  return true;
}
