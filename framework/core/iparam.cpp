/*
 * Holds a parameter's definition and converts between its plain value, normalised value and
 * display text. The public Define… initialisers all go through Define, which sets the range, step
 * and flags before it constrains the default with them. Set, SetIfUnchanged and SetNormalized drop
 * non-finite input and pass the rest through Constrain before it reaches the atomic value. Only
 * that value is atomic: the definition and the display texts have no lock, so they must be
 * complete before other threads use the parameter.
 */
#include "framework/core/iparam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostrilon {

namespace {

std::string Limited(const char* text)
{
  std::string limited = text ? text : "";
  if (limited.size() > IParam::kMaxTextLength)
    limited.resize(IParam::kMaxTextLength);
  return limited;
}

// Number of decimals needed to show a value of this step: 0 for 1, 1 for 0.1.
int DecimalsOf(double step)
{
  // A step of 0.25 scales to 2.5, then 25, giving 2. The tolerance absorbs binary rounding error,
  // and the cap of 6 ends the loop for a step such as 1/3.
  int decimals = 0;
  double scaled = step;
  while (decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, std::fabs(scaled)))
  {
    scaled *= 10.0;
    ++decimals;
  }
  return decimals;
}

} // namespace

void IParam::Define(const char* name, EParamType type, double defaultValue, double minValue, double maxValue,
                    double step, const char* label, int flags, const char* group, int unit,
                    DisplayFunc display)
{
  mName = Limited(name);
  mLabel = Limited(label);
  mGroup = Limited(group);
  mType = type;
  mFlags = flags;
  mUnit = unit;
  mDisplayFunc = display;
  // Constrain and GetStepCount divide by the step, so a zero, negative or non-finite one becomes
  // 1.
  mStep = step > 0.0 && std::isfinite(step) ? step : 1.0;
  mMin = minValue;
  // Keeps max a step above min, giving ToNormalized a range to divide by; an enum of one value
  // gets 0 to 1.
  mMax = std::max(maxValue, minValue + mStep);
  mDisplayPrecision = DecimalsOf(mStep);
  mDisplayTexts.clear();
  // Needs the flags, step and range set above; a default outside the range is pulled inside it.
  mDefault = Constrain(defaultValue);
  mValue.store(mDefault);
}

void IParam::DefineBoolParameter(const char* name, bool defaultValue, const char* label, int flags, const char* group,
                                 const char* offText, const char* onText)
{
  Define(name, kTypeBool, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, flags | kFlagStepped, group,
         kUnitCustom, nullptr);
  // The texts must follow Define, which clears the list.
  SetParameterValueText(0.0, offText);
  SetParameterValueText(1.0, onText);
}

void IParam::DefineEnumParameter(const char* name, int defaultValue, int valueCount, const char* label, int flags,
                                 const char* group)
{
  // Values count from 0, so four of them give a max of 3.
  Define(name, kTypeEnum, defaultValue, 0.0, valueCount - 1, 1.0, label, flags | kFlagStepped, group,
         kUnitCustom, nullptr);
}

void IParam::DefineIntParameter(const char* name, int defaultValue, int minValue, int maxValue, const char* label,
                                int flags, const char* group)
{
  Define(name, kTypeInt, defaultValue, minValue, maxValue, 1.0, label, flags | kFlagStepped, group,
         kUnitCustom, nullptr);
}

void IParam::DefineDoubleParameter(const char* name, double defaultValue, double minValue, double maxValue, double step,
                                   const char* label, int flags, const char* group, int unit,
                                   DisplayFunc display)
{
  Define(name, kTypeDouble, defaultValue, minValue, maxValue, step, label, flags, group, unit, display);
}

void IParam::SetParameterValueText(double value, const char* text)
{
  mDisplayTexts.emplace_back(value, Limited(text));
}

void IParam::Set(double value)
{
  if (!std::isfinite(value))
    return;
  mValue.exchange(Constrain(value));
}

bool IParam::SetIfUnchanged(double expected, double value)
{
  if (!std::isfinite(value))
    return false;
  // The strong exchange does not fail spuriously, so false here means the stored value differed.
  return mValue.compare_exchange_strong(expected, Constrain(value));
}

void IParam::SetNormalized(double normalized)
{
  if (!std::isfinite(normalized))
    return;
  mValue.exchange(FromNormalized(normalized));
}

double IParam::Constrain(double value) const
{
  double constrained = value;
  // Steps count from zero, not from mMin: with step 0.5, 1.3 is 2.6 steps, rounds to 3 and becomes
  // 1.5. Clamping last keeps the rounded value in range.
  if (IsStepped())
    constrained = std::round(value / mStep) * mStep;
  return std::clamp(constrained, mMin, mMax);
}

double IParam::ToNormalized(double value) const
{
  return std::clamp((value - mMin) / (mMax - mMin), 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const
{
  const double n = std::clamp(normalized, 0.0, 1.0);
  // For a stepped range of 0 to 3, 0.5 gives 1.5, which rounds to 2.
  return Constrain(mMin + n * (mMax - mMin));
}

const char* IParam::GetTypeName() const
{
  switch (mType)
  {
  case kTypeBool: return "bool";
  case kTypeInt: return "int";
  case kTypeEnum: return "enum";
  case kTypeDouble: return "float";
  case kTypeNone: break;
  }
  return "none";
}

int IParam::GetStepCount() const
{
  if (!IsStepped())
    return 0;
  // Rounding absorbs division error; 0 to 3 in steps of 1 gives 3.
  return static_cast<int>(std::lround((mMax - mMin) / mStep));
}

const char* IParam::GetDisplayText(double value) const
{
  // Matches exactly, and the first of duplicate values wins. The returned pointer refers into the
  // list, so adding a text may invalidate it.
  for (const auto& [textValue, text] : mDisplayTexts)
  {
    if (textValue == value)
      return text.c_str();
  }
  return nullptr;
}

std::string IParam::GetDisplayForValue(double value) const
{
  if (const char* text = GetDisplayText(value))
    return text;
  std::string display;
  if (mDisplayFunc)
  {
    mDisplayFunc(value, display);
    return display;
  }
  char buffer[64];
  // With a step of 0.25, a continuous 1.5 shows as "1.50".
  std::snprintf(buffer, sizeof buffer, "%.*f", IsStepped() ? 0 : mDisplayPrecision, value);
  return buffer;
}

} // namespace ostrilon
