#pragma once
// The in-memory machine for picture tests: a file tree to put GIF and
// hot-area files in, a VGA (or another adapter), a mouse.
#include <gtest/gtest.h>

#include <string>

#include "pictures/CoverWindow.h"
#include "pictures/GifBuilder.h"
#include "pictures/GraphicsModes.h"
#include "pictures/PictureViewer.h"
#include "platform/machine/GraphicsLibrary.h"
#include "screen/Input.h"
#include "support/ProgramHarness.h"

namespace qor::test {

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseAdapter(AdapterType::kVga);
    OpenCoverWindow();
  }
  void TearDown() override { SetGraphicsAdapter(AdapterType::kVga); }

  void UseAdapter(AdapterType type) {
    SetGraphicsAdapter(type);
    DetectAdapter();
    SetMousePresent(true);
  }
  void AddFile(const std::string& name, const Bytes& bytes) { machine.files.AddFile("/" + name, bytes); }

  ProgramHarness machine;
};

}  // namespace qor::test
