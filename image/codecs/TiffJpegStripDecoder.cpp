#include "image/codecs/TiffJpegStripDecoder.h"

#include <csetjmp>

#include "image/codecs/ColourPlanes.h"
#include "image/codecs/TiffFileClient.h"
#include "image/codecs/TiffStripLayout.h"

// Every function below that arms the trap (setjmp) holds only trivially
// destructible locals, so the jump back from the library skips no destructor.

bool TiffJpegStripDecoder::Takes(TIFF* tif, Colour* colour) {
    const TiffStripLayout layout = TiffStripLayout::Of(tif);
    if (layout.compression != COMPRESSION_JPEG || !layout.PlainByteStrips()) return false;
    const uint16_t samples = layout.samples, photometric = layout.photometric;
    if (samples == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE))
        *colour = Colour::kGrey;
    else if (samples == 3 && photometric == PHOTOMETRIC_RGB)
        *colour = Colour::kRgb;
    else if (samples == 3 && photometric == PHOTOMETRIC_YCBCR)
        *colour = Colour::kYCbCr;
    else
        return false;
    return true;
}

TiffJpegStripDecoder::TiffJpegStripDecoder(TiffFileClient& client, Colour colour, uint32_t width)
    : m_client(client),
      m_colour(colour),
      m_width(width),
      m_cinfo() {
    // libtiff compares the first component's sampling with these (which it
    // takes from the first strip where the tag is missing).
    if (colour == Colour::kYCbCr)
        TIFFGetFieldDefaulted(client.Handle(), TIFFTAG_YCBCRSUBSAMPLING, &m_hSampling, &m_vSampling);
}

TiffJpegStripDecoder::~TiffJpegStripDecoder() {
    if (m_created) jpeg_destroy_decompress(&m_cinfo);
}

bool TiffJpegStripDecoder::Start() {
    m_cinfo.err = m_trap.Install();
    if (setjmp(m_trap.jump)) return false;
    jpeg_create_decompress(&m_cinfo);
    m_created = true;
    if (m_colour == Colour::kRgb) AllocatePlanes();
    uint32_t count = 0;
    const void* tables = nullptr;
    if (!TIFFGetField(m_client.Handle(), TIFFTAG_JPEGTABLES, &count, &tables) || !tables || count == 0) return true;
    return LoadTables(static_cast<const uint8_t*>(tables), count);
}

// The tables stay with the library's decoder for the images that follow.
bool TiffJpegStripDecoder::LoadTables(const uint8_t* bytes, size_t size) {
    if (setjmp(m_trap.jump)) return false;
    jpeg_mem_src(&m_cinfo, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&m_cinfo, FALSE) == JPEG_HEADER_TABLES_ONLY) return true;
    jpeg_abort_decompress(&m_cinfo);
    return false;
}

TiffJpegStripDecoder::Outcome TiffJpegStripDecoder::Decode(uint32_t strip, uint32_t rows, uint8_t* topRow,
                                                           ptrdiff_t rowStep) {
    size_t size = 0;
    const uint8_t* bytes = m_client.StoredStrip(strip, m_raw, &size);
    if (!bytes) return Outcome::kLeftToLibtiff;
    if (m_rows.size() < rows) m_rows.resize(rows);
    for (uint32_t r = 0; r < rows; ++r) m_rows[r] = topRow + ptrdiff_t(r) * rowStep;
    return DecodeFrame(bytes, size, rows);
}

TiffJpegStripDecoder::Outcome TiffJpegStripDecoder::CheckFrame(uint32_t rows) {
    const int components = m_colour == Colour::kGrey ? 1 : 3;
    if (m_cinfo.image_width != m_width || m_cinfo.num_components != components || m_cinfo.data_precision != 8 ||
        m_cinfo.image_height < rows)
        return Outcome::kDamaged;
    // Several scans need the whole frame's coefficients in memory, which
    // libtiff bounds.
    if (!SamplingAsTagged() || jpeg_has_multiple_scans(&m_cinfo)) return Outcome::kLeftToLibtiff;
    return Outcome::kDecoded;
}

