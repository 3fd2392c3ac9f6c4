// gpj_seam_split_test.cpp - projected runs split at the seams of a cylinder and
// a torus, and samples repaired at the poles of a sphere: pieces stay in the
// range, join at one model point, and pole points take the parameter of the
// meridian the curve arrives on or leaves by.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "../support/gdx_surf_support.h"
#include "gpj.h"

namespace {

using gdx_curve_test::Vec3;

const double kPi = std::acos(-1.0);

struct UVRun {
  std::vector<double> uv, t, xyz;
};

// A list of heap nodes from runs (uv only when a run has no t), and back.
gdx_UVPolyNode *MakeList(const std::vector<UVRun> &runs,
                         gdx_UVPolyNode **tail) {
  gdx_UVPolyNode *head = nullptr, *last = nullptr;
  for (const UVRun &r : runs) {
    const int n = static_cast<int>(r.uv.size() / 2);
    auto *node =
        static_cast<gdx_UVPolyNode *>(std::calloc(1, sizeof(gdx_UVPolyNode)));
    node->count = n;
    node->uv = static_cast<double *>(std::calloc(7 * n, sizeof(double)));
    std::copy(r.uv.begin(), r.uv.end(), node->uv);
    if (!r.t.empty()) {
      node->t = node->uv + 2 * n;
      node->s = node->t + n;
      node->xyz = node->s + n;
      std::copy(r.t.begin(), r.t.end(), node->t);
      std::copy(r.xyz.begin(), r.xyz.end(), node->xyz);
    }
    (last ? last->next : head) = node;
    last = node;
  }
  *tail = last;
  return head;
}
std::vector<UVRun> TakeList(gdx_UVPolyNode *head, gdx_UVPolyNode *tail) {
  std::vector<UVRun> out;
  const gdx_UVPolyNode *last = nullptr;
  while (head != nullptr) {
    UVRun r;
    r.uv.assign(head->uv, head->uv + 2 * head->count);
    if (head->t) {
      r.t.assign(head->t, head->t + head->count);
      r.xyz.assign(head->xyz, head->xyz + 3 * head->count);
    }
    out.push_back(r);
    last = head;
    gdx_UVPolyNode *next = head->next;
    std::free(head->uv);
    std::free(head);
    head = next;
  }
  EXPECT_EQ(last, tail);
  return out;
}

class SeamSplit : public gdx_surf_test::SurfModel {
protected:
  Vec3 S(db_ptr surface, double u, double v) {
    double p[3];
    EXPECT_EQ(gdx_EvalSurfPoint(0, surface, u, v, p), 0);
    return {p[0], p[1], p[2]};
  }
  Vec3 C(db_ptr curve, double t) { return Eval(0, curve, t, 0)[0]; }
  // A sphere of radius 2 about the origin whose axis is y: the arc of radius 2
  // in the xy plane runs over its v-max pole (0, 2, 0) from the meridian u = 0
  // to u = pi.
  db_ptr Sphere() {
    auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
    rec->radius = 2;
    rec->axis_vec[0] = 0, rec->axis_vec[1] = 1, rec->axis_vec[2] = 0;
    return Store(rec);
  }
  // Every run inside the range, without a jump of 0.4 of a closed period, and
  // each run starting at the model point where the one before it ends.
  void CheckPieces(db_ptr surface, const std::vector<UVRun> &runs, double tol) {
    gdx_SurfRange r;
    ASSERT_EQ(gdx_GetSurfaceRange(0, surface, r), 0);
    int uc = 0, vc = 0;
    ASSERT_EQ(gdx_IsSurfaceClosed(0, surface, &uc, &vc), 0);
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const UVRun &run = runs[k];
      const std::size_t n = run.uv.size() / 2;
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_GE(run.uv[2 * i], r[0]) << k << " " << i;
        EXPECT_LE(run.uv[2 * i], r[1]) << k << " " << i;
        EXPECT_GE(run.uv[2 * i + 1], r[2]) << k << " " << i;
        EXPECT_LE(run.uv[2 * i + 1], r[3]) << k << " " << i;
        if (i > 0 && n > 2) {
          if (uc) {
            EXPECT_LT(std::fabs(run.uv[2 * i] - run.uv[2 * i - 2]),
                      0.4 * (r[1] - r[0]));
          }
          if (vc) {
            EXPECT_LT(std::fabs(run.uv[2 * i + 1] - run.uv[2 * i - 1]),
                      0.4 * (r[3] - r[2]));
          }
        }
        if (!run.xyz.empty()) {
          const Vec3 x{run.xyz[3 * i], run.xyz[3 * i + 1], run.xyz[3 * i + 2]};
          EXPECT_PRED_FORMAT3(gdx_curve_test::VecNear,
                              S(surface, run.uv[2 * i], run.uv[2 * i + 1]), x,
                              tol)
              << k << " " << i;
        }
      }
      if (k > 0) {
        const UVRun &prev = runs[k - 1];
        const std::size_t m = prev.uv.size() / 2;
        EXPECT_PRED_FORMAT3(gdx_curve_test::VecNear,
                            S(surface, prev.uv[2 * m - 2], prev.uv[2 * m - 1]),
                            S(surface, run.uv[0], run.uv[1]), tol)
            << "join " << k;
      }
    }
  }
};

