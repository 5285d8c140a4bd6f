/*
 * Judges a picture in the order in which it can fail: opening, header, display mode, compressed
 * data, then the number of rows. The first failure sets verdict and reason and ends the check,
 * while sizes already read stay in the report. InspectPicture reads through the file service in
 * use. InspectGif puts its bytes into a file set of its own, makes that the one in use for the
 * call, and takes the same path.
 */
#include "GifInspection.h"

#include <memory>
#include <vector>

#include "DocumentFiles.h"
#include "base/VideoModes.h"
#include "gif/GifHeader.h"
#include "gif/GifImage.h"
#include "gif/Lzw.h"
#include "platform/machine/FileService.h"

namespace qordoc {

namespace {

struct RowCount {
  uint32_t height = 0;
  uint32_t rows = 0;  // complete rows within the picture
};

// Called by the decoder for a row it has made. A row numbered at or past the height is left out,
// so surplus data cannot hide a shortfall or push the count beyond the picture.
void CountRow(void* context, uint32_t row, const uint8_t*) {
  RowCount& count = *static_cast<RowCount*>(context);
  if (row < count.height) ++count.rows;
}

// The whole file through the file service in use; false when it cannot be opened.
bool ReadWhole(const std::string& dosName, std::vector<uint8_t>& bytes) {
  qor::InputFile file;
  if (!file.Open(dosName, 65536)) return false;
  uint8_t chunk[65536];
  for (size_t n; (n = file.ReadBlock(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  return true;
}

}  // namespace

GifReport InspectPicture(const std::string& dosName) {
  GifReport report;
  std::vector<uint8_t> bytes;
  qor::GifHeader header;
  if (!ReadWhole(dosName, bytes)) {
    report.verdict = GifVerdict::HeaderFault;
    report.reason = "cannot be opened";
    return report;
  }
  const qor::GifHeaderOutcome read = qor::ReadGifHeader(bytes, header);
  if (read.fault != qor::GifHeaderFault::kNone) {
    report.verdict = GifVerdict::HeaderFault;
    report.reason = read.text;
    return report;
  }
  report.width = header.width;
  report.height = header.height;
  report.colourCount = header.colourCount;
  // Mode 0 means that no mode fits. More than 16 colours asks for a mode with a larger palette.
  report.mode = qor::ModeForPicture(header.width, header.height, header.colourCount > 16, true);
  if (report.mode == 0) {
    report.verdict = GifVerdict::Unsupported;
    report.reason = "unsupported size " + std::to_string(report.width) + "x" + std::to_string(report.height) +
                    " with " + std::to_string(report.colourCount) + " colours";
    return report;
  }
  RowCount count;
  count.height = header.height;
  auto tables = std::make_unique<qor::LzwTables>();
  const qor::LzwOutcome decoded =
      qor::DecodeGifImage(bytes, header.dataPosition, header.width, header.height, *tables, CountRow, &count);
  const long wanted = static_cast<long>(report.width) * report.height;
  const long made = static_cast<long>(count.rows) * report.width;
  if (decoded.fault != qor::LzwFault::kNone) {
    report.verdict = GifVerdict::Damaged;
    report.reason = std::string("damaged picture data: ") + decoded.text;
  } else if (made < wanted) {
    // The decoder found no fault but made too few rows: 150 rows of a 320x200 picture give 48000
    // of 64000 pixels.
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
