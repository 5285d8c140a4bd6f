/*
 * Each test gets its own directory under /tmp, which SetUp creates and TearDown empties and
 * removes. Write and MakeDirectory put entries there and note their names, and Start makes it the
 * program's working directory, so a document is named without a path. A derived SetUp must call
 * this one before it writes.
 */
#pragma once
// The real program in a pseudo-terminal, started in a scratch directory
// that holds the files a test writes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PtyTerminal.h"

namespace qor::e2e {

class ProgramInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qor-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    written_.push_back("QOR.SET");  // the program may write these two
    written_.push_back("QOR.COL");
    // rmdir removes only an empty directory, so every entry has to be in written_. std::remove
    // takes empty directories too, and a missing file or a name listed twice fails without effect.
    for (const std::string& f : written_) std::remove((directory_ + "/" + f).c_str());
    rmdir(directory_.c_str());
  }
  void Write(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen((directory_ + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    written_.push_back(name);
  }
  void MakeDirectory(const std::string& name) {
    ASSERT_EQ(mkdir((directory_ + "/" + name).c_str(), 0755), 0);
    written_.push_back(name);
  }
  bool Start(PtyTerminal& terminal, const std::string& document, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> environment = kTerminalEnvironment;
    environment.insert(environment.end(), extra.begin(), extra.end());
    return terminal.Start({QOR_BINARY, document}, environment, directory_);
  }
  static int RowOf(const PtyTerminal& terminal, const std::string& text) { return terminal.RowOf(text); }
  std::string directory_;

 private:
  std::vector<std::string> written_;
};

}  // namespace qor::e2e