TEST_F(SeamSplit, MarchedRunAcrossTheCylinderSeamEndsAndRestartsThere) {
  const db_ptr cyl = Cylinder(2, 3);
  const db_ptr arc =
      Arc(0, 0, 1, 2, -1.0, 1.0); // crosses the seam u = 0 at its middle
  gdx_CurveRange cr;
  ASSERT_EQ(gdx_GetCurveRange(0, arc, cr), 0);
  const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
  const double seam_tol = 100 * gdx_Tolerances->PARM_SPACE_PNT_TOL;
  gdx_PoleRecord poles = {{-1, 0, 0, 0}};
  gdx_UVPolyNode *tail = nullptr, *head = nullptr;
  // Nine samples put one exactly on the seam, which ends the run there; eight
  // cross it between two samples.
  for (int n : {8, 9}) {
    UVRun run;
    for (int k = 0; k < n; ++k) {
      const double t = cr[0] + (cr[1] - cr[0]) * k / (n - 1);
      const Vec3 p = C(arc, t);
      double u = std::atan2(p.y, p.x);
      if (u < 0)
        u += 2 * kPi;
      run.uv.insert(run.uv.end(), {u, p.z});
      run.t.push_back(t);
      run.xyz.insert(run.xyz.end(), {p.x, p.y, p.z});
    }
    head = MakeList({run}, &tail);
    ASSERT_EQ(gdx__SplitProjAtSeam(0, model_, cyl, arc, cr[0], cr[1], &head,
                                   &tail, 1.0, 1.0, seam_tol, &poles, tol),
              0);
    const std::vector<UVRun> runs = TakeList(head, tail);
    ASSERT_EQ(runs.size(), 2u);
    CheckPieces(cyl, runs, 10 * tol);
    // The first run arrives at u = 2 pi, the second leaves from u = 0, at the
    // curve's crossing (2, 0, 1).
    EXPECT_EQ(runs[0].uv[runs[0].uv.size() - 2], 2 * kPi);
    EXPECT_EQ(runs[1].uv[0], 0.0);
    EXPECT_NEAR(runs[1].uv[1], 1.0, 1e-9);
    EXPECT_PRED_FORMAT3(gdx_curve_test::VecNear, C(arc, runs[1].t[0]),
                        (Vec3{2, 0, 1}), tol);
    EXPECT_EQ(runs[0].uv.size() / 2 + runs[1].uv.size() / 2,
              static_cast<std::size_t>(n == 8 ? n + 2 : n + 1));
  }

  // A second point just past the seam whose crossing lies within the seam
  // tolerance of the first point: nothing is split.
  const double e = 0.1 * seam_tol;
  const double t0 = cr[0] + 0.5 * (cr[1] - cr[0]) - e / 2, t1 = cr[1];
  const Vec3 p0 = C(arc, t0), p1 = C(arc, t1), pm = C(arc, 0.5 * (t0 + t1));
  UVRun near{{2 * kPi - e, 1.0, std::atan2(pm.y, pm.x), 1.0,
              std::atan2(p1.y, p1.x), 1.0},
             {t0, 0.5 * (t0 + t1), t1},
             {p0.x, p0.y, p0.z, pm.x, pm.y, pm.z, p1.x, p1.y, p1.z}};
  head = MakeList({near}, &tail);
  ASSERT_EQ(gdx__SplitProjAtSeam(0, model_, cyl, arc, cr[0], cr[1], &head,
                                 &tail, 1.0, 1.0, seam_tol, &poles, tol),
            0);
  EXPECT_EQ(TakeList(head, tail).size(), 1u);
}

