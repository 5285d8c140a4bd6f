// libFuzzer over the terminal input parser: any bytes, split anywhere, with
// pauses anywhere, must parse without a fault and leave bounded state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/TerminalInputParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qor::TerminalInputState state;
  std::vector<qor::TerminalEvent> events;
  // The first byte chooses where the input is cut and where pauses fall.
  const uint8_t shape = size > 0 ? data[0] : 0;
  state.pixelMouse = shape & 1;
  state.latin1Input = shape & 0x80;
  const size_t step = 1 + (shape >> 1) % 17;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (size_t at = size > 0 ? 1 : 0; at < size; at += step) {
    qor::ParseTerminalInput(state, bytes.substr(at, step), events);
    if ((at / step) % 5 == static_cast<size_t>(shape % 5)) qor::TerminalInputTimedOut(state, events);
    if (state.stringBytes.size() > qor::kMaxStringBytes) std::abort();
    for (const auto& e : events)
      if (e.kind == qor::TerminalEventKind::kMouse && (e.x < 0 || e.y < 0)) std::abort();
    events.clear();
  }
  qor::TerminalInputTimedOut(state, events);
  if (qor::TerminalInputWaiting(state) != qor::InputWait::kNothing) std::abort();
  return 0;
}
