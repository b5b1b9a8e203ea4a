/*
 * Constructs RealHost; fs_ must be declared before host_, which dereferences it.
 */
#include "common/host.h"

#include "common/platform.h"

namespace hg {

RealHost::RealHost()
    : fs_(platform::MakeRealFileSystem()), host_{*fs_, console_, clock_, environment_} {}

}  // namespace hg