TEST_F(SeamSplit, StraightRunsWrapAcrossOneSeamOrTheCorner) {
  const db_ptr cyl = Cylinder(2, 3);
  const db_ptr torus = Torus(5, 1);
  const db_ptr line = Line({0, 0, 0}, {1, 1, 1});
  const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
  struct Case {
    db_ptr surface;
    double a[2], b[2], jump[2];
    std::vector<double> first_end, second_start, second_end;
  };
  const double tp = 2 * kPi;
  const double vc = 1.0 + (tp - 6.0) / 0.8 * 0.5;
  const Case cases[] = {
      // Only u jumps: the cut on u = 2 pi, the rest from u = 0.
      {cyl,
       {6.0, 1.0},
       {6.8, 1.5},
       {0.5, 10.0},
       {tp, vc},
       {0.0, vc},
       {6.8 - tp, 1.5}},
      // Both jump through the corner of the torus's square at once.
      {torus,
       {6.0, 6.0},
       {6.6, 6.6},
       {0.3, 0.3},
       {tp, tp},
       {0.0, 0.0},
       {6.6 - tp, 6.6 - tp}},
      // An end less than one jump outside is snapped onto the bound.
      {cyl, {6.0, 1.0}, {tp + 1e-9, 1.5}, {0.5, 10.0}, {tp, 1.5}, {}, {}},
  };
  for (const Case &c : cases) {
    const Vec3 pa = S(c.surface, c.a[0], c.a[1]);
    const Vec3 pb = S(c.surface, std::fmod(c.b[0], tp), std::fmod(c.b[1], tp));
    UVRun run{{c.a[0], c.a[1], c.b[0], c.b[1]},
              {0.0, 1.0},
              {pa.x, pa.y, pa.z, pb.x, pb.y, pb.z}};
    for (int uv_only = 0; uv_only < 2; ++uv_only) {
      if (uv_only)
        run.t.clear();
      gdx_UVPolyNode *tail = nullptr;
      gdx_UVPolyNode *head = MakeList({run}, &tail);
      gdx_PoleRecord poles = {{-1, 0, 0, 0}};
      ASSERT_EQ(uv_only
                    ? gdx__SplitParmPolysAtSeam(0, c.surface, &head, &tail,
                                                c.jump[0], c.jump[1], &poles)
                    : gdx__SplitProjAtSeam(0, model_, c.surface, line, 0.0, 1.0,
                                           &head, &tail, c.jump[0], c.jump[1],
                                           1e-7, &poles, tol),
                0);
      const std::vector<UVRun> runs = TakeList(head, tail);
      ASSERT_EQ(runs.size(), c.second_start.empty() ? 1u : 2u);
      EXPECT_NEAR(runs[0].uv[2], c.first_end[0], 1e-12);
      EXPECT_NEAR(runs[0].uv[3], c.first_end[1], 1e-12);
      if (runs.size() == 2) {
        EXPECT_EQ(runs[1].uv[0], c.second_start[0]);
        EXPECT_EQ(runs[1].uv[1], c.second_start[1]);
        EXPECT_NEAR(runs[1].uv[2], c.second_end[0], 1e-12);
        EXPECT_NEAR(runs[1].uv[3], c.second_end[1], 1e-12);
        EXPECT_EQ(runs[1].xyz.empty(), uv_only == 1);
      }
      CheckPieces(c.surface, runs, 10 * tol);
    }
  }
}

