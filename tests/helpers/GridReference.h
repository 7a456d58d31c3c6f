#pragma once

// Where a host's stutter grid must fall, worked out in exact fractions: a boundary on the first
// sample at or after each multiple of the step, counted from each 4/4 bar start. A host moves
// through stretches of constant tempo; each starts where the one before left off, or after a
// jump (loop, locate) at a new position.

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace gridReference
{
// Wide enough for sample counts times tempo and rate denominators without overflow.
struct Fraction
{
    __extension__ typedef __int128 Integer;
    Integer num = 0, den = 1;

    Fraction (Integer n = 0, Integer d = 1)
        : num (n)
        , den (d)
    {
        if (den < 0)
            num = -num, den = -den;
        auto a = num < 0 ? -num : num, b = den;
        while (b != 0)
            a = std::exchange (b, a % b);
        if (a > 1)
            num /= a, den /= a;
    }

    double toDouble() const { return static_cast<double> (num) / static_cast<double> (den); }
    Integer floor() const { return num >= 0 ? num / den : -((-num + den - 1) / den); }
    Integer ceil() const { return -Fraction (-num, den).floor(); }

    friend Fraction operator+ (Fraction a, Fraction b) { return {a.num * b.den + b.num * a.den, a.den * b.den}; }
    friend Fraction operator- (Fraction a, Fraction b) { return {a.num * b.den - b.num * a.den, a.den * b.den}; }
    friend Fraction operator* (Fraction a, Fraction b) { return {a.num * b.num, a.den * b.den}; }
    friend Fraction operator/ (Fraction a, Fraction b) { return {a.num * b.den, a.den * b.num}; }
    friend bool operator<(Fraction a, Fraction b) { return a.num * b.den < b.num * a.den; }
    friend bool operator<= (Fraction a, Fraction b) { return !(b < a); }
};

// The step of each Subdivision choice in quarter notes, in choice order.
inline Fraction stepOf (int subdivision)
{
    static const Fraction steps[] = {{1, 1}, {1, 2}, {1, 4}, {1, 3}, {1, 6}, {1, 8}, {1, 16}, {3, 4}, {3, 8}};
    return steps[subdivision];
}

inline const Fraction barLength{4};

// A stretch the host plays at one tempo. A stretch without a start runs on from the one before.
struct Stretch
{
    Fraction bpm;
    int samples = 0;
    bool jumps = true;
    Fraction start{}; // quarter notes, when it jumps
};

struct Timeline
{
    int sampleRate = 48000;
    int subdivision = 2;
    std::vector<Stretch> stretches;
};

// Where each stretch starts in quarter notes, as the host reports it.
inline std::vector<Fraction> stretchStarts (const Timeline& timeline)
{
    std::vector<Fraction> starts;
    for (const auto& stretch : timeline.stretches)
    {
        if (stretch.jumps || starts.empty())
            starts.push_back (stretch.start);
        else
        {
            const auto& before = timeline.stretches[starts.size() - 1];
            starts.push_back (starts.back() +
                              Fraction (before.samples) * before.bpm / Fraction (60 * timeline.sampleRate));
        }
    }
    return starts;
}

// The sample (from the first stretch's first) of every boundary. Throws when a grid point lies
// so near after a sample that rounding, not the rule, would decide: such a case tests nothing.
inline std::vector<int> boundaries (const Timeline& timeline)
{
    const auto starts = stretchStarts (timeline);
    const auto step = stepOf (timeline.subdivision);
    std::vector<int> found;
    int offset = 0;
    Fraction coveredUntil;

    for (size_t s = 0; s < timeline.stretches.size(); ++s)
    {
        const auto& stretch = timeline.stretches[s];
        const auto perSample = stretch.bpm / Fraction (60 * timeline.sampleRate); // quarter notes
        const auto first = starts[s];
        const auto last = first + Fraction (stretch.samples - 1) * perSample;
        const auto from = s > 0 && !stretch.jumps ? coveredUntil : first - perSample;

        for (auto bar = (from / barLength).floor(); Fraction (bar) * barLength <= last; ++bar)
            for (Fraction within; within < barLength; within = within + step)
            {
                const auto point = Fraction (bar) * barLength + within;
                if (point <= from || last < point)
                    continue;
                const auto exact = (point - first) / perSample;
                const auto late = exact - Fraction (exact.floor());
                if (Fraction (0) < late && late < Fraction (1, 100))
                    throw std::logic_error ("a grid point lies a hair after a sample");
                found.push_back (offset + static_cast<int> (std::max<Fraction::Integer> (0, exact.ceil())));
            }

        coveredUntil = last;
        offset += stretch.samples;
    }
    return found;
}
} // namespace gridReference
