/*
 * Prints to PDF. The constructor makes a Cairo PDF surface whose bytes go through Write to the
 * descriptor, and wraps it in a Cairo canvas sized to the page, rounded up to whole points.
 * NewPage ends the current page, and Finish flushes the document once and reports whether every
 * write succeeded.
 */
#include "scene/drawing/TvgPrinterCanvasCairo.h"

#include <cairo-pdf.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace scene {

namespace {

std::unique_ptr<TvgPrinterCanvas> CreatePdfDocument(int fd, double widthPt, double heightPt) {
  return std::make_unique<TvgPrinterCanvasCairo>(fd, widthPt, heightPt);
}

}  // namespace

const TvgPrinterCanvasClass TvgPrinterCanvasCairo::Class { CreatePdfDocument };
// The Cairo PDF class is the default printer canvas class.
const TvgPrinterCanvasClass* DefaultPrinterCanvasClass = &TvgPrinterCanvasCairo::Class;

TvgPrinterCanvasCairo::TvgPrinterCanvasCairo(int fd, double widthPt, double heightPt)
    : m_fd(fd),
      m_surface(cairo_pdf_surface_create_for_stream(&TvgPrinterCanvasCairo::Write, this, widthPt, heightPt)),
      m_canvas(std::make_unique<TvgCanvasCairo>(m_surface.get(), int32_t(std::ceil(widthPt)),
                                                int32_t(std::ceil(heightPt)))) {
  // Plain objects without object streams: every print spooler takes PDF 1.4.
  cairo_pdf_surface_restrict_to_version(m_surface.get(), CAIRO_PDF_VERSION_1_4);
}

// Cairo's stream callback: it retries after EINTR and loops over partial writes; a zero or failed
// write is recorded for Finish as well as reported to Cairo.
cairo_status_t TvgPrinterCanvasCairo::Write(void* closure, const unsigned char* data, unsigned int length) {
  auto* self = static_cast<TvgPrinterCanvasCairo*>(closure);
  while (length > 0) {
    const ssize_t written = ::write(self->m_fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      self->m_writeFailed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += written;
    length -= unsigned(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

void TvgPrinterCanvasCairo::NewPage() { m_canvas->ShowPage(); }

// Finishing happens only once; later calls give the same result without writing again.
bool TvgPrinterCanvasCairo::Finish() {
  if (!m_finished) {
    m_finished = true;
    cairo_surface_finish(m_surface.get());
  }
  return !m_writeFailed && cairo_surface_status(m_surface.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace scene
