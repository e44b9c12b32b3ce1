// Decimal texts of converted sensor values.
#pragma once

#include <string>

namespace vantorctl::commands::sdr {

// The value with a fixed number of decimals, rounded; not-a-number is "NaN"
// and the infinities "inf" and "-inf".
std::string format_fixed(double value, int decimals);

// The shortest plain decimal text that reads back as the same value (25,
// 12.5, 0.0001), never in exponent form.
std::string format_shortest(double value);

// Whether the value is finite and has no fractional part.
bool is_integral(double value);

// An integral value in decimal, every digit exact whatever its magnitude;
// zero (of either sign) is "0".
std::string format_integral(double value);

}  // namespace vantorctl::commands::sdr
