// Smooth fits for tables known only by a few sample points, usable in
// constant expressions.
#pragma once

namespace synth_const_math {

// Monotone piecewise cubic Hermite interpolation (Fritsch-Carlson slopes with
// the usual three-point ends): C1, passes every knot, and never overshoots,
// so a monotone run of knots stays monotone and every extremum sits on a knot.

template <int N>
struct monotone_cubic_t
{
    double x[N]{}, y[N]{}, m[N]{};

    constexpr monotone_cubic_t(const double (&xs)[N], const double (&ys)[N])
    {
        double h[N - 1]{}, d[N - 1]{};
        for (int k = 0; k < N; ++k)
        {
            x[k] = xs[k];
            y[k] = ys[k];
        }
        for (int k = 0; k + 1 < N; ++k)
        {
            h[k] = x[k + 1] - x[k];
            d[k] = (y[k + 1] - y[k]) / h[k];
        }
        for (int k = 1; k + 1 < N; ++k)
        {
            if (d[k - 1] * d[k] <= 0.0)
                m[k] = 0.0;
            else
            {
                const double w1 = 2.0 * h[k] + h[k - 1], w2 = h[k] + 2.0 * h[k - 1];
                m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
            }
        }
        m[0] = end_slope(h[0], h[1], d[0], d[1]);
        m[N - 1] = end_slope(h[N - 2], h[N - 3], d[N - 2], d[N - 3]);
    }

    static constexpr double end_slope(double h0, double h1, double d0, double d1)
    {
        const double s = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (s * d0 <= 0.0)
            return 0.0;
        if (d0 * d1 < 0.0 && (s < 0.0 ? -s : s) > 3.0 * (d0 < 0.0 ? -d0 : d0))
            return 3.0 * d0;
        return s;
    }

    constexpr double operator()(double t) const
    {
        int k = 0;
        while (k < N - 2 && t > x[k + 1])
            ++k;
        const double h = x[k + 1] - x[k], u = (t - x[k]) / h;
        const double u2 = u * u, u3 = u2 * u;
        return (2.0 * u3 - 3.0 * u2 + 1.0) * y[k] + (u3 - 2.0 * u2 + u) * h * m[k] +
               (-2.0 * u3 + 3.0 * u2) * y[k + 1] + (u3 - u2) * h * m[k + 1];
    }
};

} // namespace synth_const_math
