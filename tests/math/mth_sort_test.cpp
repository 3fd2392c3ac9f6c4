// Tests of the sorting helpers: double arrays, the comparator, tables with companions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "mth.h"
#include "mth_issue_check.h"

namespace {

using mth_test::CoreFixture;

class SortTest : public CoreFixture {};

TEST_F(SortTest, SortDoublesOrders)
{
    struct Case {
        int order;
        std::vector<double> in, out;
    };
    // Order 1 sorts upwards; the other values tried, 0, 2 and -7, sort downwards instead of being
    // refused. mth_SortTable is stricter about its order argument.
    const Case cases[] = {
        {1, {}, {}},
        {1, {5.0}, {5.0}},
        {0, {5.0}, {5.0}},
        {1, {3, 1, 2}, {1, 2, 3}},
        {0, {3, 1, 2}, {3, 2, 1}},
        {2, {3, 1, 2}, {3, 2, 1}},
        {-7, {1, 3, 2}, {3, 2, 1}},
        {1, {2, -1, 2, 0, -1}, {-1, -1, 0, 2, 2}},
        {0, {2, -1, 2, 0, -1}, {2, 2, 0, -1, -1}},
    };
    for (const Case &c : cases) {
        // The sort works in place, so it gets a copy and the row keeps its input.
        std::vector<double> v = c.in;
        mth_SortDoubles(c.order, static_cast<int>(v.size()), v.data());
        EXPECT_EQ(v, c.out);
    }
}

TEST_F(SortTest, SortDoublesMatchesTheStandardSortOnRandomData)
{
    std::mt19937 gen(11);
    // There are only 41 different values, from -5 to 5 in quarter steps, for up to 134 entries, so
    // longer arrays must contain duplicates.
    std::uniform_int_distribution<int> val(-20, 20);
    for (int round = 0; round < 20; ++round) {
        std::vector<double> v(1 + round * 7);
        for (double &x : v)
            x = val(gen) * 0.25;
        std::vector<double> up = v, down = v;
        mth_SortDoubles(1, static_cast<int>(up.size()), up.data());
        mth_SortDoubles(0, static_cast<int>(down.size()), down.data());
        std::vector<double> refUp = v, refDown = v;
        std::sort(refUp.begin(), refUp.end());
        std::sort(refDown.begin(), refDown.end(), std::greater<double>());
        EXPECT_EQ(up, refUp);
        EXPECT_EQ(down, refDown);
    }
}

TEST_F(SortTest, SortDoublesKeepsEqualValuesInOrder)
{
    // +0 and -0 compare equal; their signs show the order they end in.
    std::vector<double> v = {0.0, -0.0, -1.0, 0.0, -0.0};
    mth_SortDoubles(1, 5, v.data());
    ASSERT_EQ(v[0], -1.0);
    // The zeros enter as +, -, +, - and must leave in that order behind -1. EXPECT_EQ can't see
    // this, since 0.0 == -0.0.
    const bool negative[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::signbit(v[i + 1]), negative[i]) << "position " << i + 1;

    // Sorting upwards and reversing the result would put +0 before -0; the downward sort has to
    // keep the input order of equal values as well.
    std::vector<double> d = {-0.0, 1.0, 0.0, 2.0};
    mth_SortDoubles(0, 4, d.data());
    EXPECT_EQ(d[0], 2.0);
    EXPECT_EQ(d[1], 1.0);
    EXPECT_TRUE(std::signbit(d[2]));
    EXPECT_FALSE(std::signbit(d[3]));
}

TEST_F(SortTest, CompareDoubles)
{
    struct Case {
        double a, b;
        int result;
    };
    // NaN ranks above everything, infinity included, and equal to another NaN. This gives qsort
    // and bsearch a consistent order, which the plain < operator can't do with NaN.
    const Case cases[] = {
        {2.0, 2.0, 0},   {1.0, 2.0, -1},  {2.0, 1.0, 1},     {-0.0, 0.0, 0},
        {-INFINITY, -1e300, -1}, {NAN, 1.0, 1}, {1.0, NAN, -1}, {NAN, NAN, 0}, {INFINITY, NAN, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mth_CompareDoubles(&c.a, &c.b), c.result) << c.a << " vs " << c.b;
}

TEST_F(SortTest, CompareDoublesSortsRecordsWithQsortNaNsLast)
{
    // Records whose first member is the key, as the facetting sorts them.
    struct Key {
        double u, v, index;
    };
    std::vector<Key> keys = {{0.5, 0, 0}, {NAN, 0, 1}, {-1.0, 0, 2}, {0.25, 0, 3}, {NAN, 0, 4}, {-3.0, 0, 5}};
    // The comparator reads just one double at each address. That works for whole records because
    // the key u is the first member, and it would break if another member were put before it.
    std::qsort(keys.data(), keys.size(), sizeof(Key), mth_CompareDoubles);
    const double expected[] = {-3.0, -1.0, 0.25, 0.5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(keys[i].u, expected[i]);
    // The two NaN records compare equal and qsort promises no order for equal elements, so their
    // index values are not checked.
    EXPECT_TRUE(std::isnan(keys[4].u));
    EXPECT_TRUE(std::isnan(keys[5].u));

    const double sorted[] = {1.0, 2.0, 4.0, 8.0};
    const double probe = 4.0, missing = 3.0;
    // bsearch returns the address of the matching element, so the hit for 4.0 is the third slot,
    // and a missing value gives null.
    const void *hit = std::bsearch(&probe, sorted, 4, sizeof(double), mth_CompareDoubles);
    EXPECT_EQ(hit, &sorted[2]);
    EXPECT_EQ(std::bsearch(&missing, sorted, 4, sizeof(double), mth_CompareDoubles), nullptr);
}

TEST_F(SortTest, SortTableCarriesRowsAndCompanion)
{
    // Rows (5, a), (1, b), (3, c) with companion (p, q, r).
    double table[] = {5, 10, 1, 20, 3, 30};
    int p = 0, q = 0, r = 0;
    // The companion array has one pointer per row and must follow the rows: the row with key 1
    // moves to the front and takes &q with it.
    void *companion[] = {&p, &q, &r};
    ASSERT_EQ(mth_SortTable(1, 3, 2, table, 0, companion), 0);
    EXPECT_EQ(std::vector<double>(table, table + 6), (std::vector<double>{1, 20, 3, 30, 5, 10}));
    EXPECT_EQ(companion[0], &q);
    EXPECT_EQ(companion[1], &r);
    EXPECT_EQ(companion[2], &p);

    // Order 2 sorts downwards, here by the second column: 30, 20, 10. A null companion means there
    // is nothing to carry along.
    ASSERT_EQ(mth_SortTable(2, 3, 2, table, 1, nullptr), 0);
    EXPECT_EQ(std::vector<double>(table, table + 6), (std::vector<double>{3, 30, 1, 20, 5, 10}));
    ExpectNothingIssued();
}

TEST_F(SortTest, SortTableIsStableAgainstAReference)
{
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> key(0, 4);
    for (int order : {1, 2}) {
        const int rows = 40, len = 3;
        std::vector<double> table(rows * len);
        std::vector<int> ids(rows);
        std::vector<void *> companion(rows);
        for (int i = 0; i < rows; ++i) {
            table[i * len + 0] = i;          // identity
            // Forty rows share five possible keys, so ties are certain and stability is really put
            // to the test.
            table[i * len + 1] = key(gen);   // key column, many equal keys
            table[i * len + 2] = -i;
            ids[i] = i;
            companion[i] = &ids[i];
        }
        std::vector<int> ref(rows);
        for (int i = 0; i < rows; ++i)
            ref[i] = i;
        // Sorting row numbers instead of rows leaves in ref[i] the original row that must end up
        // at position i.
        std::stable_sort(ref.begin(), ref.end(), [&](int x, int y) {
            return order == 1 ? table[x * len + 1] < table[y * len + 1] : table[x * len + 1] > table[y * len + 1];
        });
        const std::vector<double> before = table;
        ASSERT_EQ(mth_SortTable(order, rows, len, table.data(), 1, companion.data()), 0);
        for (int i = 0; i < rows; ++i) {
            const int src = ref[i];
            EXPECT_EQ(table[i * len + 0], before[src * len + 0]) << "order " << order << " row " << i;
            EXPECT_EQ(table[i * len + 1], before[src * len + 1]);
            EXPECT_EQ(table[i * len + 2], before[src * len + 2]);
            EXPECT_EQ(companion[i], &ids[src]);
        }
    }
}

TEST_F(SortTest, SortTableRefusesOtherOrdersAndKeysOutsideTheRow)
{
    struct Case {
        int order;
        int key;
    };
    // The first three rows have a bad order, the last two a key column outside the two columns.
    // Order 0 is refused here although mth_SortDoubles takes it as downwards.
    const Case cases[] = {{3, 0}, {0, 0}, {-1, 0}, {1, 2}, {2, -1}};
    for (const Case &c : cases) {
        // Table and companion are built anew for each case, so the comparisons below show that a
        // refused call moved nothing.
        double table[] = {5, 10, 1, 20, 3, 30};
        int p = 0, q = 0, r = 0;
        void *companion[] = {&p, &q, &r};
        EXPECT_EQ(mth_SortTable(c.order, 3, 2, table, c.key, companion), MTH_INVALID_OPT);
        EXPECT_EQ(std::vector<double>(table, table + 6), (std::vector<double>{5, 10, 1, 20, 3, 30}));
        EXPECT_EQ(companion[0], &p);
        EXPECT_EQ(companion[1], &q);
        EXPECT_EQ(companion[2], &r);
        ExpectIssued(MTH_INVALID_OPT, MPM_ERROR, "MTH_INVALID_OPT", "The option is not valid");
    }
}

TEST_F(SortTest, SortTableOfOneRowReturnsAtOnce)
{
    double table[] = {7, 8};
    EXPECT_EQ(mth_SortTable(1, 1, 2, table, 0, nullptr), 0);
    // With no rows the table may be null, so the function has to return before it reads a key.
    EXPECT_EQ(mth_SortTable(2, 0, 2, nullptr, 0, nullptr), 0);
    EXPECT_EQ(table[0], 7);
    EXPECT_EQ(table[1], 8);
    ExpectNothingIssued();
}

} // namespace
