// The demo data's random source: a fixed seed and our own reduction to
// ranges, so that the same demo comes out on every machine and library.
#pragma once

#include <cstdint>
#include <random>

class DemoRandom {
public:
    explicit DemoRandom(std::uint32_t seed) : m_engine(seed) {}

    // 0 .. n-1 (n > 0).
    int below(int n) { return int(m_engine() % std::uint32_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename List>
    const auto &pick(const List &list) { return list.at(below(int(list.size()))); }

private:
    std::mt19937 m_engine;
};
