#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace ostrilon {

// One plug-in parameter: its definition (name, kind, range, step, texts) and its
// current plain value. The definition is written once by one of the Define…
// initialisers; the value is an atomic double that the host, the editor and the
// plug-in may set from different threads. Every set keeps the value inside
// [min, max] and, for stepped parameters, on a whole number of steps; a value
// that is not finite is never stored.
class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble,
  };

  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 0x1,
    kFlagStepped = 0x2,
    kFlagReadOnly = 0x4,
  };

  static constexpr int kUnitCustom = 21;
  static constexpr size_t kMaxTextLength = 31;

  using DisplayFunc = void (*)(double value, std::string& display);

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void DefineBoolParameter(const char* name, bool defaultValue, const char* label = "", int flags = 0,
                           const char* group = "", const char* offText = "off", const char* onText = "on");
  void DefineEnumParameter(const char* name, int defaultValue, int valueCount, const char* label = "",
                           int flags = 0, const char* group = "");
  void DefineIntParameter(const char* name, int defaultValue, int minValue, int maxValue, const char* label = "",
                          int flags = 0, const char* group = "");
  void DefineDoubleParameter(const char* name, double defaultValue, double minValue, double maxValue, double step,
                             const char* label = "", int flags = 0, const char* group = "",
                             int unit = kUnitCustom, DisplayFunc display = nullptr);

  // The text shown for exactly this value; texts keep the order they were added in.
  void SetParameterValueText(double value, const char* text);

  // Current plain value.
  double Value() const { return mValue.load(); }
  // Stores v constrained; a value that is not finite leaves the parameter as it was.
  void Set(double value);
  // Stores the plain value that a normalised value stands for (see FromNormalized).
  void SetNormalized(double normalized);
  void SetToDefault() { Set(mDefault); }
  // Stores value constrained, but only while the parameter still holds
  // expected (compared bit for bit). False, with nothing stored, when another
  // set came first or the value is not finite.
  bool SetIfUnchanged(double expected, double value);

  // Rounds to the nearest whole step (halves away from zero) when stepped, then
  // clamps to [min, max]. Not defined for values that are not finite.
  double Constrain(double value) const;
  // (value − min) / (max − min), clamped to [0, 1].
  double ToNormalized(double value) const;
  // min + n × (max − min), constrained; n is clamped to [0, 1] first.
  double FromNormalized(double normalized) const;
  double GetNormalized() const { return ToNormalized(Value()); }
  double GetDefaultNormalized() const { return ToNormalized(mDefault); }

  const std::string& GetName() const { return mName; }
  const std::string& GetLabel() const { return mLabel; }
  const std::string& GetGroup() const { return mGroup; }
  EParamType Type() const { return mType; }
  // The kind as the framework reports it to the editor: "bool", "int", "enum" or "float".
  const char* GetTypeName() const;
  double GetDefault() const { return mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  bool IsStepped() const { return (mFlags & kFlagStepped) != 0; }
  int GetUnit() const { return mUnit; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  // Steps between min and max for stepped parameters, 0 for continuous ones.
  int GetStepCount() const;

  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const std::pair<double, std::string>& GetDisplayTextAtIdx(int index) const { return mDisplayTexts[index]; }
  // The display text of value, or nullptr when it has none.
  const char* GetDisplayText(double value) const;
  // What the host and editor show for value: its display text, else the value with
  // the display precision (a whole number for stepped parameters).
  std::string GetDisplayForValue(double value) const;

private:
  void Define(const char* name, EParamType type, double defaultValue, double minValue, double maxValue,
              double step, const char* label, int flags, const char* group, int unit,
              DisplayFunc display);

  std::string mName;
  std::string mLabel;
  std::string mGroup;
  EParamType mType = kTypeNone;
  double mDefault = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  int mFlags = 0;
  int mUnit = kUnitCustom;
  int mDisplayPrecision = 0;
  DisplayFunc mDisplayFunc = nullptr;
  std::vector<std::pair<double, std::string>> mDisplayTexts;
  std::atomic<double> mValue{0.0};
};

} // namespace ostrilon