TEST_F(SeamSplit, ParameterPolylineAcrossBothTorusSeams) {
  const db_ptr torus = Torus(5, 1);
  UVRun run;
  for (int k = 0; k < 10; ++k)
    run.uv.insert(run.uv.end(), {std::fmod(5.5 + 0.2 * k, 2 * kPi),
                                 std::fmod(5.6 + 0.2 * k, 2 * kPi)});
  gdx_UVPolyNode *tail = nullptr;
  gdx_UVPolyNode *head = MakeList({run}, &tail);
  gdx_PoleRecord poles = {{-1, 0, 0, 0}};
  ASSERT_EQ(gdx__SplitParmPolysAtSeam(0, torus, &head, &tail, 1.0, 1.0, &poles),
            0);
  const std::vector<UVRun> runs = TakeList(head, tail);
  ASSERT_EQ(runs.size(), 3u);
  CheckPieces(torus, runs, 1e-9);
  // The v seam comes first (at k = 3.41), then the u seam (k = 3.91): each cut
  // lies on its seam, ending at 2 pi and starting again at 0.
  const std::vector<double> &a = runs[0].uv, &b = runs[1].uv;
  EXPECT_EQ(a[a.size() - 1], 2 * kPi);
  EXPECT_EQ(b[1], 0.0);
  EXPECT_EQ(b[b.size() - 2], 2 * kPi);
  EXPECT_EQ(runs[2].uv[0], 0.0);
  EXPECT_NEAR(a[a.size() - 2], 5.5 + (2 * kPi - 5.6),
              1e-12); // on the line u - v = -0.1
}

class PolePassage : public SeamSplit {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeamSplit::SetUp());
    sphere_ = Sphere();
    arc_ = Arc(0, 0, 0, 2, kPi / 6, 5 * kPi / 6); // over the pole at pi / 2
    ASSERT_EQ(gdx_GetCurveRange(0, arc_, range_), 0);
  }
  double TAt(double angle) const {
    return range_[0] +
           (range_[1] - range_[0]) * (angle - kPi / 6) / (2 * kPi / 3);
  }
  // Samples of the arc at the angles (degrees), their parameters from the
  // surface projection; a sample at 90 degrees is put exactly on the pole.
  void Sample(const std::vector<double> &degrees, std::vector<double> &uv,
              std::vector<double> &t, std::vector<double> &xyz) {
    for (double deg : degrees) {
      const double tt = TAt(deg * kPi / 180);
      const Vec3 p = C(arc_, tt);
      double out[3], u = 0, v = 0;
      ASSERT_LE(gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, sphere_, &p.x, 0,
                                              0, 20, out, &u, &v),
                static_cast<int>(GDX_NOCONVERGE));
      if (deg == 90)
        v = kPi / 2;
      uv.insert(uv.end(), {u, v});
      t.push_back(tt);
      xyz.insert(xyz.end(), {p.x, p.y, p.z});
    }
    // The room the callers keep for five more samples.
    uv.resize(uv.size() + 10, -7.0);
    t.resize(t.size() + 5, -7.0);
    xyz.resize(xyz.size() + 15, -7.0);
  }
  db_ptr sphere_ = 0, arc_ = 0;
  gdx_CurveRange range_{};
};

