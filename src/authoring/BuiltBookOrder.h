// The order of a built book's texts (document/BookOrder), taken from the
// texts and indexes of a build: written beside them by qordoc build, held
// beside them when the viewer opens Markdown straight.
#pragma once

#include "authoring/SourceBuild.h"
#include "document/BookOrder.h"

namespace qordoc {

qor::BookOrder BuiltBookOrder(const BuildResult& result);

}  // namespace qordoc
