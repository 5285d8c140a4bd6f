#pragma once
// The fixture of the tests in a real xterm: the tools checked (the test
// skips with the reason when one is missing), a scratch directory that
// holds the files a test writes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "XTerminal.h"
#include "pictures/GifBuilder.h"

namespace qor::x11 {

class XTermFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = MissingTools();
    if (!missing.empty()) GTEST_SKIP() << missing;
    char pattern[] = "/tmp/qor-x11-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    for (const std::string& f : written_) unlink((directory_ + "/" + f).c_str());
    for (const char* f : {"QOR.SET", "QOR.COL"}) unlink((directory_ + "/" + f).c_str());
    if (!directory_.empty()) rmdir(directory_.c_str());
  }
  void Write(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen((directory_ + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    written_.push_back(name);
  }
  void Write(const std::string& name, const test::Bytes& bytes) {
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  std::vector<std::string> Viewer(const std::string& document) { return {QOR_BINARY, document}; }
  static bool Holds(const std::vector<std::string>& rows, const std::string& what) {
    for (const std::string& r : rows)
      if (r.find(what) != std::string::npos) return true;
    return false;
  }
  static std::string Joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s;
  }
  std::string directory_;

 private:
  std::vector<std::string> written_;
};

}  // namespace qor::x11
