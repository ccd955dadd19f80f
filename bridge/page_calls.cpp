/*
 * Formats values, messages and MIDI as script calls such as SPVFD(3, 0.500000) and runs them in
 * the page. The calls meet in SendPageCall, which applies the length limit and then picks the
 * macOS editor or the web view. Binary and JSON payloads travel as base64 text with a size beside
 * them. Both JSON entries go through PostArbitraryBytes with the tag kMsgJson.
 */
#include "bridge/editor_json.h"
#include "bridge/web_view_editor_delegate_mac.h"
#include "framework/core/base64.h"
#include "bridge/web_view_editor_delegate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace ostrilon {

namespace {

// "%f": fixed notation with six decimals.
std::string Fixed(double value)
{
  // The largest double needs 309 digits before the point; with sign, point, six decimals and the
  // terminating zero that is 318 characters, so nothing is cut.
  char text[512];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

// The base64 text of the data and the size written beside it: the encoded
// length plus the terminating zero of the encoding buffer.
struct EncodedData
{
  std::string mText;
  size_t mSize = 1;
};

EncodedData Encode(const void* data, size_t size)
{
  EncodedData encoded;
  if (data && size > 0)
    encoded.mText = Base64Encode(data, size);
  // Five bytes give 4 * (7 / 3) + 1 = 9, and no bytes give 1 with an empty text.
  encoded.mSize = 4 * ((size + 2) / 3) + 1;
  return encoded;
}

size_t ByteCount(int dataSize, const void* data)
{
  // A null pointer or a size of zero or less counts as no data, which also keeps a negative size
  // from becoming a huge size_t.
  return data && dataSize > 0 ? static_cast<size_t>(dataSize) : 0;
}

} // namespace

void WebViewEditorDelegate::SendPageCall(const std::string& script)
{
  // A cut call would be incomplete in the page; an over-long one goes nowhere.
  if (script.size() > static_cast<size_t>(std::max(mMaxJSStringLength, 0)))
  {
    std::fprintf(stderr, "VaskorOstrilon: a page call of %zu characters is over the limit of %d and was dropped\n",
                 script.size(), static_cast<int>(mMaxJSStringLength));
    return;
  }
  // macOS: held until the page is ready.
  if (mMacEditor)
    return mMacEditor->EvaluateOrQueueScript(script);
  EvaluateJavaScript(script);
}

void WebViewEditorDelegate::PostParameterValue(int index, double value, bool normalized)
{
  const IParam* param = GetParam(index);
  if (!param)
    return;
  // A value that is already normalized goes out as given, neither stepped nor clamped.
  double sent = value;
  if (!normalized)
  {
    double plain = value;
    // With a step of 0.5, 1.3 becomes round(2.6) * 0.5 = 1.5. The step test also avoids a division
    // by zero.
    if (param->IsStepped() && param->GetStep() > 0.0)
      plain = std::round(plain / param->GetStep()) * param->GetStep();
    // Clamped after rounding, because rounding can leave the range: with step 4 and maximum 10,
    // the value 10 rounds to 12 and comes back to 10.
    plain = std::clamp(plain, param->GetMin(), param->GetMax());
    sent = std::clamp(param->ToNormalized(plain), 0.0, 1.0);
  }
  SendPageCall("SPVFD(" + std::to_string(index) + ", " + Fixed(sent) + ")");
}

void WebViewEditorDelegate::PostControlValue(int controlTag, double value)
{
  SendPageCall("SCVFD(" + std::to_string(controlTag) + ", " + Fixed(value) + ")");
}

void WebViewEditorDelegate::PostControlMessage(int controlTag, int messageTag, int dataSize, const void* data)
{
  const EncodedData encoded = Encode(data, ByteCount(dataSize, data));
  SendPageCall("SCMFD(" + std::to_string(controlTag) + ", " + std::to_string(messageTag) + ", " +
               std::to_string(encoded.mSize) + ", \"" + encoded.mText + "\")");
}

void WebViewEditorDelegate::PostArbitraryMessage(int messageTag, int dataSize, const void* data)
{
  PostArbitraryBytes(messageTag, data, ByteCount(dataSize, data));
}

void WebViewEditorDelegate::PostArbitraryBytes(int messageTag, const void* data, size_t size)
{
  const EncodedData encoded = Encode(data, size);
  // The base64 alphabet has no quotes or backslashes, so the text can stand in a script string
  // without escaping.
  SendPageCall("SAMFD(" + std::to_string(messageTag) + ", " + std::to_string(encoded.mSize) + ", \"" +
               encoded.mText + "\")");
}

void WebViewEditorDelegate::PostMidiMessage(const MidiMessage& message)
{
  SendPageCall("SMMFD(" + std::to_string(message.mStatus) + ", " + std::to_string(message.mData1) + ", " +
               std::to_string(message.mData2) + ")");
}

void WebViewEditorDelegate::PostSysexMessage(const void* data, int size)
{
  // System-exclusive data never reaches the page.
  (void)data;
  (void)size;
}

void WebViewEditorDelegate::PostJsonMessage(const nlohmann::json& value)
{
  // text must outlive the call below, which reads its bytes through a plain pointer.
  const std::string text = EditorJsonText(value);
  PostArbitraryBytes(kMsgJson, text.data(), text.size());
}

} // namespace ostrilon

namespace ostrilon {

void WebViewEditorDelegate::PostJsonMessageText(const std::string& text)
{
  PostArbitraryBytes(kMsgJson, text.data(), text.size());
}

} // namespace ostrilon
