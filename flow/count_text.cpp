/*
 * Builds the number in one left-to-right pass, gathering whole part and fraction separately and
 * applying the sign last.
 */
#include "flow/count_text.h"

namespace kazoot {

// Read sign, digits and one decimal point, skipping blanks wherever they stand.
double numberFromText(std::string_view text) {
    bool signAllowed = true;
    bool negative = false;
    bool afterPoint = false;
    double whole = 0.0;
    double fraction = 0.0;
    double scale = 1.0;
    for (char ch : text) {
        if (ch == ' ') continue;
        if (signAllowed && (ch == '-' || ch == '+')) {
            negative = ch == '-';
        } else if (ch >= '0' && ch <= '9') {
            const int digit = ch - '0';
            if (afterPoint) {
                // Shrinks before it is used: for "2.75" the 7 adds 0.7, then the 5 adds 0.05.
                scale /= 10.0;
                fraction += digit * scale;
            } else {
                whole = whole * 10.0 + digit;
            }
        } else if (ch == '.' && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
        // Blanks skip this line, so "- 5" still gives -5, while "5-3" stops at the minus and gives
        // 5.
        signAllowed = false;
    }
    const double value = whole + fraction;
    return negative ? -value : value;
}

}  // namespace kazoot
