/*
 * Holds the plug-in's parameter list to fixed expectations from three sides. One test turns each
 * parameter into a text row and compares it with a golden file, one checks the stepping, precision
 * and display texts of the parameter objects, and one asks the VST3 edit controller for normalised
 * defaults and step counts, then sends host values through a processed block. Each test opens its
 * own PluginSession, so a value set in one does not reach another.
 */
#include "plugin/parameter_ids.h"
#include "plugin_session.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace ostrilon {
namespace {

using namespace vst3;

std::string Number(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// index|name|kind|default|min|max|step|label|value=text;...
std::string Describe(int index, const IParam& param)
{
  std::string line = std::to_string(index) + "|" + param.GetName() + "|" + param.GetTypeName() + "|" +
                     Number(param.GetDefault()) + "|" + Number(param.GetMin()) + "|" + Number(param.GetMax()) + "|" +
                     Number(param.GetStep()) + "|" + param.GetLabel() + "|";
  for (int i = 0; i < param.NDisplayTexts(); ++i)
  {
    const auto& [value, text] = param.GetDisplayTextAtIdx(i);
    // The separator goes before each pair except the first, so two texts give "0=a;1=b" and a
    // parameter without texts ends in the bar after its label.
    line += (i ? ";" : "") + Number(value) + "=" + text;
  }
  return line;
}

TEST(ParameterTable, MatchesTheGoldenTableOfAll354Parameters)
{
  std::ifstream golden(OSTRILON_GOLDEN_DIR "/parameters.txt");
  ASSERT_TRUE(golden) << "golden table missing";
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();
  ASSERT_EQ(plugin.NParams(), kParamCount);
  std::string expected;
  for (int index = 0; index < kParamCount; ++index)
  {
    ASSERT_TRUE(std::getline(golden, expected)) << "golden table ends before " << index;
    // A differing row lets the loop go on, so one run reports them all; a missing row stops the
    // test, as there is nothing left to compare.
    EXPECT_EQ(Describe(index, *plugin.GetParam(index)), expected);
  }
  EXPECT_FALSE(std::getline(golden, expected)) << "golden table has more than 354 lines";
}

TEST(ParameterTable, SteppingUnitsAndDisplay)
{
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();
  for (int index = 0; index < kParamCount; ++index)
  {
    const IParam& param = *plugin.GetParam(index);
    // The remainder is a position within a lane only below kSoloStart. Without that bound, a later
    // parameter with the same remainder would be taken for an LFO speed.
    const bool isSpeed = index < kSoloStart && index % kLaneStride == kLaneLFOSpeed;
    EXPECT_EQ(param.IsStepped(), !isSpeed) << param.GetName();
    EXPECT_EQ(param.GetUnit(), 21) << param.GetName();
    EXPECT_EQ(param.GetGroup(), "") << param.GetName();
    EXPECT_EQ(param.GetDisplayPrecision(), isSpeed ? 1 : 0) << param.GetName();
    EXPECT_LE(param.GetName().size(), 31u);
  }
  EXPECT_EQ(plugin.GetParam(LaneParam(0, kLaneMode))->GetDisplayForValue(2), "Arp. Dwn");
  EXPECT_EQ(plugin.GetParam(LaneParam(0, kLaneMsgNum))->GetDisplayForValue(100), "100");
  EXPECT_EQ(plugin.GetParam(kSoloStart)->GetDisplayForValue(0), "off");
  EXPECT_EQ(plugin.GetParam(LaneParam(3, kLaneLFOSpeed))->GetDisplayForValue(2.5), "2.5");
  EXPECT_EQ(plugin.GetParam(kTransposeStart)->GetDisplayForValue(-3), "-3");
}

TEST(ParameterTable, NormalisedDefaultsAndHostSteps)
{
  PluginSession session;
  IEditController& controller = session.Host().Controller();
  struct Case
  {
    const char* mName;
    double mNormalized;
  };
  // Each value is (default - min) / (max - min). Steps runs from 2 over a span of 30, so its
  // default of 16 gives 14 / 30; LFO speed starts at 0.5 with a span of 19.5, so 10 gives 9.5 /
  // 19.5.
  const Case cases[] = {{"Transpose 1", 0.5},         {"LFO  Max 1", 1.0},      {"LFO  Min 1", 0.0},
                        {"LFO  Speed 0", 9.5 / 19.5}, {"Steps 0", 14.0 / 30.0}, {"Link group", 0.0},
                        {"Output lane", 0.0},         {"Msg. Num. 0", 100.0 / 127.0}};
  for (const Case& c : cases)
  {
    ParameterInfo info{};
    ASSERT_EQ(controller.getParameterInfo(session.Param(c.mName), info), kResultOk);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, c.mNormalized) << c.mName;
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(info.id), c.mNormalized) << c.mName;
  }
  ParameterInfo speed{};
  controller.getParameterInfo(session.Param("LFO  Speed 3"), speed);
  // In VST3 a step count of 0 means continuous, and n means n + 1 values: the mode's 4 stands for
  // five choices.
  EXPECT_EQ(speed.stepCount, 0);
  ParameterInfo mode{};
  controller.getParameterInfo(session.Param("Mode 3"), mode);
  EXPECT_EQ(mode.stepCount, 4);
  EXPECT_NE(mode.flags & ParameterInfo::kIsList, 0);
  ParameterInfo mask{};
  controller.getParameterInfo(session.Param("Step mask high 2"), mask);
  EXPECT_EQ(mask.stepCount, 65535);

  // A host value between two tenths stays exact; one between two whole steps is rounded.
  session.Host().SetParameterNormalized(session.Param("LFO  Speed 3"), 0.31234);
  session.Host().SetParameterNormalized(session.Param("Steps 3"), 0.51);
  session.Host().ProcessBlock();
  // This is 6.59063; rounding to the one displayed decimal would have given 6.6.
  EXPECT_DOUBLE_EQ(session.Value("LFO  Speed 3"), 0.5 + 0.31234 * 19.5);
  EXPECT_EQ(session.Value("Steps 3"), 17.0); // 2 + 0.51 × 30 = 17.3
}

} // namespace
} // namespace ostrilon
