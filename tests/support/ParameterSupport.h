#pragma once

#include "processor/UvoProcessor.h"

namespace corvantis
{

namespace testsupport
{
/** Sets the parameter `id` to a plain (unnormalised) value, notifying the host as an edit would. */
inline void setPlain (UvoProcessor& processor, const juce::String& id, float plainValue)
{
    auto* p = processor.apvts.getParameter (id);
    jassert (p != nullptr);
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}
} // namespace testsupport

} // namespace corvantis
