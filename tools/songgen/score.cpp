/*
 * Looks up which chord of a pattern's chord chart is sounding at a given row.
 */
#include "tools/songgen/score.h"

namespace songgen {

Chord chordAt(const PatternPlan& plan, int row) {
  Chord chord = plan.chords.front().chord;
  for (const ChordChange& change : plan.chords)
    if (change.row <= row) chord = change.chord;
  return chord;
}

} // namespace songgen
