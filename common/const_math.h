// Double-precision math usable in constant expressions, so that every table
// is built by the compiler and holds its values before any static initialiser
// runs (the standard functions are not constexpr on every compiler). Series
// on reduced arguments, accurate to a few ulp; meant for table building only,
// never for the audio path.
#pragma once

namespace synth_const_math {

constexpr double pi = 3.14159265358979323846;
constexpr double ln2 = 0.69314718055994530942;
constexpr double log2_10 = 3.32192809488736234787;
// ln 2 split so that k * ln2_hi is exact for the k exp reduces by.
constexpr double ln2_hi = 6.93147180369123816490e-01;
constexpr double ln2_lo = 1.90821492927058770002e-10;

constexpr double floor(double x)
{
    const long long i = static_cast<long long>(x);
    return double(i) > x ? double(i - 1) : double(i);
}

// Halves round away from zero.
constexpr double round(double x)
{
    return x < 0.0 ? -double(static_cast<long long>(-x + 0.5)) : double(static_cast<long long>(x + 0.5));
}

// x 2^k, one exact doubling or halving at a time.
constexpr double scale2(double x, long long k)
{
    for (; k > 0; --k)
        x *= 2.0;
    for (; k < 0; ++k)
        x *= 0.5;
    return x;
}

// e^x for |x| < ln 2.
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

// 2^x, reduced by its floor, so that whole x give exact powers of two.
constexpr double exp2(double x)
{
    const double whole = floor(x);
    return scale2(exp_small((x - whole) * ln2), static_cast<long long>(whole));
}

// e^x, reduced by the nearest multiple of ln 2.
constexpr double exp(double x)
{
    const double kf = x * 1.44269504088896340736;
    const long long k = static_cast<long long>(kf < 0.0 ? kf - 0.5 : kf + 0.5);
    return scale2(exp_small((x - double(k) * ln2_hi) - double(k) * ln2_lo), k);
}

// x > 0.
constexpr double log(double x)
{
    long long e = 0;
    while (x > 1.41421356237309504880)
    {
        x *= 0.5;
        ++e;
    }
    while (x < 0.70710678118654752440)
    {
        x *= 2.0;
        --e;
    }
    // log(x) = 2 atanh(s), |s| <= 0.172.
    const double s = (x - 1.0) / (x + 1.0), s2 = s * s;
    double term = s, sum = 0.0;
    for (int n = 1; n < 60; n += 2)
    {
        sum += term / double(n);
        term *= s2;
    }
    return 2.0 * sum + double(e) * ln2_hi + double(e) * ln2_lo;
}

// a > 0.
constexpr double pow(double a, double b) { return exp(b * log(a)); }

// sin x and cos x for 0 <= x <= pi / 2.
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

constexpr double cos_quarter(double x)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 20; ++k)
    {
        term *= -x * x / ((2.0 * k - 1.0) * (2.0 * k));
        sum += term;
    }
    return sum;
}

// sin(2 pi num / den), reduced with integers so that the quadrant points come
// out exactly 0 and +-1.
constexpr double sin_turns(long long num, long long den)
{
    num %= den;
    if (num < 0)
        num += den;
    const long long quadrant = 4 * num / den;
    const long long rest = 4 * num - quadrant * den; // angle within the quadrant: (pi/2) rest / den
    // sin and cos of the angle within the quadrant, each from its nearer end.
    double sin_part, cos_part;
    if (2 * rest <= den)
    {
        const double y = 0.5 * pi * double(rest) / double(den);
        sin_part = sin_quarter(y);
        cos_part = cos_quarter(y);
    }
    else
    {
        const double y = 0.5 * pi * double(den - rest) / double(den);
        sin_part = cos_quarter(y);
        cos_part = sin_quarter(y);
    }
    switch (quadrant)
    {
    case 0: return sin_part;
    case 1: return cos_part;
    case 2: return -sin_part;
    default: return -cos_part;
    }
}

// sin x for any finite x, reduced to a quarter period.
constexpr double sin(double x)
{
    const double turns = x / (2.0 * pi);
    double r = (turns - floor(turns)) * 4.0; // quarter periods, 0..4
    const int quadrant = r >= 4.0 ? 0 : int(r);
    r = (r - quadrant) * (0.5 * pi);
    switch (quadrant)
    {
    case 0: return sin_quarter(r);
    case 1: return cos_quarter(r);
    case 2: return -sin_quarter(r);
    default: return -cos_quarter(r);
    }
}

// tanh x.
constexpr double tanh(double x)
{
    if (x < 0.0)
        return -tanh(-x);
    if (x > 20.0)
        return 1.0;
    const double e = exp(2.0 * x);
    return (e - 1.0) / (e + 1.0);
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
