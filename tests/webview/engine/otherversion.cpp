// A web engine module built against another version of the interface: the
// page view must not call into it.
#include "webview/webengine.h"

extern "C" __attribute__((visibility("default"))) int sonvi_web_engine_version()
{
    return WebEngine::kInterfaceVersion + 1;
}

extern "C" __attribute__((visibility("default"))) WebEngine::Page *
sonvi_web_engine_create(WebEngine::Client *, QWidget *, const WebEngine::Options &)
{
    // Never reached: the page view refuses the module before it makes
    // anything with it; a call ends the test at once.
    __builtin_trap();
}
