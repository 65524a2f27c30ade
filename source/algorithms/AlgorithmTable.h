#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace corvantis
{

class AlgoRoom;
class AlgoPlate;
class AlgoSpring3;
class AlgoPingpong;
class AlgoSkynet1;
class AlgoSkynet2;
class AlgoShimnew;
class AlgoShim2;
class AlgoShimdown;
class AlgoWarp;
class AlgoNoise;
class AlgoSilence;

/** One row of the algorithm table: the class that plays an algorithm and the name its selectors show. */
template <typename Algo>
struct AlgorithmRow
{
    using Type = Algo;
    const char* name;
};

/**
    Every algorithm at its index. The index is the selectors' choice index and the engine's row, and
    presets and hosts store it, so a row keeps its place for good. The engine's instances, the
    parameter vocabulary, the test rigs and the benchmarks all read this one table.
*/
inline constexpr std::tuple algorithmTable {
    AlgorithmRow<AlgoRoom> { "CELL" },
    AlgorithmRow<AlgoPlate> { "ROD" },
    AlgorithmRow<AlgoSpring3> { "CAN" },
    AlgorithmRow<AlgoPingpong> { "REVERDOX" },
    AlgorithmRow<AlgoSkynet1> { "SKYNET1" },
    AlgorithmRow<AlgoSkynet2> { "SKYNET2" },
    AlgorithmRow<AlgoShimnew> { "SHIMUP1" },
    AlgorithmRow<AlgoShim2> { "SHIMUP2" },
    AlgorithmRow<AlgoShimdown> { "SHIMDOWN" },
    AlgorithmRow<AlgoWarp> { "CLEAN CRUSH" },
    AlgorithmRow<AlgoNoise> { "WHITE NOISE" },
    AlgorithmRow<AlgoSilence> { "SILENCE" },
};

using AlgorithmTable = std::remove_const_t<decltype (algorithmTable)>;

constexpr int numAlgorithms = static_cast<int> (std::tuple_size_v<AlgorithmTable>);

namespace detail
{
template <typename Algo, typename... Rows>
constexpr int rowOf (const std::tuple<Rows...>*) noexcept
{
    constexpr bool matches[] { std::is_same_v<typename Rows::Type, Algo>... };
    for (int i = 0; i < static_cast<int> (sizeof... (Rows)); ++i)
        if (matches[i])
            return i;
    return -1;
}

template <typename Algo>
struct RowOf
{
    static constexpr int value = rowOf<Algo> (static_cast<const AlgorithmTable*> (nullptr));
    static_assert (value >= 0, "the class is not in the algorithm table");
};

template <typename Fn, int... indices>
constexpr void forEachRow (Fn& fn, std::integer_sequence<int, indices...>)
{
    (fn (std::integral_constant<int, indices> {}, std::get<static_cast<size_t> (indices)> (algorithmTable)), ...);
}

template <size_t count, typename Table>
struct InstancesOf;

template <size_t count, typename... Rows>
struct InstancesOf<count, std::tuple<Rows...>>
{
    using Type = std::tuple<std::array<typename Rows::Type, count>...>;
};
} // namespace detail

/** The row of Algo in the table. */
template <typename Algo>
inline constexpr int algorithmIndex = detail::RowOf<Algo>::value;

/** Calls fn (index, row) for every row in order; index is a std::integral_constant, row an AlgorithmRow. */
template <typename Fn>
constexpr void forEachAlgorithm (Fn&& fn)
{
    detail::forEachRow (fn, std::make_integer_sequence<int, numAlgorithms> {});
}

/** `count` instances of every algorithm, one array per row, in row order; needs the complete classes. */
template <size_t count>
using AlgorithmInstances = typename detail::InstancesOf<count, AlgorithmTable>::Type;

} // namespace corvantis
