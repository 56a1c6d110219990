// The ECI segments of a decoded symbol, with the charset texts they point
// at (internal to the barcode library).
#ifndef VELTRANE_SRC_BARCODE_ECI_SEGMENTS_H
#define VELTRANE_SRC_BARCODE_ECI_SEGMENTS_H

#include <memory>
#include <vector>

#include "engine.h"
#include "veltrane/barcode_records.h"

namespace veltrane {
namespace vtsl {
namespace engine {

// One segment for each ECI run; a copy makes its own segments and texts.
class EciSegments {
 public:
  explicit EciSegments(const std::vector<Symbol::EciRun>& runs = {});
  EciSegments(const EciSegments& other) : EciSegments(other.runs_) {}
  EciSegments& operator=(const EciSegments&) = delete;

  int Count() const { return static_cast<int>(segments_.size()); }
  // Null for an index out of range.
  const CECISegment* At(int index) const;

 private:
  std::vector<Symbol::EciRun> runs_;
  std::vector<std::unique_ptr<char[]>> charsets_;  // the segments' texts
  std::vector<CECISegment> segments_;
};

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_SRC_BARCODE_ECI_SEGMENTS_H
