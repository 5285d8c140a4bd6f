/*
 * Builds the bytes of a link index in one string, each call appending at the end and returning the
 * builder for chaining. A group is Group, then its Link calls, then End, in that order, since
 * nothing rearranges them.
 */
#pragma once
// A link index file, written field by field the way the format lays it out.
#include <cstdint>
#include <string>

namespace qor::test {

struct IndexBuilder {
  std::string bytes;
  explicit IndexBuilder(const std::string& header = std::string(19, ' ') + "1.10") { bytes = header + "\r\n"; }
  IndexBuilder& Group(uint16_t lineFlags) {
    bytes += static_cast<char>(lineFlags & 0xFF);
    bytes += static_cast<char>(lineFlags >> 8);
    return *this;
  }
  IndexBuilder& Link(uint16_t flags, const std::string& label, const std::string& target, uint8_t column,
                     uint8_t extent) {
    bytes += 'H';
    bytes += static_cast<char>(flags & 0xFF);
    bytes += static_cast<char>(flags >> 8);
    // A length byte precedes the text, so a label may hold at most 255 bytes.
    bytes += static_cast<char>(label.size());
    bytes += label;
    bytes += static_cast<char>(target.size());
    bytes += target;
    bytes += static_cast<char>(column);
    bytes += static_cast<char>(extent);
    return *this;
  }
  IndexBuilder& End(char groupEnd = '\r') {
    bytes += groupEnd;
    return *this;
  }
};

}  // namespace qor::test
