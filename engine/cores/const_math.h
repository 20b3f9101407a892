// Double-precision math usable in constant expressions, so that the cores'
// tables are built by the compiler and hold their values before any static
// initialiser runs (the standard functions are not constexpr on every
// compiler). Series on reduced arguments, accurate to a few ulp; meant for
// table building only, never for the audio path.
#pragma once

namespace synth_const_math {

constexpr double pi = 3.14159265358979323846;
constexpr double ln2 = 0.69314718055994530942;
constexpr double log2_10 = 3.32192809488736234787;

constexpr double floor(double x)
{
    const long long i = static_cast<long long>(x);
    return double(i) > x ? double(i - 1) : double(i);
}

// e^x for 0 <= x < ln 2.
constexpr double exp_small(double x)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 30; ++k)
    {
        term *= x / k;
        sum += term;
    }
    return sum;
}

constexpr double exp2(double x)
{
    const double whole = floor(x);
    double result = exp_small((x - whole) * ln2);
    for (int w = int(whole); w > 0; --w)
        result *= 2.0;
    for (int w = int(whole); w < 0; ++w)
        result *= 0.5;
    return result;
}

// sin x for 0 <= x <= pi / 2.
constexpr double sin_quarter(double x)
{
    double term = x, sum = x;
    for (int k = 1; k < 20; ++k)
    {
        term *= -x * x / ((2.0 * k) * (2.0 * k + 1.0));
        sum += term;
    }
    return sum;
}

// atan y for |y| <= tan(pi / 8).
constexpr double atan_small(double y)
{
    double power = y, sum = 0.0;
    for (int k = 0; k < 40; ++k)
    {
        sum += (k % 2 == 0 ? power : -power) / (2.0 * k + 1.0);
        power *= y * y;
    }
    return sum;
}

// atan x for x >= 0.
constexpr double atan(double x)
{
    if (x > 1.0)
        return pi / 2.0 - atan(1.0 / x);
    if (x > 0.41421356237309503)
        return pi / 4.0 + atan_small((x - 1.0) / (x + 1.0));
    return atan_small(x);
}

} // namespace synth_const_math
