// gdx_surf_fd_support.h - one central-difference check of surface derivative tables, for
// every surface test: each partial against the difference quotient of the partial one
// order lower.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace gdx_surf_fd {

constexpr int kStride = 31; // row stride of a derivative table

// Evaluates the table of order `order` at (u, v) into out (rows of 31 entries); 0 on
// success.
using TableEval = std::function<int(double u, double v, int order, double (*out)[3])>;

struct Check {
    int order;       // entries (i, j) with 0 < i + j <= order are checked
    double h;        // the step
    double abs_tol;  // allowed distance: abs_tol + rel_tol |entry|
    double rel_tol;
    bool both_ways;  // every entry in u where i > 0 and in v where j > 0; else in u where
                     // i > 0, in v only for the pure v partials
};

// Every entry (i, j) of the table at (u, v) within the tolerance of (E(u + h) - E(u - h)) / 2h
// of the entry E one order lower: (i - 1, j) in u, (i, j - 1) in v.
inline testing::AssertionResult MatchesCentralDifferences(const TableEval &f, double u, double v, const Check &c)
{
    const std::size_t entries = static_cast<std::size_t>(kStride) * (c.order + 1);
    std::vector<double> at(3 * entries), up(3 * entries), um(3 * entries), vp(3 * entries), vm(3 * entries);
    auto table = [](std::vector<double> &b) { return reinterpret_cast<double(*)[3]>(b.data()); };
    const struct {
        double u, v;
        std::vector<double> *out;
    } points[] = {{u, v, &at}, {u + c.h, v, &up}, {u - c.h, v, &um}, {u, v + c.h, &vp}, {u, v - c.h, &vm}};
    for (const auto &p : points)
        if (int status = f(p.u, p.v, c.order, table(*p.out)))
            return testing::AssertionFailure() << "evaluation at (" << p.u << ", " << p.v << ") gave " << std::hex
                                               << status;
    auto entry = [](const std::vector<double> &b, int i, int j) { return &b[3 * (i + kStride * j)]; };
    testing::AssertionResult result = testing::AssertionSuccess();
    bool ok = true;
    auto compare = [&](int i, int j, const char *dir, const double *hi, const double *lo) {
        const double *e = entry(at, i, j);
        double dist2 = 0.0, norm2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double fd = (hi[k] - lo[k]) / (2 * c.h);
            dist2 += (e[k] - fd) * (e[k] - fd);
            norm2 += e[k] * e[k];
        }
        const double tol = c.abs_tol + c.rel_tol * std::sqrt(norm2);
        if (!(std::sqrt(dist2) <= tol)) {
            if (ok)
                result = testing::AssertionFailure();
            ok = false;
            result << "entry (" << i << ", " << j << ") differs from its difference in " << dir << " by "
                   << std::sqrt(dist2) << " > " << tol << "; ";
        }
    };
    for (int j = 0; j <= c.order; ++j)
        for (int i = 0; i + j <= c.order; ++i) {
            if (i + j == 0)
                continue;
            if (i > 0)
                compare(i, j, "u", entry(up, i - 1, j), entry(um, i - 1, j));
            if (j > 0 && (c.both_ways || i == 0))
                compare(i, j, "v", entry(vp, i, j - 1), entry(vm, i, j - 1));
        }
    return result;
}

} // namespace gdx_surf_fd
