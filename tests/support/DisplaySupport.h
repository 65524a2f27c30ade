#pragma once

#include <dlfcn.h>

namespace corvantis
{

namespace displaysupport
{
/**
    A desktop host handles X errors itself (every toolkit does); without a handler Xlib ends the
    process on the first one, such as asking for the window-manager state on a display that has
    no window manager. The framework installs its own handler only in a standalone program.
*/
inline void handleXErrorsAsADesktopHostDoes()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
} // namespace displaysupport

} // namespace corvantis
