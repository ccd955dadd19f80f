#include "plugin/vaskor_ostrilon.h"

#include "common/bounded_json.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace ostrilon {

namespace {

constexpr int kMsgUiReady = 8;
constexpr int kMsgTransport = 9;
constexpr int kMsgLoadPreset = 10;
constexpr int kMsgSavePreset = 11;
constexpr int kMsgListPresets = 12;
constexpr int kMsgResizeEditor = 13;
constexpr int kMsgMidiLearn = 14;
constexpr int kMsgUiPreferences = 999;

constexpr int kMinEditorWidth = 480;
constexpr int kMaxEditorWidth = 2400;
constexpr int kMinEditorHeight = 393;
constexpr int kMaxEditorHeight = 1968;

// Text data: the bytes up to the first zero byte, or all of them.
std::string TextOf(int dataSize, const void* data)
{
  const auto* bytes = static_cast<const char*>(data);
  const auto size = static_cast<size_t>(dataSize);
  const void* zero = std::memchr(bytes, 0, size);
  return std::string(bytes, zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size);
}

// A JSON number cut toward zero, when its integer part lies in [low, high].
std::optional<int> CutNumber(const nlohmann::json& value, double low, double high)
{
  if (!value.is_number())
    return std::nullopt;
  const double cut = std::trunc(value.get<double>());
  if (!(cut >= low && cut <= high))
    return std::nullopt;
  return static_cast<int>(cut);
}

// A JSON integer (never a floating number, even a whole one) in [low, high].
std::optional<int64_t> Integer(const nlohmann::json& value, int64_t low, int64_t high)
{
  if (value.is_number_unsigned())
  {
    const uint64_t number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(high) || static_cast<int64_t>(number) < low)
      return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (!value.is_number_integer())
    return std::nullopt;
  const int64_t number = value.get<int64_t>();
  if (number < low || number > high)
    return std::nullopt;
  return number;
}

std::optional<int> Theme(const nlohmann::json& dark)
{
  if (dark.is_string())
  {
    const std::string& text = dark.get_ref<const std::string&>();
    if (text == "0" || text == "1" || text == "2")
      return text[0] - '0';
    return std::nullopt;
  }
  const std::optional<int64_t> number = Integer(dark, 0, 2);
  if (!number)
    return std::nullopt;
  return static_cast<int>(*number);
}

} // namespace

bool VaskorOstrilon::HandleEditorRequest(int messageTag, int controlTag, int dataSize, const void* data)
{
  // Called by the page's messages and the VST 3 view: nothing may escape.
  try
  {
    const bool hasData = data && dataSize > 0;
    switch (messageTag)
    {
    case kMsgListPresets:
      if (!mEditorOpen.load())
        return false;
      mPresetsDirty.exchange(true);
      return true;
    case kMsgUiReady:
      mResendEditorInit.exchange(true);
      mPresetsDirty.exchange(true);
      return true;
    case kMsgLoadPreset:
    case kMsgSavePreset:
      return hasData && HandlePresetRequest(messageTag, dataSize, data);
    case kMsgTransport:
    case kMsgResizeEditor:
    case kMsgMidiLearn:
    case kMsgUiPreferences:
      return hasData && HandleJsonRequest(messageTag, dataSize, data);
    case kMsgHostContext:
      return WebViewEditorDelegate::AcceptHostContext(messageTag, controlTag, dataSize, data);
    default:
      return false;
    }
  }
  catch (...)
  {
    return false;
  }
}

bool VaskorOstrilon::HandlePresetRequest(int messageTag, int dataSize, const void* data)
{
  if (!mEditorOpen.load())
    return false;
  // The page may end the name with zero bytes. A zero byte inside it is kept:
  // cutting there would save over the preset of the shorter name, and the
  // preset operation refuses such a name with its reply.
  std::string name(static_cast<const char*>(data), static_cast<size_t>(dataSize));
  while (!name.empty() && name.back() == '\0')
    name.pop_back();
  if (name.empty())
    return false;
  const std::lock_guard lock(mInstanceMutex);
  if (mPendingPresetOp.load() != 0)
    return false;
  mPendingPresetName = std::move(name);
  mPendingPresetOp.exchange(messageTag == kMsgLoadPreset ? 1 : 2);
  return true;
}

bool VaskorOstrilon::HandleJsonRequest(int messageTag, int dataSize, const void* data)
{
  const std::optional<nlohmann::json> parsed = ParseJsonBounded(TextOf(dataSize, data));
  if (!parsed)
    return false;
  const nlohmann::json& value = *parsed;
  switch (messageTag)
  {
  case kMsgResizeEditor:
  {
    if (!value.is_object() || !value.contains("width") || !value.contains("height"))
      return false;
    const nlohmann::json& width = value["width"];
    const nlohmann::json& height = value["height"];
    if (!width.is_number() || !height.is_number())
      return false;
    // A size no 32-bit number can hold is malformed. Bounds are checked on the
    // CSS pixels as sent; outside them nothing is resized, but the request was
    // understood.
    const std::optional<int> cssWidth = CutNumber(width, INT_MIN, INT_MAX);
    const std::optional<int> cssHeight = CutNumber(height, INT_MIN, INT_MAX);
    if (!cssWidth || !cssHeight)
      return false;
    if (*cssWidth >= kMinEditorWidth && *cssWidth <= kMaxEditorWidth && *cssHeight >= kMinEditorHeight &&
        *cssHeight <= kMaxEditorHeight)
      ResizeEditor(*cssWidth, *cssHeight);
    return true;
  }
  case kMsgMidiLearn:
  {
    if (!value.is_object() || !value.contains("lane") || !value.contains("request") || !mEditorOpen.load())
      return false;
    const std::optional<int64_t> lane = Integer(value["lane"], -1, kLaneCount - 1);
    const std::optional<int64_t> request = Integer(value["request"], 1, 2147483647);
    if (!lane || !request)
      return false;
    mLearnRequest = static_cast<int32_t>(*request);
    if (*lane < 0)
      CancelMidiLearn();
    else
      ArmMidiLearn(static_cast<uint32_t>(*lane));
    return true;
  }
  case kMsgUiPreferences:
  {
    if (!value.is_object() || !value.contains("dark"))
      return false;
    const std::optional<int> dark = Theme(value["dark"]);
    if (!dark)
      return false;
    bool tooltips = mTooltips.load();
    if (value.contains("tooltips"))
    {
      if (!value["tooltips"].is_boolean())
        return false;
      tooltips = value["tooltips"].get<bool>();
    }
    mDark.exchange(*dark);
    mTooltips.exchange(tooltips);
    mPrefsDirty.exchange(true);
    return true;
  }
  default: // the standalone transport has nothing to do in a plug-in
    return false;
  }
}

} // namespace ostrilon
