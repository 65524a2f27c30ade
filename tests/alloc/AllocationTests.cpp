// processBlock must neither allocate nor lock: this program counts every global operator new and
// every pthread mutex lock taken on the thread under test while it runs.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

using namespace corvantis;

namespace
{
thread_local bool counting = false;
int* volatile sink = nullptr; // keeps the probe allocation from being optimised away
std::atomic<long> allocations { 0 };
std::atomic<long> locks { 0 };

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;
    const auto a = static_cast<std::size_t> (alignment);
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

/** Counts what happens on this thread between construction and count(). */
struct Counter
{
    Counter()
    {
        allocations = 0;
        locks = 0;
        counting = true;
    }
    ~Counter() { counting = false; }
    void stop() { counting = false; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

// Every mutex lock of the framework goes through here; the C library's own function does the work.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using LockFunction = int (*) (pthread_mutex_t*);
    static const auto realLock = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (counting)
        ++locks;
    return realLock (mutex);
}

using namespace enginetest;

namespace
{
struct Counted
{
    long allocations = 0;
    long locks = 0;
};

/** One processBlock with the counters on. */
Counted countedProcessBlock (UvoProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    Counter counter;
    processor.processBlock (buffer, midi);
    counter.stop();
    return { allocations.load(), locks.load() };
}
} // namespace

TEST (AudioThread, TheCountersSeeAllocationsAndLocks)
{
    long allocated = 0, locked = 0;
    {
        Counter counter;
        auto* p = new int (3);
        sink = p;
        delete p;
        std::mutex m;
        m.lock();
        m.unlock();
        juce::CriticalSection section;
        section.enter();
        section.exit();
        counter.stop();
        allocated = allocations;
        locked = locks;
    }
    EXPECT_EQ (allocated, 1);
    EXPECT_EQ (locked, 2);
}

TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    struct Config
    {
        double rate;
        int ins, outs;
    };
    for (const Config c : { Config { 48000.0, 2, 2 }, Config { 96000.0, 1, 2 }, Config { 44100.0, 2, 1 }, Config { 192000.0, 1, 1 } })
    {
        SCOPED_TRACE (c.rate);
        auto processor = makeProcessor (c.rate, c.ins, c.outs);
        prepare (*processor, c.rate);

        juce::Random random (static_cast<int64_t> (c.rate) + c.ins);
        TestNoise noise;
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (std::max (c.ins, c.outs), 256);
        int switches = 0;
        auto fillWithNoise = [&]
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, noise.next());
        };

        for (int b = 0; b < 400; ++b)
        {
            // Between blocks, as a host or the editor would: selectors, bypass, and the other controls.
            if (b % 3 == 0)
            {
                setPlain (*processor, algorithmIds[random.nextInt (4)], static_cast<float> (random.nextInt (numAlgorithms)));
                ++switches;
            }
            if (b % 7 == 0)
                setPlain (*processor, bypassId, random.nextBool() ? 1.0f : 0.0f);
            if (b % 11 == 0)
                processor->engine.controls.randomizeParameters();

            fillWithNoise();

            const auto counted = countedProcessBlock (*processor, buffer, midi);
            ASSERT_EQ (counted.allocations, 0) << "block " << b;
            ASSERT_EQ (counted.locks, 0) << "block " << b;
        }
        EXPECT_GT (switches, 100);

        // Then every control held still: once the smoothing and the switch fade have come to rest
        // (WARP's smoothing takes about 41,000 frames), the engine plays whole runs at a time.
        for (int b = 0; b < 400; ++b)
        {
            fillWithNoise();

            const auto counted = countedProcessBlock (*processor, buffer, midi);
            ASSERT_EQ (counted.allocations, 0) << "held block " << b;
            ASSERT_EQ (counted.locks, 0) << "held block " << b;
        }
    }
}

// Hosts call prepareToPlay again while stopped, with another rate or block size: the blocks that
// follow, with algorithm switches on the new rings, still neither allocate nor lock.
TEST (AudioThread, ProcessBlockStaysFreeOfAllocationsAfterRepreparing)
{
    auto processor = makeProcessor (48000.0, 2, 2);
    juce::Random random (5);
    TestNoise noise;
    juce::MidiBuffer midi;
    const std::pair<double, int> settings[] { { 48000.0, 512 }, { 192000.0, 64 }, { 22050.0, 4096 }, { 96000.0, 17 }, { 44100.0, 1 } };

    for (const auto& [rate, blockSize] : settings)
    {
        SCOPED_TRACE (rate);
        processor->setPlayConfigDetails (2, 2, rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int b = 0; b < 60; ++b)
        {
            if (b % 4 == 0)
                setPlain (*processor, algorithmIds[random.nextInt (4)], static_cast<float> (random.nextInt (numAlgorithms)));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, noise.next());

            const auto counted = countedProcessBlock (*processor, buffer, midi);
            ASSERT_EQ (counted.allocations, 0) << "block " << b;
            ASSERT_EQ (counted.locks, 0) << "block " << b;
        }
    }
}
