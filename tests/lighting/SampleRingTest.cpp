// The ring that keeps captured samples between two reads: order across the wrap, the oldest
// dropped beyond the capacity, silence for holes.

#include "app/lighting/music/SampleRing.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kw::test {
namespace {

std::vector<float> Counting(float first, size_t count) {
    std::vector<float> samples(count);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

TEST(SampleRing, KeepsTheNewestSamplesInOrder) {
    const struct {
        const char* what;
        std::vector<size_t> stores; // runs of counting samples 1, 2, 3, ... stored in turn
        size_t takeBetween;         // taken after the first store
        std::vector<float> left;    // what a final take of everything gives
    } cases[] = {
        {"below the capacity", {3, 2}, 0, {1, 2, 3, 4, 5}},
        {"exactly full", {4, 4}, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"the oldest dropped", {6, 4}, 0, {3, 4, 5, 6, 7, 8, 9, 10}},
        {"one store above the capacity", {11}, 0, {4, 5, 6, 7, 8, 9, 10, 11}},
        {"across the wrap after a take", {6, 5}, 4, {5, 6, 7, 8, 9, 10, 11}},
        {"wrap and overflow", {6, 8}, 4, {7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SampleRing ring;
        ring.Reset(8);
        float next = 1;
        std::vector<float> taken;
        for (size_t i = 0; i < c.stores.size(); ++i) {
            const std::vector<float> samples = Counting(next, c.stores[i]);
            ring.Store(samples.data(), samples.size());
            next += static_cast<float>(c.stores[i]);
            if (i == 0 && c.takeBetween > 0) {
                ring.Take(c.takeBetween, taken);
                EXPECT_EQ(taken, Counting(1, c.takeBetween));
            }
        }
        ring.Take(ring.Size(), taken);
        EXPECT_EQ(taken, c.left);
        EXPECT_EQ(ring.Size(), 0u);
    }
}

TEST(SampleRing, HolesAreSilenceAndTakesStopAtWhatIsThere) {
    SampleRing ring;
    ring.Reset(6);
    const std::vector<float> samples = {0.5f, -0.5f};
    ring.Store(samples.data(), 2);
    ring.Store(nullptr, 2);
    ring.Store(samples.data(), 2);
    std::vector<float> taken = {9, 9, 9, 9, 9, 9, 9, 9};
    ring.Take(100, taken);
    EXPECT_EQ(taken, (std::vector<float>{0.5f, -0.5f, 0, 0, 0.5f, -0.5f}));

    ring.Store(samples.data(), 2);
    ring.Clear();
    ring.Take(2, taken);
    EXPECT_TRUE(taken.empty());

    SampleRing none; // no capacity: nothing is kept
    none.Store(samples.data(), 2);
    EXPECT_EQ(none.Size(), 0u);
}

} // namespace
} // namespace kw::test
