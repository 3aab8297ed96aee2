// The pattern library: the field geometry, the 46 formulas
// and the evaluator that maps a pattern number and a pixel to a palette
// index 1..254.
#pragma once

#include "patterns/FieldGeometry.h"

// The number of formulas: patterns 0..45 (the engine's rotation uses 0..44).
constexpr int PatternCount = 46;

// The palette index of pixel (x, y) (x the column, y the row, from the top
// left) in the given pattern, under the current field geometry: 1..254 for
// patterns 0..45; 1 for any other number, compared as unsigned (so negative
// numbers count as large). Pure; keeps no state; allocates nothing.
int EvaluatePattern(int pattern, int y, int x);

// One formula: the index of pixel (x, y) under geometry g.
using PatternFormula = int (*)(const FieldGeometry& g, int y, int x);

// The 46 formulas in pattern order; EvaluatePattern dispatches through it.
extern const PatternFormula PatternFormulas[PatternCount];
