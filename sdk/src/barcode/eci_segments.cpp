/*
 * Turns a symbol's ECI runs into the public segment records, one for each run in the same order,
 * and owns the charset texts they point at.
 */
#include "eci_segments.h"

#include <cstring>

namespace veltrane {
namespace vtsl {
namespace engine {

EciSegments::EciSegments(const std::vector<Symbol::EciRun>& runs) : runs_(runs) {
  for (const Symbol::EciRun& run : runs_) {
    const char* name = EciCharsetName(run.eci);
    std::unique_ptr<char[]> text;
    if (name != nullptr) {
      const std::size_t size = std::strlen(name) + 1;
      text.reset(new char[size]);
      std::memcpy(text.get(), name, size);
    }
    CECISegment segment;
    segment.eciValue = run.eci;
    // Null for an ECI without a charset name. Moving the owner into charsets_ leaves the text
    // where it is, so the pointer holds.
    segment.charsetEncoding = text.get();
    segment.startIndex = run.start;
    segment.length = run.length;
    charsets_.push_back(std::move(text));
    segments_.push_back(segment);
  }
}

const CECISegment* EciSegments::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &segments_[static_cast<std::size_t>(index)];
}

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane
