// Text helpers for template pieces held in memory: lines joined by CR LF,
// with the marker lines of their inner regions.
#pragma once

#include <string>
#include <vector>

namespace generator {

// Removes the lines strictly between the line of the first `begin_marker` and
// the next line (after it) that holds `end_marker`; both marker lines stay.
// Markers are compared exactly. Without either marker the text is unchanged.
// `result` may be the same object as `text`.
void DeleteTextBetween(const std::string& text, std::string& result, const std::string& begin_marker,
                       const std::string& end_marker);

// One row of a split: the marker (set by the caller) and the piece before
// the marker's line (set by SplitTextAtMarkers).
struct MarkerPiece {
  std::string marker;
  std::string piece;
};

// The rows of one split, numbered from 1 in the caller's order; the caller
// builds them anew for each split.
using MarkerPieceList = std::vector<MarkerPiece>;

// Cuts `text` in front of the lines of the markers, taken in row order from
// a moving cut position. A marker that is not found leaves its piece as it
// was. `rest` receives the text from the last cut to the end.
void SplitTextAtMarkers(const std::string& text, MarkerPieceList& markers, std::string& rest);

}  // namespace generator
