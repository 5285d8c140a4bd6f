/*
 * Judges a GIF in three stages, any of which can settle the verdict: the header reader, then the
 * search for a display mode, then a full decode that keeps nothing but a row count. The flags and
 * the header are fetched only after ReadPictureHeader has run for the name in question. Bytes in
 * memory take the same route, under a made-up DOS name in a DocumentFiles put in use for the call.
 */
#include "GifInspection.h"

#include <memory>

#include "DocumentFiles.h"
#include "pictures/Lzw.h"
#include "pictures/PictureHeader.h"
#include "platform/machine/FileService.h"

namespace qordoc {

namespace {

struct RowCount {
  uint32_t height = 0;
  uint32_t rows = 0;  // complete rows within the picture
};

// Rows numbered at or past the height are left out: with height 200, row 199 counts and row 200
// does not.
void CountRow(void* context, uint32_t row, const uint8_t*) {
  RowCount& count = *static_cast<RowCount*>(context);
  if (row < count.height) ++count.rows;
}

// Decodes the data as the viewer does after its header; the fault's text or null.
const char* DecodeData(const std::string& dosName, const qor::PictureHeader& header, RowCount& count) {
  qor::InputFile file;
  if (file.Open(dosName, 4097)) {
    uint8_t skip[512];
    // Reads away everything before the compressed data, in blocks of at most 512 bytes; a
    // dataPosition of 1300 goes as 512, 512 and 276.
    for (uint32_t left = header.dataPosition; left > 0;) {
      const size_t n = left < sizeof skip ? left : sizeof skip;
      if (file.ReadBlock(skip, n) < n) break;
      left -= static_cast<uint32_t>(n);
    }
  }
  auto tables = std::make_unique<qor::LzwTables>();
  count.height = header.height;
  const char* fault = qor::DecodeLzwStream(file, header.width, *tables, CountRow, &count);
  file.Close();
  return fault;
}

}  // namespace

GifReport InspectPicture(const std::string& dosName) {
  GifReport report;
  qor::ReadPictureHeader(dosName.c_str());
  const qor::PictureFlags& flags = qor::ThePictureFlags();
  if (flags.headerFault) {
    report.verdict = GifVerdict::HeaderFault;
    report.reason = flags.headerFaultReason ? flags.headerFaultReason : "not a GIF picture";
    return report;
  }
  const qor::PictureHeader header = qor::ThePictureHeader();
  report.width = header.width;
  report.height = header.height;
  report.colourCount = header.colourCount;
  report.mode = qor::PictureModeFor(header.width, header.height, header.colourCount, true);
  if (report.mode == 0) {
    report.verdict = GifVerdict::Unsupported;
    report.reason = "unsupported size " + std::to_string(report.width) + "x" + std::to_string(report.height) +
                    " with " + std::to_string(report.colourCount) + " colours";
    return report;
  }
  RowCount count;
  const char* fault = DecodeData(dosName, header, count);
  // Only complete rows count: 150 rows of a 320 x 200 picture make 48000 of 64000 pixels. A
  // decoder fault is tested first, so it outranks missing rows.
  const long wanted = static_cast<long>(report.width) * report.height;
  const long made = static_cast<long>(count.rows) * report.width;
  if (fault) {
    report.verdict = GifVerdict::Damaged;
    report.reason = std::string("damaged picture data: ") + fault;
  } else if (made < wanted) {
    report.verdict = GifVerdict::Incomplete;
    report.reason = "picture data ends after " + std::to_string(made) + " of " + std::to_string(wanted) + " pixels (" +
                    std::to_string(count.rows) + " of " + std::to_string(report.height) + " rows)";
  }
  return report;
}

GifReport InspectGif(const Bytes& file) {
  DocumentFiles files;
  files.Add("/PICTURE.GIF", file);
  FilesInUse use(files);
  return InspectPicture("\\PICTURE.GIF");
}

}  // namespace qordoc
