#pragma once

#include "tests/support/editor_session.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrilon::test {

// A plug-in with its editor open in a recording web view and its own data
// folder; the start-up messages and the first pump pass (which sends every
// value marked since construction) are already taken.
class OpenEditor : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mSession.OpenAndLoad();
    mSession.Tick();
    mSession.DropCalls();
  }

  VaskorOstrilon& Plugin() { return mSession.Plugin(); }

  // The editor messages (JSON page calls) among calls, by "id" ("" for the
  // product information).
  static std::vector<std::string> Ids(const std::vector<PageCall>& calls)
  {
    std::vector<std::string> ids;
    for (const PageCall& call : calls)
    {
      if (call.mKind == PageCall::kArbitrary)
        ids.push_back(call.mTag == kMsgPluginInfo ? "info" : call.Id());
      else if (call.mKind == PageCall::kParameterValue)
        ids.push_back("SPVFD");
      else
        ids.push_back("other");
    }
    return ids;
  }
  static std::vector<PageCall> WithId(const std::vector<PageCall>& calls, const std::string& id)
  {
    std::vector<PageCall> found;
    for (const PageCall& call : calls)
    {
      if (call.mKind == PageCall::kArbitrary && call.Id() == id)
        found.push_back(call);
    }
    return found;
  }
  static std::vector<PageCall> Values(const std::vector<PageCall>& calls)
  {
    std::vector<PageCall> found;
    for (const PageCall& call : calls)
    {
      if (call.mKind == PageCall::kParameterValue)
        found.push_back(call);
    }
    return found;
  }

  ScopedDataHome mHome;
  EditorSession mSession;
};

} // namespace ostrilon::test
