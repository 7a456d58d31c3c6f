#pragma once

// Tukey taper of a closed segment: raised-cosine flanks over taperFraction / 2 of the
// segment at each end, unity in between. length >= 2.
void applySegmentTaper (float* samples, int length, float taperFraction) noexcept;