bool TiffJpegStripDecoder::SamplingAsTagged() const {
    const jpeg_component_info* component = m_cinfo.comp_info;
    if (component[0].h_samp_factor != m_hSampling || component[0].v_samp_factor != m_vSampling) return false;
    for (int c = 1; c < m_cinfo.num_components; ++c)
        if (component[c].h_samp_factor != 1 || component[c].v_samp_factor != 1) return false;
    return true;
}

// RGB and YCbCr frames are taken for what the tags say, whatever markers
// they carry, as libtiff takes them.
TiffJpegStripDecoder::Outcome TiffJpegStripDecoder::DecodeFrame(const uint8_t* bytes, size_t size, uint32_t rows) {
    if (setjmp(m_trap.jump)) {
        jpeg_abort_decompress(&m_cinfo);
        return Outcome::kDamaged;
    }
    jpeg_mem_src(&m_cinfo, bytes, static_cast<unsigned long>(size));
    const Outcome frame = jpeg_read_header(&m_cinfo, TRUE) == JPEG_HEADER_OK ? CheckFrame(rows) : Outcome::kDamaged;
    if (frame != Outcome::kDecoded) {
        jpeg_abort_decompress(&m_cinfo);
        return frame;
    }
    ChooseOutput();
    jpeg_start_decompress(&m_cinfo);
    const bool read = m_colour == Colour::kRgb ? ReadPlanes(rows) : ReadRows(rows);
    jpeg_abort_decompress(&m_cinfo);
    return read ? Outcome::kDecoded : Outcome::kDamaged;
}

void TiffJpegStripDecoder::ChooseOutput() {
    switch (m_colour) {
        case Colour::kGrey: m_cinfo.jpeg_color_space = m_cinfo.out_color_space = JCS_GRAYSCALE; break;
        case Colour::kRgb:
            m_cinfo.jpeg_color_space = JCS_RGB;
            m_cinfo.raw_data_out = TRUE;
            break;
        case Colour::kYCbCr:
            m_cinfo.jpeg_color_space = JCS_YCbCr;
            m_cinfo.out_color_space = JCS_EXT_BGR;
            break;
    }
}

bool TiffJpegStripDecoder::ReadRows(uint32_t rows) {
    while (m_cinfo.output_scanline < rows) {
        const JDIMENSION done = m_cinfo.output_scanline;
        if (jpeg_read_scanlines(&m_cinfo, m_rows.data() + done, rows - done) == 0) return false;
    }
    return true;
}

// Every component has one sample a pixel (SamplingAsTagged), so the planes'
// samples are the pixels' own, as the library's colour pass would copy them.
bool TiffJpegStripDecoder::ReadPlanes(uint32_t rows) {
    JSAMPARRAY planes[3] = {m_planeRows[0], m_planeRows[1], m_planeRows[2]};
    for (uint32_t done = 0; done < rows;) {
        const JDIMENSION read = jpeg_read_raw_data(&m_cinfo, planes, DCTSIZE);
        if (read == 0) return false;
        for (JDIMENSION r = 0; r < read && done < rows; ++r, ++done)
            ColourPlanes::InterleaveBgr(m_planeRows[0][r], m_planeRows[1][r], m_planeRows[2][r], m_rows[done], m_width);
    }
    return true;
}

// Rows of whole blocks: the library writes every sample of the frame's last
// block too.
void TiffJpegStripDecoder::AllocatePlanes() {
    const size_t stride = (size_t(m_width) + DCTSIZE - 1) / DCTSIZE * DCTSIZE;
    m_planes.resize(3 * DCTSIZE * stride);
    for (int plane = 0; plane < 3; ++plane)
        for (int r = 0; r < DCTSIZE; ++r) m_planeRows[plane][r] = m_planes.data() + (plane * DCTSIZE + r) * stride;
}
