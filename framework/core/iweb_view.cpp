#include "framework/core/iweb_view.h"

#include <cmath>

namespace ostrilon {

namespace {

int32_t Pixels(float value)
{
  // Bounds from a page or a host may be anything; out-of-range values are clamped.
  if (!std::isfinite(value))
    return 0;
  if (value >= 2147483647.0f)
    return 2147483647;
  if (value <= -2147483648.0f)
    return -2147483647 - 1;
  return static_cast<int32_t>(value);
}

} // namespace

// Shared between the web view and the completion of the creation it started.
// The completion may run after the web view closed or was destroyed; it then
// finds no owner.
struct IWebView::CreationToken
{
  IWebView* mOwner = nullptr;
};

IWebView::IWebView() : mServices(&SystemPlatformServices()) {}

IWebView::~IWebView()
{
  TearDownWebView();
}

void IWebView::SetWebViewPlatform(IWebViewBackend* backend, IPlatformServices* services)
{
  if (backend)
    mBackend = backend;
  if (services)
    mServices = services;
}

void* IWebView::OpenWebView(void* parent, float x, float y, float width, float height, float scale)
{
  SetWebViewFrame(x, y, width, height, scale);
  // Only the latest creation is used: an earlier one still under way goes.
  AbandonWebViewCreation();
  mCreation = std::make_shared<CreationToken>(CreationToken{this});
  if (!mBackend)
    return parent;
  std::shared_ptr<CreationToken> token = mCreation;
  std::shared_ptr<IWebViewCreation> creation =
    mBackend->CreateWebView(parent, [token](int32_t result, std::unique_ptr<IWebViewController> controller) {
      if (!token->mOwner)
      {
        if (controller)
          controller->Close();
        return;
      }
      IWebView* owner = token->mOwner;
      owner->mCreation.reset();
      owner->mBackendCreation.reset();
      owner->OnWebViewControllerCreated(result, std::move(controller));
    });
  // Completions never run inside CreateWebView, so the token is still this one's.
  mBackendCreation = std::move(creation);
  return parent;
}

void IWebView::AbandonWebViewCreation()
{
  if (mCreation)
  {
    mCreation->mOwner = nullptr;
    mCreation.reset();
  }
  if (std::shared_ptr<IWebViewCreation> creation = std::move(mBackendCreation))
    creation->Cancel();
}

void IWebView::TearDownWebView()
{
  AbandonWebViewCreation();
  if (mController)
  {
    mController->Close();
    mController.reset();
  }
}

void IWebView::SetWebViewFrame(float x, float y, float width, float height, float scale)
{
  mBounds.mLeft = Pixels(x * scale);
  mBounds.mTop = Pixels(y * scale);
  mBounds.mRight = Pixels((x + width) * scale);
  mBounds.mBottom = Pixels((y + height) * scale);
  if (mController)
    mController->SetBounds(mBounds);
}

void IWebView::EvaluateJavaScript(const std::string& script)
{
  if (mController)
    mController->ExecuteScript(script);
}

bool IWebView::LoadHtmlDocument(const std::string& html)
{
  return mController && mController->NavigateToString(html);
}

void IWebView::OnWebViewControllerCreated(int32_t result, std::unique_ptr<IWebViewController> controller)
{
  (void)result;
  if (!controller)
    return;
  HoldWebViewController(std::move(controller));
  mController->SetVisible(true);
  mController->SetBounds(mBounds);
}

void IWebView::HoldWebViewController(std::unique_ptr<IWebViewController> controller)
{
  if (mController && mController != controller)
    mController->Close();
  mController = std::move(controller);
}

} // namespace ostrilon
