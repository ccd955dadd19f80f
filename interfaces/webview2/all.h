#pragma once

// Every WebView2 interface this project declares.
#include "interfaces/webview2/base.h"
#include "interfaces/webview2/controller.h"
#include "interfaces/webview2/core_web_view.h"
#include "interfaces/webview2/environment.h"
#include "interfaces/webview2/events.h"
#include "interfaces/webview2/settings.h"
