/*
 * Reads JSON text from the page and dispatches it by its "msg" member to parameter edits, editor
 * requests, MIDI, keys, the host's menu or the start of a document. The member readers return
 * nothing for a missing, mistyped or unfit value, and the branch then ends without a reply or an
 * error. The host context takes its own path: SendHostContext packs two pointers and passes them
 * through HandleEditorRequest to AcceptHostContext, which stores them for later use such as the
 * parameter menu.
 */
#include "common/bounded_json.h"
#include "framework/core/base64.h"
#include "bridge/web_view_editor_delegate.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace ostrilon {

namespace {

using nlohmann::json;

// Request tags the page may send; the host context comes only from the VST 3
// view, so a page can never plant pointers.
bool IsPageRequestTag(int tag)
{
  switch (tag)
  {
  case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 999:
    return true;
  default:
    return false;
  }
}

// A member that must be a number, cut to its integer part. Nothing when it is
// missing, not a number, or its integer part lies outside [low, high]: a
// number from the page is never narrowed before it is known to fit.
std::optional<int> IntegerMember(const json& message, const char* key, double low, double high)
{
  const auto member = message.find(key);
  if (member == message.end() || !member->is_number())
    return std::nullopt;
  // The fraction goes before the range check, so 5.9 counts as 5 and -0.5 as 0, which passes a
  // lower bound of 0.
  const double value = std::trunc(member->get<double>());
  // Written so that NaN fails as well. A double holds the int limits exactly, so a value that
  // passes converts without overflow.
  if (!(value >= low && value <= high))
    return std::nullopt;
  return static_cast<int>(value);
}

std::optional<double> NumberMember(const json& message, const char* key)
{
  const auto member = message.find(key);
  if (member == message.end() || !member->is_number())
    return std::nullopt;
  return member->get<double>();
}

// A number that single precision can hold (its magnitude, not its digits).
std::optional<float> FloatMember(const json& message, const char* key)
{
  const std::optional<double> value = NumberMember(message, key);
  // The negated test also refuses NaN and infinities, not just magnitudes that are too large.
  if (!value || !(std::fabs(*value) <= FLT_MAX))
    return std::nullopt;
  return static_cast<float>(*value);
}

std::optional<bool> BoolMember(const json& message, const char* key)
{
  const auto member = message.find(key);
  if (member == message.end() || !member->is_boolean())
    return std::nullopt;
  return member->get<bool>();
}

const std::string* StringMember(const json& message, const char* key)
{
  const auto member = message.find(key);
  if (member == message.end() || !member->is_string())
    return nullptr;
  // Points into the parsed message rather than copying, so the pointer is valid only while that
  // object lives unchanged.
  return member->get_ptr<const std::string*>();
}

} // namespace

