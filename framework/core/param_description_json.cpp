/*
 * Builds the JSON text of one parameter by appending formatted fragments in a fixed order, reading
 * the parameter afresh on each call.
 */
#include "framework/core/param_description_json.h"

#include "framework/core/iparam.h"

#include <cstdarg>
#include <cstdio>

namespace ostrilon {

namespace {

// Each fragment is limited to 8192 characters, as the framework's strings append them.
void AppendFormatted(std::string& text, const char* format, ...)
{
  // vsnprintf cuts a longer fragment to fit and still terminates it, so the append stays within
  // the buffer.
  char fragment[8192];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(fragment, sizeof fragment, format, arguments);
  va_end(arguments);
  text += fragment;
}

} // namespace

std::string ParamDescriptionJson(int index, const IParam& param)
{
  // The cut is toward zero: a value of 1.9 looks up the text of 1.
  const char* displayText = param.GetDisplayText(static_cast<double>(static_cast<int>(param.Value())));
  // An empty display text counts as none, so the label is kept.
  const bool hasDisplayText = displayText && displayText[0] != '\0';
  std::string text = "{";
  AppendFormatted(text, "\"id\":%i, ", index);
  AppendFormatted(text, "\"name\":\"%s\", ", param.GetName().c_str());
  if (param.Type() != IParam::kTypeNone)
    AppendFormatted(text, "\"type\":\"%s\", ", param.GetTypeName());
  // %f writes six decimals, so 0.25 becomes 0.250000.
  AppendFormatted(text, "\"min\":%f, ", param.GetMin());
  AppendFormatted(text, "\"max\":%f, ", param.GetMax());
  AppendFormatted(text, "\"default\":%f, ", param.GetDefault());
  AppendFormatted(text, "\"step\":%f, ", param.GetStep());
  AppendFormatted(text, "\"rate\":\"control\",");
  // Every parameter maps its value linearly: display type 0.
  text += "\"displayType\":0,";
  // The last member, hence no trailing comma.
  AppendFormatted(text, "\"label\":\"%s\"", hasDisplayText ? "" : param.GetLabel().c_str());
  text += "}";
  return text;
}

} // namespace ostrilon
