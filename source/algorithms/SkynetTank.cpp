#include "algorithms/SkynetTank.h"

#include "engine/DspEngine.h"

namespace corvantis
{

namespace
{
constexpr float diffuserLengths[4] { 179.0f, 443.0f, 810.0f, 1351.0f };
constexpr float transposerLength = 5120.0f; // covers the transposer's 4096-frame window and its 256-frame fade
constexpr float modulationTapLength = 138.0f;
constexpr float boostK = 11686.725f; // 2 pi 1860 Hz
} // namespace

SkynetTank::SkynetTank (const float (&rightShort)[4], bool withTransposer) noexcept
{
    for (int k = 0; k < 4; ++k)
        registerSegment (diffuser[k], diffuserLengths[k]);
    registerSegment (branch1AllPass, 6039.0f);
    registerSegment (branch1Long, 16845.0f);
    registerSegment (branch2AllPass, 7519.0f);
    registerSegment (branch2Long, 13526.0f);
    if (withTransposer)
        registerSegment (transposerSegment, transposerLength);

    for (int k = 0; k < 4; ++k)
        registerTap (diffuserShort[k], rightShort[k]);
    registerTap (modulationTap, modulationTapLength);
}

void SkynetTank::prepareTank (DspEngine& e, AlgoSlot* s, int index, const TankLfoDesign& lfos) noexcept
{
    bind (e, s, index);
    setupLfos (lfos.c02, lfos.depth02, lfos.c13, lfos.depth13);
    layoutSegments (rateRatio);
    scaleTaps (rateRatio);

    // Positions 0..T4 of a long segment hold its unmodulated input; beyond T4 lie values the
    // modulated read has already stored. Reading there would copy them again and feed the tank
    // energy: the depth grows with r^2 and gets there from about 68 kHz (76 kHz for SHIMDOWN).
    modulationLimit = modulationTap.length > 0u ? static_cast<float> (modulationTap.length - 1u) : 0.0f;
}

void SkynetTank::prepareTransposerLoop (float rampFrequency) noexcept
{
    boostCoefficient = onePoleCoefficient (boostK, rateRatio);
    boostState[0] = boostState[1] = 0.0f;
    slot().pitchRamps[0].increment = rampIncrement (rampFrequency, slot().rateRatio);
}

} // namespace corvantis