void WebViewEditorDelegate::HandleEditorMessage(const std::string& message)
{
  const std::optional<json> parsed = ParseJsonBounded(message);
  if (!parsed || !parsed->is_object())
    return;
  const json& object = *parsed;
  const std::string* kind = StringMember(object, "msg");
  if (!kind)
    return;
  // The upper bound for parameter indices. With no parameters it is -1, so the range from 0 is
  // empty and every index is refused.
  const double lastParam = static_cast<double>(NParams() - 1);

  if (*kind == "SPVFUI")
  {
    const std::optional<int> index = IntegerMember(object, "paramIdx", 0.0, lastParam);
    const std::optional<double> value = NumberMember(object, "value");
    if (index && value)
      SetParameterFromEditor(*index, *value);
  }
  else if (*kind == "BPCFUI" || *kind == "EPCFUI")
  {
    const std::optional<int> index = IntegerMember(object, "paramIdx", 0.0, lastParam);
    if (!index)
      return;
    if (*kind == "BPCFUI")
      BeginParameterEdit(*index);
    else
      EndParameterEdit(*index);
  }
  else if (*kind == "SAMFUI")
  {
    const std::optional<int> messageTag = IntegerMember(object, "msgTag", INT_MIN, INT_MAX);
    const std::optional<int> controlTag = IntegerMember(object, "ctrlTag", INT_MIN, INT_MAX);
    const std::string* data = StringMember(object, "data");
    // The tag is checked before any decoding, so a refused request costs no buffer.
    if (!messageTag || !controlTag || !data || !IsPageRequestTag(*messageTag))
      return;
    // The buffer counts the zero bytes the padding leaves at its end.
    const size_t size = data->size() / 4 * 3 + data->size() % 4 * 3 / 4;
    // HandleEditorRequest takes its size as an int, so a larger one could not be passed on.
    if (size > static_cast<size_t>(INT_MAX))
      return;
    // Filled with zeros, so places the decoder leaves unwritten read as 0. Four characters such as
    // "QQ==" give a size of 3 although they carry one byte.
    std::vector<uint8_t> bytes(size, 0);
    Base64Decode(*data, bytes.data(), bytes.size());
    // Empty data is passed as null with size 0. The bytes live only for this call, so a handler
    // must copy what it wants to keep.
    HandleEditorRequest(*messageTag, *controlTag, static_cast<int>(size), size > 0 ? bytes.data() : nullptr);
  }
  else if (*kind == "SMMFUI")
  {
    // A data byte holds seven bits: anything else is no MIDI, and the
    // message is refused rather than handed on to the processor.
    const std::optional<int> status = IntegerMember(object, "statusByte", INT_MIN, INT_MAX);
    const std::optional<int> data1 = IntegerMember(object, "dataByte1", 0.0, 127.0);
    const std::optional<int> data2 = IntegerMember(object, "dataByte2", 0.0, 127.0);
    if (!status || !data1 || !data2)
      return;
    MidiMessage midi;
    midi.mOffset = 0;
    // Only the low eight bits are kept: 400 is 0x190 and becomes 0x90. Unlike the data bytes, the
    // status is not refused for being out of range.
    midi.mStatus = static_cast<uint8_t>(*status & 0xFF);
    midi.mData1 = static_cast<uint8_t>(*data1);
    midi.mData2 = static_cast<uint8_t>(*data2);
    QueueMidiFromEditor(midi);
  }
  else if (*kind == "SKPFUI")
  {
    const std::optional<double> keyCode = NumberMember(object, "keyCode");
    const std::string* text = StringMember(object, "utf8");
    const std::optional<bool> shift = BoolMember(object, "S");
    const std::optional<bool> control = BoolMember(object, "C");
    const std::optional<bool> alt = BoolMember(object, "A");
    const std::optional<bool> up = BoolMember(object, "isUp");
    // All six members are required, so a key event lacking even one modifier flag is ignored.
    if (!keyCode || !text || !shift || !control || !alt || !up)
      return;
    const EditorKeyEvent key = MakeEditorKeyEvent(VirtualKeyFromPageKeyCode(*keyCode), *text, *shift, *control, *alt);
    if (*up)
      HandleKeyUp(key);
    else
      HandleKeyDown(key);
  }
  else if (*kind == "CTXMFUI")
  {
    const std::optional<int> index = IntegerMember(object, "paramIdx", 0.0, lastParam);
    const std::optional<float> x = FloatMember(object, "x");
    const std::optional<float> y = FloatMember(object, "y");
    const std::optional<float> dpr = FloatMember(object, "dpr");
    if (index && x && y && dpr)
      ShowHostParameterMenu(*index, *x, *y, *dpr);
  }
  else if (*kind == "JSREADY")
  {
    std::string documentId;
    // The id is optional: without one the snapshot is still sent and the document state stays as
    // it is. An id that is not a string drops the whole message.
    if (object.contains("documentId"))
    {
      const std::string* id = StringMember(object, "documentId");
      if (!id)
        return;
      documentId = *id;
    }
    // A different id means a new document, so the state of the previous one is cleared before the
    // snapshot. A repeated id skips this but still gets a snapshot.
    if (!documentId.empty() && documentId != mDocumentId)
    {
      mDocumentId = documentId;
      mContentLoaded = false;
      mUIOpened = false;
    }
    SendParameterSnapshot();
  }
}

bool WebViewEditorDelegate::HandleEditorRequest(int messageTag, int controlTag, int dataSize, const void* data)
{
  return AcceptHostContext(messageTag, controlTag, dataSize, data);
}

// The host context is two 8-byte pointers: the component handler, then the view.
void WebViewEditorDelegate::SendHostContext(vst3::IComponentHandler* handler, vst3::IPlugView* view)
{
  unsigned char context[16];
  std::memcpy(context, &handler, 8);
  std::memcpy(context + 8, &view, 8);
  // Goes through the virtual HandleEditorRequest, so an override must pass this tag on to
  // AcceptHostContext for the context to be kept. The array is on the stack and has to be read
  // during the call.
  HandleEditorRequest(kMsgHostContext, 0, sizeof context, context);
}

bool WebViewEditorDelegate::AcceptHostContext(int messageTag, int controlTag, int dataSize, const void* data)
{
  (void)controlTag;
  // Returns false for any other tag, so a caller can tell that the message was not taken.
  if (messageTag != kMsgHostContext || dataSize != 16 || !data)
    return false;
  static_assert(sizeof(void*) == 8, "the host context carries two 8-byte pointers");
  vst3::IComponentHandler* handler = nullptr;
  // Copied bytewise because data carries no promise of pointer alignment.
  std::memcpy(&handler, data, 8);
  std::memcpy(&mHostPlugView, static_cast<const uint8_t*>(data) + 8, 8);
  mHostComponentHandler = vst3::Owned<vst3::IComponentHandler>::Share(handler);
  return true;
}

} // namespace ostrilon