TEST_F(PolePassage, PassagesThroughThePoleTakeTheMeridiansOfTheCurve) {
  const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
  struct Case {
    std::vector<double> degrees;
    int arrival; // index of the arrival sample
    int count;   // samples after the repair
  } cases[] = {
      {{30, 50, 70, 100, 120, 140},
       2,
       6},                            // jumps over the pole between 70 and 100
      {{30, 60, 90, 120, 150}, 2, 6}, // a sample on the pole: duplicated
  };
  for (const Case &c : cases) {
    for (int linear = 0; linear < 2; ++linear) {
      std::vector<double> uv, t, xyz;
      ASSERT_NO_FATAL_FAILURE(Sample(c.degrees, uv, t, xyz));
      int n = static_cast<int>(c.degrees.size());
      std::vector<int> index(n + 5);
      for (int i = 0; i < n + 5; ++i)
        index[i] = i < n ? i : -1;
      gdx_PoleRecord poles = {{-1, 0, 0, 0}};
      int bc = -1, breaks[5] = {-1, -1, -1, -1, -1}, eop = -1, pc = -1;
      double pole_parms[5] = {0};
      auto *UV = reinterpret_cast<double(*)[2]>(uv.data());
      auto *XYZ = reinterpret_cast<double(*)[3]>(xyz.data());
      gdx_rect_mesh *cache = nullptr;
      if (linear) {
        ASSERT_EQ(gdx__FixParmPntsSeamPole(0, model_, sphere_, 0, &n, UV,
                                           index.data(), XYZ, &poles, 0, 1e-6,
                                           &bc, breaks, &cache),
                  0);
        EXPECT_EQ(n, c.count);
      } else {
        ASSERT_EQ(gdx__ProjNearBoundPoints(0, sphere_, arc_, range_[0],
                                           range_[1], &n, UV, t.data(), XYZ,
                                           &poles, 0, tol * tol, 1e-6, &bc,
                                           breaks, &eop, &pc, pole_parms),
                  0);
        EXPECT_EQ(eop, 0);
        ASSERT_EQ(pc, 1);
        EXPECT_NEAR(pole_parms[0], TAt(kPi / 2), 1e-6);
      }
      if (cache)
        mda_FreeMem(0, cache);
      EXPECT_EQ(poles.side[GDX_POLE_V_MAX], 1);
      ASSERT_EQ(bc, 2);
      EXPECT_EQ(breaks[0], c.arrival);
      EXPECT_EQ(breaks[1], c.count - 1);
      const int a = c.arrival;
      // Both ends at the pole, on the meridians of the samples before and
      // after.
      EXPECT_EQ(uv[2 * a + 1], kPi / 2);
      EXPECT_EQ(uv[2 * a + 3], kPi / 2);
      EXPECT_NEAR(uv[2 * a], uv[0], 1e-6);
      EXPECT_NEAR(uv[2 * a + 2], uv[2 * (c.count - 1)], 1e-6);
      EXPECT_NEAR(std::fabs(uv[2 * a + 2] - uv[2 * a]), kPi, 1e-6);
      EXPECT_PRED_FORMAT3(gdx_curve_test::VecNear,
                          S(sphere_, uv[2 * a], uv[2 * a + 1]), (Vec3{0, 2, 0}),
                          tol);
      if (!linear) {
        EXPECT_PRED_FORMAT3(gdx_curve_test::VecNear,
                            (Vec3{xyz[3 * a], xyz[3 * a + 1], xyz[3 * a + 2]}),
                            (Vec3{0, 2, 0}), tol);
      }
    }
  }
}

TEST_F(PolePassage, SixthPoleVisitFailsWithinTheRoomForFive) {
  // Samples on the pole after samples off it, six times: five are duplicated,
  // the sixth fails before it moves anything (the vectors end at n + 5).
  std::vector<double> degrees;
  for (int k = 0; k < 13; ++k)
    degrees.push_back(k % 2 ? 90.0 : 60.0 + k);
  for (int linear = 0; linear < 2; ++linear) {
    std::vector<double> uv, t, xyz;
    ASSERT_NO_FATAL_FAILURE(Sample(degrees, uv, t, xyz));
    int n = 13;
    std::vector<int> index(n + 5, 0);
    for (int i = 0; i < n; ++i)
      index[i] = i;
    gdx_PoleRecord poles = {{-1, 0, 0, 0}};
    int bc = 0, breaks[5], eop = 0, pc = 0;
    double pole_parms[5];
    gdx_rect_mesh *cache = nullptr;
    auto *UV = reinterpret_cast<double(*)[2]>(uv.data());
    auto *XYZ = reinterpret_cast<double(*)[3]>(xyz.data());
    const int status =
        linear ? gdx__FixParmPntsSeamPole(0, model_, sphere_, 0, &n, UV,
                                          index.data(), XYZ, &poles, 0, 1e-6,
                                          &bc, breaks, &cache)
               : gdx__ProjNearBoundPoints(0, sphere_, arc_, range_[0],
                                          range_[1], &n, UV, t.data(), XYZ,
                                          &poles, 0, 1e-12, 1e-6, &bc, breaks,
                                          &eop, &pc, pole_parms);
    EXPECT_EQ(status, linear ? static_cast<int>(GDX_BADDATA)
                             : static_cast<int>(GDX_NOCONVERGE));
    EXPECT_EQ(bc, 5);
    if (cache)
      mda_FreeMem(0, cache);
  }
}

} // namespace
