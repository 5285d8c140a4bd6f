/*
 * Installs the given file system beside the current console, and puts the previous one back on
 * destruction.
 */
#include "authoring/BuildFiles.h"

#include "platform/Machine.h"

namespace qordoc {

FilesInUse::FilesInUse(qor::FileSystem& files) : console_(&qor::TheConsole()), previous_(&qor::TheFiles()) {
  qor::InstallMachine(console_, &files);
}

FilesInUse::~FilesInUse() { qor::InstallMachine(console_, previous_); }

}  // namespace qordoc
