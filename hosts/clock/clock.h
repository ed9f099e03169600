#pragma once

namespace kazoot {

// The machine's clocks as the real hosts tell them to the console.

// Local time of day in seconds since midnight, with its fraction.
double localSecondsSinceMidnight();

// Seconds on the monotonic clock, from an arbitrary origin; never goes back.
double monotonicSeconds();

}  // namespace kazoot
