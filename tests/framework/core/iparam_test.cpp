/*
 * Checks how a parameter constrains, stores, maps and displays its value. Plain and normalized
 * setters both end in a stored value that is rounded to the step where the parameter is stepped,
 * and held to its range. The tests define a parameter first and then set it, since the definition
 * supplies range, step and default.
 */
#include "framework/core/iparam.h"

#include <gtest/gtest.h>

#include <limits>

namespace ostrilon {
namespace {

TEST(IParam, SteppedValuesRoundHalvesAwayFromZeroThenClamp)
{
  IParam transpose;
  transpose.DefineIntParameter("Transpose", 0, -12, 12, "st");
  struct Case
  {
    double mIn;
    double mOut;
  };
  // Rounding comes before clamping: 12.6 rounds to 13 and is then held to 12. The halves 2.5 and
  // -2.5 tell this rounding from round-half-to-even, which would give 2 and -2.
  for (const Case& c : {Case{2.5, 3}, Case{-2.5, -3}, Case{2.49, 2}, Case{-0.4, 0}, Case{12.6, 12}, Case{-40, -12},
                        Case{7, 7}})
  {
    transpose.Set(c.mIn);
    EXPECT_EQ(transpose.Value(), c.mOut) << c.mIn;
  }
}

TEST(IParam, ValuesThatAreNotFiniteAreNeverStored)
{
  IParam speed;
  speed.DefineDoubleParameter("Speed", 10.0, 0.5, 20.0, 0.1);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
  {
    speed.Set(bad);
    speed.SetNormalized(bad);
    EXPECT_EQ(speed.Value(), 10.0);
  }
}

TEST(IParam, SetIfUnchangedStoresOnlyOverTheValueItExpects)
{
  IParam steps;
  steps.DefineIntParameter("Steps", 16, 2, 32);
  // The comparison is with the stored value, so after 8.4 has been stored as 8 the next caller
  // must expect 8. The result tells whether the store took place.
  EXPECT_TRUE(steps.SetIfUnchanged(16, 8.4));
  EXPECT_EQ(steps.Value(), 8) << "stored constrained";
  // Someone else set the value first: it stays.
  EXPECT_FALSE(steps.SetIfUnchanged(16, 12));
  EXPECT_EQ(steps.Value(), 8);
  EXPECT_FALSE(steps.SetIfUnchanged(8, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(steps.Value(), 8);
}

TEST(IParam, LinearShapeMapsBothWays)
{
  IParam steps;
  steps.DefineIntParameter("Steps", 16, 2, 32);
  // The position within the range is (16 - 2) / (32 - 2). Going back, 0.51 gives 2 + 0.51 * 30 =
  // 17.3, which the integer step rounds to 17.
  EXPECT_DOUBLE_EQ(steps.GetNormalized(), 14.0 / 30.0);
  steps.SetNormalized(0.51); // 17.3
  EXPECT_EQ(steps.Value(), 17.0);
  steps.SetNormalized(1.7);
  EXPECT_EQ(steps.Value(), 32.0);
  EXPECT_EQ(steps.ToNormalized(-100), 0.0);

  IParam speed;
  speed.DefineDoubleParameter("Speed", 10.0, 0.5, 20.0, 0.1);
  speed.SetNormalized(0.31234);
  EXPECT_DOUBLE_EQ(speed.Value(), 0.5 + 0.31234 * 19.5) << "not stepped: kept exactly";
  EXPECT_EQ(speed.GetDisplayPrecision(), 1);
  // The step of 0.1 gives one decimal for display. 6.25 is exact in binary, so it is a true tie,
  // and the even digit wins.
  EXPECT_EQ(speed.GetDisplayForValue(6.25), "6.2");
  EXPECT_FALSE(speed.IsStepped());
  EXPECT_STREQ(speed.GetTypeName(), "float");
}

TEST(IParam, InitialisersSetKindStepDefaultAndTexts)
{
  IParam mode;
  mode.DefineEnumParameter("Mode", 3, 5);
  mode.SetParameterValueText(0, "Note");
  mode.SetParameterValueText(4, "Contr.");
  mode.SetParameterValueText(1, "Arp. Up");
  EXPECT_STREQ(mode.GetTypeName(), "enum");
  EXPECT_EQ(mode.GetMax(), 4.0);
  EXPECT_EQ(mode.Value(), 3.0);
  EXPECT_TRUE(mode.IsStepped());
  ASSERT_EQ(mode.NDisplayTexts(), 3);
  // Texts are indexed in the order they were set, not by value: index 1 is the text for 4. A value
  // without a text, such as 3, shows as its number.
  EXPECT_EQ(mode.GetDisplayTextAtIdx(1).second, "Contr.");
  EXPECT_EQ(mode.GetDisplayForValue(1), "Arp. Up");
  EXPECT_EQ(mode.GetDisplayForValue(3), "3");

  IParam on;
  on.DefineBoolParameter("On", true, "", 0, "", "off", "on");
  EXPECT_STREQ(on.GetTypeName(), "bool");
  EXPECT_EQ(on.Value(), 1.0);
  EXPECT_EQ(on.GetDisplayForValue(0), "off");
  EXPECT_EQ(on.GetUnit(), IParam::kUnitCustom);

  IParam odd;
  // The arguments are default 50, minimum 5 and maximum 3, so the range is upside down and becomes
  // 5..6.
  odd.DefineIntParameter("A name that is longer than thirty-one characters", 50, 5, 3, "label");
  EXPECT_EQ(odd.GetMax(), 6.0) << "the maximum is raised to min + step";
  EXPECT_EQ(odd.Value(), 6.0) << "the default is constrained";
  EXPECT_EQ(odd.GetName().size(), IParam::kMaxTextLength);
}

} // namespace
} // namespace ostrilon
