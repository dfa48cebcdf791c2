#include "startup/fontconfigwarmup.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

#include "utility/cores.h"

FontConfigWarmUp::FontConfigWarmUp()
    : FontConfigWarmUp(usableCores())
{
}

FontConfigWarmUp::FontConfigWarmUp(int cores)
{
    if (!readsAhead(cores))
        return;
    try {
        m_thread = std::thread([this] { m_ok = FcInit() == FcTrue; });
    } catch (const std::system_error &) {
        // No thread to be had: the font database reads the configuration
        // when it first needs it, as it would without this.
    }
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

bool FontConfigWarmUp::wait()
{
    // Joining is what hands m_ok over from the reading thread.
    if (m_thread.joinable())
        m_thread.join();
    return m_ok;
}
