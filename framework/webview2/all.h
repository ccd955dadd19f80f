#pragma once

// Every WebView2 interface this project declares.
#include "framework/webview2/base.h"
#include "framework/webview2/controller.h"
#include "framework/webview2/core_web_view.h"
#include "framework/webview2/environment.h"
#include "framework/webview2/events.h"
#include "framework/webview2/settings.h"
