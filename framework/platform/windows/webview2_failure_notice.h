#pragma once

#include "framework/core/web_view_backend.h"

#include <cstdint>
#include <memory>

namespace ostrilon {

// What a failed WebView2 creation leaves in the parent window: one line of
// text that says why there is no editor (WebView2Backend::FailureNotice),
// sized to the parent's client area and then to the bounds it is given; no
// page. Close removes it. Nothing is shown in a parent that has gone.
std::unique_ptr<IWebViewController> MakeWebView2FailureNotice(void* parentWindow, int32_t result);

} // namespace ostrilon
