/*
 * Turns the text outputs of a build, with the references in their indexes, into the records from
 * which qor::BookOrderOf works out the order.
 */
#include "authoring/BuiltBookOrder.h"

#include "authoring/HypertextFiles.h"

namespace qordoc {

qor::BookOrder BuiltBookOrder(const BuildResult& result) {
  std::vector<qor::BookText> texts;
  for (const OutputFile& f : result.files) {
    if (f.kind != OutputKind::Text) continue;
    Hypertext index;
    const Bytes* qda = result.Find(IndexFileNameFor(f.name));
    if (qda) ParseIndexFile(*qda, index);
    qor::BookText& text = texts.emplace_back();
    text.name = f.name;
    text.lines = IndexedLines(f.bytes);
    // A text without an index still takes part, with its lines but no references. The group's
    // position i is stored as the place each reference comes from.
    for (size_t i = 0; qda && i < index.groups.size(); ++i)
      for (const LinkRecord& l : index.groups[i].links)
        if (l.flags & kReference)
          text.references.push_back({i, l.label.substr(0, kLabelLimit), UpperCaseName(l.target.substr(0, kTargetLimit)),
                                     (l.flags & kSameDocument) != 0, (l.flags & kRunProgram) != 0});
  }
  return qor::BookOrderOf(texts);
}

}  // namespace qordoc
