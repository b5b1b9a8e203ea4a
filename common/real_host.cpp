/*
 * Builds the machine's own services and binds them into one Host.
 */
#include "common/real_host.h"

#include "common/platform.h"

namespace hg {

// host_ must stay declared last, since its initialiser dereferences fs_ and identity_.
RealHost::RealHost()
    : fs_(platform::MakeRealFileSystem()),
      identity_(MakeRealIdentity()),
      host_{*fs_, console_, clock_, environment_, *identity_} {}

}  // namespace hg
