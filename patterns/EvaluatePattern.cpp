/*
 * Turns a pattern number into a call through a table of formulas, using the geometry last set.
 */
#include "patterns/Patterns.h"

#include "patterns/Formulas.h"

// The position is the pattern number; a missing last entry would be a null pointer that still
// passes the range check.
const PatternFormula PatternFormulas[PatternCount] = {
    Pattern0,  Pattern1,  Pattern2,  Pattern3,  Pattern4,  Pattern5,  Pattern6,  Pattern7,
    Pattern8,  Pattern9,  Pattern10, Pattern11, Pattern12, Pattern13, Pattern14, Pattern15,
    Pattern16, Pattern17, Pattern18, Pattern19, Pattern20, Pattern21, Pattern22, Pattern23,
    Pattern24, Pattern25, Pattern26, Pattern27, Pattern28, Pattern29, Pattern30, Pattern31,
    Pattern32, Pattern33, Pattern34, Pattern35, Pattern36, Pattern37, Pattern38, Pattern39,
    Pattern40, Pattern41, Pattern42, Pattern43, Pattern44, Pattern45,
};

int EvaluatePattern(int pattern, int y, int x) {
    // Compared as unsigned, so a negative number is large.
    if (static_cast<unsigned>(pattern) >= static_cast<unsigned>(PatternCount)) return 1;
    return PatternFormulas[pattern](CurrentFieldGeometry(), y, x);
}
