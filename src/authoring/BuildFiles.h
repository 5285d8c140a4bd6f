// The files a build is checked against: a file system of the viewer's kind
// that also holds the files the build makes (so that later checks find them)
// and says whether a program may be started. qordoc puts its host files
// behind it; the viewer its own.
#pragma once

#include <string>

#include "authoring/HypertextFiles.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"

namespace qordoc {

class BuildFiles : public qor::FileSystem {
 public:
  // A held file; a relative path lies in the directory the files start in.
  virtual void Add(const std::string& path, const Bytes& bytes) = 0;
  // A program at that host path can be started.
  virtual bool Executable(const std::string& hostPath) = 0;
};

// While it lives, the viewer's file service reads through the files.
class FilesInUse {
 public:
  explicit FilesInUse(qor::FileSystem& files);
  ~FilesInUse();
  FilesInUse(const FilesInUse&) = delete;
  FilesInUse& operator=(const FilesInUse&) = delete;

 private:
  qor::Console* console_;
  qor::FileSystem* previous_;
};

}  // namespace qordoc
